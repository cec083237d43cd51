#!/bin/sh
# SPDX-License-Identifier: MIT
# What a screen reader learns of the real program under its own Xvfb: on a session bus of its
# own with the accessibility bus and its registry, the program (accessibility forced on) is read
# with pyatspi (a11y_tree.py). Each edit box has its accessible name, in the language of the
# window's captions whatever the locale, and the boxes under a caption are labelled by it; the
# captions keep their texts.
#
# Usage: a11y_e2e.sh PROGRAM [OUTPUT_DIR]   (the tree as read is left in OUTPUT_DIR)
set -eu

# Everything below runs inside a session bus of its own, which ends with the script.
if [ -z "${EULER_A11Y_SESSION-}" ]; then
    EULER_A11Y_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

PROGRAM=$1
OUT=${2:-$(mktemp -d)}
mkdir -p "$OUT"
NAME=$(basename "$PROGRAM")

. "$(dirname "$0")/x_session.sh"
BUS_PID=""
REGISTRY_PID=""
stop_accessibility() {
    [ -n "$REGISTRY_PID" ] && kill "$REGISTRY_PID" 2>/dev/null || true
    [ -n "$BUS_PID" ] && kill "$BUS_PID" 2>/dev/null || true
}
trap 'stop_accessibility; cleanup' EXIT INT TERM
start_x

# The accessibility bus, announced on the session bus, and the registry of the programs on it.
/usr/libexec/at-spi-bus-launcher --launch-immediately >"$WORK/bus.log" 2>&1 &
BUS_PID=$!
# Asked without starting it: the session bus would start a launcher of its own.
bus_announced() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q 'boolean true'
}
wait_for 100 bus_announced || fail "the accessibility bus did not start: $(cat "$WORK/bus.log")"
/usr/libexec/at-spi2-registryd >"$WORK/registry.log" 2>&1 &
REGISTRY_PID=$!

# The tree of the program started under the locale $1: read into $2.
read_tree() {
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$1" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        "$PROGRAM" >"$WORK/program.log" 2>&1 &
    APP_PID=$!
    wait_for 100 has_window Form1 || fail "no window Form1 under $1: $(cat "$WORK/program.log")"
    /usr/bin/python3 "$(dirname "$0")/a11y_tree.py" "$NAME" 20 >"$2" 2>"$WORK/reader.log" ||
        fail "the tree could not be read under $1: $(cat "$WORK/reader.log")"
    kill "$APP_PID"
    wait_for_exit 100 "the program did not end under $1"
}

# Fails unless the tree $1 has a node of kind $2 named $3, labelled by $4 (nothing for none).
expect_node() {
    line=$(awk -F'\t' -v kind="$2" -v name="$3" '$1 == kind && $3 == name' "$1")
    [ -n "$line" ] || fail "$1: no $2 named '$3'; the tree: $(cat "$1")"
    labels=$(printf '%s\n' "$line" | head -n 1 | cut -f 5)
    [ "$labels" = "$4" ] || fail "$1: the $2 '$3' is labelled by '$labels', not '$4'"
    echo "ok   $2 '$3' labelled by '$4'"
}

# Chart1's node is in the tree. The chart's name and description are checked by check_chart
# once the chart has them: a line here compares the chart's fields ($3, $4) with them.
check_chart() {
    grep -q '^chart	' "$1" || fail "$1: no node of the chart; the tree: $(cat "$1")"
}

for locale in C ru_RU.UTF-8; do
    TREE="$OUT/tree_$locale.tsv"
    read_tree "$locale" "$TREE"
    # The boxes: Edit1 and Edit2 under "Интервал" (a caption labels one box: Edit1), Edit3 and
    # Edit4 under their own captions.
    expect_node "$TREE" edit "Интервал, начало" "Интервал"
    expect_node "$TREE" edit "Интервал, конец" ""
    expect_node "$TREE" edit "Кол-во уравнений" "Кол-во уравнений"
    expect_node "$TREE" edit "Кол-во узлов сетки" "Кол-во узлов сетки"
    for caption in "Интервал" "Кол-во уравнений" "Кол-во узлов сетки"; do
        expect_node "$TREE" label "$caption" ""
    done
    check_chart "$TREE"
done

echo PASS
