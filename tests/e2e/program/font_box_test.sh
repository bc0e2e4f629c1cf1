#!/usr/bin/env bash
# The font box of the real program: it starts on Arial; a click opens the
# list below it, a click on a row chooses that face and the page names it; a
# click outside the main window closes the list without a choice (and still
# converts once), and a click on Load Image only closes it; Escape on the
# closed box leaves the window open.
#
#   font_box_test.sh PATH/TO/varnolite
source "$(dirname "$0")/../e2e_lib.sh"

program=$1

e2e_start_program "$program"
page=$E2E_PAGE
grep -q 'FONT-FAMILY: Arial }' "$page" || e2e_fail "the first page does not name Arial"
sleep 1

# The area below the box, where the list opens (the box is at 550,322-696,342).
list_area=146x100+550+342
# region_differs A.png B.png N : more than N pixels of the list area differ.
region_differs()
{
    local diff
    diff=$(compare -metric AE "$1[$list_area]" "$2[$list_area]" null: 2>&1)
    ((${diff%%[^0-9]*} > $3))
}
closed=$(e2e_shot closed.png)
# The face shows the current face's name in dark text.
dark=$(convert "$closed" -crop 90x16+553+324 +repage -colorspace gray -threshold 50% -negate \
    -format '%[fx:int(mean*1440)]' info:)
((dark > 10)) || e2e_fail "the box shows no face name ($dark dark pixels)"

list_is_open() { region_differs "$(e2e_shot open.png)" "$closed" 2000; }
list_is_closed() { ! region_differs "$(e2e_shot now.png)" "$closed" 20; }

# Open with a click, hover a row further down, click it.
xdotool mousemove 620 332 sleep 0.2 click 1
e2e_wait_for 10 "the open list" list_is_open
inode=$(stat -c %i "$page")
xdotool mousemove 600 390 sleep 0.3 mousemove 601 392 sleep 0.3 click 1
e2e_wait_for 10 "the list to close after a choice" list_is_closed
e2e_wait_for 10 "the page converted with the chosen face" \
    bash -c "[[ \$(stat -c %i '$page') != $inode ]]"
face=$(grep -o 'FONT-FAMILY: [^}]*}' "$page")
[[ $face != "FONT-FAMILY: Arial }" && -n $face ]] || e2e_fail "the page still says: $face"
closed=$(e2e_shot closed2.png)

# Open again and click outside the main window: closed, nothing chosen.
xdotool mousemove 620 332 sleep 0.2 click 1
e2e_wait_for 10 "the open list again" list_is_open
inode=$(stat -c %i "$page")
xdotool mousemove 1000 800 sleep 0.3 click 1
e2e_wait_for 10 "a click outside the main window to close the list" list_is_closed
e2e_wait_for 10 "the conversion on closing" bash -c "[[ \$(stat -c %i '$page') != $inode ]]"
[[ $(grep -o 'FONT-FAMILY: [^}]*}' "$page") == "$face" ]] || e2e_fail "closing without a choice changed the face"

# A click on Load Image while the list is open only closes the list; the
# next click on it opens its dialog.
open_dialog() { xdotool search --onlyvisible --name '^Open$'; }
xdotool mousemove 620 332 sleep 0.2 click 1
e2e_wait_for 10 "the open list before Load Image" list_is_open
xdotool mousemove 72 56 sleep 0.3 click 1
e2e_wait_for 10 "a click on Load Image to close the list" list_is_closed
sleep 2
! open_dialog >/dev/null || e2e_fail "the click that closed the list also opened the Open dialog"
xdotool click 1
e2e_wait_for 10 "the Open dialog from the next click" open_dialog
xdotool key Escape
e2e_wait_for 10 "the Open dialog to close" bash -c "! xdotool search --onlyvisible --name '^Open\$'"
xdotool mousemove 620 332 sleep 0.2 click 1 sleep 0.5 key Escape

# Escape on the closed box (it has the focus since the click) keeps the window.
xdotool key Escape
sleep 1
e2e_alive varnolite || e2e_fail "Escape on the font box ended the program"
e2e_main_window >/dev/null || e2e_fail "Escape closed the window"

xdotool mousemove 702 13 sleep 0.2 click 1
e2e_wait_exit varnolite 10 || e2e_fail "the program did not end after the close button"
echo "PASS"
