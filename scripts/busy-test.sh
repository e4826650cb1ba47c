#!/usr/bin/env bash
# Runs ./test.sh (its arguments go on to it) while eight busy processes share the machine at the
# tests' own priority, as when other builds run beside them: a test that waits a fixed time
# where it should wait for a condition, or shares a file with another test, fails here. The
# busy processes are stopped however the run ends.
set -euo pipefail

busy=()
stop_busy() {
    local pid
    for pid in "${busy[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${busy[@]}"; do
        wait "$pid" 2>/dev/null || true
    done
    busy=()
}
trap stop_busy EXIT

for _ in 1 2 3 4 5 6 7 8; do
    yes >/dev/null &
    busy+=("$!")
done

# The tests run as a job of their own, so that an interrupt or a stop request reaches this script
# at once (not only once they have ended) and is passed on to them.
"$(dirname "$0")/../test.sh" "$@" &
tests=$!
trap 'kill -INT "$tests" 2>/dev/null; wait "$tests"; exit 130' INT
trap 'kill -TERM "$tests" 2>/dev/null; wait "$tests"; exit 143' TERM
wait "$tests"
