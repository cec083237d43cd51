# SPDX-License-Identifier: MIT
# Shared by the end-to-end scripts and tools/package-check.sh (sourced, not run): a work
# directory removed at the end, an X server of our own, and xdotool helpers for the window
# Form1. The sourcing script may set FAIL_PREFIX before it sources this file.
#
# Processes started here or by the script (APP_PID, WM_PID, XVFB_PID) are ended on exit.
#
# Waiting on a busy or small machine. A script never judges an answer after a fixed sleep or
# within a fixed time: it waits for the answer itself, within a bound that grows with the
# machine's pace, and a case that runs out of time says in which step it was.
#
#   PACE                 how many times longer than on an idle core a plain loop of the shell
#                        takes now, in tenths (10 = as fast, 27 = 2.7 times slower; never below
#                        10). Measured once when this file is sourced and again whenever a wait
#                        runs out. EULER_E2E_PACE (tenths) fixes it, e.g. to try a slow machine.
#   wait_for T CMD...    waits until CMD succeeds, for at most T tenths of a second as on an idle
#                        machine: T x PACE / 10 tenths of the clock. When that runs out, the pace
#                        is measured again, and a machine that has become slower meanwhile gets
#                        the longer bound. Returns 1 when CMD did not succeed in time.
#   wait_for_exit T MSG  waits the same way for the program APP_PID to end, or fails with MSG.
#   wait_until_waiting WHAT
#                        waits (a minute at the idle pace) until the program waits for input
#                        again after WHAT: its main thread found sleeping.
#   wait_until_settled WHAT
#                        the same, then until two looks at the screen find it the same (but
#                        for a text cursor's blink): for a look after a repaint.
#   pause T              sleeps T tenths of a second scaled by PACE: for what has no sign to
#                        wait for (the X server to show a repaint that has been made, a moment
#                        in which something must not happen).
#   begin_step WHAT      prints "step: WHAT" and names the step in every later failure; so a
#                        case that CTest stops at its TIMEOUT shows in its output where it was.
#   fail MSG             prints "FAIL: MSG (in step WHAT, pace 2.7)" and ends the script.
#
# A wait that judges an answer is a wait_for (or one of the helpers above), never a sleep.
# A bound is the time an idle machine needs with ample room: a stuck program is told by a
# wait that runs out, and a generous bound costs nothing when the answer comes. A new case
# goes, for example:
#
#   begin_step "a save from the chart's menu"
#   chart_menu 5
#   wait_for 100 has_window "Save data as CSV" || fail "no dialog \"Save data as CSV\""
#   ...
#   wait_until_settled "the save"
#   import -window root "$OUT/saved.png"
#
# The waiting helpers' own variables begin with an underscore; a predicate given to wait_for
# must not call wait_for itself.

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

STEP=""
begin_step() {
    STEP=$*
    echo "step: $STEP"
}

fail() {
    echo "${FAIL_PREFIX-}FAIL: $* (${STEP:+in step $STEP, }pace $((PACE / 10)).$((PACE % 10)))" >&2
    program_state >&2
    exit 1
}

# What became of the program APP_PID, for a failure: still running (and its state, S for
# waiting, R for computing, D for the disk), or gone; and the end of what it wrote.
program_state() {
    [ -n "${APP_PID-}" ] || return 0
    _state=$(ps -o stat= -p "$APP_PID" 2>/dev/null | cut -c1)
    if [ -n "$_state" ]; then
        echo "  the program (pid $APP_PID) still runs, state $_state"
    else
        echo "  the program (pid $APP_PID) has ended"
    fi
    if [ -s "$WORK/program.log" ]; then
        echo "  its last output:"
        tail -n 5 "$WORK/program.log" | sed 's/^/    /'
    fi
}

# The clock in milliseconds.
now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# 50000 turns of the loop below take 60 ms on an idle core of the machine the bounds were set
# on (8 cores, where a full CI run takes some 28 minutes).
PACE_REFERENCE_MS=60
measure_pace() {
    if [ -n "${EULER_E2E_PACE-}" ]; then
        PACE=$EULER_E2E_PACE
        return 0
    fi
    _pace_start=$(now_ms)
    _pace_i=0
    while [ "$_pace_i" -lt 50000 ]; do
        _pace_i=$((_pace_i + 1))
    done
    PACE=$((($(now_ms) - _pace_start) * 10 / PACE_REFERENCE_MS))
    [ "$PACE" -ge 10 ] || PACE=10
}
measure_pace

# Whether the wait begun at _wait_start with the bound $1 (tenths at the idle pace) has run out;
# when its time is over, the pace is measured again, and a slower machine gets more time.
wait_ran_out() {
    [ $(($(now_ms) - _wait_start)) -ge $(($1 * _wait_pace * 10)) ] || return 1
    measure_pace
    [ "$PACE" -gt "$_wait_pace" ] || return 0
    _wait_pace=$PACE
    return 1
}

# Waits up to $1 tenths of a second at the idle pace (x PACE / 10) for the command that follows
# to succeed. Not to be used inside the command it waits for.
wait_for() {
    _wait_bound=$1
    shift
    _wait_start=$(now_ms)
    _wait_pace=$PACE
    while ! "$@" >/dev/null 2>&1; do
        ! wait_ran_out "$_wait_bound" || return 1
        sleep 0.1
    done
}

# Sleeps $1 tenths of a second at the idle pace.
pause() {
    _pause_ms=$(($1 * PACE * 10))
    sleep "$((_pause_ms / 1000)).$(printf '%03d' $((_pause_ms % 1000)))"
}

# An X server of our own on a display number that it picks itself; Qt is to use it.
start_x() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    XVFB_PID=$!
    wait_for 100 test -s "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
    DISPLAY=:$(head -n 1 "$WORK/display")
    export DISPLAY
    echo "display $DISPLAY, pace $((PACE / 10)).$((PACE % 10))"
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
    _wait_start=$(now_ms)
    _wait_pace=$PACE
    while kill -0 "$APP_PID" 2>/dev/null; do
        ! wait_ran_out "$1" || fail "$2"
        sleep 0.1
    done
    APP_STATUS=0
    wait "$APP_PID" || APP_STATUS=$?
    APP_PID=""
}

# The white pixels of the area $1 x $2 at $3, $4 of the client area.
area_white() {
    set -- $(count_client_colours "$1" "$2" "$3" "$4")
    echo "$5"
}
# Hovers the client area's point $1, $2 and waits up to 5 s at the idle pace for the readout
# box beside the cursor: some 2000 white pixels more in the area $3 x $4 at $5, $6. False when
# it does not come; HOVER_BEFORE holds the white pixels there before, HOVER_AREA the area.
hover_for_readout() {
    HOVER_AREA="$3 $4 $5 $6"
    # shellcheck disable=SC2086
    HOVER_BEFORE=$(area_white $HOVER_AREA)
    xdotool mousemove $(at "$1" "$2")
    wait_for 50 hover_answered
}
hover_answered() {
    # shellcheck disable=SC2086
    [ "$(area_white $HOVER_AREA)" -ge $((HOVER_BEFORE + 2000)) ]
}
# The white pixels now in the area of the last hover_for_readout.
hover_area_white() {
    # shellcheck disable=SC2086
    area_white $HOVER_AREA
}

# The white pixels of the area around 400, 250 of the client area, where the readout shows.
readout_area_white() {
    area_white 200 150 420 270
}
readout_gone() {
    [ "$(readout_area_white)" -le $((WHITE_BEFORE + 50)) ]
}
# Hovers the plot at 400, 250 of the client area: fails unless the readout box appears beside
# the cursor (some 2000 white pixels more around it) within 5 s at the idle pace; the screen is
# left in $1, and the white pixels there before in WHITE_BEFORE (readout_gone compares with it).
expect_readout() {
    hover_for_readout 400 250 200 150 420 270 ||
        fail "no readout beside the cursor ($HOVER_BEFORE, then $(hover_area_white) white pixels)"
    WHITE_BEFORE=$HOVER_BEFORE
    import -window root "$1"
}

# Whether the screen stays as the look $1 (raw RGB) at the next look, but for a text cursor's
# blink (it changes while the program paints); the new look replaces the old one.
screen_still() {
    sleep 0.1
    import -window root -depth 8 "rgb:$WORK/still.rgb"
    _still_n=$(cmp -l "$1" "$WORK/still.rgb" 2>/dev/null | wc -l)
    mv "$WORK/still.rgb" "$1"
    [ "$_still_n" -le 300 ]
}
# Waits until the program waits for input after what was asked of it ($1) and the screen has
# settled.
wait_until_settled() {
    wait_until_waiting "$1"
    import -window root -depth 8 "rgb:$WORK/settled.rgb"
    wait_for 100 screen_still "$WORK/settled.rgb" || fail "$1: the screen did not settle"
}

# The error box of the program, titled with the application title.
has_box() {
    has_window "$APP_TITLE"
}

# The state of the program's main thread: S while it sleeps, R while it runs or could, Z or
# nothing once the program has ended.
main_thread_state() {
    read_thread_state
    echo "$THREAD_STATE"
}
# The same into THREAD_STATE, without a process of its own (a look costs little on a busy
# machine).
read_thread_state() {
    THREAD_STATE=""
    { read -r THREAD_STATE <"/proc/$APP_PID/task/$APP_PID/stat"; } 2>/dev/null || true
    THREAD_STATE=${THREAD_STATE##*) }
    THREAD_STATE=${THREAD_STATE%% *}
}

# Whether the program waits for input, in its own loop or a box's, rather than works: its
# main thread found sleeping at three looks a tenth of a second apart. A run, which holds the
# main thread until it ends, shows as running (or as runnable, on a busy machine) throughout.
# Also true once the program has ended.
program_waits() {
    for look in 1 2 3; do
        read_thread_state
        case $THREAD_STATE in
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
    read_thread_state
    case $THREAD_STATE in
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
    wait_for 300 has_window || fail "no window Form1"
    wait_until_waiting "the start"
    REST=$(awk '/^VmSize/ { print $2 }' "/proc/$APP_PID/status")
    kill "$APP_PID"
    wait "$APP_PID" 2>/dev/null || true
    APP_PID=""
    wait_for 100 has_no_window || fail "the first program did not end"
}

# Starts the program $1 under a limit of address space of $2 KiB and runs the system with
# 65535 steps until "Out of memory." (at most $3 runs), whose box is left in $4 and closed.
# The first run by a click, which leaves the focus on the button; each further run by one
# Space, once the run before has ended without the box. A key pressed while a run is under way
# would wait in the queue and start another run, or close the box, once it is over.
run_until_out_of_memory() {
    (ulimit -v "$2" && exec "$1") >"$WORK/program.log" 2>&1 &
    APP_PID=$!
    wait_for 300 has_window || fail "no window Form1 under the limit"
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
    wait_for 100 has_no_window "$APP_TITLE" || fail "the box did not close"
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
        wait_for 100 has_no_window "$APP_TITLE" || fail "the box after the small run did not close"
    fi
}
