#!/usr/bin/env bash
# Writes the PCX fixtures in this folder and the pixels expected of each, with two independent PCX
# programs: netpbm (ppmtopcx writes, pcxtoppm reads) and ImageMagick (convert writes and reads).
# The pictures are this script's own, drawn by awk below. Every fixture is read back by both
# readers: where they agree, that is the expected picture; where they differ, the script says so
# and keeps the reading this engine follows (README.md here says which and why), and fails if two
# readers it expects to agree do not. Not part of the build: run it after changing it, look at
# what it printed, and commit what it wrote.
#
# Usage: tests/data/pcx/make-fixtures.sh
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
../../../scripts/apt-install.sh netpbm imagemagick

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# picture WIDTH HEIGHT COLOURS: a plain PPM. With COLOURS > 0, pixel (x, y) takes colour
# (7x + 3y) mod COLOURS of a fixed table and the last row is one colour (so the data holds runs);
# with 0, every pixel its own colour, the middle row again one colour.
picture() {
    awk -v w="$1" -v h="$2" -v n="$3" 'BEGIN {
        print "P3"; print w, h; print 255
        for (y = 0; y < h; y++) {
            for (x = 0; x < w; x++) {
                if (n > 0) {
                    i = (y == h - 1) ? 5 % n : (x * 7 + y * 3) % n
                    print (i * 53 + 17) % 256, (i * 101 + 90) % 256, (i * 29 + 200) % 256
                } else if (y == int(h / 2)) {
                    print 250, 128, 3
                } else {
                    print (x * 37 + y * 11) % 256, (x * 5 + y * 71 + 100) % 256, (x * y * 13) % 256
                }
            }
        }
    }'
}

# alpha WIDTH HEIGHT: a plain PGM of alpha values, fully opaque and fully clear among them.
alpha() {
    awk -v w="$1" -v h="$2" 'BEGIN {
        print "P2"; print w, h; print 255
        for (y = 0; y < h; y++)
            for (x = 0; x < w; x++)
                print (x == 0) ? 255 : (y == 0) ? 0 : (x * 50 + y * 30) % 256
    }'
}

picture 7 5 0 >"$work/truecolour.ppm"
picture 13 5 16 >"$work/sixteen.ppm"
picture 9 3 8 >"$work/eight.ppm"
picture 11 4 4 >"$work/four.ppm"
picture 13 3 2 >"$work/two.ppm"
picture 5 3 0 >"$work/rgba-colour.ppm"
alpha 5 3 >"$work/rgba-alpha.pgm"
pamstack -tupletype RGB_ALPHA "$work/rgba-colour.ppm" "$work/rgba-alpha.pgm" >"$work/rgba.pam"

ppmtopcx -24bit "$work/truecolour.ppm" >truecolour-8x3-netpbm.pcx
# (ImageMagick writes the same scan lines for this picture, so there is no second truecolour file.)
convert "$work/rgba.pam" rgba-8x4-imagemagick.pcx
ppmtopcx -8bit "$work/sixteen.ppm" >indexed-8x1-netpbm.pcx
convert "$work/sixteen.ppm" -type palette indexed-8x1-imagemagick.pcx
ppmtopcx "$work/sixteen.ppm" >sixteen-1x4-netpbm.pcx
ppmtopcx -packed "$work/sixteen.ppm" >sixteen-4x1-netpbm.pcx
ppmtopcx -packed "$work/four.ppm" >four-2x1-netpbm.pcx
ppmtopcx "$work/two.ppm" >two-1x1-netpbm.pcx
# Kinds this engine refuses, as netpbm writes them by default for 3 to 8 colours.
ppmtopcx "$work/four.ppm" >four-1x2-netpbm.pcx
ppmtopcx "$work/eight.ppm" >eight-1x3-netpbm.pcx

# expect FIXTURE FORMAT KEEP: reads FIXTURE with both readers into FORMAT (ppm or pam) and keeps
# KEEP's reading (netpbm or imagemagick) beside it; KEEP "both" requires the two to agree.
expect() {
    local fixture=$1 format=$2 keep=$3
    local name=${fixture%.pcx}
    local netpbm=$work/$name.netpbm.$format imagemagick=$work/$name.imagemagick.$format
    if [ "$format" = pam ]; then
        # pcxtoppm writes RGB only; as PAM for the comparison.
        pcxtoppm "$fixture" | pamtopam >"$netpbm"
    else
        pcxtoppm "$fixture" >"$netpbm"
    fi
    # -depth 8: for a 1-bit file ImageMagick would otherwise write a PPM of maxval 1.
    convert "$fixture" -depth 8 "$imagemagick"
    if cmp -s "$netpbm" "$imagemagick"; then
        echo "$fixture: netpbm and ImageMagick agree"
    elif [ "$keep" = both ]; then
        echo "$fixture: netpbm and ImageMagick DISAGREE, and they were expected to agree" >&2
        exit 1
    else
        echo "$fixture: netpbm and ImageMagick disagree; keeping $keep's reading"
    fi
    case $keep in
    imagemagick) cp "$imagemagick" "$name.$format" ;;
    *) cp "$netpbm" "$name.$format" ;;
    esac
}

expect truecolour-8x3-netpbm.pcx ppm both
expect rgba-8x4-imagemagick.pcx pam imagemagick
expect indexed-8x1-netpbm.pcx ppm both
expect indexed-8x1-imagemagick.pcx ppm both
expect sixteen-1x4-netpbm.pcx ppm both
expect sixteen-4x1-netpbm.pcx ppm both
expect four-2x1-netpbm.pcx ppm both
expect two-1x1-netpbm.pcx ppm netpbm
# Both readers read the refused kinds; this engine does not, so nothing is kept for them.
for refused in four-1x2-netpbm.pcx eight-1x3-netpbm.pcx; do
    pcxtoppm "$refused" >"$work/refused.ppm"
    convert "$refused" -depth 8 "$work/refused-im.ppm"
    if cmp -s "$work/refused.ppm" "$work/refused-im.ppm"; then
        echo "$refused: netpbm and ImageMagick agree; refused here"
    else
        echo "$refused: netpbm and ImageMagick disagree; refused here"
    fi
done
