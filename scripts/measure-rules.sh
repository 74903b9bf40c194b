#!/usr/bin/env bash
# Measures the rule manager with a large Trust.dat: the time to open it
# (visible and filled) and to delete rules from it, with the real Kavelin.exe
# of the runnable Windows build under Wine (or natively on Windows).
# Arguments: RULES DELETES RUNS (default 10000 100 5).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KAVELIN_BUILD_ROOT="${KAVELIN_BUILD_ROOT:-$root/build}"
"$root/scripts/bootstrap.sh"
# shellcheck source=wine-env.sh
. "$root/scripts/wine-env.sh"

flavour=$(kavelin_runnable_flavour)
"$root/scripts/build.sh" "$flavour" kavelin_rules_measure
kavelin_wine_use "$flavour"
kavelin_wine_prefix
kavelin_start_xvfb
trap 'wineserver -k 2>/dev/null; kavelin_stop_xvfb' EXIT
echo "== $flavour build under $("$KAVELIN_WINE" --version 2>/dev/null || echo Wine)"
(cd "$KAVELIN_BUILD_ROOT/$flavour/tests/rules" && "$KAVELIN_WINE" ./kavelin_rules_measure.exe "${1:-10000}" "${2:-100}" "${3:-5}")
