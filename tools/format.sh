#!/bin/sh
# SPDX-License-Identifier: MIT
# Formats every C++ source with the project's clang-format configuration; with --check, only
# reports the files that differ and fails if there are any.
set -eu
cd "$(dirname "$0")/.."
files=$(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
    # shellcheck disable=SC2086
    clang-format --dry-run --Werror $files
else
    # shellcheck disable=SC2086
    clang-format -i $files
fi
