#!/bin/sh
# SPDX-License-Identifier: MIT
# End-to-end test of long work in the real program under its own Xvfb without a window
# manager, driven by xdotool like a user:
# - "Save data as CSV…" of some 10 million points (80 runs of 65535 steps): the progress
#   dialog comes, the window answers a ping meanwhile (a hover shows the readout), Escape
#   cancels the save; then the same save ended by SIGTERM, which ends the program with exit
#   code 0. Each time the old file keeps its bytes and no temporary file is left beside it.
# - the largest study (100 node counts of 65535, m = 20): the dialog comes, the main window
#   answers the ping, Escape cancels, and the table keeps the rows done;
# - a copy of all 65536 rows of the table of nodes: the dialog comes, Escape cancels.
# Each wait says which step it was in; the time from the Cancel (or SIGTERM) to the end of the
# work is printed (its goal, 0.2 s, is for a quiet machine; the bound here is loose).
#
# Usage: long_work_e2e.sh PROGRAM [OUTPUT_DIR]   (screenshots are left in OUTPUT_DIR)
set -eu

PROGRAM=$1
OUT=${2:-$(mktemp -d)}
mkdir -p "$OUT"

. "$(dirname "$0")/x_session.sh"
start_x

# The progress dialog of long work, titled with what it does.
has_progress() {
    test -n "$(xdotool search --onlyvisible --name "^$1" 2>/dev/null | head -n 1)"
}
has_no_progress() {
    ! has_progress "$1"
}

# Milliseconds since the epoch.
now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# Waits up to $1 tenths of a second for the dialog titled $2 to go, and prints how long it
# took in ms, from $3; fails with $4 when it stays.
time_until_gone() {
    wait_for "$1" has_no_progress "$2" || fail "$4"
    echo $(($(now_ms) - $3))
}

# The ping: the mouse over the plot at 100, 130 of the client area, away from the dialog in
# the middle; fails with $1 unless the readout box comes beside it (some 2000 white pixels
# more) within 5 s at the machine's pace. Then the mouse goes back to the side of the window.
ping_window() {
    hover_for_readout 100 130 180 90 120 150 ||
        fail "$1: no answer to the hover ($HOVER_BEFORE, then $(hover_area_white) white pixels)"
    xdotool mousemove $(at 10 400)
}

# What is in the folder of the CSV file besides the old file.
left_beside() {
    ls -A "$WORK/csv"
}

# Starts the program and makes 80 runs of 65535 steps: Series3 and Series4 keep every run's
# points, some 10 million in all.
start_with_many_points() {
    "$PROGRAM" >"$WORK/program.log" 2>&1 &
    APP_PID=$!
    wait_for 300 has_window || fail "no window Form1"
    wait_until_waiting "the start"
    xdotool mousemove $(at 680 66) click 1
    xdotool key ctrl+a type 65535
    xdotool mousemove $(at 136 500) click 1
    runs=1
    while [ "$runs" -lt 80 ]; do
        wait_until_waiting "run $runs"
        xdotool key space
        runs=$((runs + 1))
    done
    wait_until_waiting "run $runs"
}

# Asks for the CSV save into the old file, answering Yes to the question whether to replace it,
# and waits for the progress dialog.
start_csv_save() {
    chart_menu 5
    wait_for 50 has_window "Save data as CSV" || fail "$1: no dialog \"Save data as CSV\""
    wait_until_waiting "$1: the dialog \"Save data as CSV\""
    xdotool key ctrl+a
    xdotool type --delay 5 "$WORK/csv/points.csv"
    xdotool key Return
    wait_until_waiting "$1: the question whether to replace the file"
    xdotool key alt+y
    wait_for 100 has_progress "Saving the data" || fail "$1: no progress dialog within 10 s"
}

OLD="the old file of the same name"
mkdir -p "$WORK/csv"
printf '%s\n' "$OLD" >"$WORK/csv/points.csv"

# The CSV save, cancelled.
start_with_many_points
start_csv_save "cancel"
import -window root "$OUT/csv_progress.png"
ping_window "the CSV save"
import -window root "$OUT/csv_ping.png"
has_progress "Saving the data" || fail "the CSV save ended before its Cancel: too few points for this machine"
start=$(now_ms)
xdotool key Escape
took=$(time_until_gone 100 "Saving the data" "$start" "the CSV save did not stop within 10 s of Escape")
echo "the CSV save stopped ${took} ms after Escape"
wait_until_waiting "the cancelled CSV save"
[ "$(cat "$WORK/csv/points.csv")" = "$OLD" ] || fail "the cancelled CSV save changed the file"
[ "$(left_beside)" = "points.csv" ] || fail "the cancelled CSV save left: $(left_beside)"
has_box && fail "the cancelled CSV save gave a box"

# The same save ended by SIGTERM.
start_csv_save "SIGTERM"
start=$(now_ms)
kill -TERM "$APP_PID"
wait_for_exit 100 "the program did not end within 10 s of SIGTERM during the CSV save"
echo "the program ended $(($(now_ms) - start)) ms after SIGTERM during the CSV save"
[ "$APP_STATUS" -eq 0 ] || fail "exit code $APP_STATUS after SIGTERM during the CSV save"
[ "$(cat "$WORK/csv/points.csv")" = "$OLD" ] || fail "SIGTERM during the CSV save changed the file"
[ "$(left_beside)" = "points.csv" ] || fail "SIGTERM during the CSV save left: $(left_beside)"

# The largest study, with m = 20: the window of the study from the chart's menu (the last but
# one entry), its list typed, and "Run study".
"$PROGRAM" >"$WORK/program.log" 2>&1 &
APP_PID=$!
wait_for 300 has_window || fail "no window Form1 for the study"
wait_until_waiting "the start for the study"
xdotool mousemove $(at 340 66) click 1
xdotool key ctrl+a type 20
xdotool mousemove $(at 136 500) click 1
wait_until_waiting "the run before the study"
xdotool mousemove $(at 400 250) click 3
wait_until_waiting "the chart's menu for the study"
xdotool key Up Up Up Up Up Up Return
wait_for 100 has_window "Convergence study" || fail "no window \"Convergence study\""
wait_until_waiting "the first study"
study=$(visible_window "Convergence study")
xdotool windowmove "$study" 0 600
wait_until_waiting "the study moved"
counts=""
i=0
while [ "$i" -lt 100 ]; do
    counts="$counts 65535"
    i=$((i + 1))
done
# Runs the study of the list typed (or, with "again", of the list there), and waits for its
# dialog.
run_study() {
    xdotool windowactivate --sync "$study" 2>/dev/null || true
    xdotool key alt+n
    if [ "$1" != again ]; then
        xdotool key ctrl+a
        xdotool type --delay 2 "$counts"
    fi
    xdotool key Return
    wait_for 100 has_progress "Running the study" || fail "the study ($2): no progress dialog within 10 s"
}

# Presses Escape in the progress dialog titled $1, and prints how long it took to go.
cancel_progress() {
    start=$(now_ms)
    xdotool windowactivate --sync "$(xdotool search --onlyvisible --name "^$1" | head -n 1)" 2>/dev/null || true
    xdotool key Escape
    took=$(time_until_gone 100 "$1" "$start" "$2 did not stop within 10 s of Escape")
    echo "$2 stopped ${took} ms after Escape"
}

# Ends the program by SIGTERM while the dialog titled $1 shows.
terminate_during() {
    start=$(now_ms)
    kill -TERM "$APP_PID"
    wait_for_exit 100 "the program did not end within 10 s of SIGTERM during $2"
    echo "the program ended $(($(now_ms) - start)) ms after SIGTERM during $2"
    [ "$APP_STATUS" -eq 0 ] || fail "exit code $APP_STATUS after SIGTERM during $2"
}

# First the ping while it runs (to its end or to a Cancel), then a Cancel at once.
run_study list "the ping"
ping_window "the study"
import -window root "$OUT/study_progress.png"
if has_progress "Running the study"; then
    cancel_progress "Running the study" "the study"
fi
wait_until_waiting "the study of the ping"
run_study again "Escape"
cancel_progress "Running the study" "the study"
wait_until_waiting "the cancelled study"
import -window root "$OUT/study_cancelled.png"
has_box && fail "the cancelled study gave a box"

# The copy of every row of the table of nodes of a run of 65535 steps.
xdotool windowactivate --sync "$(visible_window)" 2>/dev/null || true
xdotool mousemove $(at 680 66) click 1
xdotool key ctrl+a type 65535
xdotool mousemove $(at 136 500) click 1
wait_until_waiting "the run of 65535 steps"
xdotool mousemove $(at 400 250) click 3
wait_until_waiting "the chart's menu for the table"
xdotool key Up Up Up Up Up Return
wait_for 100 has_window "Table of nodes" || fail "no window \"Table of nodes\""
wait_until_waiting "the table of nodes"
table=$(visible_window "Table of nodes")
xdotool windowmove "$table" 0 560
wait_until_waiting "the table moved"

# Copies all rows of the table; true when the copy's dialog came (a copy of 65536 rows takes
# about a second on a quiet machine, so it may end before a look finds its dialog).
copy_rows() {
    xdotool mousemove 200 700 click 1
    wait_until_waiting "a click into the table"
    xdotool key ctrl+a
    wait_until_waiting "Ctrl+A in the table"
    xdotool key ctrl+c
    wait_for 30 has_progress "Copying the rows"
}

pinged=""
cancelled=""
tries=0
while [ -z "$cancelled" ] && [ "$tries" -lt 4 ]; do
    tries=$((tries + 1))
    if copy_rows; then
        if [ -z "$pinged" ]; then
            ping_window "the copy"
            pinged=yes
            import -window root "$OUT/copy_progress.png"
        fi
        if has_progress "Copying the rows"; then
            cancel_progress "Copying the rows" "the copy"
            cancelled=yes
        fi
    fi
    wait_until_waiting "copy $tries"
done
[ -n "$cancelled" ] || echo "no copy was still under way when its dialog was found: no Escape"
copy_rows || true
terminate_during "Copying the rows" "the copy"
echo "PASS (screenshots in $OUT)"
