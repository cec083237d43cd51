#!/bin/sh
# SPDX-License-Identifier: MIT
# Fails while a translation file is behind the sources or unfinished. Each file in
# translations/ is copied, and lupdate (tools/translations.sh) reads every text of src/ into
# the copy: a text of the sources that the file lacks comes in unfinished, a text that the
# sources no longer have goes out. The check then names every unfinished or empty translation
# and every difference between the copy and the committed file, and shows lrelease's report of
# the copy.
#
# Usage: ts_check.sh [SOURCE_ROOT]      (the repository that holds this script when not given)
set -eu

ROOT=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
LRELEASE=${LRELEASE:-/usr/lib/qt6/bin/lrelease}
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT INT TERM

failures=0
for ts in "$ROOT"/translations/*.ts; do
    name=$(basename "$ts")
    cp "$ts" "$WORK/$name"
    "$ROOT/tools/translations.sh" "$WORK/$name" >"$WORK/lupdate.log" 2>&1 ||
        { cat "$WORK/lupdate.log" >&2; echo "FAIL $name: lupdate failed" >&2; exit 1; }

    # Every message of the refreshed copy needs a finished, non-empty translation.
    if ! /usr/bin/python3 - "$WORK/$name" <<'PY'
import sys
import xml.etree.ElementTree as ET

bad = 0
for context in ET.parse(sys.argv[1]).getroot().iter("context"):
    for message in context.iter("message"):
        source = message.findtext("source") or ""
        translation = message.find("translation")
        kind = translation.get("type") if translation is not None else "missing"
        forms = translation.findall("numerusform") if translation is not None else []
        text = "".join(f.text or "" for f in forms) if forms else (translation.text or "")
        if kind in ("unfinished", "missing") or not text:
            why = "untranslated" if not text else kind
            print(f"  {why}: {context.findtext('name')}: {source!r}")
            bad += 1
sys.exit(1 if bad else 0)
PY
    then
        echo "FAIL $name: texts above lack a finished translation" >&2
        failures=$((failures + 1))
    fi

    # The committed file must be what lupdate makes of it: no text of the sources missing,
    # none that the sources dropped.
    if ! diff -u "$ts" "$WORK/$name" >"$WORK/diff"; then
        sed 's/^/  /' "$WORK/diff" >&2
        echo "FAIL $name: not current with the sources; run tools/translations.sh" \
            "(or the build target update_translations) and translate what it adds" >&2
        failures=$((failures + 1))
    fi

    # lrelease's own count of finished and unfinished texts.
    "$LRELEASE" "$WORK/$name" -qm "$WORK/${name%.ts}.qm"
done

[ "$failures" -eq 0 ] || exit 1
echo PASS
