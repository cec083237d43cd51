#!/bin/sh
# SPDX-License-Identifier: MIT
# End-to-end test of the real program under a window manager (openbox on its own Xvfb of
# 1280 x 1024 pixels): the outer frame stands at 192, 114 with 870 x 580 pixels at 96 pixels
# per inch, and grows with the controls as far as the screen reaches at 144 and 192; a start
# maximised fills the screen and one minimised is iconic, and both come back to the stored
# frame when restored, holding the keyboard focus.
#
# Usage: wm_e2e.sh PROGRAM [OUTPUT_DIR]   (screenshots are left in OUTPUT_DIR)
set -eu

PROGRAM=$1
OUT=${2:-$(mktemp -d)}
mkdir -p "$OUT"

. "$(dirname "$0")/x_session.sh"
start_x

begin_step "the window manager"
openbox >"$WORK/openbox.log" 2>&1 &
WM_PID=$!
wait_for 100 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
    fail "openbox did not start: $(cat "$WORK/openbox.log")"

# The outer frame: the client area grown by the window manager's frame extents.
frame_of() {
    xwininfo -id "$1" | awk '
        /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
        /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }' >"$WORK/client"
    xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g' >"$WORK/extents"
    read -r x y w h <"$WORK/client"
    read -r l r t b <"$WORK/extents" || { l=0 r=0 t=0 b=0; }
    echo "$((x - l)),$((y - t)) $((w + l + r))x$((h + t + b))"
}
# Whether the frame of window $1 is "X,Y WxH" $2, each number within $3 pixels (0 if not
# given). At Qt's ratio 2 the window stands on whole logical pixels, two screen pixels each,
# inside a frame of the window manager's whose edges may be odd.
frame_is() {
    echo "$(frame_of "$1") $2" | tr ',x' '  ' | awk -v slack="${3:-0}" '
        function off(a, b) { return a > b ? a - b : b - a }
        { exit !(off($1, $5) <= slack && off($2, $6) <= slack && off($3, $7) <= slack && off($4, $8) <= slack) }'
}
frame_is_stored() {
    frame_is "$1" "192,114 870x580"
}
start() {
    "$PROGRAM" "$@" >"$WORK/program.log" 2>&1 &
    APP_PID=$!
}
# Alt+F4 closes the window, and the program ends with exit code 0.
close_with_alt_f4() {
    xdotool key alt+F4
    wait_for_exit 100 "Alt+F4 did not end the program ($1)"
    [ "$APP_STATUS" -eq 0 ] || fail "exit code $APP_STATUS ($1): $(cat "$WORK/program.log")"
}
focused() {
    [ "$(xdotool getwindowfocus)" = "$1" ]
}

# The frame keeps its stored place; its size grows with the controls (20/13 at 144, Qt's ratio
# 2 at 192) up to the screen's right and bottom edges.
for density in "96 870x580 0" "144 1088x892 0" "192 1088x910 2"; do
    set -- $density
    begin_step "$1 dpi"
    QT_FONT_DPI=$1 start
    wait_for 300 has_window || fail "no window Form1 at $1 dpi"
    WINDOW=$(visible_window)
    wait_for 100 frame_is "$WINDOW" "192,114 $2" "$3" ||
        fail "at $1 dpi the frame is $(frame_of "$WINDOW"), not 192,114 $2"
    wait_until_settled "the start at $1 dpi"
    import -window root "$OUT/wm_$1dpi.png"
    close_with_alt_f4 "$1 dpi"
done

# Maximised: the screen's width; restored: the stored frame, with the focus.
begin_step "started maximised, then restored"
start --maximized
wait_for 300 has_window || fail "no window Form1 started maximised"
WINDOW=$(visible_window)
wide() {
    xwininfo -id "$1" | grep -q "Width: 1280"
}
wait_for 100 wide "$WINDOW" || fail "started maximised, the frame is $(frame_of "$WINDOW")"
import -window root "$OUT/wm_maximized.png"
wmctrl -i -r "$WINDOW" -b remove,maximized_vert,maximized_horz
wait_for 100 frame_is_stored "$WINDOW" || fail "restored, the frame is $(frame_of "$WINDOW")"
wait_for 50 focused "$WINDOW" || fail "restored, the window has not the focus"
import -window root "$OUT/wm_restored.png"
close_with_alt_f4 "restored from maximised"

# Minimised: iconic; restored: the stored frame, with the focus.
begin_step "started minimised, then restored"
start --minimized
iconic() {
    id=$(xdotool search --name '^Form1$' 2>/dev/null | head -n 1)
    [ -n "$id" ] && xprop -id "$id" WM_STATE | grep -q "window state: Iconic"
}
wait_for 100 iconic || fail "started minimised, the window is not iconic"
WINDOW=$(xdotool search --name '^Form1$' | head -n 1)
wmctrl -i -a "$WINDOW"
wait_for 100 frame_is_stored "$WINDOW" || fail "restored from minimised, the frame is $(frame_of "$WINDOW")"
wait_for 50 focused "$WINDOW" || fail "restored from minimised, the window has not the focus"
close_with_alt_f4 "restored from minimised"

echo "PASS (screenshots in $OUT)"
