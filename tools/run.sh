#!/bin/sh
# Installs what is missing, builds the program with the default preset and starts its window.
set -eu
cd "$(dirname "$0")/.."

# The program talks to an X server (on a Wayland desktop, through its X server).
if [ -z "${DISPLAY:-}" ]; then
    echo "tools/run.sh: there is no X display to show the window on (DISPLAY is not set)." >&2
    echo "Run it from a graphical desktop session." >&2
    exit 1
fi

tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target euler
exec build/default/Euler "$@"
