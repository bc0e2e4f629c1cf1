#!/usr/bin/env bash
# Makes the picture-format fixtures with each format's own encoder:
#   make_fixtures.sh OUT MAKE_HEIC
# For every format, OUT/<format>/ holds plain, alpha (partly transparent),
# oriented (stored as plain, shown turned a quarter clockwise), damaged and
# truncated pictures; OUT/expected/<format>/ holds the pixels each of the
# first three shows, as PNG, from the format's reference decoder.
set -euo pipefail
out=${1:?usage: make_fixtures.sh OUT MAKE_HEIC}
make_heic=${2:?}
# The HEIC encoder library keeps an allocation to the end; in a sanitized
# build that would fail the fixture maker, which is no code under test.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
here=$(cd "$(dirname "$0")" && pwd)
exif="python3 $here/exif.py"
rm -rf "$out"
mkdir -p "$out/src"
src=$out/src

# A small photo-like picture, 8 bits; its sizes are no multiple of a block.
convert -size 62x38 gradient:'#fa3'-'#07c' -swirl 90 -depth 8 PNG24:"$src/plain.png"
# Alpha from 32 to 255, never 0: encoders may drop colour under full transparency.
convert "$src/plain.png" \( -size 62x38 gradient:'#ffffff'-'#202020' \) -alpha off \
  -compose CopyOpacity -composite -depth 8 PNG32:"$src/alpha.png"
convert "$src/plain.png" -depth 8 PPM:"$src/plain.ppm"
$exif blob 6 "$src/exif6"
$exif png 6 "$src/plain.png" "$src/oriented.png"

# encode FORMAT EXT PLAIN_CMD ALPHA_CMD ORIENTED_CMD DECODE_CMD: each command
# has {in} and {out} replaced.
run() { local c=${1//\{in\}/$2}; c=${c//\{out\}/$3}; eval "$c" >/dev/null 2>&1; }
encode() {
  local name=$1 ext=$2 plain=$3 alpha=$4 oriented=$5 decode=$6
  local dir=$out/$name exp=$out/expected/$name
  mkdir -p "$dir" "$exp"
  run "$plain" "$src/plain" "$dir/plain.$ext"
  run "$alpha" "$src/alpha" "$dir/alpha.$ext"
  run "$oriented" "$dir/plain.$ext" "$dir/oriented.$ext"
  run "$decode" "$dir/plain.$ext" "$exp/plain.png"
  run "$decode" "$dir/alpha.$ext" "$exp/alpha.png"
  convert "$exp/plain.png" -rotate 90 "$exp/oriented.png"
  local size
  size=$(stat -c %s "$dir/plain.$ext")
  head -c $((size / 2)) "$dir/plain.$ext" >"$dir/truncated.$ext"
  # Everything after the signature to a third of the file overwritten: the
  # headers go, which every format notices (damaged coded data alone can
  # decode to other pixels in formats without checksums).
  python3 - "$dir/plain.$ext" "$dir/damaged.$ext" <<'PY'
import sys
d = bytearray(open(sys.argv[1], "rb").read())
for i in range(16, len(d) // 3):
    d[i] = 0x55
open(sys.argv[2], "wb").write(d)
PY
}

encode png png 'cp {in}.png {out}' 'cp {in}.png {out}' "$exif png 6 {in} {out}" 'cp {in} {out}'
encode webp webp 'cwebp -quiet -lossless -exact {in}.png -o {out}' \
  'cwebp -quiet -lossless -exact {in}.png -o {out}' \
  "webpmux -set exif $src/exif6 {in} -o {out}" 'dwebp -quiet {in} -o {out}'
encode avif avif 'avifenc -l {in}.png {out}' 'avifenc -l {in}.png {out}' \
  "avifenc -l --irot 3 $src/plain.png {out}" 'avifdec {in} {out}'
encode heic heic "$make_heic {in}.ppm {out}" 'heif-enc -L {in}.png -o {out}' \
  "$make_heic $src/plain.ppm {out} 6" 'heif-convert {in} {out}'
encode jxl jxl 'cjxl -d 0 {in}.png {out}' 'cjxl -d 0 {in}.png {out}' \
  "cjxl -d 0 $src/oriented.png {out}" 'djxl {in} {out}'
encode tiff tif 'convert {in}.png -compress lzw {out}' 'convert {in}.png -compress lzw {out}' \
  'cp {in} {out} && tiffset -s 274 6 {out}' 'convert {in} {out}'
# BMP has no orientation; its other layouts are variants of their own.
encode bmp bmp 'convert {in}.png BMP3:{out}' 'convert {in}.png -define bmp:format=bmp4 BMP:{out}' \
  'cp {in} {out}' 'convert {in} {out}'
convert "$src/plain.png" -colors 60 -compress RLE BMP3:"$out/bmp/rle8.bmp"
convert "$src/plain.png" -define bmp:subtype=RGB565 BMP:"$out/bmp/bits565.bmp"
for v in rle8 bits565; do convert "$out/bmp/$v.bmp" "$out/expected/bmp/$v.png"; done
# Top-down: the height negated and the rows in reading order.
python3 - "$out/bmp/plain.bmp" "$out/bmp/topdown.bmp" <<'PY'
import struct, sys
d = bytearray(open(sys.argv[1], "rb").read())
off, w, h = struct.unpack_from("<I", d, 10)[0], *struct.unpack_from("<ii", d, 18)
stride = (w * 3 + 3) // 4 * 4
rows = [d[off + i * stride: off + (i + 1) * stride] for i in range(h)]
struct.pack_into("<i", d, 22, -h)
d[off:] = b"".join(reversed(rows))
open(sys.argv[2], "wb").write(d)
PY
cp "$out/expected/bmp/plain.png" "$out/expected/bmp/topdown.png"
touch "$out/done"
