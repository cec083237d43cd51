# SPDX-License-Identifier: MIT
# Shared by the end-to-end scripts and tools/package-check.sh (sourced, not run): a work
# directory removed at the end, an X server of our own, and xdotool helpers for the window
# Form1. The sourcing script may set FAIL_PREFIX before it sources this file.
#
# Processes started here or by the script (APP_PID, WM_PID, XVFB_PID) are ended on exit.

WORK=$(mktemp -d)
# The application title: the error boxes' title, the taskbar entry and the window class. The
# command's file name (euler-ode) is another.
APP_TITLE=Euler

# The program's settings (the folder of the last save) in the work directory, never the user's.
XDG_CONFIG_HOME="$WORK/config"
export XDG_CONFIG_HOME
XVFB_PID=""
WM_PID=""
APP_PID=""
cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$WM_PID" ] && kill "$WM_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

fail() {
    echo "${FAIL_PREFIX-}FAIL: $*" >&2
    exit 1
}

# Waits up to $1 tenths of a second for the command that follows to succeed.
wait_for() {
    n=$1
    shift
    while ! "$@" >/dev/null 2>&1; do
        n=$((n - 1))
        [ "$n" -gt 0 ] || return 1
        sleep 0.1
    done
}

# An X server of our own on a display number that it picks itself; Qt is to use it.
start_x() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    XVFB_PID=$!
    wait_for 100 test -s "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    DISPLAY=:$(head -n 1 "$WORK/display")
    export DISPLAY
    unset WAYLAND_DISPLAY
    QT_QPA_PLATFORM=xcb
    export QT_QPA_PLATFORM
}

# The first visible window titled exactly $1 (Form1 when not given).
visible_window() {
    xdotool search --onlyvisible --name "^${1:-Form1}\$" 2>/dev/null | head -n 1
}
has_window() {
    test -n "$(visible_window "${1:-Form1}")"
}
has_no_window() {
    test -z "$(visible_window "${1:-Form1}")"
}

# Screen coordinates of a point of Form1's client area when no window manager runs (the
# client area stands at the window's stored place, 192, 114).
at() {
    echo "$((192 + $1)) $((114 + $2))"
}

# Counts the pixels of an area of the screen (W H X Y) in the colours of the curves and of the
# readout's box: prints red, blue, green, fuchsia, white. A fifth argument counts only every
# so many pixels across and down, for a quick look at a large area.
count_screen_colours() {
    if [ -n "${5:-}" ]; then
        import -window root -crop "$1x$2+$3+$4" miff:- | convert - -sample "$((100 / $5))%" -depth 8 txt:-
    else
        import -window root -crop "$1x$2+$3+$4" -depth 8 txt:-
    fi | awk -F'[(,)]' '
        NR > 1 {
            r = $3 + 0; g = $4 + 0; b = $5 + 0
            if (r >= 200 && g <= 80 && b <= 80) red++
            else if (r <= 80 && g <= 80 && b >= 200) blue++
            else if (r <= 60 && g >= 100 && g <= 160 && b <= 60) green++
            else if (r >= 200 && g <= 80 && b >= 200) fuchsia++
            else if (r >= 250 && g >= 250 && b >= 250) white++
        }
        END { printf "%d %d %d %d %d\n", red, blue, green, fuchsia, white }'
}

# The same for an area of Form1's client area (W H X Y, no window manager).
count_client_colours() {
    count_screen_colours "$1" "$2" "$((192 + $3))" "$((114 + $4))"
}

# Waits up to $1 tenths of a second for the program APP_PID to end, or fails with $2; then
# APP_STATUS holds its exit code and APP_PID is empty.
wait_for_exit() {
    n=$1
    while kill -0 "$APP_PID" 2>/dev/null; do
        n=$((n - 1))
        [ "$n" -gt 0 ] || fail "$2"
        sleep 0.1
    done
    APP_STATUS=0
    wait "$APP_PID" || APP_STATUS=$?
    APP_PID=""
}

# Hovers the plot at 400, 250 of the client area: fails unless the readout box appears beside
# the cursor (some 2000 white pixels more around it); the screen is left in $1.
expect_readout() {
    set -- "$1" $(count_client_colours 200 150 420 270)
    before=$6
    xdotool mousemove $(at 400 250)
    sleep 0.5
    import -window root "$1"
    set -- "$1" $(count_client_colours 200 150 420 270)
    [ "$6" -ge $((before + 2000)) ] || fail "no readout beside the cursor ($before, then $6 white pixels)"
}

# The error box of the program, titled with the application title.
has_box() {
    has_window "$APP_TITLE"
}

# The state of the program's main thread: S while it sleeps, R while it runs or could, Z or
# nothing once the program has ended.
main_thread_state() {
    sed 's/.*) //' "/proc/$APP_PID/task/$APP_PID/stat" 2>/dev/null | cut -d' ' -f1
}

# Whether the program waits for input, in its own loop or a box's, rather than works: its
# main thread found sleeping at three looks a tenth of a second apart. A run, which holds the
# main thread until it ends, shows as running (or as runnable, on a busy machine) throughout.
# Also true once the program has ended.
program_waits() {
    for look in 1 2 3; do
        case $(main_thread_state) in
            S) ;;
            Z | "") return 0 ;;
            *) return 1 ;;
        esac
        [ "$look" -eq 3 ] || sleep 0.1
    done
}

# Waits up to a minute for the program to wait for input again after what was asked of it
# ($1); fails when it does not, or when it has ended.
wait_until_waiting() {
    wait_for 600 program_waits || fail "$1: the program did not come back to its loop"
    case $(main_thread_state) in
        Z | "") fail "$1: the program ended: $(cat "$WORK/program.log")" ;;
    esac
}

# Presses Down $1 times.
press_down() {
    i=0
    while [ "$i" -lt "$1" ]; do
        xdotool key Down
        i=$((i + 1))
    done
}

# Opens the chart's menu with a right click and picks entry $1 (1 = the first) by keys; with
# $2, entry $2 of the submenu that entry $1 opens.
chart_menu() {
    xdotool mousemove $(at 400 250) click 3
    wait_until_waiting "the chart's menu"
    press_down "$1"
    xdotool key Return
    if [ $# -ge 2 ]; then
        # The submenu opens with its first entry chosen.
        wait_until_waiting "the chart's submenu"
        press_down $(($2 - 1))
        xdotool key Return
    fi
}

# The address space of the program $1 at rest, in KiB, into REST: the program is started, and
# ended once its window waits for input.
measure_rest() {
    "$1" >"$WORK/program.log" 2>&1 &
    APP_PID=$!
    wait_for 100 has_window || fail "no window Form1"
    wait_until_waiting "the start"
    REST=$(awk '/^VmSize/ { print $2 }' "/proc/$APP_PID/status")
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
    wait_for 50 has_no_window || fail "the first program did not end"
}

# Starts the program $1 under a limit of address space of $2 KiB and runs the system with
# 65535 steps until "Out of memory." (at most $3 runs), whose box is left in $4 and closed.
# The first run by a click, which leaves the focus on the button; each further run by one
# Space, once the run before has ended without the box. A key pressed while a run is under way
# would wait in the queue and start another run, or close the box, once it is over.
run_until_out_of_memory() {
    (ulimit -v "$2" && exec "$1") >"$WORK/program.log" 2>&1 &
    APP_PID=$!
    wait_for 100 has_window || fail "no window Form1 under the limit"
    wait_until_waiting "the start under the limit"
    xdotool mousemove $(at 680 66) click 1
    xdotool key ctrl+a type 65535
    xdotool mousemove $(at 136 500) click 1
    tries=1
    while :; do
        wait_until_waiting "run $tries"
        # A box is mapped before its loop waits: a little time for the X server to show it.
        wait_for 3 has_box && break
        tries=$((tries + 1))
        [ "$tries" -le "$3" ] || fail "no \"Out of memory.\" after $3 runs"
        xdotool key space
    done
    echo "\"Out of memory.\" after $tries runs"
    import -window root "$4"
    xdotool key Return
    wait_for 50 has_no_window "$APP_TITLE" || fail "the box did not close"
    wait_until_waiting "the box"
}

# A run of 10 steps after the end of memory, which either works or says why not: the screen
# is left in $1, and the box, if one came, is closed.
small_run() {
    xdotool mousemove $(at 680 66) click 1
    xdotool key ctrl+a type 10
    xdotool mousemove $(at 136 500) click 1
    wait_until_waiting "the small run"
    wait_for 3 has_box || true
    import -window root "$1"
    if has_box; then
        xdotool key Return
        wait_for 30 has_no_window "$APP_TITLE" || fail "the box after the small run did not close"
    fi
}
