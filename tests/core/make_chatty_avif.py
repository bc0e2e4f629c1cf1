#!/usr/bin/env python3
"""Makes an AVIF picture whose decoder prints a line of its own:
    make_chatty_avif.py IN.png OUT.avif
The picture from avifenc gets, between its sequence header and its frame, an
extra unit of a kind AV1 reserves, which decoders skip; dav1d says so on
standard error."""

import struct
import subprocess
import sys

src, dst = sys.argv[1], sys.argv[2]
subprocess.run(["avifenc", "-s", "10", src, dst], check=True, stdout=subprocess.DEVNULL,
               stderr=subprocess.DEVNULL)
with open(dst, "rb") as f:
    data = bytearray(f.read())

# Unit type 9 (reserved) with a size field, one byte long.
extra = bytes([9 << 3 | 0x02, 0x01, 0x00])


def boxes(start, end):
    at = start
    while at + 8 <= end:
        size, kind = struct.unpack_from(">I4s", data, at)
        yield at, size, kind
        at += size


top = list(boxes(0, len(data)))
mdat = top[-1]
assert mdat[2] == b"mdat" and mdat[0] + mdat[1] == len(data), "mdat is not last"
meta = next(b for b in top if b[2] == b"meta")
iloc = next(b for b in boxes(meta[0] + 12, meta[0] + meta[1]) if b[2] == b"iloc")

# The item whose one extent ends the file is the frame: lengthen it, and put
# the unit after its first (the sequence header).
at = iloc[0] + 8
version = data[at]
at += 4
offset_size, length_size = data[at] >> 4, data[at] & 15
base_size, index_size = data[at + 1] >> 4, data[at + 1] & 15
at += 2
count_size = 2 if version < 2 else 4


def read(n):
    global at
    value = int.from_bytes(data[at:at + n], "big") if n else 0
    at += n
    return value


found = None
for _ in range(read(count_size)):
    read(count_size)  # item
    if version in (1, 2):
        read(2)  # construction method
    read(2)  # data reference
    base = read(base_size)
    for _ in range(read(2)):
        if version in (1, 2):
            read(index_size)
        offset = base + read(offset_size)
        length_at = at
        length = read(length_size)
        if offset + length == len(data):
            data[length_at:length_at + length_size] = (length + len(extra)).to_bytes(
                length_size, "big")
            found = offset
assert found, "no item ends the file"
# Its units, each a header (with a size), an extension byte when flagged and
# its size in LEB128, up to the end of the sequence header.
at = found
while True:
    header = data[at]
    assert header & 0x02, "a unit without its size"
    at += 1 + (1 if header & 0x04 else 0)
    size, shift = 0, 0
    while True:
        size |= (data[at] & 0x7F) << shift
        shift += 7
        at += 1
        if not data[at - 1] & 0x80:
            break
    at += size
    if header >> 3 == 1:
        break
struct.pack_into(">I", data, mdat[0], mdat[1] + len(extra))
data[at:at] = extra
with open(dst, "wb") as f:
    f.write(data)
