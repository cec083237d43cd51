#!/bin/sh
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets of the text conversions (the fuzz preset: clang, AddressSanitizer
# and UndefinedBehaviorSanitizer) and runs each for a bounded time, from the seeds under
# fuzz/seeds/ and the corpus that earlier runs left in the build directory. Fails on any crash,
# sanitizer report, failed property or input that takes too long. The targets run side by side
# where there are two cores or more (nproc), one after the other otherwise: each gets its time.
#   EULER_FUZZ_BUILD_DIR  build directory (build/fuzz)
#   EULER_FUZZ_SECONDS    time for each target (60)
#   EULER_JOBS            build jobs and targets at once (nproc)
set -eu
cd "$(dirname "$0")/.."
build=${EULER_FUZZ_BUILD_DIR:-build/fuzz}
seconds=${EULER_FUZZ_SECONDS:-60}
jobs=${EULER_JOBS:-$(nproc)}

tools/setup.sh
cmake --preset fuzz -B "$build"
cmake --build "$build" --parallel "$jobs"

# Runs the target for the kind $1; its exit code goes to $build/fuzz/$1.status.
fuzz() {
    target=text_to_${1}_fuzz
    corpus=$build/fuzz/corpus/$1
    artifacts=$build/fuzz/artifacts/$1
    log=$build/fuzz/$target.log
    mkdir -p "$corpus" "$artifacts"
    status=0
    "$build/fuzz/$target" -max_total_time="$seconds" -timeout=10 -max_len=16384 \
        -dict=fuzz/conversions.dict -artifact_prefix="$artifacts/" -print_final_stats=1 \
        "$corpus" "fuzz/seeds/$1" >"$log" 2>&1 || status=$?
    echo "$status" >"$build/fuzz/$1.status"
}

pids=""
for kind in extended integer; do
    echo "fuzz: text_to_${kind}_fuzz for ${seconds} s"
    if [ "$jobs" -ge 2 ]; then
        fuzz "$kind" &
        pids="$pids $!"
    else
        fuzz "$kind"
    fi
done
for pid in $pids; do
    wait "$pid" || true
done

status=0
for kind in extended integer; do
    target=text_to_${kind}_fuzz
    log=$build/fuzz/$target.log
    if [ "$(cat "$build/fuzz/$kind.status" 2>/dev/null)" = 0 ]; then
        echo "fuzz: $target"
        grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$log" || true
    else
        echo "fuzz: $target FAILED; the last lines of $log:" >&2
        tail -n 40 "$log" >&2
        echo "fuzz: the failing input is in $build/fuzz/artifacts/$kind" >&2
        status=1
    fi
done
exit $status
