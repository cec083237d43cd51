#!/bin/sh
# SPDX-License-Identifier: MIT
# End-to-end test of the chart in the real program under its own Xvfb, driven by xdotool like
# a user: a drag over the empty chart, then a run, draws the curves from the start of the
# axis; a zoom, then a run with another interval, shows the new run's automatic axes; a right
# click opens the chart's menu, which Escape closes; hovering the plot shows the readout. The
# save dialog opens in the folder of the last save with its stem, in the run and after a new
# start (the settings in the work directory).
#
# Usage: chart_e2e.sh PROGRAM [OUTPUT_DIR]   (screenshots are left in OUTPUT_DIR)
set -eu

PROGRAM=$1
OUT=${2:-$(mktemp -d)}
mkdir -p "$OUT"

. "$(dirname "$0")/x_session.sh"
start_x

"$PROGRAM" >"$WORK/program.log" 2>&1 &
APP_PID=$!
begin_step "the start"
wait_for 300 has_window || fail "no window Form1"
wait_until_waiting "the start"

# Chart1 stands at 16, 104 with the size 825 x 353; its plot begins some 30 pixels in.
# The leftmost eighth of the plot:
LEFT="90 330 46 120"
# Whether the leftmost eighth shows 20 pixels of the exact curves, or of any curve.
left_shows_exact() {
    set -- $(count_client_colours $LEFT)
    [ $(($3 + $4)) -ge 20 ]
}
left_shows_a_curve() {
    set -- $(count_client_colours $LEFT)
    [ $(($1 + $2 + $3 + $4)) -ge 20 ]
}
# A left drag over the empty chart, then the default run.
begin_step "a drag over the empty chart, then a run"
xdotool mousemove $(at 300 200) mousedown 1 mousemove $(at 350 250) mousemove $(at 500 350) mouseup 1
xdotool mousemove $(at 136 500) click 1
xdotool mousemove 1200 1000
wait_for 100 left_shows_exact || true
import -window root "$OUT/drag_then_run.png"
set -- $(count_client_colours $LEFT)
[ $(($3 + $4)) -ge 20 ] || fail "after a drag and a run, the left of the plot shows $3 green and $4 fuchsia pixels"

# A zoom into the upper right, then a run a = 0.5, b = 2: the axes are the run's own.
begin_step "a zoom, then a run of 0.5 to 2"
xdotool mousemove $(at 500 150) mousedown 1 mousemove $(at 550 200) mousemove $(at 700 300) mouseup 1
wait_until_settled "the zoom"
import -window root "$OUT/zoomed.png"
xdotool mousemove $(at 40 66) click 1
xdotool key ctrl+a type 0.5
xdotool mousemove $(at 136 66) click 1
xdotool key ctrl+a type 2
xdotool mousemove $(at 136 500) click 1
xdotool mousemove 1200 1000
wait_for 100 left_shows_a_curve || true
wait_until_settled "the run of 0.5 to 2"
import -window root "$OUT/zoom_then_run.png"
set -- $(count_client_colours $LEFT)
[ $(($1 + $2 + $3 + $4)) -ge 20 ] ||
    fail "after a zoom and a run, the left of the plot shows no curve ($*)"
set -- $(count_client_colours 825 353 16 104)
[ "$4" -ge 300 ] || fail "after a zoom and a run, the chart shows $4 fuchsia pixels"

# A right click without a drag opens the menu; Escape closes it and changes nothing.
begin_step "the chart's menu, closed by Escape"
xdotool mousemove $(at 400 250) click 3
wait_until_settled "the right click"
import -window root "$OUT/menu.png"
xdotool key Escape
xdotool mousemove 1200 1000
wait_until_settled "Escape"
set -- $(count_client_colours $LEFT)
[ $(($1 + $2 + $3 + $4)) -ge 20 ] || fail "the menu changed the chart ($*)"

# Hovering the plot shows the readout beside the cursor, and leaving it takes it away.
begin_step "the readout"
expect_readout "$OUT/readout.png"
xdotool mousemove 1200 1000
wait_for 50 readout_gone ||
    fail "the readout stayed after the cursor left ($(readout_area_white) white pixels, $WHITE_BEFORE before)"

xdotool key alt+c
wait_for_exit 100 "Alt+C did not end the program"

# The save dialog opens in the folder of the last save with its file's stem, within a run and
# after a new start: Enter takes the name proposed.
SAVED="$WORK/saved"
mkdir -p "$SAVED"
# Waits for the dialog titled $1 and ends it with Enter, after typing $2 over the name if given.
save_dialog() {
    wait_for 100 has_window "$1" || fail "no dialog \"$1\""
    wait_until_waiting "the dialog \"$1\""
    if [ $# -ge 2 ]; then
        xdotool key ctrl+a
        xdotool type --delay 5 "$2"
    fi
    xdotool key Return
    wait_for 100 has_no_window "$1" || fail "the dialog \"$1\" did not close"
    wait_until_waiting "the save from \"$1\""
}
start_and_run() {
    "$PROGRAM" >"$WORK/program.log" 2>&1 &
    APP_PID=$!
    wait_for 300 has_window || fail "no window Form1"
    wait_until_waiting "the start"
    xdotool mousemove $(at 136 500) click 1
    wait_until_waiting "the run"
}
begin_step "the saves from the menu"
start_and_run
chart_menu 5
save_dialog "Save data as CSV" "$SAVED/run5.csv"
[ -s "$SAVED/run5.csv" ] || fail "no file $SAVED/run5.csv"
chart_menu 3
save_dialog "Save picture as SVG"
[ -s "$SAVED/run5.svg" ] || fail "the next dialog did not propose $SAVED/run5.svg: $(ls "$SAVED")"
xdotool key alt+c
wait_for_exit 100 "Alt+C did not end the program after the saves"
begin_step "a save after a new start"
start_and_run
chart_menu 2 1
save_dialog "Save picture as PNG"
[ -s "$SAVED/run5.png" ] || fail "after a new start, the dialog did not propose $SAVED/run5.png: $(ls "$SAVED")"
grep -q "$SAVED" "$XDG_CONFIG_HOME/euler-ode/"*.conf || fail "the last folder is not in the settings"
xdotool key alt+c
wait_for_exit 100 "Alt+C did not end the program after the new start"
echo "PASS (screenshots in $OUT)"
