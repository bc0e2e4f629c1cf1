#!/usr/bin/env python3
"""Writes an animated GIF: a colour wheel turning over a gradient, each frame
the whole picture, for the animation benchmark.

make_animation.py OUT [WIDTH HEIGHT FRAMES DELAY_CS LOOPS]  (LOOPS -1: no loop count)
"""
import math
import struct
import sys


def palette():
    # A 6 x 6 x 6 cube and 40 greys.
    colours = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
    colours += [(round(i * 255 / 39),) * 3 for i in range(40)]
    return colours


def lzw(indices):
    # Codes of 9 bits that never grow: a clear code before the table would.
    clear, end = 256, 257
    bits, nbits, out = 0, 0, bytearray()

    def put(code):
        nonlocal bits, nbits
        bits |= code << nbits
        nbits += 9
        while nbits >= 8:
            out.append(bits & 0xFF)
            bits >>= 8
            nbits -= 8

    for i, v in enumerate(indices):
        if i % 250 == 0:
            put(clear)
        put(v)
    put(end)
    if nbits:
        out.append(bits & 0xFF)
    blocks = bytearray()
    for i in range(0, len(out), 255):
        chunk = out[i:i + 255]
        blocks += bytes([len(chunk)]) + chunk
    return bytes([8]) + bytes(blocks) + b"\0"


def frame(width, height, k, frames):
    turn = 2 * math.pi * k / frames
    cx, cy = width / 2, height / 2
    pixels = bytearray(width * height)
    for y in range(height):
        for x in range(width):
            a = math.atan2(y - cy, x - cx) + turn
            r = math.hypot(x - cx, y - cy) / max(cx, cy)
            if r < 0.9:
                q = [int(2.5 + 2.5 * math.cos(a + s * 2.094)) for s in range(3)]
                pixels[y * width + x] = q[0] * 36 + q[1] * 6 + q[2]
            else:
                pixels[y * width + x] = 216 + (x * 39 // width)
    return pixels


def main():
    out = sys.argv[1]
    width, height, frames, delay, loops = (int(v) for v in (sys.argv[2:7] or (160, 120, 100, 4, 0)))
    colours = palette()
    data = bytearray(b"GIF89a" + struct.pack("<HHBBB", width, height, 0xF7, 0, 0))
    for c in colours + [(0, 0, 0)] * (256 - len(colours)):
        data += bytes(c)
    if loops >= 0:
        data += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01" + struct.pack("<H", loops) + b"\0"
    for k in range(frames):
        data += b"\x21\xF9\x04\x00" + struct.pack("<H", delay) + b"\x00\x00"
        data += b"\x2C" + struct.pack("<HHHHB", 0, 0, width, height, 0)
        data += lzw(frame(width, height, k, frames))
    data += b";"
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
