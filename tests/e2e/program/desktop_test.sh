#!/usr/bin/env bash
# Varnolite among other programs on a small screen: a picture dragged from
# a file manager loads and converts like Load Image while other files are
# ignored, the preview comes back by itself after its web process is killed,
# and the open dialog fits the 800 x 600 screen.
#
#   desktop_test.sh PATH/TO/varnolite PATH/TO/drag_source
source "$(dirname "$0")/../e2e_lib.sh"

program=$1
drag_source=$2

e2e_start_program "$program" 800x600x24
folder=$E2E_PROGRAM_DIR
page=$E2E_PAGE
grep -q '<title>sample</title>' "$page" || e2e_fail "the first page is not the sample's"

# The preview (18, 80)-(540, 510) shows a page on `colour` when most of it
# has that colour and the text in other colours is there too.
preview_shows()
{
    local shot ground colours
    shot=$(e2e_shot "preview-$1.png")
    ground=$(e2e_count_colour "$shot" 500x400+30+90 "$1" 6)
    colours=$(e2e_region_colours "$shot" 500x300+30+90)
    ((ground > 100000 && colours > ${2:-50}))
}
e2e_wait_for 30 "the sample page in the preview" preview_shows 000000

# The "file manager": a window on the right that drags what it was given.
drop()
{
    local name=$1 x=$2 y=$3
    shift 3
    e2e_start "$name" "$drag_source" 660 20 "$@"
    e2e_wait_for 10 "the drag source" e2e_log_has "$E2E_TMP/$name.out" '^ready'
    xdotool mousemove 720 80 mousedown 1 sleep 0.3 mousemove 735 95 sleep 0.2 mousemove 750 110 \
        sleep 0.2 mousemove $((x + 20)) $((y + 20)) sleep 0.3 mousemove "$x" "$y" sleep 0.5 mouseup 1
    e2e_wait_for 10 "the end of the drag" e2e_log_has "$E2E_TMP/$name.out" '^drag ended'
    local var="E2E_PID_$name"
    kill "${!var}"
}

pictures=$E2E_TMP/pictures
mkdir -p "$pictures"
convert -size 90x60 xc:'#2050E0' "$pictures/blue sea.png"
echo "not a picture" >"$pictures/notes.txt"
cp "$pictures/blue sea.png" "$pictures/disguised.txt"

# Not a picture (by name, as Load Image's dialog would judge): nothing happens.
before=$(md5sum <"$page")
drop notes 280 300 "file://$pictures/notes.txt" "file://$pictures/disguised.txt"
sleep 1.5
[[ $(md5sum <"$page") == "$before" ]] || e2e_fail "dropping a text file rewrote the page"

# A picture dropped on the preview converts it: named after the file, every
# cell in its colour, shown in the preview.
drop picture 280 300 "file://${pictures// /%20}/blue%20sea.png"
e2e_wait_for 10 "the dropped picture's page" grep -q '<title>blue sea</title>' "$page"
cells=$(grep -o '<Font color=#[0-9A-F]\{6\}>' "$page" | sort -u)
[[ $cells == '<Font color=#2050E0>' ]] || e2e_fail "the page has other colours: $(head -c 200 <<<"$cells")"
preview_is_blue()
{
    local shot blue
    shot=$(e2e_shot preview-blue.png)
    blue=$(e2e_count_colour "$shot" 500x400+30+90 2050E0 40)
    ((blue > 2000))
}
e2e_wait_for 20 "the blue page in the preview" preview_is_blue
e2e_alive varnolite || e2e_fail "the program ended"

# The preview's web process dies: the page comes back without any help.
web=$(pgrep -P "$E2E_PID_varnolite" -f WebKitWebProcess | head -n 1)
[[ -n $web ]] || e2e_fail "no web process under the program"
kill -9 "$web"
e2e_wait_for 10 "the web process to end" bash -c "! kill -0 $web"
e2e_wait_for 20 "a new web process" bash -c "pgrep -P $E2E_PID_varnolite -f WebKitWebProcess | grep -vx $web"
e2e_wait_for 20 "the page back in the preview" preview_is_blue
e2e_alive varnolite || e2e_fail "the program ended with its web process"

# Load Image's dialog fits the screen, however large GTK would make it.
xdotool mousemove 72 56 sleep 0.2 click 1
e2e_wait_for 10 "the open dialog" xdotool search --onlyvisible --name '^Open$'
sleep 1
dialog=$(xdotool search --onlyvisible --name '^Open$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$dialog")"
((X >= 0 && Y >= 0 && X + WIDTH <= 800 && Y + HEIGHT <= 600)) ||
    e2e_fail "the open dialog is ${WIDTH}x$HEIGHT at ($X, $Y) on an 800 x 600 screen"
xdotool key Escape
e2e_wait_for 10 "the dialog to close" bash -c "! xdotool search --onlyvisible --name '^Open\$'"

xdotool mousemove 702 13 sleep 0.2 click 1
e2e_wait_exit varnolite 10 || e2e_fail "the program did not end after the close button"
echo "PASS"
