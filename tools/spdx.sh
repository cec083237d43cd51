#!/bin/sh
# Puts the licence line "SPDX-License-Identifier: MIT" at the top of every source and script
# file that git knows and that lacks one: C++ sources, shell and Python scripts (after the
# "#!" line), CMake files, Designer forms and resource lists (after an XML or DOCTYPE line)
# and the menu entry. With --check, only lists the files that lack it and fails if there are
# any. Data files whose format allows no comment, or that carry a licence of their own (the
# metainfo's CC0 metadata licence), are left as they are.
set -eu
cd "$(dirname "$0")/.."

LINE="SPDX-License-Identifier: MIT"

# The comment that carries the line in file $1, or nothing for a file that takes none.
comment_for() {
    case $1 in
    *.cpp | *.h) echo "// $LINE" ;;
    *.ui | *.qrc) echo "<!-- $LINE -->" ;;
    *.sh | *.py | *.cmake | */CMakeLists.txt | CMakeLists.txt | *.desktop) echo "# $LINE" ;;
    *)
        # Any other script, known by its "#!" line.
        if [ "$(head -c 2 "$1")" = "#!" ]; then
            echo "# $LINE"
        fi
        ;;
    esac
}

missing=0
for file in $(git ls-files); do
    [ -f "$file" ] || continue
    comment=$(comment_for "$file")
    [ -n "$comment" ] || continue
    # The line belongs among the first lines: after "#!" or an XML prologue at most.
    if head -n 3 "$file" | grep -q "$LINE"; then
        continue
    fi
    if [ "${1:-}" = "--check" ]; then
        echo "$file: no '$LINE' line at its top" >&2
        missing=$((missing + 1))
        continue
    fi
    # Keeps the file's mode: the text is rewritten in place.
    awk -v comment="$comment" '
        NR == 1 && (/^#!/ || /^<\?xml/ || /^<!DOCTYPE/) { print; print comment; next }
        NR == 1 { print comment }
        { print }
    ' "$file" >"$file.spdx"
    cat "$file.spdx" >"$file"
    rm "$file.spdx"
    echo "$file"
done
[ "$missing" -eq 0 ] || exit 1
