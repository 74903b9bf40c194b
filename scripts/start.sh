#!/usr/bin/env bash
# Starts a Windows program in the prefix where scripts/run.sh runs Kavelin, on
# Kavelin's virtual desktop, for Kavelin to examine:
#   scripts/start.sh notepad
#   scripts/start.sh 'C:\windows\regedit.exe'
#   scripts/start.sh /path/to/tool.exe --its-arguments
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KAVELIN_BUILD_ROOT="${KAVELIN_BUILD_ROOT:-$root/build}"
if [ $# -eq 0 ]; then
  echo "usage: scripts/start.sh PROGRAM [ARGUMENTS...]" >&2
  exit 2
fi
# shellcheck source=wine-env.sh
. "$root/scripts/wine-env.sh"
display_file="$KAVELIN_BUILD_ROOT/run-display"
if [ ! -f "$display_file" ]; then
  echo "start.sh: Kavelin is not running; start it first with scripts/run.sh" >&2
  exit 1
fi
export DISPLAY
DISPLAY="$(cat "$display_file")"
kavelin_wine_use "$(kavelin_runnable_flavour)"
exec "$KAVELIN_WINE" "$@"
