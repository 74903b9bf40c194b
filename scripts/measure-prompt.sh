#!/usr/bin/env bash
# Measures the time from starting a program that no rule vouches for to the
# decision prompt being visible with it, over STARTS starts (default 20), with
# the real Kavelin.exe of the runnable Windows build under Wine (or natively
# on Windows). Prints each time, the median and the 95th percentile.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KAVELIN_BUILD_ROOT="${KAVELIN_BUILD_ROOT:-$root/build}"
starts="${1:-20}"
"$root/scripts/bootstrap.sh"
# shellcheck source=wine-env.sh
. "$root/scripts/wine-env.sh"

kavelin_measure kavelin_prompt_measure "$starts"
