#!/usr/bin/env python3
"""Makes small pictures that claim far more than they hold:
    make_hostile.py OUT
Each is a few bytes to a few kilobytes; the AVIF and HEIC ones start as real
pictures from their formats' encoders and are then made to lie."""

import os
import struct
import subprocess
import sys

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def write(name, data):
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)


def bmp(width, height, bits, offset=54, pixels=b""):
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, 0, 0, 2835, 2835, 0, 0)
    head = b"BM" + struct.pack("<IHHI", 14 + len(info) + len(pixels), 0, 0, offset)
    return head + info + pixels


# A row of 100 million pixels at 32 bits, and one of 20 million with no data.
write("wide.bmp", bmp(100_000_000, 1, 32))
write("wide20m.bmp", bmp(20_000_000, 1, 32))
# A 1 x 1 picture whose pixels start 4 GB into the file.
write("far.bmp", bmp(1, 1, 24, offset=0xFFFFFFF0, pixels=b"\0" * 4))
# Its pixels 500 MB in, the gap given on a pipe by the test.
write("gap.bmp", bmp(1, 1, 24, offset=54 + 500_000_000))


def tiff(width, height, entries):
    """A little-endian TIFF of one directory; `entries` are (tag, type, value)."""
    entries = sorted(entries)
    body = b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", len(entries))
    extra_at = 8 + 2 + 12 * len(entries) + 4
    extra = b""
    for tag, kind, value in entries:
        if isinstance(value, bytes):
            body += struct.pack("<HHII", tag, kind, len(value) // {3: 2, 4: 4}[kind],
                                extra_at + len(extra))
            extra += value
        elif kind == 3:
            body += struct.pack("<HHIHH", tag, kind, 1, value, 0)
        else:
            body += struct.pack("<HHII", tag, kind, 1, value)
    return body + b"\0\0\0\0" + extra


def strips(width, height, bits, photometric, compression=1, more=()):
    data_at = 400
    return [(256, 4, width), (257, 4, height), (258, 3, bits), (259, 3, compression),
            (262, 3, photometric), (273, 4, data_at), (277, 3, 1), (278, 4, height),
            (279, 4, 16)] + list(more)


write("wide.tif", tiff(100_000_000, 1, strips(100_000_000, 1, 8, 1)))
# JPEG 2000 inside TIFF, which libtiff has no codec for.
write("jpeg2000.tif", tiff(8, 8, strips(8, 8, 8, 1, compression=34712)).ljust(420, b"\0"))
# A palette of 16-bit indices: 65,536 colours in its colour map.
colour_map = struct.pack("<" + "H" * (3 * 65536), *([0] * (3 * 65536)))
write("palette16.tif", tiff(8, 8, strips(8, 8, 16, 3, more=[(320, 3, colour_map)])))


def chunk(tag, data):
    return tag + struct.pack("<I", len(data)) + data + (b"\0" if len(data) % 2 else b"")


def u24(v):
    return struct.pack("<I", v)[:3]


# An animation of one 1 x 1 frame on a 10000 x 10000 canvas. The frame is a
# lossless 1 x 1 picture written by hand: a header and one literal green pixel.
vp8l = bytes([0x2F, 0, 0, 0, 0, 0x88, 0x88, 0x08, 0x00])
anim = chunk(b"VP8X", struct.pack("<I", 0x02) + u24(9999) + u24(9999))
anim += chunk(b"ANIM", struct.pack("<IH", 0, 0))
anim += chunk(b"ANMF", u24(0) + u24(0) + u24(0) + u24(0) + u24(100) + b"\0" + chunk(b"VP8L", vp8l))
write("canvas.webp", b"RIFF" + struct.pack("<I", 4 + len(anim)) + b"WEBP" + anim)


def ppm(width, height):
    return b"P6 %d %d 255\n" % (width, height) + bytes(
        (x * 7 + y * 3) % 256 for y in range(height) for x in range(width) for _ in range(3))


def patch_ispe(path, width, height):
    """Makes every image spatial extent of an ISO media file claim `width` x `height`."""
    with open(path, "rb") as f:
        data = bytearray(f.read())
    at = data.find(b"ispe")
    while at >= 0:
        struct.pack_into(">II", data, at + 8, width, height)
        at = data.find(b"ispe", at + 4)
    with open(path, "wb") as f:
        f.write(data)


def encoded(tool_args, name, width, height):
    raw, src = os.path.join(out, name + ".ppm"), os.path.join(out, name + ".png")
    with open(raw, "wb") as f:
        f.write(ppm(width, height))
    subprocess.run(["convert", raw, src], check=True)
    dst = os.path.join(out, name)
    subprocess.run(tool_args(src, dst), check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    os.remove(raw)
    os.remove(src)
    return dst


# A 1024 x 1024 frame under a container that says 8 x 8, and a small picture
# whose container says 60000 x 60000.
patch_ispe(encoded(lambda s, d: ["avifenc", "-s", "10", s, d], "frame.avif", 1024, 1024), 8, 8)
patch_ispe(encoded(lambda s, d: ["heif-enc", "-q", "30", s, "-o", d], "frame.heic", 1024, 1024),
           8, 8)
patch_ispe(encoded(lambda s, d: ["heif-enc", "-q", "30", s, "-o", d], "huge.heic", 64, 48),
           60000, 60000)
