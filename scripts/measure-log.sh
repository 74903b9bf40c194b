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

flavour=$(kavelin_runnable_flavour)
"$root/scripts/build.sh" "$flavour" kavelin_log_measure
kavelin_wine_use "$flavour"
kavelin_wine_prefix
kavelin_start_xvfb
trap 'wineserver -k 2>/dev/null; kavelin_stop_xvfb' EXIT
echo "== $flavour build under $("$KAVELIN_WINE" --version 2>/dev/null || echo Wine)"
(cd "$KAVELIN_BUILD_ROOT/$flavour/tests/log" && "$KAVELIN_WINE" ./kavelin_log_measure.exe ${@:-10000 100000})
