#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the Debian package from a build directory and checks what it installs: the files it
# holds, its dependencies, the menu entry and the metainfo (validated), the manual pages, the
# copyright file and the changelog, the distribution's hardening of the programs, lintian's
# verdict, the same files from `cmake --install`, that a second package, after the programs are
# built again, is the same bytes, and that the installed program starts under an X server of
# its own, shows the window class that the menu entry names and ends on Alt+C with exit code 0.
# When the program answers --version, the answer must be "Euler VERSION". As root it also
# installs the package and checks the installed command and manual page and that the archive
# is asked alone, then removes the package again unless it was installed before.
#   EULER_PACKAGE_BUILD_DIR  the configured build directory (build/default)
#   EULER_JOBS               build jobs (nproc)
set -eu
cd "$(dirname "$0")/.."
build=${EULER_PACKAGE_BUILD_DIR:-build/default}
jobs=${EULER_JOBS:-$(nproc)}

FAIL_PREFIX="package-check: "
. tests/e2e/x_session.sh
step() {
    echo "package-check: $*"
}
# The package installed by this check, removed again at the end.
INSTALLED=""
remove_installed() {
    [ -z "$INSTALLED" ] ||
        apt-get remove -y -qq -o DPkg::Lock::Timeout=300 "$INSTALLED" >"$WORK/remove.log" 2>&1 ||
        echo "package-check: could not remove $INSTALLED: $(cat "$WORK/remove.log")" >&2
    INSTALLED=""
}
trap 'remove_installed; cleanup' EXIT INT TERM

tools/setup.sh
cmake --build "$build" --parallel "$jobs"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"

# The package made by cpack in the build directory into the folder $1.
make_package() {
    (cd "$build" && cpack -G DEB -B "$1" >"$WORK/cpack.log" 2>&1) ||
        fail "cpack failed: $(tail -n 20 "$WORK/cpack.log")"
}

step "building the package"
make_package "$WORK/package"
package=euler-ode
command=euler-ode
id=org.example.euler_ode
deb=$(ls "$WORK"/package/*.deb)
[ "$(basename "$deb")" = "${package}_${version}_amd64.deb" ] || fail "unexpected package $deb"

step "checking the package's contents and dependencies"
dpkg-deb -c "$deb" | awk '{ print $NF }' | sed 's|^\./|/|' | sort >"$WORK/contents"
for path in /usr/bin/$command /usr/bin/euler-trace /usr/share/applications/$id.desktop \
    /usr/share/metainfo/$id.metainfo.xml /usr/share/icons/hicolor/scalable/apps/$id.svg \
    /usr/share/man/man1/$command.1.gz /usr/share/man/man1/euler-trace.1.gz \
    /usr/share/doc/$package/copyright /usr/share/doc/$package/changelog.gz \
    /usr/share/doc/$package/README.md.gz; do
    grep -qx "$path" "$WORK/contents" || fail "the package lacks $path"
done
# Filed where Debian's plotting and mathematics tools are.
[ "$(dpkg-deb -f "$deb" Section)" = math ] ||
    fail "the package's Section is '$(dpkg-deb -f "$deb" Section)', not math"
for size in 16 32 48 64 128 256; do
    path=/usr/share/icons/hicolor/${size}x$size/apps/$id.png
    grep -qx "$path" "$WORK/contents" || fail "the package lacks $path"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6; do
    echo "$depends" | grep -q "\\b$library\\b" || fail "Depends lacks $library: $depends"
done
# Whatever else it recommends, a Wayland-only desktop needs Qt's Wayland platform.
recommends=$(dpkg-deb -f "$deb" Recommends)
for recommended in fonts-liberation qt6-wayland; do
    echo "$recommends" | grep -q "\\b$recommended\\b" ||
        fail "Recommends lacks $recommended: $recommends"
done
apt-get install -s "$deb" >"$WORK/apt.log" 2>&1 ||
    fail "the package's dependencies cannot be met: $(cat "$WORK/apt.log")"
# The archive knows no package of this name, so that no upgrade replaces ours. Only the
# archive's package lists are asked (apt with an empty dpkg status): a copy of the package
# installed here is not the archive's.
: >"$WORK/empty-status"
check_archive() {
    apt-cache -o Dir::State::status="$WORK/empty-status" policy "$package" \
        >"$WORK/policy" 2>"$WORK/policy.log" ||
        fail "apt-cache cannot read the package lists: $(cat "$WORK/policy.log")"
    [ ! -s "$WORK/policy" ] || fail "the archive has a package named $package: $(cat "$WORK/policy")"
}
check_archive
# With the package installed here (as root, until the end of the check), the archive is still
# asked alone, the command and its manual page are found by their names, and the rest of the
# check runs beside the installed copy.
if [ "$(id -u)" -eq 0 ]; then
    step "installing the package"
    before=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=300 "$deb" \
        >"$WORK/install.log" 2>&1 || fail "the package does not install: $(cat "$WORK/install.log")"
    case "$before" in
    *"install ok installed"*) step "the package was installed before: it stays, from this build" ;;
    *) INSTALLED=$package ;;
    esac
    check_archive
    [ "$(command -v "$command")" = "/usr/bin/$command" ] ||
        fail "the command $command is '$(command -v "$command")', not /usr/bin/$command"
    [ "$(man -w "$command")" = "/usr/share/man/man1/$command.1.gz" ] ||
        fail "man $command opens '$(man -w "$command" 2>&1)'"
    [ "$(QT_QPA_PLATFORM=offscreen "/usr/bin/$command" --version)" = "Euler $version" ] ||
        fail "the installed $command --version does not print Euler $version"
else
    step "not root: the check with the package installed is left out"
fi

# Where the archive knows Debian's euler, the two install side by side.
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
[ "$(entry Exec)" = "$command" ] || fail "the menu entry runs $(entry Exec), not $command"
# A name of its own in the menu, in both languages, beside Debian's euler ("Euler", "Эйлер").
for key in 'Name' 'Name\[ru\]'; do
    case "$(entry "$key")" in
    "" | Euler | Эйлер) fail "the menu entry's $key is '$(entry "$key")', not a name of its own" ;;
    esac
done
grep -q "<binary>$command</binary>" "$metainfo" || fail "the metainfo does not name $command"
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
for page in $command:--maximized euler-trace:--sep; do
    name=${page%%:*}
    man_file=$stage/usr/share/man/man1/$name.1.gz
    MANWIDTH=80 man --warnings -E UTF-8 -l "$man_file" >"$WORK/man.txt" 2>"$WORK/man.log" ||
        fail "man cannot show $name.1: $(cat "$WORK/man.log")"
    [ ! -s "$WORK/man.log" ] || fail "man warns on $name.1: $(cat "$WORK/man.log")"
    grep -q -- "${page#*:}" "$WORK/man.txt" || fail "$name.1 does not show ${page#*:}"
done
# The program's page says where its settings are, what in the environment it reads, and its
# keys, the way into the chart among them.
for section in FILES ENVIRONMENT KEYS; do
    MANWIDTH=80 man -E UTF-8 -l "$stage/usr/share/man/man1/$command.1.gz" 2>/dev/null |
        grep -qx "$section" || fail "$command.1 has no section $section"
done
MANWIDTH=200 man -E UTF-8 -l "$stage/usr/share/man/man1/$command.1.gz" 2>/dev/null |
    grep -q "Euler.conf" || fail "$command.1 does not name the settings file"
# The user's manual is the README of the sources.
zcmp -s "$stage/usr/share/doc/$package/README.md.gz" README.md ||
    fail "README.md.gz is not the sources' README.md"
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
hardening-check --nocfprotection "$stage/usr/bin/$command" "$stage/usr/bin/euler-trace" \
    >"$WORK/hardening.log" 2>&1 ||
    fail "the programs lack the distribution's hardening: $(cat "$WORK/hardening.log")"

step "building the package again: the same bytes"
# Every file and member bears the date of the sources, the caller's SOURCE_DATE_EPOCH or the
# commit's, and so do the manual pages; the compressed files hold no time of their own.
epoch=${SOURCE_DATE_EPOCH:-$(cat "$build/source_date_epoch")}
stamp=$(date -u -d "@$epoch" '+%Y-%m-%d %H:%M:%S')
{
    dpkg-deb --ctrl-tarfile "$deb" | TZ=UTC tar -tv --full-time
    dpkg-deb --fsys-tarfile "$deb" | TZ=UTC tar -tv --full-time
} | awk '{ print $4 " " $5 }' | sort -u >"$WORK/times"
[ "$(cat "$WORK/times")" = "$stamp" ] ||
    fail "the package's files are not all dated $stamp: $(tr '\n' ' ' <"$WORK/times")"
TZ=UTC LC_ALL=C ar tv "$deb" | awk '{ print $4, $5, $6, $7 }' | sort -u >"$WORK/ar-times"
[ "$(cat "$WORK/ar-times")" = "$(TZ=UTC LC_ALL=C date -u -d "@$epoch" '+%b %-d %H:%M %Y')" ] ||
    fail "the package's members are not all dated $stamp: $(tr '\n' ' ' <"$WORK/ar-times")"
month=$(LC_ALL=C date -u -d "@$epoch" '+%B %Y')
for gz in "$stage"/usr/share/man/man1/*.gz "$stage/usr/share/doc/$package/changelog.gz" \
    "$stage/usr/share/doc/$package/README.md.gz"; do
    [ "$(od -An -tx1 -j4 -N4 "$gz" | tr -d ' ')" = 00000000 ] ||
        fail "$(basename "$gz") holds the time it was compressed"
done
for name in $command euler-trace; do
    zcat "$stage/usr/share/man/man1/$name.1.gz" | grep '^\.TH' | grep -q "\"$month\"" ||
        fail "$name.1 is not dated $month: $(zcat "$stage/usr/share/man/man1/$name.1.gz" | grep '^\.TH')"
done
# A second package, a second later, after the generated files were made anew and the programs
# built again with their resources (the pictures, and the translations compiled anew) newer
# than before: only the dates inside decide, and the programs hold no file time of their own.
sleep 1
rm -f "$build"/desktop/*.1 "$build"/desktop/*.gz "$build"/desktop/*.png "$build"/desktop/*.svg
touch translations/*.ts src/window/form/resources/*.xpm
cmake --build "$build" --target euler euler-trace euler-desktop-files --parallel "$jobs" \
    >"$WORK/regenerate.log" 2>&1 ||
    fail "the programs and the generated files could not be made again: $(tail -n 20 "$WORK/regenerate.log")"
make_package "$WORK/package-again"
cmp "$deb" "$WORK/package-again/$(basename "$deb")" >"$WORK/cmp.log" 2>&1 ||
    fail "two packages of one build differ: $(cat "$WORK/cmp.log")"

step "starting the installed program"
program=$stage/usr/bin/$command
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
        fail "$command --version gave exit code $status and '$(cat "$WORK/version" "$WORK/version.log")'"
    step "$command --version: $(head -n 1 "$WORK/version")"
fi

remove_installed
step "PASS ($(basename "$deb"), $(wc -l <"$WORK/from-package") files)"
