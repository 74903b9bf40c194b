#!/usr/bin/env bash
# Builds Kavelin.exe and starts it: directly on Windows (Git Bash, MSYS), under
# Wine in a virtual desktop elsewhere.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KAVELIN_BUILD_ROOT="${KAVELIN_BUILD_ROOT:-$root/build}"
case "$(uname -s)" in
  MINGW*|MSYS*|CYGWIN*)
    cmake -S "$root" -B "$KAVELIN_BUILD_ROOT/win32" -G Ninja && cmake --build "$KAVELIN_BUILD_ROOT/win32" --target Kavelin
    exec "$KAVELIN_BUILD_ROOT/win32/Kavelin.exe" "$@" ;;
esac
"$root/scripts/bootstrap.sh"
# shellcheck source=wine-env.sh
. "$root/scripts/wine-env.sh"
"$root/scripts/build.sh" win32 Kavelin
flavour=$(kavelin_runnable_flavour)
if [ "$flavour" = win64 ]; then
  echo "run.sh: this kernel cannot run 32-bit programs; starting the 64-bit build of Kavelin" >&2
  "$root/scripts/build.sh" win64 Kavelin
fi
kavelin_wine_use "$flavour"
kavelin_wine_prefix
if [ -z "${DISPLAY:-}" ]; then
  echo "run.sh: no DISPLAY; starting a private Xvfb (set DISPLAY to watch Kavelin on your screen)" >&2
  kavelin_start_xvfb
fi
# scripts/start.sh finds the display here, so that what it starts opens on
# the same virtual desktop as Kavelin.
display_file="$KAVELIN_BUILD_ROOT/run-display"
echo "$DISPLAY" >"$display_file"
trap 'rm -f "$display_file"; kavelin_stop_xvfb' EXIT
cd "$KAVELIN_BUILD_ROOT/$flavour"
# The prefix is set up so that every program of it opens on one virtual
# desktop ("Default", with a taskbar and notification area): Kavelin, and a
# program started beside it, show there. Returns when Kavelin ends.
"$KAVELIN_WINE" Kavelin.exe "$@"
