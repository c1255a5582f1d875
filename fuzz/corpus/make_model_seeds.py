#!/usr/bin/env python3
"""Writes the seed corpora of the model decoders' fuzz targets: fuzz/corpus/obj/ and
fuzz/corpus/md2/. Small well-formed files of each shape the decoders handle, and broken ones next to
each check they make. The output is committed; run again only to change the seeds."""

import pathlib
import struct

HERE = pathlib.Path(__file__).resolve().parent

# --- OBJ -------------------------------------------------------------------------------------------

TRIANGLE = b"v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0.25\nvt 1 0.25\nvt 0 0.75\nf 1/1/1 2/2/2 3/3/3\n"

CUBE = [b"# cube", b"mtllib cube.mtl", b"o Cube", b"g sides", b"s 1", b"usemtl stone"]
for x in (-1, 1):
    for y in (-1, 1):
        for z in (-1, 1):
            CUBE.append(b"v %d.0 %d.000000 %de0" % (x, y, z))
CUBE += [b"vt 0 0", b"vt 1 0", b"vt 1 1", b"vt 0 1", b"vn 0 0 1"]
for a, b, c, d in ((1, 2, 4, 3), (5, 7, 8, 6), (1, 5, 6, 2), (3, 4, 8, 7), (1, 3, 7, 5), (2, 6, 8, 4)):
    CUBE.append(b"f %d/1/1 %d/2/1 %d/3/1" % (a, b, c))
    CUBE.append(b"f %d/1/1 %d/3/1 %d/4/1 %d/2/1" % (a, c, d, b))  # a quad: only its first triangle

OBJ = {
    "triangle.obj": TRIANGLE,
    "crlf_no_final_lf.obj": TRIANGLE.replace(b"\n", b"\r\n")[:-2],
    "faces_first.obj": b"f 3/3/3 2/2/2 1/1/1\n" + TRIANGLE,
    "cube.obj": b"\n".join(CUBE) + b"\n",
    "numbers.obj": b"v +1.5e3 -.25 7.\nv 1e-45 -1e-50 3.4028235e38\nv 1e39 0 0\nv 0x1p3 inf nan\n"
                   b"v 0.000000000000000000000000000000000000000000001e46 1e 2\n"
                   b"vt 1.000000059604644775390625 .5e+1\nvt\t1 2\nvt 9 9 9\n"
                   b"f 1/1/1 2/2/2 3/3/3\n",
    "malformed.obj": b"v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\n"
                     b"f 0/1/1 2/1/1 3/1/1\nf -1/-1/-1 -2/-2/-2 -3/-3/-3\nf 1 2 3\nf 1/1 2/1 3/1\n"
                     b"f 1//1 2//1 3//1\nf 1/1/1 2/1/1\nf 1/1/1 2/1/1 4/1/1\nf 1/2/1 2/1/1 3/1/1\n"
                     b"f 1/1/1 2/1/1 99999999999999999999/1/1\nf 1/1/1x 2/1/1 3/1/1\nf\nv\n",
}

# --- MD2 -------------------------------------------------------------------------------------------


def md2(skins=(b"models/monsters/seed/skin.pcx",), texcoords=((0, 0), (64, 32), (127, 63)),
        triangles=((0, 1, 2, 0, 1, 2), (2, 1, 0, 2, 1, 0)), frames=None, version=8, width=128,
        height=64):
    if frames is None:
        frames = [(b"stand01", 0.0), (b"stand02", 1.0), (b"walk1", 2.0), (b"123", 3.0)]
    vertices = [(0, 0, 0), (255, 0, 10), (0, 255, 20)]
    body = b""
    skin_offset = 68
    body += b"".join(s[:64].ljust(64, b"\0") for s in skins)
    tc_offset = 68 + len(body)
    body += b"".join(struct.pack("<hh", s, t) for s, t in texcoords)
    tri_offset = 68 + len(body)
    body += b"".join(struct.pack("<6H", *t) for t in triangles)
    frame_offset = 68 + len(body)
    for name, shift in frames:
        body += struct.pack("<6f", 1.0, 0.5, 2.0, shift, 0.0, -1.0) + name[:16].ljust(16, b"\0")
        body += b"".join(struct.pack("<4B", x, y, z, 0) for x, y, z in vertices)
    end = 68 + len(body)
    header = b"IDP2" + struct.pack("<16i", version, width, height, 40 + 4 * len(vertices),
                                   len(skins), len(vertices), len(texcoords), len(triangles), 0,
                                   len(frames), skin_offset, tc_offset, tri_offset, frame_offset,
                                   end, end)
    return header + body


MD2 = {
    "animated.md2": md2(),
    "no_skins.md2": md2(skins=()),
    "no_frames.md2": md2(frames=[]),
    "full_names.md2": md2(skins=(b"s" * 64, b"second.pcx"), frames=[(b"walkwalkwalkwa12", 0.0)]),
    "version7.md2": md2(version=7),
    "bad_index.md2": md2(triangles=((0, 1, 3, 0, 1, 2),)),
    "cut_short.md2": md2()[:-5],
    "zero_width.md2": md2(width=0),
}

for folder, files in (("obj", OBJ), ("md2", MD2)):
    (HERE / folder).mkdir(exist_ok=True)
    for name, data in files.items():
        (HERE / folder / name).write_bytes(data)
