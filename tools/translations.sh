#!/bin/sh
# SPDX-License-Identifier: MIT
# Brings the translation files up to date with the sources: lupdate reads every text marked for
# translation (tr, QCoreApplication::translate, QT_TRANSLATE_NOOP, the Designer forms' texts
# without notr) in every file under src/ and writes it into each .ts file. A new text comes in
# unfinished, a text gone from the sources is dropped, and the files name no source lines, so
# that they change only when a text does. Then translate what is unfinished (Qt Linguist:
# linguist translations/euler_ru.ts, or in the file itself) and commit the .ts files. The
# English file, euler_en.ts, holds only the texts with a count (%n), for their plural forms.
#
# Usage: tools/translations.sh [FILE.ts ...]    (translations/*.ts when none is given)
set -eu

ROOT=$(cd "$(dirname "$0")/.." && pwd)
LUPDATE=${LUPDATE:-/usr/lib/qt6/bin/lupdate}

# The files as named by the caller, before the change of folder.
files=""
for ts in "$@"; do
    case $ts in
    /*) files="$files $ts" ;;
    *) files="$files $(pwd)/$ts" ;;
    esac
done
cd "$ROOT"
if [ -z "$files" ]; then
    files=$(ls translations/*.ts)
fi

for ts in $files; do
    case $ts in
    *_en.ts) only="-pluralonly" ;;
    *) only="" ;;
    esac
    # shellcheck disable=SC2086
    "$LUPDATE" -no-obsolete -locations none -source-language en $only -extensions cpp,h,ui src \
        -ts "$ts"
done
