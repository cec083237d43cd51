#!/bin/sh
# SPDX-License-Identifier: MIT
# End-to-end test of the real program under its own Xvfb, driven by xdotool like a user:
# the window "Form1" at its place and size; a click on "Решить систему" draws the red, blue,
# green and fuchsia lines; keys typed before any click reach Edit1; a text that is not a number
# brings an error box titled with the application title, which Enter dismisses; Alt+Shift+C
# ends the program with exit code 0.
#
# Usage: window_e2e.sh PROGRAM [OUTPUT_DIR]   (screenshots are left in OUTPUT_DIR)
set -eu

PROGRAM=$1
OUT=${2:-$(mktemp -d)}
mkdir -p "$OUT"

. "$(dirname "$0")/x_session.sh"
TITLE=$APP_TITLE
start_x

# Qt's own options work beside the program's: here the display, named once more.
"$PROGRAM" -display "$DISPLAY" >"$WORK/program.log" 2>&1 &
APP_PID=$!

begin_step "the start"
wait_for 100 has_window Form1 || fail "no window Form1"
WINDOW=$(visible_window Form1)

# Place and size: no window manager runs here, so there is no frame and the client area
# takes the stored outer size.
GEOMETRY=$(xwininfo -id "$WINDOW" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x "," y " " w "x" h }')
[ "$GEOMETRY" = "192,114 870x580" ] || fail "Form1 stands at $GEOMETRY, not 192,114 870x580"

# The taskbar entry: the application title as the window's class and icon name, and the
# program's icon.
PROPERTIES=$(xprop -id "$WINDOW" WM_CLASS WM_ICON_NAME _NET_WM_ICON_NAME _NET_WM_ICON | cut -c 1-200)
echo "$PROPERTIES" | grep -q "^WM_CLASS(STRING) = \".*\", \"$TITLE\"\$" ||
    fail "the window's class is not $TITLE: $PROPERTIES"
echo "$PROPERTIES" | grep -q "^_NET_WM_ICON_NAME(UTF8_STRING) = \"$TITLE\"\$" ||
    fail "the window's icon name is not $TITLE: $PROPERTIES"
echo "$PROPERTIES" | grep -q "^_NET_WM_ICON(CARDINAL) = " || fail "the window has no icon"

# Saves Chart1 (825 x 353 at 16, 104) to $1 and counts its pixels in each line colour.
count_colours() {
    import -window root -crop 825x353+208+218 -depth 8 "$1"
    count_client_colours 825 353 16 104
}

# The window has the keyboard from the start, although no window manager runs: keys typed
# before any click replace the selected text of Edit1. A text that is not a number then
# brings the error box, titled with the application title.
begin_step "a text that is not a number"
xdotool type abc
xdotool mousemove $(at 136 500) click 1
wait_for 100 has_window "$TITLE" || fail "no error box titled $TITLE"
import -window root "$OUT/error_box.png"
xdotool key Return
wait_for 100 has_no_window "$TITLE" || fail "Enter did not dismiss the error box"
has_window Form1 || fail "Form1 went away with the error box"

xdotool mousemove $(at 40 66) click 1
xdotool key ctrl+a type 1

wait_until_waiting "the keys in Edit1"
set -- $(count_colours "$OUT/chart_before.png")
BEFORE_RED=$1 BEFORE_BLUE=$2 BEFORE_GREEN=$3 BEFORE_FUCHSIA=$4

# Ten nodes, so that the numerical lines stand apart from the exact ones: replace the
# text of Edit4 (648, 48, 81 x 37) and click "Решить систему" (16, 472, 241 x 57).
begin_step "a run of 10 nodes"
xdotool mousemove $(at 688 66) click --repeat 3 1
xdotool key ctrl+a type 10
xdotool mousemove $(at 136 500) click 1
# Whether each line colour has 100 pixels more in the chart than before the run.
run_drawn() {
    set -- $(count_colours "$WORK/chart_now.png")
    [ $(($1 - BEFORE_RED)) -ge 100 ] && [ $(($2 - BEFORE_BLUE)) -ge 100 ] &&
        [ $(($3 - BEFORE_GREEN)) -ge 100 ] && [ $(($4 - BEFORE_FUCHSIA)) -ge 100 ]
}
wait_for 100 run_drawn || true
import -window root "$OUT/window_after_run.png"
set -- $(count_colours "$OUT/chart_after.png")
for colour in red:$1:$BEFORE_RED blue:$2:$BEFORE_BLUE green:$3:$BEFORE_GREEN \
    fuchsia:$4:$BEFORE_FUCHSIA; do
    name=${colour%%:*}
    rest=${colour#*:}
    after=${rest%%:*}
    before=${rest#*:}
    [ $((after - before)) -ge 100 ] ||
        fail "the run drew $((after - before)) $name pixels in the chart ($before before, $after after)"
done

# Alt+Shift+C closes the window like Alt+C and ends the program with exit code 0.
begin_step "Alt+Shift+C"
xdotool key alt+shift+c
wait_for_exit 100 "Alt+Shift+C did not end the program"
[ "$APP_STATUS" -eq 0 ] || fail "the program ended with exit code $APP_STATUS: $(cat "$WORK/program.log")"
echo "PASS (screenshots in $OUT)"
