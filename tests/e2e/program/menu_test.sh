#!/usr/bin/env bash
# The window's menu in the real program: a right-click on the face opens it,
# Mosaic tints the preview's cells, Ctrl+C puts on the clipboard the picture
# Save HTML writes as PNG, and Adjust Look… opens a dialog that takes the keys
# and gives them back to the text box when it closes.
#
#   menu_test.sh PATH/TO/varnolite
source "$(dirname "$0")/../e2e_lib.sh"
e2e_need xclip

e2e_start_program "$1"

# The share of the preview (18, 80 - 540, 510) that is not the black ground.
lit_share()
{
    convert "$1" -crop 522x430+18+80 +repage -fuzz 3% -fill black -opaque black \
        -fill white +opaque black -colorspace gray -format '%[fx:mean]' info:
}
preview_shows_page()
{
    local shot
    shot=$(e2e_shot preview.png)
    (($(e2e_region_colours "$shot" 500x300+30+90) > 50))
}
e2e_wait_for 30 "the sample page in the preview" preview_shows_page
sleep 1
classic=$(lit_share "$(e2e_shot classic.png)")

# A right-click on the face (between Save HTML and the caption buttons).
xdotool mousemove 400 60 sleep 0.2 click 3
sleep 1
menu_open()
{
    local shot
    shot=$(e2e_shot menu.png)
    # GTK's menu covers the face's grey below the point.
    [[ $(e2e_pixel "$shot" 420 75) != $(e2e_pixel "$E2E_TMP/classic.png" 420 75) ]]
}
e2e_wait_for 10 "the menu" menu_open
# Classic, Vivid, Mosaic: the third item.
xdotool key Down sleep 0.2 key Down sleep 0.2 key Down sleep 0.2 key Return
modern_page() { head -c 15 "$E2E_PAGE" | grep -q '<!DOCTYPE html>'; }
e2e_wait_for 20 "the mosaic page" modern_page
tinted()
{
    awk -v m="$(lit_share "$(e2e_shot mosaic.png)")" -v c="$classic" \
        'BEGIN { exit !(m > c * 1.5 && m > 0.5) }'
}
e2e_wait_for 20 "tinted cells in the preview (classic: $classic lit)" tinted
mosaic=$(lit_share "$E2E_TMP/mosaic.png")

# Ctrl+C with the focus away from the text box: on the font box (550, 322 -
# 696, 342), whose list a click opens and Escape closes.
xdotool mousemove 620 332 sleep 0.2 click 1 sleep 1 key Escape sleep 1 key ctrl+c
clip=$E2E_TMP/clip.png
on_clipboard() { xclip -selection clipboard -t image/png -o >"$clip" && test -s "$clip"; }
e2e_wait_for 20 "a PNG on the clipboard" on_clipboard

# Save HTML (240, 44 - 344, 68) as PNG.
saved=$E2E_TMP/art.png
xdotool mousemove 292 56 sleep 0.2 click 1
e2e_wait_for 20 "the save dialog" xdotool search --onlyvisible --name '^Save As$'
sleep 1
xdotool key ctrl+a sleep 0.2 type --delay 20 "$saved"
xdotool sleep 0.3 key Return
e2e_wait_for 20 "the saved picture" test -s "$saved"
sleep 0.5
cmp -s "$clip" "$saved" || e2e_fail "the clipboard's picture is not the one Save writes"

# Adjust Look… from the menu once the text box has had the keyboard: the
# dialog opens and takes the keys (Space flips Bold, its first box, which
# Mosaic has ticked, and the page is made again without bold).
xdotool mousemove 620 285 sleep 0.2 click 1 sleep 0.3 type --delay 50 'ab'
xdotool mousemove 400 60 sleep 0.2 click 3
e2e_wait_for 10 "the menu again" menu_open
xdotool key Down sleep 0.2 key Down sleep 0.2 key Down sleep 0.2 key Down sleep 0.2 key Return
e2e_wait_for 10 "the look dialog" xdotool search --onlyvisible --name '^Adjust Look$'
sleep 1
grep -q 'font-weight:bold' "$E2E_PAGE" || e2e_fail "the mosaic page is not bold"
xdotool key space
plain_page() { grep -q '</html>' "$E2E_PAGE" && ! grep -q 'font-weight:bold' "$E2E_PAGE"; }
e2e_wait_for 20 "the page without bold" plain_page

# Escape closes it and the keys go back to the text box.
xdotool key Escape sleep 1 type --delay 50 'QZ'
xdotool sleep 0.5 mousemove 642 246 sleep 0.2 click 1
e2e_wait_for 20 "the text typed after the dialog in the page" grep -q '>Q<' "$E2E_PAGE"
echo "PASS (lit share of the preview: classic $classic, mosaic $mosaic; $(stat -c %s "$clip") bytes copied)"
