#!/bin/sh
# SPDX-License-Identifier: MIT
# End-to-end test of the real program at the end of its address space, under its own Xvfb
# without a window manager: under a limit of address space (ulimit -v) runs of 65535 steps
# until "Out of memory.", then hovering, a zoom drag, the chart's menu, an arrow key, a save
# from the menu and a small run each answered within a few seconds, runs of n = 1 and n = 8
# that succeed (no box, a new picture), and SIGTERM ending the program with exit code 0.
#
# Usage: oom_e2e.sh PROGRAM [OUTPUT_DIR]   (screenshots are left in OUTPUT_DIR)
# EULER_OOM_LIMIT_KIB sets the limit; by default the program's address space at rest and
# 240 MiB more.
set -eu

PROGRAM=$1
OUT=${2:-$(mktemp -d)}
mkdir -p "$OUT"

. "$(dirname "$0")/x_session.sh"
start_x

# The chart's area of the screen (Chart1 at 16, 104, 825 x 353 of the client area).
CHART="825x353+$((192 + 16))+$((114 + 104))"
shoot_chart() {
    import -window root -crop "$CHART" "$1"
}
# Whether the chart's area now differs from the picture $1 in more than 50 pixels.
chart_differs_from() {
    import -window root -crop "$CHART" "$WORK/now.png"
    n=$(compare -metric AE "$1" "$WORK/now.png" null: 2>&1 || true)
    [ "${n%%.*}" -gt 50 ] 2>/dev/null
}
# Fails unless the chart's area changes from the picture $2 within $3 tenths of a second at
# the idle pace ($1 says after what). The repaint of a chart that holds all the points the
# address space took may itself take seconds: the bounds are wide, to tell slow from stuck.
expect_change() {
    wait_for "$3" chart_differs_from "$2" || {
        import -window root "$OUT/no_answer.png"
        fail "$1: no answer within $(($3 * _wait_pace / 100)) s: $(tail -n 3 "$WORK/program.log")"
    }
}
# The program still paints what follows the mouse: the readout moves with the cursor, to
# places of the plot that no other step of the test uses.
HOVER_AT=350
expect_hover() {
    shoot_chart "$WORK/before.png"
    HOVER_AT=$((HOVER_AT == 350 ? 550 : 350))
    xdotool mousemove $(at "$HOVER_AT" 230)
    expect_change "hover after $1" "$WORK/before.png" 200
}

begin_step "the address space at rest"
measure_rest "$PROGRAM"
LIMIT=${EULER_OOM_LIMIT_KIB:-$((REST + 240 * 1024))}
echo "address space at rest $REST KiB, limit $LIMIT KiB"
begin_step "runs until \"Out of memory.\""
run_until_out_of_memory "$PROGRAM" "$LIMIT" 1000 "$OUT/out_of_memory.png"

begin_step "hovering after \"Out of memory.\""
expect_hover "the end of memory"
import -window root "$OUT/hover.png"

# A zoom drag, then a double click back to the automatic axes.
begin_step "a zoom drag after \"Out of memory.\""
shoot_chart "$WORK/before.png"
xdotool mousemove $(at 300 150) mousedown 1 mousemove $(at 350 200) mousemove $(at 500 300) mouseup 1
expect_change "a zoom drag" "$WORK/before.png" 200
import -window root "$OUT/zoomed.png"
xdotool mousemove $(at 400 250) click --repeat 2 1
expect_hover "the double click"

# The menu, closed by Escape.
begin_step "the chart's menu after \"Out of memory.\""
shoot_chart "$WORK/before.png"
xdotool mousemove $(at 400 250) click 3
expect_change "a right click" "$WORK/before.png" 200
import -window root "$OUT/menu.png"
xdotool key Escape
expect_hover "the menu"

# An arrow key from the button leads to the chart, which shows the focus frame.
begin_step "an arrow key after \"Out of memory.\""
xdotool key Up
expect_hover "an arrow key"

# A save from the menu: the dialog, or the box that says there is no memory for it.
begin_step "a save after \"Out of memory.\""
chart_menu 5
dialog_or_box() {
    has_window "Save data as CSV" || has_box
}
wait_for 100 dialog_or_box || fail "neither the save dialog nor a box after the end of memory"
import -window root "$OUT/save.png"
if has_box; then
    xdotool key Return
    wait_for 100 has_no_window "$APP_TITLE" || fail "the box about the dialog did not close"
else
    xdotool key Escape
    wait_for 100 has_no_window "Save data as CSV" || fail "Escape did not close the dialog"
fi
wait_until_waiting "the save"
expect_hover "the save"

begin_step "a small run after \"Out of memory.\""
small_run "$OUT/small_run.png"
expect_hover "the small run"

# Runs whose points fit in the arrays the chart has: they succeed after the end of memory.
run_that_works() {
    begin_step "a run of n = $1 after \"Out of memory.\""
    xdotool mousemove $(at 680 66) click 1
    xdotool key ctrl+a type "$1"
    wait_until_waiting "typing n = $1"
    shoot_chart "$WORK/before.png"
    xdotool mousemove $(at 136 500) click 1
    wait_until_waiting "the run of n = $1"
    if wait_for 10 has_box; then
        import -window root "$OUT/run_$1.png"
        fail "the run of n = $1 after the end of memory ended with a box"
    fi
    expect_change "the run of n = $1" "$WORK/before.png" 50
    import -window root "$OUT/run_$1.png"
}
run_that_works 1
run_that_works 8
expect_hover "the runs of n = 1 and 8"

begin_step "SIGTERM after \"Out of memory.\""
kill -TERM "$APP_PID"
wait_for_exit 100 "at the end of memory, SIGTERM did not end the program"
[ "$APP_STATUS" -eq 0 ] || fail "exit code $APP_STATUS after SIGTERM"
echo "PASS (screenshots in $OUT)"
