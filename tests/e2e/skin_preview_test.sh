#!/usr/bin/env bash
# The whole stack on a real X server: the window system's surface with our
# skin button reaches the screen, WebKit renders the page inside the preview
# rectangle, real X input changes the button's bitmap under hover and press
# and clicks it, the preview reads the rewritten page on the next navigation,
# and a caption press moves the window.
#
#   skin_preview_test.sh PATH/TO/skin_preview_probe PATH/TO/res
source "$(dirname "$0")/e2e_lib.sh"

probe=$1
res=$2
e2e_start_xvfb

page=$E2E_TMP/page.html
write_page()
{
    cat >"$page" <<EOF
<html><body style="background:#$1;margin:0">
<h1 style="color:#00FFFF;margin:0">Preview</h1></body></html>
EOF
}
write_page FF00FF

log=$E2E_TMP/probe.log
e2e_start probe "$probe" --page "$page" --log "$log"
e2e_wait_for 20 "the probe window" e2e_log_has "$log" '^ready'
e2e_log_has "$log" '^browser created' || e2e_fail "the preview could not be created"

# Window at (100,100): button at screen (120,120) 118x20, preview (400,120)-(720,560).
preview_is()
{
    local shot
    shot=$(e2e_shot "preview-$1.png")
    e2e_colour_near "$(e2e_pixel "$shot" 560 500)" "$1" 8
}
e2e_wait_for 20 "WebKit to render the page" preview_is FF00FF

# button_shows BITMAP : the button's 118x20 pixels on screen are that bitmap.
button_shows()
{
    local shot diff
    shot=$(e2e_shot "button-$1.png")
    convert "$shot" -crop 118x20+120+120 +repage "$E2E_TMP/button-$1-crop.png"
    diff=$(compare -metric AE -fuzz 2% "$E2E_TMP/button-$1-crop.png" "$res/$1.bmp" null: 2>&1 || true)
    [[ $diff == 0 ]]
}

shot=$(e2e_shot first.png)
e2e_expect_pixel "$shot" 300 400 283C5A 2 "window face painted by the window system"
e2e_expect_pixel "$shot" 399 300 283C5A 2 "face just left of the preview"
e2e_expect_pixel "$shot" 721 300 283C5A 2 "face just right of the preview"
e2e_expect_pixel "$shot" 401 558 FF00FF 8 "page at the preview's bottom-left corner"
e2e_expect_pixel "$shot" 718 122 FF00FF 8 "page at the preview's top-right corner"
cyan=$(e2e_count_colour "$shot" 320x40+400+120 00FFFF 40)
((cyan > 100)) || e2e_fail "no heading text from WebKit in the preview ($cyan cyan pixels)"
button_shows pill_normal || e2e_fail "the button at rest does not show its normal bitmap"
# The three faces differ, so the checks below tell them apart.
[[ $(compare -metric AE "$res/pill_normal.bmp" "$res/pill_hover.bmp" null: 2>&1 || true) != 0 ]] ||
    e2e_fail "normal and hover artwork are identical"

xdotool mousemove 180 130
e2e_wait_for 5 "the hover bitmap" button_shows pill_hover
xdotool mousedown 1
e2e_wait_for 5 "the pressed bitmap" button_shows pill_pressed
# Released away from the button: no click.
xdotool mousemove 900 900
e2e_wait_for 5 "the button to let go of its pressed look" button_shows pill_normal
xdotool mouseup 1
sleep 0.5
! e2e_log_has "$log" '^clicked' || e2e_fail "a release outside the button clicked it"

# A real click: the button reports it and the preview is navigated to the
# same path again, which must show the rewritten file.
write_page 00FF00
xdotool mousemove 180 130 click 1
e2e_wait_for 5 "the click" e2e_log_has "$log" '^clicked'
e2e_wait_for 20 "the rewritten page" preview_is 00FF00
# The button comes back in its normal look; leaving and coming back lights
# it up again, and leaving puts it out.
e2e_wait_for 5 "the normal bitmap after the click" button_shows pill_normal
xdotool mousemove 300 400 sleep 0.2 mousemove 182 131
e2e_wait_for 5 "the hover bitmap on coming back" button_shows pill_hover
xdotool mousemove 300 400
e2e_wait_for 5 "the normal bitmap after leaving" button_shows pill_normal

# A press in the caption strip moves the window with the pointer.
xdotool mousemove 150 220 mousedown 1
sleep 0.2
xdotool mousemove 170 235
sleep 0.2
xdotool mousemove 190 250 mouseup 1
e2e_wait_for 5 "the window to move" e2e_log_has "$log" '^moved 140 130$'
sleep 0.5
shot=$(e2e_shot moved.png)
e2e_expect_pixel "$shot" 135 135 000000 0 "the old place is uncovered"
e2e_expect_pixel "$shot" 145 135 283C5A 2 "the face at its new place"

xdotool mousemove 340 430 key Escape
e2e_wait_for 5 "the probe to quit" e2e_log_has "$log" '^exit 0'
e2e_wait_exit probe 10 || e2e_fail "probe did not exit"
echo "PASS"
