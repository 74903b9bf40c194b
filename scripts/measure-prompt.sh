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

flavour=$(kavelin_runnable_flavour)
"$root/scripts/build.sh" "$flavour" kavelin_prompt_measure
kavelin_wine_use "$flavour"
kavelin_wine_prefix
kavelin_start_xvfb
trap 'wineserver -k 2>/dev/null; kavelin_stop_xvfb' EXIT
echo "== $flavour build under $("$KAVELIN_WINE" --version 2>/dev/null || echo Wine)"
(cd "$KAVELIN_BUILD_ROOT/$flavour/tests/prompt" && "$KAVELIN_WINE" ./kavelin_prompt_measure.exe "$starts")
