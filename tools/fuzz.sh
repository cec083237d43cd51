#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets of the text conversions (the fuzz preset: clang, AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for a bounded time, from the seeds under
# fuzz/seeds/ and the corpus that earlier runs left in the build directory. Fails on any crash,
# sanitizer report, failed property or input that takes too long.
#   EULER_FUZZ_BUILD_DIR  build directory (build/fuzz)
#   EULER_FUZZ_SECONDS    time for each target (60)
set -eu
cd "$(dirname "$0")/.."
build=${EULER_FUZZ_BUILD_DIR:-build/fuzz}
seconds=${EULER_FUZZ_SECONDS:-60}

tools/setup.sh
cmake --preset fuzz -B "$build"
cmake --build "$build" -j2

status=0
for kind in extended integer; do
    target=text_to_${kind}_fuzz
    corpus=$build/fuzz/corpus/$kind
    artifacts=$build/fuzz/artifacts/$kind
    log=$build/fuzz/$target.log
    mkdir -p "$corpus" "$artifacts"
    echo "fuzz: $target for ${seconds} s"
    if "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -max_len=16384 \
        -dict=fuzz/conversions.dict -artifact_prefix="$artifacts/" -print_final_stats=1 \
        "$corpus" "fuzz/seeds/$kind" >"$log" 2>&1; then
        grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log" || true
    else
        echo "fuzz: $target FAILED; the last lines of $log:" >&2
        tail -n 40 "$log" >&2
        echo "fuzz: the failing input is in $artifacts" >&2
        status=1
    fi
done
exit $status
