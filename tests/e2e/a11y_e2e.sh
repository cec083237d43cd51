#!/bin/sh
# SPDX-License-Identifier: MIT
# What a screen reader learns of the real program under its own Xvfb: on a session bus of its
# own with the accessibility bus and its registry, the program (accessibility forced on) is read
# with pyatspi (a11y_tree.py). Each edit box has its accessible name, in the language of the
# window's captions whatever the locale, and the boxes under a caption are labelled by it; the
# captions keep their texts. The chart is named and describes its series, before a run, after
# the default run and after a run that fails with an overflow, in the locale's language. After
# a run by a key or a click, and as the keys step the chart's readout, a screen reader hears
# the new description of the control that has the focus (a11y_tree.py listens as Orca does).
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

. "$(dirname "$0")/x_session.sh"
BUS_PID=""
REGISTRY_PID=""
stop_accessibility() {
    [ -n "$REGISTRY_PID" ] && kill "$REGISTRY_PID" 2>/dev/null || true
    [ -n "$BUS_PID" ] && kill "$BUS_PID" 2>/dev/null || true
}
trap 'stop_accessibility; cleanup' EXIT INT TERM
start_x

begin_step "the accessibility bus"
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
    begin_step "the tree under $1"
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$1" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
        "$PROGRAM" >"$WORK/program.log" 2>&1 &
    APP_PID=$!
    wait_for 100 has_window Form1 || fail "no window Form1 under $1: $(cat "$WORK/program.log")"
    EULER_E2E_PACE=$PACE /usr/bin/python3 "$(dirname "$0")/a11y_tree.py" "$APP_TITLE" 20 \
        "press:$SOLVE" "chart:after_defaults" \
        "set:Интервал, начало=700" "set:Интервал, конец=720" "press:$SOLVE" "chart:after_failure" \
        >"$2" 2>"$WORK/reader.log" ||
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

SOLVE="Решить систему"

# Fails unless the tree $1 has a chart line of kind $2 named $3 whose description holds each
# of the further texts.
expect_chart() {
    tree=$1
    kind=$2
    name=$3
    shift 3
    line=$(awk -F'\t' -v kind="$kind" '$1 == kind' "$tree" | head -n 1)
    [ -n "$line" ] || fail "$tree: no line $kind of the chart; the tree: $(cat "$tree")"
    got=$(printf '%s\n' "$line" | cut -f 3)
    [ "$got" = "$name" ] || fail "$tree: the chart is named '$got', not '$name'"
    description=$(printf '%s\n' "$line" | cut -f 4)
    for text in "$@"; do
        case $description in
        *"$text"*) ;;
        *) fail "$tree: the chart's description ($kind) lacks '$text': '$description'" ;;
        esac
    done
    echo "ok   chart ($kind) '$name': $description"
}

check_chart() {
    if [ "$2" = C ]; then
        expect_chart "$1" chart Chart "TChart" "Series1: no points" "Series4: no points"
        expect_chart "$1" after_defaults Chart "Series1: 501 points, X from 1 to 4, Y from 2 to" \
            "Series3: 501 points, X from 1 to 4, Y from 2 to 8." "Series4: 501 points"
        # At the 246th node e^x leaves the doubles: Series4 has one point less of the run.
        expect_chart "$1" after_failure Chart "Series1: 246 points, X from 700 to" \
            "Series3: 747 points" "Series4: 746 points"
    else
        expect_chart "$1" chart "График" "TChart" "Series1: нет точек"
        expect_chart "$1" after_defaults "График" "Series1: 501 точка, X от 1 до 4"
        expect_chart "$1" after_failure "График" "Series1: 246 точек, X от 700 до" \
            "Series4: 746 точек"
    fi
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
    check_chart "$TREE" "$locale"
done

# What a screen reader hears after a run started by a key or a click, and while the keys step
# the chart's readout: new descriptions of the control that has the focus, as Orca takes them
# from the accessibility bus.
HEARD="$OUT/heard.tsv"
begin_step "what a screen reader hears"
env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=C QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 \
    "$PROGRAM" >"$WORK/program.log" 2>&1 &
APP_PID=$!
wait_for 100 has_window Form1 || fail "no window Form1 to listen to: $(cat "$WORK/program.log")"
wait_until_waiting "the start"
# Edit1 has the focus: a screen reader's press action on Button1 starts a run without moving
# it, and Edit1 tells what the run drew. Four Tabs lead to Button1, Space starts the run. Then
# a run that overflows, by a click, whose box Enter closes; a click with the defaults again;
# Left from the button reaches the chart, whose Home and End step the readout.
EULER_E2E_PACE=$PACE /usr/bin/python3 "$(dirname "$0")/a11y_tree.py" "$APP_TITLE" 20 \
    "press:$SOLVE" "heard:press" "keys:Tab Tab Tab Tab space" "heard:key" \
    "set:Интервал, начало=700" "set:Интервал, конец=720" "click:$SOLVE" "heard:failure" \
    "keys:Return" "set:Интервал, начало=1" "set:Интервал, конец=4" "click:$SOLVE" "heard:click" \
    "keys:Left Home" "heard:home" "keys:End" "heard:end" \
    >"$HEARD" 2>"$WORK/reader.log" ||
    fail "nothing could be heard: $(cat "$WORK/reader.log")"
kill "$APP_PID"
wait_for_exit 100 "the program did not end after listening"

# Fails unless a screen reader heard, at step $1, of the $2 named $3, a text that begins $4.
expect_heard() {
    line=$(awk -F'\t' -v kind="$1" -v role="$2" -v name="$3" \
        '$1 == kind && $2 == "heard" && $3 == role && $4 == name' "$HEARD" | tail -n 1)
    text=$(printf '%s\n' "$line" | cut -f 5)
    case $text in
    "$4"*) echo "ok   heard ($1) of the $2 '$3': $text" ;;
    *) fail "at $1 a screen reader heard of the $2 '$3' '$text', not '$4...'; all: $(cat "$HEARD")" ;;
    esac
}
expect_heard press text "Интервал, начало" "Run 1 done. Series1: 501 points, X from 1 to 4"
expect_heard key "push button" "$SOLVE" "Run 2 done. Series1: 501 points, X from 1 to 4"
expect_heard failure "push button" "$SOLVE" "Run 3 ended with an error. Series1: 246 points, X from 700 to"
expect_heard click "push button" "$SOLVE" "Run 4 done. Series1: 501 points, X from 1 to 4"
expect_heard home "$(awk -F'\t' '$1 == "chart" { print $2 }' "$HEARD" | head -n 1)" Chart \
    "At the node chosen by the keys: X 1; node 1; Series1 2;"
expect_heard end "$(awk -F'\t' '$1 == "chart" { print $2 }' "$HEARD" | head -n 1)" Chart \
    "At the node chosen by the keys: X 4; node 4;"

echo PASS
