#!/usr/bin/env bash
# The desktop program started from a shell or a file manager: --help and
# --version answer without a display and open no window, a wrong option is
# said with exit status 2, and a file that is no picture is said in the
# usual message box before the sample picture shows.
#
#   start_file_test.sh PATH/TO/varnolite
source "$(dirname "$0")/../e2e_lib.sh"

program=$1

# Without a display, so that a window could not open even by mistake.
help=$(DISPLAY= WAYLAND_DISPLAY= "$program" --help) || e2e_fail "--help failed"
grep -q '^Usage: varnolite \[PICTURE\]' <<<"$help" || e2e_fail "--help says: $help"
grep -q -- '--version' <<<"$help" || e2e_fail "--help does not list --version"
grep -q 'JPEG XL' <<<"$help" || e2e_fail "--help does not name the picture formats"
version=$(DISPLAY= WAYLAND_DISPLAY= "$program" --version) || e2e_fail "--version failed"
[[ $version =~ ^varnolite\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || e2e_fail "--version says: $version"
status=0
wrong=$(DISPLAY= WAYLAND_DISPLAY= "$program" --frobnicate 2>&1 >/dev/null) || status=$?
((status == 2)) || e2e_fail "a wrong option ended with status $status"
[[ $wrong == *'"--frobnicate"'*'varnolite --help'* ]] || e2e_fail "a wrong option said: $wrong"

# A file that is no picture: the message box, then the sample.
e2e_start_xvfb
folder=$E2E_TMP/varnolite
mkdir -p "$folder"
cp "$program" "$(dirname "$program")/varnolite-preview.so" "$folder/"
export XDG_DATA_HOME=$E2E_TMP/user-data
printf 'these are not pixels\n' >"$E2E_TMP/notes.png"
e2e_start varnolite "$folder/varnolite" "$E2E_TMP/notes.png"
e2e_wait_for 30 "the message box" xdotool search --onlyvisible --name '^Varnolite$'
e2e_shot message.png >/dev/null
# Its OK button spans the bottom of the box.
box=$(xdotool search --onlyvisible --name '^Varnolite$' | head -n 1)
eval "$(xdotool getwindowgeometry --shell "$box")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 16)) sleep 0.2 click 1
e2e_wait_for 30 "the main window" e2e_main_window
e2e_wait_for 20 "the sample's page" grep -q '<title>sample</title>' "$folder/Data/sample.html"
e2e_alive varnolite || e2e_fail "the program ended after the message box"
xdotool mousemove 702 13 sleep 0.2 click 1
e2e_wait_exit varnolite 10 || e2e_fail "the program did not end after the close button"
echo "PASS"
