#!/usr/bin/env bash
# The preview keeps every row of the art on one line: for several texts at
# several font sizes and widths, the rows of ink in the preview are evenly
# spaced and exactly as many as the page has rows, also when a row is wider
# than the view (it then scrolls sideways instead of breaking the row).
#
#   preview_rows_test.sh PATH/TO/varnolite
source "$(dirname "$0")/../e2e_lib.sh"

e2e_start_program "$1"
page=$E2E_PAGE

# The sliders' rows (146 pixels wide from x 550): font size, characters per
# line, aspect. A press at x gives position x * (max - min) / 146.
font_y=368 chars_y=403 aspect_y=438
press() { xdotool mousemove $((550 + $1)) "$2" sleep 0.2 click 1 sleep 0.3; }

# The page's rows of art: each ends in a cell and a line break.
page_rows() { grep -c '</Font><br>'$'\r''\?$' "$page"; }

# The rows of ink in the preview's view (less its right and bottom edges,
# where scroll bars may show): runs of screen rows with a pixel brighter than
# the black ground. The footer, seven line breaks below the art, is no row
# of it. Prints "count start1 start2 ...", the first screen row of each run.
ink_rows()
{
    convert "$1" -crop 496x396+20+82 +repage -channel RGB -separate -evaluate-sequence max \
        -depth 8 gray:- | python3 -c '
import sys
data = sys.stdin.buffer.read()
width = 496
rows = [max(data[y * width:(y + 1) * width]) for y in range(len(data) // width)]
bands, inside = [], False
for y, m in enumerate(rows):
    if m > 12 and not inside:
        bands.append(y)
    inside = m > 12
if len(bands) > 2 and bands[-1] - bands[-2] > 3 * (bands[1] - bands[0]):
    bands.pop()
print(len(bands), *bands)
'
}

# Types `text`, sets the sliders by presses at the given x (or leaves one
# alone with -), refreshes, and checks the preview.
check_case()
{
    local name=$1 text=$2 font_x=$3 chars_x=$4 aspect_x=$5 before
    before=$(md5sum <"$page")
    [[ $font_x == - ]] || press "$font_x" $font_y
    [[ $chars_x == - ]] || press "$chars_x" $chars_y
    [[ $aspect_x == - ]] || press "$aspect_x" $aspect_y
    xdotool mousemove 620 285 sleep 0.2 click 1 sleep 0.2 key ctrl+a sleep 0.2 \
        type --delay 30 "$text"
    xdotool mousemove 642 246 sleep 0.2 click 1
    e2e_wait_for 10 "the page of '$text'" bash -c "[[ \$(md5sum <'$page') != '$before' ]] &&
        grep -qF '>${text:0:1}</Font>' '$page'"
    sleep 0.5
    local rows
    rows=$(page_rows)
    ((rows > 5)) || e2e_fail "$name: the page has only $rows rows"
    # The preview settles: the same rows of ink twice running.
    local shot got previous="" tries
    for ((tries = 0; tries < 40; tries++)); do
        sleep 0.5
        shot=$(e2e_shot "rows-$name.png")
        got=$(ink_rows "$shot")
        [[ $got == "$previous" ]] && break
        previous=$got
    done
    read -r -a bands <<<"$got"
    local count=${bands[0]}
    ((count == rows)) ||
        e2e_fail "$name: the preview shows $count rows of ink, the page has $rows (row starts:${got#* })"
    local i step=$((bands[2] - bands[1])) gap
    for ((i = 2; i <= count; i++)); do
        gap=$((bands[i] - bands[i - 1]))
        ((gap >= step - 1 && gap <= step + 1)) ||
            e2e_fail "$name: rows of ink $((i - 1)) and $i are $gap pixels apart, the first two $step"
    done
    echo "$name: $rows rows, $step pixels apart"
}

# name, text, then presses on the font size, characters and aspect sliders.
# The aspect is lowered where the rows would not all fit the view's height.
check_case default-size 'HELLO WORLD ' - - -
check_case size-15 'HELLO WORLD ' 145 - 0
check_case size-6-wide 'HIX' 0 145 0
check_case size-12-digits '0123456789' 100 60 20
echo "PASS"
