#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Debian package from a build directory and checks what it installs: the files it
# holds, its dependencies, the menu entry and the metainfo (validated), the manual pages, the
# copyright file and the changelog, the distribution's hardening of the programs, lintian's
# verdict, the same files from `cmake --install`, and that the installed program starts under
# an X server of its own, shows the window class that the menu entry names and ends on Alt+C
# with exit code 0. When the program answers --version, the answer must be "Euler VERSION".
#   EULER_PACKAGE_BUILD_DIR  the configured build directory (build/default)
set -eu
cd "$(dirname "$0")/.."
build=${EULER_PACKAGE_BUILD_DIR:-build/default}

FAIL_PREFIX="package-check: "
. tests/e2e/x_session.sh
step() {
    echo "package-check: $*"
}

tools/setup.sh
cmake --build "$build" -j2
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

step "building the package"
(cd "$build" && cpack -G DEB -B "$WORK/package" >"$WORK/cpack.log" 2>&1) ||
    fail "cpack failed: $(tail -n 20 "$WORK/cpack.log")"
package=euler-ode
id=org.example.euler_ode
deb=$(ls "$WORK"/package/*.deb)
[ "$(basename "$deb")" = "${package}_${version}_amd64.deb" ] || fail "unexpected package $deb"

step "checking the package's contents and dependencies"
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' | sort >"$WORK/contents"
for path in /usr/bin/Euler /usr/bin/euler-trace /usr/share/applications/$id.desktop \
    /usr/share/metainfo/$id.metainfo.xml /usr/share/icons/hicolor/scalable/apps/$id.svg \
    /usr/share/man/man1/Euler.1.gz /usr/share/man/man1/euler-trace.1.gz \
    /usr/share/doc/$package/copyright /usr/share/doc/$package/changelog.gz; do
    grep -qx "$path" "$WORK/contents" || fail "the package lacks $path"
done
for size in 16 32 48 64 128 256; do
    path=/usr/share/icons/hicolor/${size}x$size/apps/$id.png
    grep -qx "$path" "$WORK/contents" || fail "the package lacks $path"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6; do
    echo "$depends" | grep -q "\\b$library\\b" || fail "Depends lacks $library: $depends"
done
apt-get install -s "$deb" >"$WORK/apt.log" 2>&1 ||
    fail "the package's dependencies cannot be met: $(cat "$WORK/apt.log")"
# The archive knows no package of this name, so that no upgrade replaces ours; and where it
# knows Debian's euler, the two install side by side.
[ -z "$(apt-cache policy "$package" 2>/dev/null)" ] ||
    fail "the archive has a package named $package: $(apt-cache policy "$package")"
if apt-cache show euler >/dev/null 2>&1; then
    apt-get install -s "$deb" euler >"$WORK/apt-both.log" 2>&1 ||
        fail "the package does not install beside Debian's euler: $(cat "$WORK/apt-both.log")"
    ! grep -q '^Remv' "$WORK/apt-both.log" ||
        fail "installing beside Debian's euler removes a package: $(grep '^Remv' "$WORK/apt-both.log")"
fi

step "lintian"
lintian --pedantic --fail-on error,warning "$deb" >"$WORK/lintian.log" 2>"$WORK/lintian.err" ||
    fail "lintian rejects the package: $(cat "$WORK/lintian.log" "$WORK/lintian.err")"
[ ! -s "$WORK/lintian.log" ] || sed 's/^/package-check: lintian: /' "$WORK/lintian.log"

# The package's files, and the same files installed by cmake --install.
stage=$WORK/stage
dpkg-deb -x "$deb" "$stage"
DESTDIR=$WORK/cmake-install cmake --install "$build" --prefix /usr >/dev/null
(cd "$stage" && find . ! -type d | sed 's|^\.||' | sort) >"$WORK/from-package"
(cd "$WORK/cmake-install" && find . ! -type d | sed 's|^\.||' | sort) >"$WORK/from-install"
diff "$WORK/from-package" "$WORK/from-install" >"$WORK/install.diff" ||
    fail "cmake --install installs other files than the package: $(cat "$WORK/install.diff")"

step "validating the menu entry and the metainfo"
desktop=$stage/usr/share/applications/$id.desktop
metainfo=$stage/usr/share/metainfo/$id.metainfo.xml
desktop-file-validate "$desktop" || fail "desktop-file-validate rejects $id.desktop"
# Not even a pedantic hint (an upper-case letter in the id, for one).
appstreamcli validate --no-net --pedantic "$metainfo" >"$WORK/appstream.log" 2>&1 &&
    ! grep -q '^[EWIP]:' "$WORK/appstream.log" ||
    fail "appstreamcli finds fault with the metainfo: $(cat "$WORK/appstream.log")"

entry() {
    sed -n "s/^$1=//p" "$desktop"
}
[ "$(entry Exec)" = "Euler" ] || fail "the menu entry runs $(entry Exec), not Euler"
[ "$(entry Icon)" = "$id" ] || fail "the menu entry's icon is $(entry Icon), not $id"
[ "$(entry Categories)" = "Science;Math;" ] ||
    fail "the menu entry's categories are $(entry Categories), not one main category and Math"
grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's id is not $id"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metainfo does not launch $id.desktop"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo has no MIT licence"
grep -q "<release version=\"$version\"" "$metainfo" ||
    fail "the metainfo has no release $version"
for size in 16 32 48 64 128 256; do
    file "$stage/usr/share/icons/hicolor/${size}x$size/apps/$id.png" |
        grep -q "PNG image data, $size x $size," || fail "the $size-pixel icon is no $size x $size PNG"
done

step "checking the manual pages, the copyright file, the changelog and the hardening"
# Each page renders without a warning of man's and shows the program's options.
for page in Euler:--maximized euler-trace:--sep; do
    name=${page%%:*}
    man_file=$stage/usr/share/man/man1/$name.1.gz
    MANWIDTH=80 man --warnings -E UTF-8 -l "$man_file" >"$WORK/man.txt" 2>"$WORK/man.log" ||
        fail "man cannot show $name.1: $(cat "$WORK/man.log")"
    [ ! -s "$WORK/man.log" ] || fail "man warns on $name.1: $(cat "$WORK/man.log")"
    grep -q -- "${page#*:}" "$WORK/man.txt" || fail "$name.1 does not show ${page#*:}"
done
copyright=$stage/usr/share/doc/$package/copyright
head -n 1 "$copyright" |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not machine-readable"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no Expat licence"
grep -q 'THE SOFTWARE IS PROVIDED "AS IS"' "$copyright" || fail "the copyright file lacks the licence"
zcat "$stage/usr/share/doc/$package/changelog.gz" >"$WORK/changelog"
[ "$(dpkg-parsechangelog -l "$WORK/changelog" -S Source)" = "$package" ] &&
    [ "$(dpkg-parsechangelog -l "$WORK/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's newest entry is not $package $version"
# What the distribution's flags give on Debian 12: position independence, stack protector,
# fortified calls, read-only relocations, immediate binding (control flow protection and the
# stack clash protection came later to its defaults).
hardening-check --nocfprotection "$stage/usr/bin/Euler" "$stage/usr/bin/euler-trace" \
    >"$WORK/hardening.log" 2>&1 ||
    fail "the programs lack the distribution's hardening: $(cat "$WORK/hardening.log")"

step "starting the installed program"
program=$stage/usr/bin/Euler
start_x
XDG_RUNTIME_DIR=$WORK/runtime
export XDG_RUNTIME_DIR
mkdir -m 700 "$XDG_RUNTIME_DIR"

"$program" >"$WORK/program.log" 2>&1 &
APP_PID=$!
wait_for 100 has_window || fail "the installed program shows no window: $(cat "$WORK/program.log")"
window=$(visible_window)
class=$(xprop -id "$window" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = ".*", "\(.*\)"$/\1/p')
[ "$class" = "$(entry StartupWMClass)" ] ||
    fail "the window's class is '$class', the menu entry's StartupWMClass '$(entry StartupWMClass)'"

# A click into Edit1 (40, 66 in the window at 192, 114), then Alt+C.
xdotool mousemove 232 180 click 1
xdotool key alt+c
wait_for_exit 100 "Alt+C did not end the installed program"
[ "$APP_STATUS" -eq 0 ] || fail "the installed program ended with exit code $APP_STATUS"

# --version: a program that knows the option answers at once; one that does not starts its
# window (here on the offscreen platform) and is stopped after a few seconds.
status=0
QT_QPA_PLATFORM=offscreen timeout 5 "$program" --version >"$WORK/version" 2>"$WORK/version.log" ||
    status=$?
if [ "$status" -eq 124 ] && [ ! -s "$WORK/version" ]; then
    step "the installed program does not answer --version yet"
else
    [ "$status" -eq 0 ] && [ "$(head -n 1 "$WORK/version")" = "Euler $version" ] ||
        fail "Euler --version gave exit code $status and '$(cat "$WORK/version" "$WORK/version.log")'"
    step "Euler --version: $(head -n 1 "$WORK/version")"
fi

step "PASS ($(basename "$deb"), $(wc -l <"$WORK/from-package") files)"
