#!/bin/sh
# SPDX-License-Identifier: MIT
# Installs every Debian package that building, running and testing the program needs, when
# one is missing. Quick when everything is there already.
set -eu

PACKAGES="cmake make g++ clang libclang-rt-14-dev clang-format libgtest-dev libgmock-dev \
libbenchmark-dev qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev fonts-dejavu-core fonts-liberation \
xvfb xauth xdotool x11-utils imagemagick python3 file dpkg-dev desktop-file-utils appstream \
pkg-config libxcb1-dev openbox wmctrl weston qt6-wayland lintian help2man devscripts \
qt6-tools-dev qt6-l10n-tools qt6-translations-l10n locales python3-pyatspi at-spi2-core \
dbus-daemon poppler-utils"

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

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# shellcheck disable=SC2086
apt-get install -y -qq $missing
ensure_locale
