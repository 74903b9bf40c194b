#!/usr/bin/env bash
# A long day of program starts: Kavelin.exe under Wine (or natively on
# Windows) lets STARTS (default 2,000) short-lived trusted programs run one
# after another; prints its handle count, private bytes and working set after
# the first 100 and at the end, and whether any program was left suspended.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KAVELIN_BUILD_ROOT="${KAVELIN_BUILD_ROOT:-$root/build}"
starts="${1:-2000}"
"$root/scripts/bootstrap.sh"
# shellcheck source=wine-env.sh
. "$root/scripts/wine-env.sh"

flavour=$(kavelin_runnable_flavour)
"$root/scripts/build.sh" "$flavour" kavelin_long_day_measure
kavelin_wine_use "$flavour"
kavelin_wine_prefix
kavelin_start_xvfb
trap 'wineserver -k 2>/dev/null; kavelin_stop_xvfb' EXIT
echo "== $flavour build under $("$KAVELIN_WINE" --version 2>/dev/null || echo Wine)"
(cd "$KAVELIN_BUILD_ROOT/$flavour/tests/e2e" && "$KAVELIN_WINE" ./kavelin_long_day_measure.exe "$starts")
