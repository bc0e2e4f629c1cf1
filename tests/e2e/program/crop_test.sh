#!/usr/bin/env bash
# Crop Image in the real program: the dialog opens centred over the main
# window at its size, painted; a corner handle dragged in and Crop pressed
# give the page that varnolite-convert makes of the same part of the
# picture; Escape closes the dialog and leaves the page as it was.
#
#   crop_test.sh PATH/TO/varnolite PATH/TO/varnolite-convert
source "$(dirname "$0")/../e2e_lib.sh"

program=$1
converter=$2

e2e_start_program "$program"
folder=$E2E_PROGRAM_DIR
page=$folder/Data/sample.html
sample=$folder/Data/images/sample.png
sleep 1

crop_window() { xdotool search --onlyvisible --name '^Crop Image$' | head -n 1; }

# Crop Image (its button at 130, 44 - 234, 68 of the main window at 0, 0).
open_crop()
{
    xdotool mousemove 182 56 sleep 0.2 click 1
    e2e_wait_for 20 "the crop dialog" crop_window
    dialog=$(crop_window)
    eval "$(xdotool getwindowgeometry --shell "$dialog")"
    # 316 x 256 dialog units in the 8-point dialog font, centred over the
    # 720 x 540 main window.
    [[ $WIDTH == 474 && $HEIGHT == 416 ]] || e2e_fail "the crop dialog is $WIDTH x $HEIGHT, not 474 x 416"
    [[ $X == 123 && $Y == 62 ]] || e2e_fail "the crop dialog is at ($X, $Y), not (123, 62)"
    # The view's client area starts at (10, 40) of the dialog.
    vx=$((X + 10))
    vy=$((Y + 40))
}

dialog_painted()
{
    local shot
    shot=$(e2e_shot crop.png)
    # The view's ground beside the picture, and its top-left handle.
    e2e_colour_near "$(e2e_pixel "$shot" $((vx + 2)) $((vy + 2)))" E6E6E6 2 &&
        e2e_colour_near "$(e2e_pixel "$shot" $((vx + 169)) $((vy + 115)))" 96C8FF 2
}

# The sample picture, 128 x 94, shows at its own size at (163, 111) of the
# 454 x 316 view; the first selection, locked to 128 : 94, is
# (173, 119, 281, 197) with its bottom-right handle at (281, 197, 289, 205).
open_crop
e2e_wait_for 10 "the crop dialog painted" dialog_painted
before=$(md5sum <"$page")

# Pulled in to (240, 170): (173, 119, 240, 170) trimmed to the picture's
# proportions is (173, 119, 240, 168), pixels (10, 8, 77, 57) of the picture.
xdotool mousemove $((vx + 285)) $((vy + 201)) sleep 0.2 mousedown 1 sleep 0.2
xdotool mousemove $((vx + 260)) $((vy + 185)) sleep 0.1
xdotool mousemove $((vx + 240)) $((vy + 170)) sleep 0.2 mouseup 1 sleep 0.3
e2e_shot dragged.png >/dev/null
# Crop, at (80, 362, 184, 386) of the dialog.
xdotool mousemove $((X + 132)) $((Y + 374)) sleep 0.2 click 1
e2e_wait_for 10 "the crop dialog to close" bash -c "! xdotool search --onlyvisible --name '^Crop Image$'"
e2e_wait_for 10 "the cropped page" bash -c "[[ \$(md5sum <'$page') != '$before' ]]"
sleep 0.5

"$converter" --crop 10,8,77,57 "$sample" -o "$E2E_TMP/expected.html" ||
    e2e_fail "varnolite-convert could not make the expected page"
cmp -s "$page" "$E2E_TMP/expected.html" ||
    e2e_fail "the cropped page differs from varnolite-convert --crop 10,8,77,57 ($(grep -c '<br>' "$page") rows against $(grep -c '<br>' "$E2E_TMP/expected.html"))"
e2e_alive varnolite || e2e_fail "the program ended"

# Escape closes the dialog; the page stays as it was.
cropped=$(md5sum <"$page")
open_crop
e2e_wait_for 10 "the crop dialog painted again" dialog_painted
xdotool mousemove $((vx + 100)) $((vy + 100)) sleep 0.2 key Escape
e2e_wait_for 10 "the crop dialog to close on Escape" bash -c "! xdotool search --onlyvisible --name '^Crop Image$'"
sleep 1.5
[[ $(md5sum <"$page") == "$cropped" ]] || e2e_fail "Escape changed sample.html"
e2e_alive varnolite || e2e_fail "the program ended on Escape"
e2e_main_window >/dev/null ||
    e2e_fail "the main window is gone after Escape"

# The close button still ends the program.
xdotool mousemove 702 13 sleep 0.2 click 1
e2e_wait_exit varnolite 10 || e2e_fail "the program did not end after the close button"
echo "PASS"
