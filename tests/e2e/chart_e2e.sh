#!/bin/sh
# End-to-end test of the chart in the real program under its own Xvfb, driven by xdotool like
# a user: a drag over the empty chart, then a run, draws the curves from the start of the
# axis; a zoom, then a run with another interval, shows the new run's automatic axes; a right
# click opens the chart's menu, which Escape closes; hovering the plot shows the readout.
#
# Usage: chart_e2e.sh PROGRAM [OUTPUT_DIR]   (screenshots are left in OUTPUT_DIR)
set -eu

PROGRAM=$1
OUT=${2:-$(mktemp -d)}
mkdir -p "$OUT"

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

wait_for() {
    n=$1
    shift
    while ! "$@" >/dev/null 2>&1; do
        n=$((n - 1))
        [ "$n" -gt 0 ] || return 1
        sleep 0.1
    done
}

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
wait_for 100 test -s "$WORK/display" || fail "Xvfb did not start: $(cat "$WORK/xvfb.log")"
DISPLAY=:$(head -n 1 "$WORK/display")
export DISPLAY
unset WAYLAND_DISPLAY
QT_QPA_PLATFORM=xcb
export QT_QPA_PLATFORM

"$PROGRAM" >"$WORK/program.log" 2>&1 &
APP_PID=$!
has_window() {
    test -n "$(xdotool search --onlyvisible --name '^Form1$' 2>/dev/null | head -n 1)"
}
wait_for 100 has_window || fail "no window Form1"
sleep 0.5

# Screen coordinates of a point of the window's client area (no window manager: the client
# area stands at the window's stored place, 192, 114).
at() {
    echo "$((192 + $1)) $((114 + $2))"
}

# Counts the pixels of an area of the client area (W H X Y) in the colours of the curves:
# red, blue, green, fuchsia, and white (the readout's box).
count_colours() {
    import -window root -crop "$1x$2+$((192 + $3))+$((114 + $4))" -depth 8 txt:- | awk -F'[(,)]' '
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

# Chart1 stands at 16, 104 with the size 825 x 353; its plot begins some 30 pixels in.
# The leftmost eighth of the plot:
LEFT="90 330 46 120"

# A left drag over the empty chart, then the default run.
xdotool mousemove $(at 300 200) mousedown 1 mousemove $(at 350 250) mousemove $(at 500 350) mouseup 1
xdotool mousemove $(at 136 500) click 1
sleep 1
xdotool mousemove 1200 1000
sleep 0.3
import -window root "$OUT/drag_then_run.png"
set -- $(count_colours $LEFT)
[ $(($3 + $4)) -ge 20 ] || fail "after a drag and a run, the left of the plot shows $3 green and $4 fuchsia pixels"

# A zoom into the upper right, then a run a = 0.5, b = 2: the axes are the run's own.
xdotool mousemove $(at 500 150) mousedown 1 mousemove $(at 550 200) mousemove $(at 700 300) mouseup 1
sleep 0.3
import -window root "$OUT/zoomed.png"
xdotool mousemove $(at 40 66) click 1
xdotool key ctrl+a type 0.5
xdotool mousemove $(at 136 66) click 1
xdotool key ctrl+a type 2
xdotool mousemove $(at 136 500) click 1
sleep 1
xdotool mousemove 1200 1000
sleep 0.3
import -window root "$OUT/zoom_then_run.png"
set -- $(count_colours $LEFT)
[ $(($1 + $2 + $3 + $4)) -ge 20 ] ||
    fail "after a zoom and a run, the left of the plot shows no curve ($*)"
set -- $(count_colours 825 353 16 104)
[ "$4" -ge 300 ] || fail "after a zoom and a run, the chart shows $4 fuchsia pixels"

# A right click without a drag opens the menu; Escape closes it and changes nothing.
xdotool mousemove $(at 400 250) click 3
sleep 0.5
import -window root "$OUT/menu.png"
xdotool key Escape
sleep 0.3
xdotool mousemove 1200 1000
sleep 0.3
set -- $(count_colours $LEFT)
[ $(($1 + $2 + $3 + $4)) -ge 20 ] || fail "the menu changed the chart ($*)"

# Hovering the plot shows the readout beside the cursor, and leaving it takes it away.
set -- $(count_colours 200 150 420 270)
WHITE_BEFORE=$5
xdotool mousemove $(at 400 250)
sleep 0.5
import -window root "$OUT/readout.png"
set -- $(count_colours 200 150 420 270)
[ "$5" -ge $((WHITE_BEFORE + 2000)) ] || fail "no readout beside the cursor ($WHITE_BEFORE, then $5 white pixels)"
xdotool mousemove 1200 1000
sleep 0.3
set -- $(count_colours 200 150 420 270)
[ "$5" -le $((WHITE_BEFORE + 50)) ] || fail "the readout stayed after the cursor left ($5 white pixels)"

xdotool key alt+c
n=50
while kill -0 "$APP_PID" 2>/dev/null; do
    n=$((n - 1))
    [ "$n" -gt 0 ] || fail "Alt+C did not end the program"
    sleep 0.1
done
APP_PID=""
echo "PASS (screenshots in $OUT)"
