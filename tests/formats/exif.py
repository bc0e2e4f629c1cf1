#!/usr/bin/env python3
"""Writes EXIF orientation into pictures for the format fixtures:
  exif.py blob ORIENTATION OUT        the bare EXIF (TIFF structure)
  exif.py png ORIENTATION IN OUT      a PNG with an eXIf chunk
  exif.py jpeg ORIENTATION IN OUT     a JPEG with an APP1 EXIF segment"""
import struct
import sys
import zlib


def blob(orientation):
    # Little-endian TIFF header, one IFD with the orientation tag (SHORT).
    return (b"II*\0" + struct.pack("<I", 8) + struct.pack("<H", 1) +
            struct.pack("<HHIHH", 274, 3, 1, orientation, 0) + struct.pack("<I", 0))


def main():
    kind, orientation = sys.argv[1], int(sys.argv[2])
    exif = blob(orientation)
    if kind == "blob":
        open(sys.argv[3], "wb").write(exif)
        return
    data = open(sys.argv[3], "rb").read()
    if kind == "png":
        chunk = struct.pack(">I", len(exif)) + b"eXIf" + exif
        chunk += struct.pack(">I", zlib.crc32(b"eXIf" + exif) & 0xFFFFFFFF)
        ihdr_end = 8 + 8 + 13 + 4
        data = data[:ihdr_end] + chunk + data[ihdr_end:]
    elif kind == "jpeg":
        app1 = b"Exif\0\0" + exif
        data = data[:2] + b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + data[2:]
    open(sys.argv[4], "wb").write(data)


main()
