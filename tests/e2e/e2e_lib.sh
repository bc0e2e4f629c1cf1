# End-to-end test helpers, sourced by the test scripts in this folder.
#
#   source e2e_lib.sh
#   e2e_start_xvfb                 # private X display in $DISPLAY
#   e2e_start NAME prog args...    # runs it there, output in $E2E_TMP/NAME.out
#   e2e_start_program PROGRAM      # Xvfb and the desktop program, first page done
#   e2e_wait_for 20 "what" cmd...  # polls until cmd succeeds
#   e2e_shot shot.png              # screenshot of the whole screen
#   e2e_expect_pixel shot.png X Y RRGGBB TOL "what"
#
# Everything started here is stopped when the script exits, also on failure.
# Set E2E_KEEP=DIR to keep screenshots and logs in DIR.

set -euo pipefail

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/varnolite-e2e.XXXXXX")
E2E_PIDS=()
E2E_NAME=$(basename "$0" .sh)

e2e_cleanup()
{
    local status=$?
    local pid
    # Newest first: programs before the display they draw on.
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${E2E_PIDS[i]}
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${E2E_PIDS[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    if [[ -n "${E2E_KEEP:-}" ]]; then
        mkdir -p "$E2E_KEEP"
        cp -r "$E2E_TMP"/. "$E2E_KEEP"/ 2>/dev/null || true
    elif [[ $status -ne 0 ]]; then
        echo "e2e: logs and screenshots kept in $E2E_TMP" >&2
        return
    fi
    [[ -n "${E2E_KEEP:-}" || $status -eq 0 ]] && rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM

e2e_fail()
{
    echo "FAIL ($E2E_NAME): $*" >&2
    local f
    for f in "$E2E_TMP"/*.out "$E2E_TMP"/*.log; do
        [[ -f $f ]] || continue
        echo "--- $(basename "$f") (last lines)" >&2
        tail -n 40 "$f" >&2
    done
    exit 1
}

e2e_need()
{
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 || e2e_fail "$tool is not installed"
    done
}

# Starts Xvfb on a display number it picks itself (no race with other
# servers) and waits until it accepts clients.
e2e_start_xvfb()
{
    e2e_need Xvfb xdotool import convert
    local size=${1:-1280x1024x24}
    local fifo=$E2E_TMP/displayfd
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$fifo" \
        >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    local number
    if ! read -r -t 20 number <"$fifo"; then
        e2e_fail "Xvfb did not start"
    fi
    export DISPLAY=":$number"
    unset WAYLAND_DISPLAY
    # No session bus, accessibility bus or settings daemon here.
    export NO_AT_BRIDGE=1 GDK_BACKEND=x11 GTK_THEME=Adwaita
    e2e_wait_for 10 "the X server" xdotool getdisplaygeometry
}

# e2e_start NAME program args... : runs in the background on $DISPLAY.
e2e_start()
{
    local name=$1
    shift
    "$@" >"$E2E_TMP/$name.out" 2>&1 &
    E2E_PIDS+=($!)
    eval "E2E_PID_$name=$!"
}

# The desktop program's window title, as the build makes it.
E2E_WINDOW_TITLE=${VARNOLITE_WINDOW_TITLE:-}

# e2e_main_window : prints the id of the desktop program's visible main
# window; fails when there is none.
e2e_main_window()
{
    [[ -n $E2E_WINDOW_TITLE ]] || e2e_fail "VARNOLITE_WINDOW_TITLE is not set"
    local pattern
    pattern=$(sed 's/[][\.*^$+?(){}|]/\\&/g' <<<"$E2E_WINDOW_TITLE")
    local found tries
    # xdotool fails outright when a window goes away while it walks the
    # tree (the preview's web view starts after the first frame): ask again.
    for ((tries = 0; tries < 5; tries++)); do
        if found=$(xdotool search --onlyvisible --name "^$pattern\$" 2>/dev/null); then
            head -n 1 <<<"$found"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# e2e_launch PROGRAM : starts the desktop program as "varnolite" and waits
# for its main window.
e2e_launch()
{
    e2e_start varnolite "$1"
    e2e_wait_for 30 "the main window" e2e_main_window
}

# e2e_start_program PROGRAM [SCREEN] : a private display (SCREEN as for
# e2e_start_xvfb), then the program from a fresh folder of its own, so that
# its data folder appears beside it ($E2E_PROGRAM_DIR/Data); the user's data
# folder is private too. Returns once the main window is up and the first
# page ($E2E_PAGE) is written.
e2e_start_program()
{
    e2e_start_xvfb "${@:2}"
    E2E_PROGRAM_DIR=$E2E_TMP/varnolite
    E2E_PAGE=$E2E_PROGRAM_DIR/Data/sample.html
    mkdir -p "$E2E_PROGRAM_DIR"
    ln "$1" "$E2E_PROGRAM_DIR/varnolite" 2>/dev/null || cp "$1" "$E2E_PROGRAM_DIR/varnolite"
    # The preview's engine is looked for beside the program.
    local engine
    engine=$(dirname "$1")/varnolite-preview.so
    ln "$engine" "$E2E_PROGRAM_DIR/" 2>/dev/null || cp "$engine" "$E2E_PROGRAM_DIR/"
    # So are the codecs' and the text engine's modules, which the build keeps
    # in the installed layout.
    local module
    for module in "$(dirname "$1")"/../lib/*/varnolite/*.so; do
        [[ -e $module ]] || continue
        ln "$module" "$E2E_PROGRAM_DIR/" 2>/dev/null || cp "$module" "$E2E_PROGRAM_DIR/"
    done
    export XDG_DATA_HOME=$E2E_TMP/user-data
    e2e_launch "$E2E_PROGRAM_DIR/varnolite"
    e2e_wait_for 20 "the first page" test -s "$E2E_PAGE"
}

# e2e_alive NAME : the program is still running.
e2e_alive()
{
    local var="E2E_PID_$1"
    kill -0 "${!var}" 2>/dev/null
}

# e2e_wait_exit NAME SECONDS : waits for the program to end by itself.
e2e_wait_exit()
{
    local var="E2E_PID_$1" deadline=$((SECONDS + $2))
    while kill -0 "${!var}" 2>/dev/null; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# e2e_wait_for SECONDS "what" command... : polls every 0.1 s.
e2e_wait_for()
{
    local deadline=$((SECONDS + $1)) what=$2
    shift 2
    until "$@" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || e2e_fail "timed out waiting for $what"
        sleep 0.1
    done
}

# e2e_log_has FILE PATTERN : the log has a line matching the extended regex.
e2e_log_has() { grep -Eq -- "$2" "$1"; }

e2e_shot()
{
    local file=$1
    [[ $file == /* ]] || file=$E2E_TMP/$file
    import -window root "$file" || e2e_fail "screenshot failed"
    echo "$file"
}

# e2e_pixel FILE X Y : prints the pixel as RRGGBB.
e2e_pixel()
{
    convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- |
        grep -oE '#[0-9A-Fa-f]{6}' | head -n 1 | tr -d '#' | tr 'a-f' 'A-F'
}

# e2e_colour_near RRGGBB RRGGBB TOL : every channel within TOL.
e2e_colour_near()
{
    local a=$1 b=$2 tol=$3 i
    for i in 0 2 4; do
        local d=$((16#${a:i:2} - 16#${b:i:2}))
        ((d < 0)) && d=$((-d))
        ((d <= tol)) || return 1
    done
}

# e2e_expect_pixel FILE X Y RRGGBB TOL "what"
e2e_expect_pixel()
{
    local got
    got=$(e2e_pixel "$1" "$2" "$3")
    e2e_colour_near "$got" "$4" "$5" ||
        e2e_fail "$6: pixel ($2,$3) is #$got, expected #$4 (tolerance $5)"
}

# e2e_count_colour FILE GEOMETRY RRGGBB TOL : how many pixels of the region
# (WxH+X+Y) are within TOL of the colour.
e2e_count_colour()
{
    local fuzz=$((100 * $4 / 255))
    convert "$1" -crop "$2" +repage -fuzz "${fuzz}%" -fill white -opaque "#$3" \
        -fill black +opaque white -format '%[fx:int(mean*w*h+0.5)]' info:
}

# e2e_region_colours FILE GEOMETRY : how many distinct colours the region has.
e2e_region_colours()
{
    convert "$1" -crop "$2" +repage -format '%k' info:
}
