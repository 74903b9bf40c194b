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

kavelin_measure kavelin_long_day_measure "$starts"
