#!/usr/bin/env python3
"""Writes the seed corpora of the texture decoders' fuzz targets: fuzz/corpus/png/ and
fuzz/corpus/pcx/. Small valid files of every kind the decoders handle, and broken ones next to each
check they make. The output is committed; run again only to change the seeds."""

import pathlib
import struct
import zlib

HERE = pathlib.Path(__file__).resolve().parent

# --- PNG -------------------------------------------------------------------------------------------

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


def chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body +
            struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def pack_row(samples, depth):
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    if depth == 8:
        return bytes(samples)
    out = bytearray((len(samples) * depth + 7) // 8)
    for i, s in enumerate(samples):
        bit = i * depth
        out[bit // 8] |= s << (8 - depth - bit % 8)
    return bytes(out)


def png(width, height, colour, depth, pixel, interlaced=False, extra=b""):
    """pixel(x, y) gives the samples of one pixel; every row uses filter type 0."""
    channels = CHANNELS[colour]
    raw = bytearray()
    passes = ADAM7 if interlaced else [(0, 0, 1, 1)]
    for x0, y0, dx, dy in passes:
        xs = range(x0, width, dx)
        for y in range(y0, height, dy):
            if not xs:
                continue
            samples = [s for x in xs for s in pixel(x, y)]
            assert len(samples) == len(xs) * channels
            raw += b"\0" + pack_row(samples, depth)
    header = struct.pack(">IIBBBBB", width, height, depth, colour, 0, 0, 1 if interlaced else 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + extra +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def png_seeds():
    rgb = lambda x, y: (x * 40 % 256, y * 60 % 256, (x + y) * 20 % 256)
    rgba = lambda x, y: rgb(x, y) + ((x * y * 30) % 256,)
    seeds = {
        "rgb8_odd_width.png": png(5, 3, 2, 8, rgb),
        "rgba8.png": png(4, 4, 6, 8, rgba),
        "rgb8_trns.png": png(3, 2, 2, 8, rgb, extra=chunk(b"tRNS", struct.pack(">HHH", 0, 0, 0))),
        # libpng flags the tRNS chunk as present but cancels it when a palette follows it.
        "rgb8_trns_before_plte.png": png(3, 2, 2, 8, rgb,
                                         extra=chunk(b"tRNS", struct.pack(">HHH", 0, 40, 0)) +
                                         chunk(b"PLTE", bytes([255, 0, 0]))),
        "rgb16.png": png(3, 2, 2, 16, lambda x, y: (x * 9000, y * 20000, 0x12FF)),
        "rgba16_interlaced.png": png(9, 9, 6, 16, lambda x, y: (x * 7000, y * 7000, 0, 65535),
                                     interlaced=True),
        "rgb8_interlaced.png": png(13, 11, 2, 8, rgb, interlaced=True),
        "grey2.png": png(7, 2, 0, 2, lambda x, y: ((x + y) % 4,)),
        "grey_alpha8.png": png(2, 2, 4, 8, lambda x, y: (x * 100, 200)),
        "palette4_trns.png": png(5, 2, 3, 4, lambda x, y: ((x + y) % 3,),
                                 extra=chunk(b"PLTE", bytes([255, 0, 0, 0, 255, 0, 0, 0, 255])) +
                                 chunk(b"tRNS", bytes([0, 128]))),
    }
    good = seeds["rgb8_odd_width.png"]
    idat = good.index(b"IDAT")
    bad_crc = bytearray(good)
    bad_crc[idat + 4] ^= 1
    huge = (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", 1000000, 1000000, 8, 6, 0, 0, 0)) +
            chunk(b"IEND", b""))
    ihdr_end = 8 + 12 + 13
    long_text = good[:ihdr_end] + struct.pack(">I", 0x75750000) + b"iTXtTitle" + good[ihdr_end:]
    seeds.update({
        "text_chunk_longer_than_file.png": long_text,
        "bad_idat_crc.png": bytes(bad_crc),
        "truncated_in_idat.png": good[:idat + 10],
        "huge_header.png": huge,
        "bad_signature.png": b"\x89PNG\r\n\x1a\x0b" + good[8:],
        "signature_only.png": good[:8],
    })
    return seeds


# --- PCX -------------------------------------------------------------------------------------------

def pcx_header(xmin, ymin, xmax, ymax, bytes_per_line, planes=1):
    header = bytearray(128)
    header[0:4] = bytes([10, 5, 1, 8])
    struct.pack_into("<HHHH", header, 4, xmin, ymin, xmax, ymax)
    header[65] = planes
    struct.pack_into("<HH", header, 66, bytes_per_line, 1)
    return bytes(header)


def rle(scan_lines):
    """Encodes a list of scan lines line by line, as paint programs do."""
    out = bytearray()
    for line in scan_lines:
        i = 0
        while i < len(line):
            run = 1
            while i + run < len(line) and line[i + run] == line[i] and run < 63:
                run += 1
            if run > 1 or line[i] >= 0xC0:
                out += bytes([0xC0 | run, line[i]])
            else:
                out.append(line[i])
            i += run
    return bytes(out)


PALETTE = b"\x0c" + bytes(v for i in range(256) for v in (i, 255 - i, i // 2))


def pcx_seeds():
    lines = [[(x * 3 + y * 17) % 256 for x in range(10)] for y in range(6)]
    flat = [[7] * 8 for _ in range(4)]
    valid = pcx_header(0, 0, 9, 5, 10) + rle(lines) + PALETTE
    return {
        "palette.pcx": valid,
        "no_palette.pcx": pcx_header(0, 0, 9, 5, 10) + rle(lines),
        "run_crosses_lines.pcx": pcx_header(0, 0, 3, 1, 4) + bytes([0xC6, 9, 0xC1, 0xC5, 7]) + PALETTE,
        "wide_bytes_per_line.pcx": pcx_header(0, 0, 5, 3, 8) + rle(flat) + PALETTE,
        "four_planes.pcx": pcx_header(0, 0, 1, 1, 2, planes=4) + bytes([1, 2, 3, 4]) + PALETTE,
        "offset_origin.pcx": pcx_header(100, 200, 103, 201, 4) + rle(flat)[:8] + PALETTE,
        "zero_run.pcx": pcx_header(0, 0, 1, 0, 2) + bytes([0xC0, 50, 1, 2]) + PALETTE,
        "truncated_scan_lines.pcx": valid[:128 + 20],
        "truncated_palette.pcx": valid[:-100],
        "xmax_below_xmin.pcx": pcx_header(5, 0, 4, 0, 2) + bytes([1, 2]),
        "huge_header.pcx": pcx_header(0, 0, 16383, 16383, 16384) + bytes([0xFF, 1, 0xFF, 2]),
        "header_only.pcx": pcx_header(0, 0, 1, 1, 2)[:100],
    }


def write(directory, seeds):
    directory.mkdir(parents=True, exist_ok=True)
    for name, data in seeds.items():
        (directory / name).write_bytes(data)


if __name__ == "__main__":
    write(HERE / "png", png_seeds())
    write(HERE / "pcx", pcx_seeds())
