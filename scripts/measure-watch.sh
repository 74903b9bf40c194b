#!/usr/bin/env bash
# Measures the process watch, on its own thread as in Kavelin:
#   - exposure: how long a new untrusted program's own code runs before the
#     watch holds it, and CreateProcess to held, over LAUNCHES launches
#     (default 50), with Trust.dat empty and with 10,000 rules;
#   - how much a trusted program's start is slowed once its hash is cached;
#   - a small untrusted program started while a 1.5 GB one is hashed: how
#     long its own code runs before it is held;
#   - a burst of 200 short-lived trusted programs (20 ms, then 5 ms each):
#     judged once each (those not judged were missed by the process table
#     alone), none left held, and how soon the watch is idle after the last one ends;
#   - the processor time of the idle watch beside a bare loop reading the
#     process table at the same period;
#   (all under Wine, or natively on Windows, with the runnable Windows build)
#   - the cost of one idle round and of judging a trusted start with and
#     without the hash cache (host benchmark, fake platform).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KAVELIN_BUILD_ROOT="${KAVELIN_BUILD_ROOT:-$root/build}"
launches="${1:-50}"
"$root/scripts/bootstrap.sh"
# shellcheck source=wine-env.sh
. "$root/scripts/wine-env.sh"

# Several runs in one prefix, with no private Xvfb: the watch measure opens no window.
kavelin_measure_build kavelin_watch_measure
measure() { kavelin_measure_run kavelin_watch_measure "$@"; }
measure exposure "$launches" 0
measure exposure "$launches" 10000
measure trusted "$launches"
measure burst 200
measure burst 200 5
measure big 1536 10
measure idle 10

echo "== idle tick on the host (fake platform)"
"$root/scripts/build.sh" bench kavelin_bench
"$KAVELIN_BUILD_ROOT/bench/bench/kavelin_bench" --benchmark_filter='IdleTick|TrustedStartJudged' \
  --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
