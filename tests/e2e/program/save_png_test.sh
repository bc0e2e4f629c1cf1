#!/usr/bin/env bash
# Save HTML in the real program, asked for a PNG: the picture it writes is
# the art as the preview shows it, the same width and the same pixels but
# for the edges of the letters.
#
#   save_png_test.sh PATH/TO/varnolite
source "$(dirname "$0")/../e2e_lib.sh"

e2e_start_program "$1"

# The preview (18, 80 - 540, 510 of the window at 0, 0) with the sample page.
preview_shows_page()
{
    local shot
    shot=$(e2e_shot preview.png)
    (($(e2e_region_colours "$shot" 500x300+30+90) > 50))
}
e2e_wait_for 30 "the sample page in the preview" preview_shows_page
sleep 1
preview=$(e2e_shot preview.png)

# Save HTML (240, 44 - 344, 68); the chooser's name box has the focus.
saved=$E2E_TMP/art.png
xdotool mousemove 292 56 sleep 0.2 click 1
e2e_wait_for 20 "the save dialog" xdotool search --onlyvisible --name '^Save As$'
sleep 1
xdotool key ctrl+a sleep 0.2 type --delay 20 "$saved"
xdotool sleep 0.3 key Return
e2e_wait_for 20 "the saved picture" test -s "$saved"
sleep 0.5
[[ $(head -c 8 "$saved" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] ||
    e2e_fail "the saved file is not a PNG"

# The art's box in the preview: everything that is not the black ground.
read -r pw ph < <(identify -format '%w %h\n' "$saved")
art=$(convert "$preview" -crop 522x430+18+80 +repage -fuzz 8% -trim -format '%w %h %X %Y' info:)
read -r aw ah ax ay <<<"${art//+/ }"
((ax >= 0 && ay >= 0 && aw > 100)) || e2e_fail "no art found in the preview ($art)"
# The preview's widest row is the picture's width, within the letters' edges.
((aw >= pw - 4 && aw <= pw + 1)) ||
    e2e_fail "the preview's art is $aw pixels wide, the picture $pw"
# The picture against the same place of the preview, as much of it as the
# preview shows; the first row's ink starts a little below its line.
top=$(convert "$saved" -fuzz 8% -trim -format '%Y' info: | tr -d '+')
left=$(convert "$saved" -fuzz 8% -trim -format '%X' info: | tr -d '+')
x0=$((18 + ax - left))
y0=$((80 + ay - top))
h=$((510 - y0 < ph ? 510 - y0 : ph))
((h > 100)) || e2e_fail "too little of the art is in the preview to compare ($h rows)"
# Both are softened by a pixel, so that the letters' edges (hinted in the
# browser, not in the picture) weigh little and where the letters are counts:
# measured, the same art differs by about 0.02, shifted 3 pixels by 0.035.
convert "$preview" -crop "${pw}x${h}+${x0}+${y0}" +repage -blur 0x1 "$E2E_TMP/preview-art.png"
convert "$saved" -crop "${pw}x${h}+0+0" +repage -blur 0x1 "$E2E_TMP/saved-part.png"
# compare exits 1 when the pictures differ at all, as these always do a little.
error=$({ compare -metric MAE "$E2E_TMP/saved-part.png" "$E2E_TMP/preview-art.png" null: 2>&1 || true; } |
    sed 's/.*(\(.*\)).*/\1/')
awk -v e="$error" 'BEGIN { exit !(e < 0.03) }' ||
    e2e_fail "the picture differs from the preview by $error (mean, of 1)"
echo "PASS (${pw} x ${ph} picture, mean difference $error over ${h} rows)"
