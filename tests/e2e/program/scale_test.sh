#!/usr/bin/env bash
# The program on screens of scale 2 and 3 (GDK_SCALE), against the same
# window at scale 1: the window is exactly that many times larger; the skin
# on the screen is the artwork drawn for the scale, pixel for pixel; the
# letters are drawn at the screen's resolution, not blown up; and a press
# on a slider lands on the same value as at scale 1.
#
#   scale_test.sh PATH/TO/varnolite RES_DIR
source "$(dirname "$0")/../e2e_lib.sh"

program=$1
res=$2
e2e_start_xvfb 2400x1800x24
engine=$(dirname "$program")/varnolite-preview.so

# The program at a scale, from a folder of its own; waits for its first page.
launch()
{
    local scale=$1
    local folder=$E2E_TMP/scale$scale
    mkdir -p "$folder"
    cp "$program" "$engine" "$folder/"
    XDG_DATA_HOME=$folder/user GDK_SCALE=$scale e2e_start "varnolite$scale" "$folder/varnolite"
    e2e_wait_for 30 "the main window at scale $scale" e2e_main_window
    e2e_wait_for 30 "the first page at scale $scale" test -s "$folder/Data/sample.html"
    sleep 1
}

stop()
{
    local var="E2E_PID_varnolite$1"
    kill "${!var}" 2>/dev/null || true
    wait "${!var}" 2>/dev/null || true
}

# Pixels of the screenshot's region (logical WxH+X+Y at the scale) that differ
# from the artwork file's region (logical W x H at AX, AY).
differing()
{
    local shot=$1 scale=$2 file=$3 w=$4 h=$5 x=$6 y=$7 ax=$8 ay=$9
    local g="$((w * scale))x$((h * scale))"
    convert "$shot" -crop "$g+$((x * scale))+$((y * scale))" +repage "$E2E_TMP/screen.png"
    convert "$file" -crop "$g+$((ax * scale))+$((ay * scale))" +repage "$E2E_TMP/art.png"
    compare -metric AE "$E2E_TMP/screen.png" "$E2E_TMP/art.png" null: 2>&1 || true
}

# The share (in %) of the region's letter pixels (those not the background
# colour) that sit in an aligned scale x scale block of one colour. A window
# drawn at scale 1 and blown up puts all of them in such blocks.
block_share()
{
    local shot=$1 scale=$2 geometry=$3 background=$4
    convert "$shot" -crop "$geometry" +repage -depth 8 txt:- |
        awk -v s="$scale" -v bg="#$background" '
            NR > 1 { split($1, p, /[,:]/); c[p[1], p[2]] = toupper($3)
                     if (p[1] + 1 > w) w = p[1] + 1; if (p[2] + 1 > h) h = p[2] + 1 }
            END {
                for (by = 0; by + s <= h; by += s)
                    for (bx = 0; bx + s <= w; bx += s) {
                        same = 1; ink = 0
                        for (y = by; y < by + s; y++)
                            for (x = bx; x < bx + s; x++) {
                                if (c[x, y] != c[bx, by]) same = 0
                                if (c[x, y] != bg) ink++
                            }
                        letters += ink; if (same) blocks += ink
                    }
                print (letters < 50) ? -1 : int(100 * blocks / letters)
            }'
}

# The characters-per-line slider pressed at its logical x 73 (screen 623,
# 403 at scale 1): the page written then.
press_slider()
{
    local scale=$1 page=$E2E_TMP/scale$1/Data/sample.html before
    before=$(md5sum <"$page")
    xdotool mousemove $((623 * scale)) $((403 * scale)) sleep 0.2 click 1
    e2e_wait_for 15 "the page after the press at scale $scale" \
        bash -c "[[ \$(md5sum <'$page') != '$before' ]]"
    sleep 0.5
    cp "$page" "$E2E_TMP/pressed$scale.html"
}

# Logical label "Characters Per Line" on the face's grey.
label=110x14+549+382

launch 1
[[ $(xdotool getwindowgeometry "$(e2e_main_window)") == *"Geometry: 720x540"* ]] ||
    e2e_fail "the window at scale 1 is not 720 x 540"
shot1=$(e2e_shot scale1.png)
press_slider 1
stop 1

for scale in 2 3; do
    launch $scale
    geometry=$(xdotool getwindowgeometry "$(e2e_main_window)")
    [[ $geometry == *"Geometry: $((720 * scale))x$((540 * scale))"* ]] ||
        e2e_fail "the window at scale $scale is not $scale times 720 x 540: $geometry"
    shot=$(e2e_shot "scale$scale.png")

    # name | file | logical W H X Y on the screen | X Y in the artwork
    while IFS='|' read -r what file w h x y ax ay; do
        n=$(differing "$shot" "$scale" "$res/${file}@${scale}x.png" $w $h $x $y $ax $ay)
        [[ $n == 0 ]] || e2e_fail "$what at scale $scale: $n pixels differ from the artwork"
    done <<'EOF'
face footer, with its lettering|face|720 27 0 513 0 513
face title band|face|400 26 250 0 250 0
Load Image button's left end|button_normal|10 24 20 44 0 0
font size slider's channel cap|slider_channel|10 11 550 363 0 0
characters-per-line thumb|slider_thumb|16 11 597 398 0 0
font list's arrow button|combo_face|20 20 676 322 94 0
colour picker's arrow button|combo_face|20 20 676 474 94 0
EOF

    # Letters at the screen's resolution: few of their pixels in blocks.
    share=$(block_share "$shot" "$scale" \
        "$((110 * scale))x$((14 * scale))+$((549 * scale))+$((382 * scale))" D6D6D6)
    blown=$(convert "$shot1" -sample "$((scale * 100))%" png:- |
        block_share - "$scale" \
            "$((110 * scale))x$((14 * scale))+$((549 * scale))+$((382 * scale))" D6D6D6)
    ((share >= 0)) || e2e_fail "no label letters at scale $scale"
    ((blown == 100)) || e2e_fail "the measure misses blown-up letters ($blown %)"
    ((share < 60)) || e2e_fail "the label at scale $scale looks blown up: $share % in blocks"

    press_slider $scale
    cmp -s "$E2E_TMP/pressed1.html" "$E2E_TMP/pressed$scale.html" ||
        e2e_fail "a press at the scaled place of logical x 73 gave another page at scale $scale"
    stop $scale
done
echo "PASS"
