#!/usr/bin/env bash
# Measures Kavelin with many programs waiting at the prompt, with the real
# Kavelin.exe of the runnable Windows build under Wine (or natively on
# Windows): for each count given (default 500), its memory with all of them
# waiting, how long "全部阻止" and "是" take to end them, and the window
# thread's answer times meanwhile. Each waiting program is a process of its
# own: under Wine the machine's memory bounds the count.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KAVELIN_BUILD_ROOT="${KAVELIN_BUILD_ROOT:-$root/build}"
"$root/scripts/bootstrap.sh"
# shellcheck source=wine-env.sh
. "$root/scripts/wine-env.sh"

kavelin_measure kavelin_flood_measure ${@:-500}
