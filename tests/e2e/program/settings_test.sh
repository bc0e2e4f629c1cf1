#!/usr/bin/env bash
# The settings a user changes with the mouse, in the real program: the
# characters-per-line thumb dragged past the end of its track converts at
# 180 characters (the same page the command-line converter makes); a colour
# picked from the popup becomes the page's background and the swatch; and a
# popup opened and then left by a click outside the program closes, changing
# nothing.
#
#   settings_test.sh PATH/TO/varnolite PATH/TO/varnolite-convert
source "$(dirname "$0")/../e2e_lib.sh"

program=$1
converter=$2

e2e_start_program "$program"
folder=$E2E_PROGRAM_DIR
page=$E2E_PAGE
sleep 1

# The first pixel of colour RRGGBB inside a region WxH+X+Y, as "X Y" on the screen.
find_colour()
{
    local shot=$1 region=$2 colour=$3 ox oy
    IFS='x+' read -r _ _ ox oy <<<"$region"
    convert "$shot" -crop "$region" +repage -depth 8 txt:- |
        awk -v c="#$colour" -v ox="$ox" -v oy="$oy" \
            'toupper($3) == c { split($1, p, /[,:]/); print p[1] + ox, p[2] + oy; exit }'
}

# ---- the characters-per-line slider: position 44, its thumb at x 47 ... 63
before=$(md5sum <"$page")
xdotool mousemove 605 403 sleep 0.3 mousedown 1 sleep 0.2
for x in 650 700 760 820 900; do
    xdotool mousemove "$x" 405 sleep 0.1
done
xdotool mouseup 1
e2e_wait_for 10 "the page at 180 characters per line" \
    bash -c "[[ \$(md5sum <'$page') != '$before' ]]"
sleep 0.5
"$converter" --chars 180 -o "$E2E_TMP/expected.html" </dev/null || e2e_fail "the converter failed"
cmp -s "$page" "$E2E_TMP/expected.html" ||
    e2e_fail "the page after the drag is not the 180-character page"
shot=$(e2e_shot slider.png)
# The thumb stands at the right end of its track.
thumb=$(e2e_region_colours "$shot" 16x11+680+398)
track=$(e2e_region_colours "$shot" 16x11+600+398)
[[ $thumb != "$track" ]] || e2e_fail "the thumb did not move to the end of the track"

# ---- the colour popup: a click on red makes the background red
xdotool mousemove 600 484 sleep 0.2 click 1
sleep 1
shot=$(e2e_shot popup.png)
read -r rx ry <<<"$(find_colour "$shot" 170x200+545+495 FF0000)"
[[ -n ${rx:-} ]] || e2e_fail "no red cell below the picker: the popup did not open"
before=$(md5sum <"$page")
xdotool mousemove $((rx + 3)) $((ry + 3)) sleep 0.3 click 1
e2e_wait_for 10 "the red page" grep -qi 'bgcolor="\?#FF0000' "$page"
sleep 1
shot=$(e2e_shot picked.png)
e2e_expect_pixel "$shot" 590 484 FF0000 0 "the swatch"
red=$(e2e_count_colour "$shot" 170x200+545+497 FF0000 0)
((red == 0)) || e2e_fail "the popup is still on the screen after the pick"

# ---- a popup left by a click outside the program closes and changes nothing
xdotool mousemove 600 484 sleep 0.2 click 1
sleep 1
shot=$(e2e_shot reopened.png)
red=$(e2e_count_colour "$shot" 170x200+545+497 FF0000 0)
((red > 20)) || e2e_fail "the popup did not open again"
before=$(md5sum <"$page")
xdotool mousemove 1000 800 sleep 0.3 click 1
sleep 1
shot=$(e2e_shot outside.png)
red=$(e2e_count_colour "$shot" 170x200+545+497 FF0000 0)
((red == 0)) || e2e_fail "a click outside the program left the popup open"
[[ $(md5sum <"$page") == "$before" ]] || e2e_fail "cancelling the popup converted"
e2e_expect_pixel "$shot" 590 484 FF0000 0 "the swatch after the cancel"

# And the program still answers the pointer: the popup opens once more.
xdotool mousemove 600 484 sleep 0.2 click 1
sleep 1
shot=$(e2e_shot third.png)
red=$(e2e_count_colour "$shot" 170x200+545+497 FF0000 0)
((red > 20)) || e2e_fail "the picker no longer opens its popup"
echo "PASS"
