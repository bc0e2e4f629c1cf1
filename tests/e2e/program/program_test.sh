#!/usr/bin/env bash
# Varnolite as a new user meets it: started from a folder of its own, the
# window at (0, 0), 720 x 540, with its face; the preview showing the sample
# page; text typed into the text box taking effect on Refresh Page and not
# before; the close button ending the program with status 0; a second start
# with its window icon, closed by the window manager's close request.
#
#   program_test.sh PATH/TO/varnolite PATH/TO/res PATH/TO/send_close_request
source "$(dirname "$0")/../e2e_lib.sh"

program=$1
res=$2
send_close_request=$3

# Without a display it says why in one line and fails, instead of aborting.
message=$(DISPLAY= WAYLAND_DISPLAY= "$program" 2>&1) && e2e_fail "it started without a display"
[[ $message == "varnolite: cannot open the X display"* ]] ||
    e2e_fail "without a display it said: $message"

# A fresh folder for the program: its data folder appears beside it.
e2e_start_program "$program"
folder=$E2E_PROGRAM_DIR
page=$E2E_PAGE
window=$(e2e_main_window)
eval "$(xdotool getwindowgeometry --shell "$window")"
[[ $X == 0 && $Y == 0 ]] || e2e_fail "the window is at ($X, $Y), not (0, 0)"
[[ $WIDTH == 720 && $HEIGHT == 540 ]] || e2e_fail "the window is $WIDTH x $HEIGHT, not 720 x 540"

# The data folder as a first start leaves it.
for f in sample.txt images/sample.png; do
    [[ -s $folder/Data/$f ]] || e2e_fail "Data/$f is missing"
done
[[ $(tail -c 7 "$folder/Data/sample.txt") == "</html>" ]] || e2e_fail "sample.txt does not end with </html>"
grep -q $'\r$' "$page" || e2e_fail "sample.html has no CR LF line ends"

# The preview shows the page: black background with coloured text.
preview_shows_page()
{
    local shot black colours
    shot=$(e2e_shot preview.png)
    black=$(e2e_count_colour "$shot" 500x400+30+90 000000 6)
    colours=$(e2e_region_colours "$shot" 500x300+30+90)
    ((black > 100000 && colours > 50))
}
e2e_wait_for 30 "the sample page in the preview" preview_shows_page

# The face: the skin bitmap where no control and no text lies.
shot=$(e2e_shot face.png)
for point in "400 30" "700 60" "360 56" "600 505" "30 528" "600 227"; do
    read -r x y <<<"$point"
    e2e_expect_pixel "$shot" "$x" "$y" "$(e2e_pixel "$res/face.bmp" "$x" "$y")" 3 "face at ($x, $y)"
done
# The title's light pass, the labels' black text and the panel frame.
title=$(e2e_count_colour "$shot" 140x20+20+5 EBF5F5 40)
((title > 20)) || e2e_fail "no light title text in the top band ($title pixels)"
for label in "120x14+550+252" "120x14+550+308" "120x14+550+348" "120x14+550+383" "120x14+550+418" \
    "120x14+550+460"; do
    dark=$(e2e_count_colour "$shot" "$label" 000000 60)
    ((dark > 5)) || e2e_fail "no label text in $label"
done
e2e_expect_pixel "$shot" 600 79 5A5A5A 0 "panel frame, top"
e2e_expect_pixel "$shot" 544 150 5A5A5A 0 "panel frame, left"
# The sample picture in the panel: not the panel's plain grey.
panel=$(e2e_region_colours "$shot" 100x80+570+110)
((panel > 50)) || e2e_fail "the panel does not show the sample picture"

# Typing converts nothing; Refresh Page does. The text box has the focus
# with its text selected, so typing replaces it.
before=$(md5sum <"$page")
xdotool mousemove 620 285 sleep 0.2 type --delay 50 '@#'
sleep 1.5
[[ $(md5sum <"$page") == "$before" ]] || e2e_fail "typing rewrote sample.html"
grep -q '>@</Font>' "$page" && e2e_fail "typed text is in the page before Refresh Page"
e2e_shot typed.png >/dev/null
xdotool mousemove 642 246 sleep 0.2 click 1
e2e_wait_for 10 "the refreshed page" grep -q '>@</Font>' "$page"
grep -q 'TYPE YOUR' "$page" && e2e_fail "the old text is still in the refreshed page"
cells=$(grep -o '<Font color=#[0-9A-F]\{6\}>[@#]</Font>' "$page" | wc -l)
((cells == 3990)) || e2e_fail "the refreshed page has $cells cells of the new text, not 3990"
sleep 2
e2e_shot refreshed.png >/dev/null

# The close button ends the program with status 0.
xdotool mousemove 702 13 sleep 0.2 click 1
e2e_wait_exit varnolite 10 || e2e_fail "the program did not end after the close button"
status=0
wait "$E2E_PID_varnolite" || status=$?
((status == 0)) || e2e_fail "the program ended with status $status"

# Second start: the window carries the program's icon in its four sizes, and
# Close from the taskbar or the window list ends the program like the cross.
e2e_launch "$folder/varnolite"
window=$(e2e_main_window)
icon=$(xprop -id "$window" -notype _NET_WM_ICON 2>/dev/null | grep -o "Icon ([0-9]* x [0-9]*)")
for size in 16 24 32 48; do
    grep -q "Icon ($size x $size)" <<<"$icon" || e2e_fail "the window icon has no $size x $size image"
done
"$send_close_request" "$window" || e2e_fail "could not send the close request"
e2e_wait_exit varnolite 10 || e2e_fail "the program did not end on the window manager's close request"
status=0
wait "$E2E_PID_varnolite" || status=$?
((status == 0)) || e2e_fail "after the close request the program ended with status $status"
echo "PASS"
