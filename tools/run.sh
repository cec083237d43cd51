#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs what is missing, builds the program with the default preset and starts its window.
set -eu
cd "$(dirname "$0")/.."

# The program shows its window on an X display or on a Wayland compositor.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "tools/run.sh: there is no display to show the window on (neither DISPLAY nor" \
        "WAYLAND_DISPLAY is set)." >&2
    echo "Run it from a graphical desktop session." >&2
    exit 1
fi

tools/setup.sh
cmake --preset default >/dev/null
cmake --build --preset default --target euler
exec build/default/euler-ode "$@"
