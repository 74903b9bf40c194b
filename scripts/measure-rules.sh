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

kavelin_measure kavelin_rules_measure "${1:-10000}" "${2:-100}" "${3:-5}"
