#!/bin/sh
# SPDX-License-Identifier: MIT
# What Debian's screen reader Orca says of the real program, read from Orca's own debug log
# ("SPEECH OUTPUT: '...'" names every utterance). On a session bus of its own with the
# accessibility bus and its registry, the program is started first, under its own Xvfb, and
# Orca after it (speech off, its settings in the work directory): Orca must find the window.
# Then, by keys only: the node count "500" is read whole, Space on "Решить систему" speaks the
# run's report, a run that overflows speaks its report and the error box, Home and Page Down on
# the chart speak the node's readout, and the chart's menu tells a checkable entry's state.
# In English and in Russian. Skipped (exit code 77) where Orca is not installed or does not
# start.
#
# Usage: orca_e2e.sh PROGRAM [OUTPUT_DIR]   (Orca's logs are left in OUTPUT_DIR)
set -eu

if [ -z "${EULER_ORCA_SESSION-}" ]; then
    command -v orca >/dev/null 2>&1 || {
        echo "SKIP: Orca is not installed (Debian package orca)"
        exit 77
    }
    EULER_ORCA_SESSION=1 exec dbus-run-session -- "$0" "$@"
fi

PROGRAM=$1
OUT=${2:-$(mktemp -d)}
mkdir -p "$OUT"

. "$(dirname "$0")/x_session.sh"
BUS_PID=""
REGISTRY_PID=""
ORCA_PID=""
# The processes below $1, children first found, then theirs.
descendants() {
    for child in $(ps -o pid= --ppid "$1" 2>/dev/null); do
        echo "$child"
        descendants "$child"
    done
}
# Whether one of the processes $@ is still there.
any_alive() {
    for pid in "$@"; do
        kill -0 "$pid" 2>/dev/null && return 0
    done
    return 1
}
no_process_alive() {
    ! any_alive "$@"
}
# Orca's own process, when one of the user's runs (Orca refuses to start beside another).
other_orca() {
    pgrep -u "$(id -u)" -x orca >/dev/null 2>&1
}
test_no_other_orca() {
    ! other_orca
}
stop_orca() {
    if [ -n "$ORCA_PID" ]; then
        # Orca runs under script (and its shell), which gives it a terminal for its log: every
        # process below script goes, and Orca is gone before the next one starts.
        _orca_tree=$(descendants "$ORCA_PID")
        # shellcheck disable=SC2086
        kill $_orca_tree "$ORCA_PID" 2>/dev/null || true
        # shellcheck disable=SC2086
        wait_for 100 no_process_alive $_orca_tree ||
            kill -9 $_orca_tree 2>/dev/null || true
        wait "$ORCA_PID" 2>/dev/null || true
        ORCA_PID=""
    fi
}
stop_accessibility() {
    stop_orca
    [ -n "$REGISTRY_PID" ] && kill "$REGISTRY_PID" 2>/dev/null || true
    [ -n "$BUS_PID" ] && kill "$BUS_PID" 2>/dev/null || true
}
trap 'stop_accessibility; cleanup' EXIT INT TERM
start_x

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$WORK/bus.log" 2>&1 &
BUS_PID=$!
bus_announced() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus | grep -q 'boolean true'
}
wait_for 100 bus_announced || fail "the accessibility bus did not start: $(cat "$WORK/bus.log")"
/usr/libexec/at-spi2-registryd >"$WORK/registry.log" 2>&1 &
REGISTRY_PID=$!

# Orca's settings: no speech (speech-dispatcher is not needed and may hang), no braille, no
# sound, no tutorial hints.
PREFS=$WORK/orca
mkdir -p "$PREFS"
cat >"$PREFS/user-settings.conf" <<'EOF'
{"general": {"enableSpeech": false, "enableBraille": false, "enableSound": false,
             "enableTutorialMessages": false, "enableMouseReview": false},
 "profiles": {"default": {"profile": ["Default", "default"]}},
 "pronunciations": {}, "keybindings": {}}
EOF

LOG=""
# Starts Orca under the locale $1, its log into $2; waits until it has spoken of the window
# (a reader started after the program finds it), or skips where Orca does not start at all.
start_orca() {
    LOG=$2
    : >"$LOG"
    # Orca starts only once for a user: another one (the user's own reader) leaves no room.
    if ! wait_for 300 test_no_other_orca; then
        echo "SKIP: another Orca of this user runs: $(pgrep -a -u "$(id -u)" -x orca)"
        exit 77
    fi
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$1" \
        script -q -f -c "orca --user-prefs $PREFS --debug-file=/dev/tty" "$LOG" \
        </dev/null >/dev/null 2>&1 &
    ORCA_PID=$!
    if ! wait_for 600 grep -aq "SPEECH OUTPUT\|EVENT MANAGER" "$LOG"; then
        echo "SKIP: Orca did not start: $(tail -n 5 "$LOG")"
        exit 77
    fi
    wait_for 600 grep -aq "SPEECH OUTPUT: 'Form1" "$LOG" ||
        fail "Orca, started after the program, did not find its window (under $1): $(spoken 0)"
}

# What Orca has said after line $1 of its log, one utterance a line.
spoken() {
    tail -n +"$(($1 + 1))" "$LOG" | grep -a "SPEECH OUTPUT: " | sed "s/^.*SPEECH OUTPUT: //"
}
mark() {
    MARK=$(wc -l <"$LOG")
}
said() {
    spoken "$MARK" | grep -q -- "$1"
}
# Presses the keys $2... after a mark and waits up to a minute for Orca to say a text that
# matches $1 (a grep pattern); fails naming the step otherwise.
expect_said() {
    pattern=$1
    shift
    mark
    for key in "$@"; do
        xdotool key "$key"
        wait_until_waiting "key $key"
    done
    wait_for 600 said "$pattern" ||
        fail "after the keys $*, Orca did not say '$pattern' ($LOCALE); it said: $(spoken "$MARK")"
    echo "ok   $*: $(spoken "$MARK" | grep -- "$pattern" | head -n 1)"
}
# Fails when Orca said a text matching $1 since the last mark.
expect_not_said() {
    if said "$1"; then
        fail "Orca said '$1' ($LOCALE): $(spoken "$MARK" | grep -- "$1")"
    fi
}

for LOCALE in C ru_RU.UTF-8; do
    if [ "$LOCALE" = C ]; then
        SELECTED="500 selected"
        RUN1="Run 1 done. Series1: 501 points, X from 1 to 4"
        RUN2="Run 2 ended with an error. Series1: 246 points, X from 700 to"
        RUN3="Run 3 done. Series1: 501 points"
        WAY_IN="From a button, the arrow keys lead to the chart."
        HOME="X 1; Series1 2; Series2 2.7182818; y1 − 2x 0; y2 − e^x 0"
        NEXT="X 1.006; Series1 2.012;"
        NOT_CHECKED="Show errors, not checked"
        GRID="Grid, not checked"
        GRID_ON="'Grid [^,]"
    else
        SELECTED="500 выделен"
        RUN1="Расчёт 1 выполнен. Series1: 501 точка, X от 1 до 4"
        RUN2="Расчёт 2 прерван ошибкой. Series1: 246 точек, X от 700 до"
        RUN3="Расчёт 3 выполнен. Series1: 501 точка"
        WAY_IN="От кнопки к графику ведут клавиши со стрелками."
        HOME="X 1; Series1 2; Series2 2.7182818; y1 − 2x 0; y2 − e^x 0"
        NEXT="X 1,006; Series1 2,012;"
        NOT_CHECKED="Показать погрешности, не отмечено"
        GRID="Сетка, не отмечено"
        GRID_ON="'Сетка [^,]"
    fi
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG="$LOCALE" "$PROGRAM" >"$WORK/program.log" 2>&1 &
    APP_PID=$!
    wait_for 100 has_window Form1 || fail "no window Form1 under $LOCALE: $(cat "$WORK/program.log")"
    wait_until_waiting "the start under $LOCALE"
    start_orca "$LOCALE" "$OUT/orca_$LOCALE.log"
    wait_until_waiting "Orca's first look"

    # Three Tabs to the node count: its line whole, selected as Tab leaves it: "500", not "50".
    expect_said "^'$SELECTED" Tab Tab Tab
    expect_not_said "^'50 "
    # Tab to the button and Space: the run's report as the run ends.
    expect_said "$RUN1" Tab space
    # A run that overflows: its report, then the error box with the error.
    xdotool key shift+Tab shift+Tab shift+Tab shift+Tab
    xdotool type 700
    xdotool key Tab
    xdotool type 720
    expect_said "Floating point overflow" Tab Tab Tab space
    said "$RUN2" || fail "no report of the failed run ($LOCALE): $(spoken "$MARK")"
    echo "ok   the failed run's report: $RUN2"
    # The box closed, the defaults again and a run; then Left into the chart: its name and a
    # summary, with the way in and without the readout of the cursor, wherever it rests.
    xdotool key Return
    wait_for 100 has_no_window "$APP_TITLE" || fail "the error box did not close ($LOCALE)"
    wait_until_waiting "the error box"
    xdotool key shift+Tab shift+Tab shift+Tab shift+Tab
    xdotool type 1
    xdotool key Tab
    xdotool type 4
    expect_said "$RUN3" Tab Tab Tab space
    xdotool mousemove $(at 400 250)
    wait_until_waiting "the mouse over the chart"
    expect_said "$WAY_IN" Left
    expect_not_said "Under the cursor\|Под курсором"
    # The keys step the readout, and Orca speaks each node briefly.
    expect_said "$HOME" Home
    expect_said "$NEXT" Next
    # The chart's menu: a checkable entry says that it is not checked; Grid, once chosen, is.
    expect_said "$NOT_CHECKED" Menu Down Down Down Down Down Down
    expect_said "$GRID" Down Down
    xdotool key Return
    wait_until_waiting "the menu's Grid"
    expect_said "$GRID_ON" Menu Down Down Down Down Down Down Down Down
    xdotool key Escape
    wait_until_waiting "the menu closed"

    stop_orca
    kill "$APP_PID"
    wait_for_exit 100 "the program did not end under $LOCALE"
done

echo PASS
