#!/usr/bin/env bash
# The GTK backend on a real X server: our surface and WebKit's page reach the
# screen, X input reaches the window system's sink (hover, press, capture
# outside the window, double click, wheel, keys and text), the native edit
# takes its own keys, the preview reads a rewritten page afresh, and a
# target="_blank" link goes to the user's browser instead of the preview, a
# pop-up shows at its place, the message box and save dialog answer, and
# files dragged from another program arrive as URIs.
#
#   gtk_backend_test.sh PATH/TO/gtk_backend_probe PATH/TO/drag_source PATH/TO/shown_cursor
source "$(dirname "$0")/e2e_lib.sh"

probe=$1
drag_source=$2
shown_cursor=$3
e2e_start_xvfb

# A stand-in "default browser" that records what it was asked to open.
opened=$E2E_TMP/opened.txt
export XDG_CONFIG_HOME=$E2E_TMP/config XDG_DATA_HOME=$E2E_TMP/data
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME/applications"
cat >"$E2E_TMP/record-url" <<EOF
#!/bin/sh
printf '%s\n' "\$1" >>"$opened"
EOF
chmod +x "$E2E_TMP/record-url"
cat >"$XDG_DATA_HOME/applications/varnolite-test-browser.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Test browser
Exec=$E2E_TMP/record-url %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
EOF
cat >"$XDG_CONFIG_HOME/mimeapps.list" <<EOF
[Default Applications]
x-scheme-handler/http=varnolite-test-browser.desktop
x-scheme-handler/https=varnolite-test-browser.desktop
EOF

# A page in a folder whose name needs escaping in a file URI.
pagedir="$E2E_TMP/pages with space#1"
mkdir -p "$pagedir"
page=$pagedir/page.html
write_page()
{
    cat >"$page" <<EOF
<html><body style="background:#$1;margin:0">
<h1 style="color:#00FFFF;margin:0">Probe page</h1>
<a href="https://example.invalid/footer" target="_blank"
   style="display:block;background:#FFFF00;width:200px;height:60px">footer</a>
</body></html>
EOF
}
write_page FF00FF

log=$E2E_TMP/probe.log
# Window at (100,100), 640x480: button (20,20)-(140,60), edit (20,300)-(280,460),
# browser (300,20)-(620,460), all in window coordinates.
e2e_start probe "$probe" --page "$page" --log "$log" --x 100 --y 100
e2e_wait_for 20 "the probe window" e2e_log_has "$log" '^ready'
e2e_log_has "$log" '^browser created' || e2e_fail "WebKit did not start"

page_colour_is()
{
    local shot
    shot=$(e2e_shot "page-$1.png")
    e2e_colour_near "$(e2e_pixel "$shot" 560 500)" "$1" 8
}
e2e_wait_for 20 "WebKit to render the page" page_colour_is FF00FF

shot=$(e2e_shot first.png)
# Our gradient: red grows to the right, green downwards, blue fixed.
e2e_expect_pixel "$shot" $((100 + 200)) $((100 + 150)) "$(printf '%02X%02X80' $((200 * 255 / 639)) $((150 * 255 / 479)))" 2 "gradient"
e2e_expect_pixel "$shot" $((100 + 80)) $((100 + 40)) 0000C0 2 "button at rest"
e2e_expect_pixel "$shot" $((100 + 200)) $((100 + 420)) FFFFFF 8 "edit background"
# WebKit's own drawing: the page's cyan heading and yellow link box.
cyan=$(e2e_count_colour "$shot" 320x40+400+120 00FFFF 40)
((cyan > 100)) || e2e_fail "no heading text from WebKit in the preview ($cyan cyan pixels)"
yellow=$(e2e_count_colour "$shot" 320x200+400+120 FFFF00 8)
((yellow > 10000)) || e2e_fail "no link box from WebKit in the preview ($yellow yellow pixels)"

# Hover, press, drag outside the window under capture, come back, release.
xdotool mousemove 180 140
e2e_wait_for 5 "hover colour" e2e_log_has "$log" 'button colour 00C000'
sleep 0.3
e2e_expect_pixel "$(e2e_shot hover.png)" 180 140 00C000 2 "button under hover"
xdotool mousedown 1
e2e_wait_for 5 "press colour" e2e_log_has "$log" 'button colour C00000'
sleep 0.3
e2e_expect_pixel "$(e2e_shot pressed.png)" 180 140 C00000 2 "button pressed"
xdotool mousemove 1000 900
e2e_wait_for 5 "motion outside the window under capture" e2e_log_has "$log" '^move 900 800 '
xdotool mousemove 181 141
e2e_wait_for 5 "motion back" e2e_log_has "$log" '^move 81 41 '
xdotool mouseup 1
e2e_wait_for 5 "the click" e2e_log_has "$log" '^clicked'

# Double click on the gradient, then a third quick press is single again.
xdotool mousemove 300 250 click --repeat 3 --delay 60 1
e2e_wait_for 5 "double click" e2e_log_has "$log" '^button left down 200 150 mods=0 double'
[[ $(grep -c '^button left down 200 150 mods=0 double' "$log") -eq 1 ]] ||
    e2e_fail "a triple click gave more than one double click"
xdotool click 4
e2e_wait_for 5 "wheel" e2e_log_has "$log" '^wheel 120 200 150'
xdotool click 5
e2e_wait_for 5 "wheel down" e2e_log_has "$log" '^wheel -120 200 150'
xdotool keydown shift click 1 keyup shift
e2e_wait_for 5 "shift-click" e2e_log_has "$log" '^button left down 200 150 mods=1'

# Keys and text go to the sink while no native child has focus.
xdotool key Return a shift+1 F1 Left
for want in '^key 0x0D down' '^key 0x41 down mods=0' '^text a$' '^key 0x31 down mods=1' \
    '^text !$' '^key 0x70 down' '^key 0x25 down' '^key 0x41 up'; do
    e2e_wait_for 5 "key event $want" e2e_log_has "$log" "$want"
done

# The edit takes its own keys: typed text changes it and reaches no OnKey.
xdotool mousemove 200 460 click 1
e2e_wait_for 5 "edit focus" e2e_log_has "$log" '^child edit focus 1'
lines_before=$(grep -c '^key ' "$log")
xdotool key ctrl+End type 'xyz'
e2e_wait_for 5 "edit text" e2e_log_has "$log" 'edit changed "hello editxyz"'
[[ $(grep -c '^key ' "$log") -eq $lines_before ]] || e2e_fail "keys typed into the edit reached the sink"
e2e_log_has "$log" '^leave' || e2e_fail "no pointer-leave when entering the native edit"

# Back to the window: the same path again shows the rewritten file.
xdotool mousemove 300 250 click 1
e2e_wait_for 5 "edit focus out" e2e_log_has "$log" '^child edit focus 0'
write_page 00FF00
xdotool key F5
e2e_wait_for 20 "the rewritten page after navigating to the same path" page_colour_is 00FF00

# The target="_blank" link opens outside; the preview stays on the page.
xdotool mousemove 500 165 click 1
e2e_wait_for 15 "the default browser to be asked" test -s "$opened"
[[ $(cat "$opened") == "https://example.invalid/footer" ]] ||
    e2e_fail "default browser got '$(cat "$opened")'"
sleep 1
page_colour_is 00FF00 || e2e_fail "the preview navigated away"

# A press on the probe's caption strip lets the window be dragged; the sink
# hears where it went. The window then goes back for the checks above.
xdotool mousemove 200 180 mousedown 1
sleep 0.2
xdotool mousemove 230 200
sleep 0.2
xdotool mousemove 260 220 mouseup 1
e2e_wait_for 5 "the window to move" e2e_log_has "$log" '^moved 160 140$'

# A pop-up shows at its absolute place and its clicks arrive in screen terms.
xdotool mousemove 300 250 click 1 key p
e2e_wait_for 5 "the pop-up" e2e_log_has "$log" '^popup shown'
popup_shown() { e2e_colour_near "$(e2e_pixel "$(e2e_shot popup.png)" 950 125)" FFA000 2; }
e2e_wait_for 5 "the pop-up on screen" popup_shown
e2e_expect_pixel "$E2E_TMP/popup.png" 899 125 000000 0 "left of the pop-up"
xdotool mousemove 990 140 click 1
e2e_wait_for 5 "a click on the pop-up" e2e_log_has "$log" '^button left down 830 0 '

# A pop-up that captures before it is on the screen still gets the pointer
# once it is: a click outside every window of the program reaches it (the
# window stands at (160, 140) since the move above).
# Outside the program the pointer shows the arrow under the grab, not the
# desktop's own cursor.
xdotool mousemove 50 950
sleep 0.3
desktop_cursor=$("$shown_cursor") || e2e_fail "cannot read the cursor"
xdotool mousemove 300 250 click 1 key g
e2e_wait_for 5 "the grabbing pop-up" e2e_log_has "$log" '^grabbing pop-up shown'
grab_popup_shown() { e2e_colour_near "$(e2e_pixel "$(e2e_shot grabpopup.png)" 950 325)" 00A0FF 2; }
e2e_wait_for 5 "the grabbing pop-up on screen" grab_popup_shown
xdotool mousemove 50 950
sleep 0.3
grab_cursor=$("$shown_cursor") || e2e_fail "cannot read the cursor"
[[ $grab_cursor != "$desktop_cursor" ]] || e2e_fail "under the grab the desktop's cursor shows ($grab_cursor)"
[[ $grab_cursor == "name=default "* || $grab_cursor == "name=left_ptr "* ]] ||
    e2e_fail "under the grab the cursor is not the arrow ($grab_cursor)"
xdotool click 1
e2e_wait_for 5 "the click outside under the pop-up's grab" \
    e2e_log_has "$log" '^button left down -110 810 '
e2e_wait_for 5 "the grabbing pop-up to close" e2e_log_has "$log" '^grabbing pop-up closed'

# The message box is modal, answers with the button pressed, and hands the
# keyboard back afterwards.
xdotool mousemove 300 250 click 1 key m
e2e_wait_for 10 "the message box" xdotool search --name '^Probe$'
sleep 0.5
e2e_shot messagebox.png >/dev/null
# No window manager here: keys go to the window under the pointer.
xdotool mousemove --window "$(xdotool search --name '^Probe$' | head -n 1)" 20 10 key Escape
e2e_wait_for 10 "the answer" e2e_log_has "$log" '^message box 7$'

# The save dialog adds the default extension and asks before replacing.
xdotool mousemove 300 250 click 1 key s
e2e_wait_for 10 "the save dialog" xdotool search --name '^Save As$'
sleep 1
e2e_shot savedialog.png >/dev/null
xdotool key Return
e2e_wait_for 10 "the saved name" e2e_log_has "$log" "^save dialog $pagedir/saved.html$"
touch "$pagedir/saved.html"
xdotool mousemove 300 250 click 1 key s
e2e_wait_for 10 "the save dialog again" xdotool search --name '^Save As$'
sleep 1
xdotool key Return
e2e_wait_for 10 "the overwrite question" xdotool search --name '^Confirm Save As$'
sleep 0.5
e2e_shot overwrite.png >/dev/null
xdotool key Escape
sleep 0.5
[[ $(grep -c '^save dialog' "$log") -eq 1 ]] || e2e_fail "declining the overwrite still saved"
xdotool key Escape
e2e_wait_for 10 "the cancelled save" e2e_log_has "$log" '^save dialog cancelled$'

# Files dragged from another program arrive as the URIs it offered, at the
# drop point in window coordinates, also over the edit and the web view
# (which take no drops of their own). The window is at (160, 140) since the
# caption drag above.
e2e_start source "$drag_source" 900 700 "file:///tmp/a%20b.png" "https://example.invalid/x.png"
e2e_wait_for 10 "the drag source" xdotool search --onlyvisible --name '^drag source$'
drag_to()
{
    xdotool mousemove 960 760 mousedown 1 sleep 0.3 mousemove 975 775 sleep 0.2 mousemove 990 790 \
        sleep 0.2 mousemove $(($1 - 20)) $(($2 - 20)) sleep 0.3 mousemove "$1" "$2" sleep 0.5 mouseup 1
}
for point in "150 400" "460 200"; do
    read -r x y <<<"$point"
    drag_to $((160 + x)) $((140 + y))
    e2e_wait_for 10 "the drop at ($x, $y)" \
        e2e_log_has "$log" "^drop $x $y file:///tmp/a%20b.png https://example.invalid/x.png\$"
done
grep -q '^edit changed.*a%20b' "$log" && e2e_fail "the edit took the dropped URI as text"

# Escape ends the probe's loop; it must exit cleanly.
xdotool mousemove 300 250 click 1
e2e_wait_for 5 "browser focus out" e2e_log_has "$log" "^child browser focus 0"
xdotool key Escape
e2e_wait_exit probe 10 || e2e_fail "probe did not quit on Escape"
echo "PASS"
