#!/bin/sh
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
TITLE=$(basename "$PROGRAM" | sed 's/\..*//' | awk '{ print substr($0, 1, 1) tolower(substr($0, 2)) }')

WORK=$(mktemp -d)
XVFB_PID=""
APP_PID=""
cleanup() {
    [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
    [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM

fail() {
    echo "FAIL: $*" >&2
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

# An X server of our own on a display number that it picks itself.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
wait_for 100 test -s "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
DISPLAY=:$(head -n 1 "$WORK/display")
export DISPLAY
unset WAYLAND_DISPLAY
QT_QPA_PLATFORM=xcb
export QT_QPA_PLATFORM

# Qt's own options work beside the program's: here the display, named once more.
"$PROGRAM" -display "$DISPLAY" >"$WORK/program.log" 2>&1 &
APP_PID=$!

visible_window() {
    xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}
has_window() {
    test -n "$(visible_window "$1")"
}
has_no_window() {
    test -z "$(visible_window "$1")"
}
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

# Screen coordinates of a point of the window's client area.
at() {
    echo "$((192 + $1)) $((114 + $2))"
}

# Counts the pixels of Chart1 (825 x 353 at 16, 104) in each of the four line colours.
count_colours() {
    import -window root -crop 825x353+208+218 -depth 8 "$1"
    import -window root -crop 825x353+208+218 -depth 8 txt:- | awk -F'[(,)]' '
        NR > 1 {
            r = $3 + 0; g = $4 + 0; b = $5 + 0
            if (r >= 200 && g <= 80 && b <= 80) red++
            else if (r <= 80 && g <= 80 && b >= 200) blue++
            else if (r <= 60 && g >= 100 && g <= 160 && b <= 60) green++
            else if (r >= 200 && g <= 80 && b >= 200) fuchsia++
        }
        END { printf "%d %d %d %d\n", red, blue, green, fuchsia }'
}

# The window has the keyboard from the start, although no window manager runs: keys typed
# before any click replace the selected text of Edit1. A text that is not a number then
# brings the error box, titled with the application title.
xdotool type abc
xdotool mousemove $(at 136 500) click 1
wait_for 50 has_window "$TITLE" || fail "no error box titled $TITLE"
import -window root "$OUT/error_box.png"
xdotool key Return
wait_for 50 has_no_window "$TITLE" || fail "Enter did not dismiss the error box"
has_window Form1 || fail "Form1 went away with the error box"

xdotool mousemove $(at 40 66) click 1
xdotool key ctrl+a type 1

sleep 0.5
set -- $(count_colours "$OUT/chart_before.png")
BEFORE_RED=$1 BEFORE_BLUE=$2 BEFORE_GREEN=$3 BEFORE_FUCHSIA=$4

# Ten nodes, so that the numerical lines stand apart from the exact ones: replace the
# text of Edit4 (648, 48, 81 x 37) and click "Решить систему" (16, 472, 241 x 57).
xdotool mousemove $(at 688 66) click --repeat 3 1
xdotool key ctrl+a type 10
xdotool mousemove $(at 136 500) click 1
sleep 1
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
xdotool key alt+shift+c
n=50
while kill -0 "$APP_PID" 2>/dev/null; do
    n=$((n - 1))
    [ "$n" -gt 0 ] || fail "Alt+Shift+C did not end the program"
    sleep 0.1
done
status=0
wait "$APP_PID" || status=$?
APP_PID=""
[ "$status" -eq 0 ] || fail "the program ended with exit code $status: $(cat "$WORK/program.log")"
echo "PASS (screenshots in $OUT)"
