#!/bin/sh
# SPDX-License-Identifier: MIT
# tools/setup.sh while another process holds the lock of dpkg: it says so, waits and then goes
# on to apt, or gives up with a clear message once its time is over.
#
# Usage: setup_lock_test.sh SOURCE_DIR
# It holds the system's /var/lib/dpkg/lock-frontend for a few seconds, so it runs as root only
# (exit code 77, skipped, otherwise). The package asked for does not exist: apt looks for it
# once the lock is free and fails, and nothing is installed.
set -u
SOURCE_DIR=$1
LOCK=/var/lib/dpkg/lock-frontend
ABSENT=euler-ode-absent-package-for-the-lock-test

if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: holding the lock of dpkg needs root"
    exit 77
fi
for tool in python3 lslocks apt-get; do
    command -v "$tool" >/dev/null 2>&1 || {
        echo "SKIP: no $tool"
        exit 77
    }
done

WORK=$(mktemp -d)
HOLDER=""
cleanup() {
    [ -z "$HOLDER" ] || kill "$HOLDER" 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT INT TERM
failures=0
problem() {
    echo "FAIL $what: $*" >&2
    sed 's/^/  setup: /' "$WORK/setup.log" >&2
    failures=$((failures + 1))
}

# Holds the lock as dpkg and apt take it (a POSIX record lock) for $1 seconds, in the
# background; returns once it is held.
hold_lock() {
    : >"$WORK/held"
    python3 -c '
import fcntl, sys, time
with open(sys.argv[1], "a") as lock:
    fcntl.lockf(lock, fcntl.LOCK_EX)
    print("held", flush=True)
    time.sleep(float(sys.argv[2]))
' "$LOCK" "$1" >"$WORK/held" &
    HOLDER=$!
    n=300
    until grep -q held "$WORK/held"; do
        n=$((n - 1))
        [ "$n" -gt 0 ] && kill -0 "$HOLDER" 2>/dev/null || {
            echo "FAIL: the lock could not be taken" >&2
            exit 1
        }
        sleep 0.1
    done
}

# Runs the setup step for the absent package with the lock timeout $1; its output goes to
# setup.log, its exit code to $status, the seconds it took to $took.
run_setup() {
    start=$(date +%s)
    EULER_SETUP_PACKAGES=$ABSENT EULER_SETUP_LOCK_TIMEOUT=$1 "$SOURCE_DIR/tools/setup.sh" \
        >"$WORK/setup.log" 2>&1
    status=$?
    took=$(($(date +%s) - start))
}

# Waits: says whom it waits for, goes on once the lock is free, and apt then runs (and finds
# no such package) without meeting the lock.
what="waits for the lock"
hold_lock 5
holder_pid=$HOLDER
run_setup 120
wait "$HOLDER" 2>/dev/null
HOLDER=""
grep -q "another package manager is at work: python3 (process $holder_pid) holds $LOCK; waiting" \
    "$WORK/setup.log" || problem "it does not say that it waits for process $holder_pid"
grep -q "the package manager has finished; going on" "$WORK/setup.log" ||
    problem "it does not say that it goes on"
grep -q "Unable to locate package $ABSENT" "$WORK/setup.log" || problem "apt did not run after the wait"
! grep -q "Could not get lock" "$WORK/setup.log" || problem "apt met the lock"
[ "$status" -ne 0 ] || problem "an absent package gave exit code 0"
[ "$took" -ge 4 ] || problem "it took $took s, less than the lock was held"
[ "$failures" -gt 0 ] || echo "ok   $what ($took s)"

# Gives up: a lock held longer than the timeout ends the step with exit code 1 and a message,
# before apt runs.
what="gives up after its timeout"
failures_before=$failures
hold_lock 30
run_setup 2
[ "$status" -eq 1 ] || problem "exit code $status, not 1"
grep -q "gave up after 2 s: python3 (process $HOLDER) holds $LOCK" "$WORK/setup.log" ||
    problem "no message that it gave up"
! grep -q "Unable to locate package" "$WORK/setup.log" || problem "apt ran while the lock was held"
[ "$took" -lt 20 ] || problem "it took $took s"
[ "$failures" -gt "$failures_before" ] || echo "ok   $what ($took s)"

[ "$failures" -eq 0 ] || exit 1
echo PASS
