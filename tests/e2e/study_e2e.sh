#!/bin/sh
# SPDX-License-Identifier: MIT
# End-to-end test of the study's windows in the real program under its own Xvfb: after the
# default run, the chart's menu opens "Convergence study…", whose log-log chart shows the red
# and blue curves of the largest errors, "Table of nodes…" and "Explore n…", whose chart shows
# the run and follows its step keys; in English and in Russian.
#
# Usage: study_e2e.sh PROGRAM [OUTPUT_DIR]   (screenshots are left in OUTPUT_DIR)
set -eu

PROGRAM=$1
OUT=${2:-$(mktemp -d)}
mkdir -p "$OUT"

. "$(dirname "$0")/x_session.sh"
start_x

# The geometry of a window: prints W H X Y.
geometry() {
    xdotool getwindowgeometry --shell "$1" | awk -F= '
        $1 == "X" { x = $2 } $1 == "Y" { y = $2 } $1 == "WIDTH" { w = $2 }
        $1 == "HEIGHT" { h = $2 } END { print w, h, x, y }'
}

# One pass in the language $1 (a LANG value), with the three windows' titles $2, $3 and $4.
study_pass() {
    lang=$1
    study_title=$2
    table_title=$3
    explore_title=$4
    tag=$(echo "$lang" | cut -c1-2)
    LANG=$lang LC_ALL=$lang "$PROGRAM" >"$WORK/program.log" 2>&1 &
    APP_PID=$!
    begin_step "$lang: the start"
    wait_for 300 has_window || fail "$lang: no window Form1"
    wait_until_waiting "$lang: the start"
    # The default run, then the chart's menu and its entry "Convergence study…", the sixth
    # from the end, before "Table of nodes…", "Explore n…", "Clear earlier points",
    # "Descriptive names" and "Compare methods" (Up from the top of the menu goes round to the
    # last entry).
    begin_step "$lang: the convergence study"
    xdotool mousemove $(at 136 500) click 1
    wait_until_waiting "$lang: the run"
    xdotool mousemove $(at 100 250) click 3
    wait_until_waiting "$lang: the chart's menu"
    import -window root "$OUT/${tag}_menu.png"
    xdotool key Up Up Up Up Up Up Return
    wait_for 100 has_window "$study_title" || fail "$lang: no window \"$study_title\""
    wait_until_settled "$lang: the study"
    study=$(visible_window "$study_title")
    import -window root "$OUT/${tag}_study.png"
    # The lower half of the window holds its chart: the curves of M1 (red) and M2 (blue).
    set -- $(geometry "$study")
    set -- $(count_screen_colours "$1" $(($2 / 2)) "$3" $(($4 + $2 / 2)))
    [ "$1" -ge 30 ] && [ "$2" -ge 30 ] ||
        fail "$lang: the study's chart shows $1 red and $2 blue pixels"
    # Out of the chart's way, then the table of nodes from the same menu.
    begin_step "$lang: the table of nodes"
    xdotool windowmove "$study" 700 520
    wait_until_waiting "$lang: the study moved"
    xdotool mousemove $(at 100 250) click 3
    wait_until_waiting "$lang: the chart's menu"
    xdotool key Up Up Up Up Up Return
    wait_for 100 has_window "$table_title" || fail "$lang: no window \"$table_title\""
    wait_until_waiting "$lang: the table"
    table=$(visible_window "$table_title")
    xdotool windowmove "$table" 0 560
    wait_until_settled "$lang: the table moved"
    import -window root "$OUT/${tag}_both.png"
    # The table shows its rows: dark text in the window's upper part.
    set -- $(geometry "$table")
    dark=$(import -window root -crop "$(($1 - 40))x120+$(($3 + 20))+$(($4 + 40))" -depth 8 txt:- |
        awk -F'[(,)]' 'NR > 1 && $3 + 0 < 90 && $4 + 0 < 90 && $5 + 0 < 90 { n++ } END { print n + 0 }')
    [ "$dark" -ge 200 ] || fail "$lang: the table of nodes shows $dark dark pixels"
    # "Explore n…", the fourth from the end: its chart shows the run of n = 5, then three steps.
    begin_step "$lang: Explore n"
    xdotool windowmove "$table" 700 0
    wait_until_waiting "$lang: the table moved away"
    xdotool mousemove $(at 100 250) click 3
    wait_until_waiting "$lang: the chart's menu"
    xdotool key Up Up Up Up Return
    wait_for 100 has_window "$explore_title" || fail "$lang: no window \"$explore_title\""
    explore=$(visible_window "$explore_title")
    xdotool windowmove "$explore" 0 0
    xdotool windowactivate --sync "$explore" 2>/dev/null || true
    wait_until_settled "$lang: the explore window"
    set -- $(geometry "$explore")
    set -- $(count_screen_colours "$1" "$2" "$3" "$4")
    [ "$1" -ge 30 ] && [ "$2" -ge 30 ] ||
        fail "$lang: the explore window's chart shows $1 red and $2 blue pixels"
    begin_step "$lang: Explore n, three steps"
    for key in alt+f alt+n alt+n alt+n; do
        xdotool key "$key"
        wait_until_waiting "$lang: $key in Explore n"
    done
    wait_until_settled "$lang: step 3"
    import -window root "$OUT/${tag}_explore_step3.png"
    # Out of the main window's way again.
    xdotool windowmove "$explore" 640 560
    wait_until_waiting "$lang: the explore window moved"
    # Both windows go with the main one.
    xdotool windowactivate --sync "$(visible_window)" 2>/dev/null || true
    xdotool mousemove $(at 40 66) click 1
    begin_step "$lang: Alt+C"
    xdotool key alt+c
    wait_for_exit 100 "$lang: Alt+C did not end the program"
    [ "$APP_STATUS" -eq 0 ] || fail "$lang: exit code $APP_STATUS"
}

study_pass C.UTF-8 "Convergence study" "Table of nodes" "Explore n"
if locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
    study_pass ru_RU.UTF-8 "Исследование сходимости" "Таблица узлов" "Изучение n"
else
    echo "the Russian locale is not installed: its pass is left out"
fi
echo "PASS (screenshots in $OUT)"
