#!/usr/bin/env bash
# Measures the log viewer with the real Kavelin.exe of the runnable Windows
# build under Wine (or natively on Windows): for each record count given
# (default 10000 and 100000), the time to open "日志" with the list filled,
# Kavelin's memory growth while it is open, and the time "保存日志..." takes.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KAVELIN_BUILD_ROOT="${KAVELIN_BUILD_ROOT:-$root/build}"
"$root/scripts/bootstrap.sh"
# shellcheck source=wine-env.sh
. "$root/scripts/wine-env.sh"

kavelin_measure kavelin_log_measure ${@:-10000 100000}
