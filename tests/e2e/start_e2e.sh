#!/bin/sh
# SPDX-License-Identifier: MIT
# The real program started the ways that end before a window: without a display, with a
# display that cannot be reached, on a platform that cannot start, on Wayland without a
# compositor or without Qt's Wayland platform, with an unknown option (also under a German
# locale, which the program does not speak), and asking for its help or version (which need no
# display). tests/e2e/wayland_e2e.sh starts it where a compositor listens.
#
# Usage: start_e2e.sh PROGRAM
set -u

PROGRAM=$1
NAME=$(basename "$PROGRAM")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM
failures=0

# expect NAME CODE STDERR_PATTERN STDOUT_PATTERN -- ENV... PROGRAM ARGS...
expect() {
    what=$1 code=$2 err=$3 out=$4
    shift 4
    env "$@" >"$WORK/out" 2>"$WORK/err"
    status=$?
    lines=$(wc -l <"$WORK/err")
    problem=""
    [ "$status" -eq "$code" ] || problem="exit code $status, not $code"
    if [ -n "$err" ]; then
        grep -q -- "$err" "$WORK/err" || problem="$problem; stderr lacks '$err'"
    fi
    if [ -n "$out" ]; then
        grep -q -- "$out" "$WORK/out" || problem="$problem; stdout lacks '$out'"
    fi
    if [ "$code" -eq 1 ]; then
        # One clear line, no message of Qt's and no abort.
        [ "$lines" -eq 1 ] || problem="$problem; $lines lines on stderr"
        ! grep -q -e Reinstalling -e Aborted -e "core dumped" "$WORK/err" ||
            problem="$problem; Qt's abort shows"
    fi
    if [ -n "$problem" ]; then
        echo "FAIL $what: $problem" >&2
        sed 's/^/  stderr: /' "$WORK/err" | head -n 5 >&2
        failures=$((failures + 1))
    else
        echo "ok   $what"
    fi
}

NEEDS="needs a graphical display"
BARE="-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_SESSION_TYPE"

# shellcheck disable=SC2086
{
expect "no display" 1 "^$NAME: .*$NEEDS, and DISPLAY is not set.\$" "" $BARE "$PROGRAM"
expect "unreachable display" 1 "$NEEDS, and the X display \":65533\" cannot be opened" "" \
    $BARE DISPLAY=:65533 "$PROGRAM"
expect "display option" 1 "the X display \":65534\" cannot be opened" "" \
    $BARE DISPLAY=:65533 "$PROGRAM" -display :65534
expect "platform that cannot start" 1 "$NEEDS, and the window system platform \"bogus\"" "" \
    $BARE "$PROGRAM" -platform bogus
expect "Wayland display without a compositor" 1 \
    "$NEEDS, and no Wayland compositor listens at \"/nonexistent/wayland-9\", and DISPLAY is not set.\$" \
    "" $BARE XDG_RUNTIME_DIR=/nonexistent WAYLAND_DISPLAY=wayland-9 "$PROGRAM"
expect "Wayland platform without a compositor" 1 \
    "$NEEDS, and no Wayland compositor listens at \"/nonexistent/wayland-0\".\$" \
    "" $BARE XDG_RUNTIME_DIR=/nonexistent DISPLAY=:65533 "$PROGRAM" -platform wayland
# A Wayland session whose compositor listens, without Qt's Wayland platform and without X: the
# line names the package. A copy of the program whose qt.conf gives it a plugin folder with the
# X11 platform alone; any file at the socket's place stands for a compositor here.
mkdir -p "$WORK/bin" "$WORK/plugins/platforms"
cp "$PROGRAM" "$WORK/bin/$NAME"
QT_PLUGINS=$(qtpaths6 --plugin-dir 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)
ln -s "$QT_PLUGINS/platforms/libqxcb.so" "$WORK/plugins/platforms/"
printf '[Paths]\nPlugins=%s\n' "$WORK/plugins" >"$WORK/bin/qt.conf"
: >"$WORK/wayland-0"
expect "Wayland session without Qt's Wayland platform" 1 \
    "^$NAME: .*$NEEDS, and Qt's Wayland platform is not installed (install the package qt6-wayland), and DISPLAY is not set.\$" \
    "" $BARE -u QT_PLUGIN_PATH -u QT_QPA_PLATFORM_PLUGIN_PATH WAYLAND_DISPLAY="$WORK/wayland-0" \
    "$WORK/bin/$NAME"
expect "unknown option" 2 "^$NAME: Unknown option 'bogus'.\$" "" \
    $BARE QT_QPA_PLATFORM=offscreen "$PROGRAM" --bogus
# A language that the program does not speak: Qt's words stay English too.
GERMAN="-u LANGUAGE -u LC_ALL -u LC_MESSAGES LANG=de_DE.UTF-8"
expect "unknown option under de_DE" 2 "^$NAME: Unknown option 'bogus'.\$" "" \
    $BARE $GERMAN QT_QPA_PLATFORM=offscreen "$PROGRAM" --bogus
expect "help under de_DE" 0 "" "^Usage: $NAME \[options\]\$" $BARE $GERMAN "$PROGRAM" --help
expect "argument" 2 "unexpected argument 'now'" "" $BARE QT_QPA_PLATFORM=offscreen "$PROGRAM" now
# A bad command line is told before the display is looked at: exit code 2 without one, also
# beside Qt's own options, which are left to Qt.
expect "unknown option without a display" 2 "^$NAME: Unknown option 'bogus'.\$" "" \
    $BARE "$PROGRAM" --bogus
expect "argument without a display" 2 "unexpected argument 'now'" "" $BARE "$PROGRAM" now
expect "unknown option beside Qt's options" 2 "^$NAME: Unknown option 'bogus'.\$" "" \
    $BARE "$PROGRAM" -platform xcb -style=Fusion --reverse --bogus
expect "Qt's options without a display" 1 "$NEEDS, and DISPLAY is not set." "" \
    $BARE "$PROGRAM" -platform xcb -style Fusion -reverse --maximized
expect "version" 0 "" "^Euler 1.0\$" $BARE QT_QPA_PLATFORM=offscreen "$PROGRAM" --version
expect "version without a display" 0 "" "^Euler 1.0\$" $BARE "$PROGRAM" --version
expect "help without a display" 0 "" "--maximized" $BARE "$PROGRAM" --help
# The help and the messages in the language of the locale; English under C.
LOCALE="-u LANGUAGE -u LC_ALL -u LC_MESSAGES"
expect "help in Russian" 0 "" "^  --maximized  *Открыть окно развёрнутым.\$" \
    $BARE $LOCALE LANG=ru_RU.UTF-8 "$PROGRAM" --help
expect "Qt's part of the help in Russian" 0 "" "^Использование: $NAME \[параметры\]\$" \
    $BARE $LOCALE LANG=ru_RU.UTF-8 "$PROGRAM" --help
expect "help under C" 0 "" "^  --maximized  *Open the window maximised.\$" \
    $BARE $LOCALE LANG=C "$PROGRAM" --help
expect "no display in Russian" 1 \
    "^$NAME: окно не открыть: программе нужен графический дисплей, а переменная DISPLAY не задана.\$" \
    "" $BARE $LOCALE LANG=ru_RU.UTF-8 "$PROGRAM"
expect "unknown option in Russian" 2 "^$NAME: Неизвестный параметр «bogus».\$" "" \
    $BARE $LOCALE LANG=ru_RU.UTF-8 QT_QPA_PLATFORM=offscreen "$PROGRAM" --bogus
}

[ "$failures" -eq 0 ] || exit 1
echo PASS
