#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs every Debian package that building, running and testing the program needs, when
# one is missing. Quick when everything is there already. While another package manager holds
# the locks of apt and dpkg, it says so and waits for them.
#   EULER_SETUP_LOCK_TIMEOUT  how long to wait for the locks, in seconds (600)
#   EULER_SETUP_PACKAGES      the packages to install instead of the list below
set -eu

PACKAGES=${EULER_SETUP_PACKAGES:-"cmake make g++ clang libclang-rt-14-dev clang-format libgtest-dev libgmock-dev \
libbenchmark-dev qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev fonts-dejavu-core fonts-liberation \
xvfb xauth xdotool x11-utils imagemagick python3 file dpkg-dev desktop-file-utils appstream \
pkg-config libxcb1-dev openbox wmctrl weston qt6-wayland lintian help2man devscripts \
qt6-tools-dev qt6-l10n-tools qt6-translations-l10n locales python3-pyatspi at-spi2-core \
dbus-daemon poppler-utils orca"}
LOCK_TIMEOUT=${EULER_SETUP_LOCK_TIMEOUT:-600}
# The locks of dpkg and apt that another apt-get, a software centre or unattended upgrades hold
# while they work.
LOCKS="/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock \
/var/cache/apt/archives/lock"

# The Russian locale, for the program in Russian (LANG=ru_RU.UTF-8) with the regional settings
# of Russia: generated once, when the packages are there. Qt takes the language from LANG
# itself, so the tests in Russian pass without it.
ensure_locale() {
    if locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "The locale ru_RU.UTF-8 is missing; as root, add 'ru_RU.UTF-8 UTF-8' to" >&2
        echo "/etc/locale.gen and run locale-gen (the tests do not need it)." >&2
        return 0
    fi
    grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen 2>/dev/null ||
        echo 'ru_RU.UTF-8 UTF-8' >>/etc/locale.gen
    locale-gen
}

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -z "$missing" ]; then
    ensure_locale
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages:$missing" >&2
    echo "Install them as root with:" >&2
    echo "  apt-get update && apt-get install -y$missing" >&2
    exit 1
fi

# The process and the lock of the first of LOCKS that a process holds, or nothing (lslocks of
# util-linux reads the system's table of locks).
lock_holder() {
    command -v lslocks >/dev/null 2>&1 || return 0
    lslocks --noheadings --raw --output COMMAND,PID,PATH 2>/dev/null |
        awk -v locks="$LOCKS" 'BEGIN { n = split(locks, l, " "); for (i = 1; i <= n; i++) held[l[i]] = 1 }
            $3 in held { print $1 " (process " $2 ") holds " $3; exit }'
}

# Waits until no other package manager holds a lock, at most LOCK_TIMEOUT seconds in all;
# says once what it waits for.
waited=0
wait_for_locks() {
    said=""
    while holder=$(lock_holder) && [ -n "$holder" ]; do
        if [ -z "$said" ]; then
            echo "tools/setup.sh: another package manager is at work: $holder;" \
                "waiting for it (at most $LOCK_TIMEOUT s)"
            said=yes
        fi
        if [ "$waited" -ge "$LOCK_TIMEOUT" ]; then
            echo "tools/setup.sh: gave up after $LOCK_TIMEOUT s: $holder." >&2
            echo "Run tools/setup.sh again once it has finished." >&2
            exit 1
        fi
        sleep 1
        waited=$((waited + 1))
    done
    [ -z "$said" ] || echo "tools/setup.sh: the package manager has finished; going on"
}

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
wait_for_locks
until apt-get update -qq; do
    # Another package manager took the lists' lock after the look: wait for it again.
    [ -n "$(lock_holder)" ] || exit 100
    wait_for_locks
done
wait_for_locks
# apt itself waits for the lock of dpkg too, should another package manager take it between
# the look above and apt's own.
# shellcheck disable=SC2086
apt-get install -y -qq -o DPkg::Lock::Timeout="$LOCK_TIMEOUT" $missing
ensure_locale
