#!/bin/sh
# SPDX-License-Identifier: MIT
# The real program on Wayland alone, where no X server is named: under weston without any
# display (headless), with only WAYLAND_DISPLAY set, with -platform wayland and with
# --minimized, each ended by SIGTERM; then under weston inside an X server of our own, driven
# by xdotool through the compositor: a run of the defaults draws the curves and Alt+C ends the
# program with exit code 0.
#
# Usage: wayland_e2e.sh PROGRAM [SCREENSHOT_DIR]
set -eu

PROGRAM=$1
SHOTS=${2:-}
FAIL_PREFIX="wayland_e2e: "
. "$(dirname "$0")/x_session.sh"
step() {
    echo "ok   $*"
}

XDG_RUNTIME_DIR=$WORK/runtime
export XDG_RUNTIME_DIR
mkdir -m 700 "$XDG_RUNTIME_DIR"
SOCKET=euler-e2e
# No panel, and no on-screen keyboard that would take the edit boxes' keys.
printf '[shell]\npanel-position=none\n[input-method]\npath=/bin/true\n' >"$WORK/weston.ini"

# Starts weston with the backend options given, on SOCKET.
start_weston() {
    weston "$@" --use-pixman --socket="$SOCKET" --config="$WORK/weston.ini" \
        >"$WORK/weston.log" 2>&1 &
    WM_PID=$!
    wait_for 100 test -S "$XDG_RUNTIME_DIR/$SOCKET" ||
        fail "weston did not start: $(cat "$WORK/weston.log")"
}
weston_ended() {
    ! kill -0 "$WM_PID" 2>/dev/null
}
stop_weston() {
    kill "$WM_PID"
    wait_for 100 weston_ended || fail "weston did not end on SIGTERM: $(tail -n 3 "$WORK/weston.log")"
    wait "$WM_PID" || true
    WM_PID=""
}

# Starts the program on the compositor with nothing else of a display in its environment;
# NAME=VALUE words before the program's arguments are added to it.
start_program() {
    env -u DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE WAYLAND_DISPLAY="$SOCKET" "$@" \
        >"$WORK/program.log" 2>&1 &
    APP_PID=$!
}

# The program stays up with its window, says nothing, and ends on SIGTERM (the session
# ending) with exit code 0, as after a close: it comes to wait for input, and is still there
# a second later (at the machine's pace).
expect_stays_up() {
    what=$1
    shift
    begin_step "$what"
    start_program "$@"
    wait_until_waiting "$what: the start"
    pause 10
    kill -0 "$APP_PID" 2>/dev/null ||
        fail "$what: the program ended at start: $(cat "$WORK/program.log")"
    kill -TERM "$APP_PID"
    wait_for_exit 100 "$what: SIGTERM did not end the program"
    [ "$APP_STATUS" -eq 0 ] || fail "$what: SIGTERM gave exit code $APP_STATUS"
    [ ! -s "$WORK/program.log" ] || fail "$what: the program wrote $(cat "$WORK/program.log")"
    step "$what"
}

begin_step "weston without a display"
start_weston --backend=headless-backend.so --width=1280 --height=1024
expect_stays_up "WAYLAND_DISPLAY only" "$PROGRAM"
expect_stays_up "-platform wayland beside an X display that cannot be reached" \
    DISPLAY=:65533 "$PROGRAM" -platform wayland
expect_stays_up "--minimized" "$PROGRAM" --minimized
stop_weston

# weston's own window in an X server takes the keys that xdotool sends and hands them to the
# program's window, which it places where it likes.
begin_step "weston in an X server"
start_x
start_weston --backend=x11-backend.so --width=1200 --height=900
wait_for 100 xdotool search --class weston || fail "weston shows no window"
compositor=$(xdotool search --class weston | head -n 1)
# Every other pixel of the compositor's screen, in each direction.
screen_colours() {
    count_screen_colours 1200 900 0 0 2
}
window_drawn() {
    set -- $(screen_colours)
    [ "$5" -gt 150 ] # the edit boxes
}
curves_drawn() {
    set -- $(screen_colours)
    [ "$3" -gt 50 ] && [ $(($1 + $2 + $4)) -gt 50 ]
}

begin_step "the window on weston in an X server"
start_program "$PROGRAM"
wait_for 100 window_drawn || fail "the window does not show: $(cat "$WORK/program.log")"
! curves_drawn || fail "curves before a run: $(screen_colours)"
begin_step "a run of the defaults on Wayland"
wait_until_waiting "the start on weston"
# The compositor takes only the keys that come once it has the focus, and passes them on to
# the window that has its own; neither shows, so a pause for each, long enough for a busy
# machine (keys sent before the compositor has the focus are lost).
xdotool windowfocus "$compositor"
pause 20
# From Edit1 to "Решить систему", and a run of the defaults.
xdotool key Tab Tab Tab Tab
pause 10
xdotool key Return
wait_for 100 curves_drawn || fail "a run of the defaults draws no curves: $(screen_colours)"
[ -z "$SHOTS" ] || { mkdir -p "$SHOTS" && import -window root "$SHOTS/wayland_after_run.png"; }
step "a run of the defaults on Wayland"

# The compositor passes a modifier only as a key held down.
begin_step "Alt+C"
xdotool keydown alt
xdotool key c
xdotool keyup alt
wait_for_exit 100 "Alt+C did not end the program"
[ "$APP_STATUS" -eq 0 ] || fail "Alt+C ended the program with exit code $APP_STATUS"
step "Alt+C ends the program with exit code 0"
echo PASS
