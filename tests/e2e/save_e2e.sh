#!/bin/sh
# SPDX-License-Identifier: MIT
# End-to-end test of saving in the real program under its own Xvfb without a window manager,
# driven by xdotool like a user:
# - onto a disk that is full after 4 KiB (a small tmpfs), each format gives the error box with
#   the system's reason, the existing file keeps its bytes and nothing else is left there;
# - after the save dialog closes (a failed save and its box, or Escape) the keys reach the
#   program without a click: Alt+C ends it;
# - under a limit of address space, runs until "Out of memory.", then a save from the chart's
#   menu and a small run: the program stays, the file is whole, Alt+C ends it.
# Mounting needs root: elsewhere the test is skipped (exit code 77).
#
# Usage: save_e2e.sh PROGRAM [OUTPUT_DIR]   (screenshots are left in OUTPUT_DIR)
set -eu

PROGRAM=$1
OUT=${2:-$(mktemp -d)}
mkdir -p "$OUT"

. "$(dirname "$0")/x_session.sh"

DISK="$WORK/disk"
mkdir -p "$DISK"
if ! mount -t tmpfs -o size=64k tmpfs "$DISK" 2>/dev/null; then
    echo "SKIP: cannot mount a tmpfs here (needs root)"
    exit 77
fi
unmount_disk() {
    umount "$DISK" 2>/dev/null || true
    cleanup
}
trap unmount_disk EXIT INT TERM

start_x

# At least $2 visible windows titled exactly $1 (a dialog and the question it asks share its
# title).
has_windows() {
    [ "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | wc -l)" -ge "$2" ]
}

# Types the path $2 into the save dialog titled $1 and presses Enter; with a third argument,
# answers Yes to the question whether to replace the file.
save_as() {
    wait_for 100 has_window "$1" || fail "no dialog \"$1\""
    wait_until_waiting "the dialog \"$1\""
    xdotool key ctrl+a
    xdotool type --delay 5 "$2"
    xdotool key Return
    if [ $# -ge 3 ]; then
        wait_for 100 has_windows "$1" 2 || fail "no question whether to replace the file"
        xdotool key alt+y
    fi
}

begin_step "the start"
"$PROGRAM" >"$WORK/program.log" 2>&1 &
APP_PID=$!
wait_for 300 has_window || fail "no window Form1"
wait_until_waiting "the start"
# The default run.
xdotool mousemove $(at 136 500) click 1
wait_until_waiting "the default run"

OLD="a good file of the same name"
for entry in "2.1 png Save picture as PNG" "3 svg Save picture as SVG" \
    "4 pdf Save picture as PDF" "5 csv Save data as CSV"; do
    set -- $entry
    n=$1
    suffix=$2
    shift 2
    title="$*"
    begin_step "$suffix onto a full disk"
    # The old file, then the disk filled but for 4 KiB.
    rm -f "$DISK"/*
    printf '%s\n' "$OLD" >"$DISK/chart.$suffix"
    dd if=/dev/zero of="$DISK/filler" bs=4096 2>/dev/null || true
    truncate -s "$(($(stat -c %s "$DISK/filler") - 4096))" "$DISK/filler"

    # shellcheck disable=SC2046
    chart_menu $(echo "$n" | tr . ' ')
    save_as "$title" "$DISK/chart.$suffix" replace
    wait_for 100 has_box || { import -window root "$OUT/no_box_$suffix.png"; fail "$suffix onto a full disk: no error box"; }
    wait_until_waiting "the error box"
    import -window root "$OUT/full_disk_$suffix.png"
    xdotool key Return
    wait_for 100 has_no_window "$APP_TITLE" || fail "$suffix: the error box did not close on Enter"
    [ "$(cat "$DISK/chart.$suffix")" = "$OLD" ] || fail "$suffix: the existing file was changed"
    [ "$(ls -A "$DISK" | sort | tr '\n' ' ')" = "chart.$suffix filler " ] ||
        fail "$suffix: left on the disk: $(ls -A "$DISK")"
done

# A dialog closed with Escape changes nothing, and the keys still reach the program.
begin_step "a dialog closed with Escape"
chart_menu 5
wait_for 100 has_window "Save data as CSV" || fail "no dialog after Escape"
wait_until_waiting "the dialog before Escape"
xdotool key Escape
wait_for 100 has_no_window "Save data as CSV" || fail "Escape did not close the dialog"
wait_until_waiting "Escape"
xdotool key alt+c
wait_for_exit 100 "after the dialogs, Alt+C did not reach the program"
[ "$APP_STATUS" -eq 0 ] || fail "exit code $APP_STATUS"

# The end of memory: the program's address space at rest, and a limit some 160 MiB above it.
begin_step "the end of memory"
measure_rest "$PROGRAM"
run_until_out_of_memory "$PROGRAM" $((REST + 160 * 1024)) 200 "$OUT/out_of_memory.png"

begin_step "a save after \"Out of memory.\""
chart_menu 2 1
# The dialog, or the box that says there is no memory left for one (the points of the runs may
# hold all of it); either way the window goes on.
dialog_or_box() {
    has_window "Save picture as PNG" || has_box
}
wait_for 100 dialog_or_box || fail "neither the save dialog nor a box after the end of memory"
if has_box; then
    import -window root "$OUT/no_memory_for_the_dialog.png"
    xdotool key Return
    wait_for 100 has_no_window "$APP_TITLE" || fail "the box about the dialog did not close"
    wait_until_waiting "the box about the dialog"
else
    save_as "Save picture as PNG" "$WORK/after.png"
    wait_for 100 has_no_window "Save picture as PNG" || fail "the dialog did not close after the save"
    wait_until_waiting "the save after the end of memory"
    kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after the save: $(cat "$WORK/program.log")"
    if has_box; then
        import -window root "$OUT/after_save_box.png"
        fail "saving after the end of memory gave a box"
    fi
    file "$WORK/after.png" | grep -q "PNG image data, 825 x 353" || fail "no whole PNG: $(file "$WORK/after.png")"
fi

begin_step "a small run after \"Out of memory.\""
small_run "$OUT/small_run.png"
kill -0 "$APP_PID" 2>/dev/null || fail "the program ended after the small run"
xdotool key alt+c
wait_for_exit 100 "at the end of memory, Alt+C did not end the program"
[ "$APP_STATUS" -eq 0 ] || fail "exit code $APP_STATUS at the end of memory"
echo "PASS (screenshots in $OUT)"
