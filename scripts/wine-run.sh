#!/usr/bin/env bash
# Runs one Windows executable under Wine in the project's prefix (CTest's emulator).
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
# The flavour folder (win32 or win64) is the one holding CMakeCache.txt above the executable.
dir="$(cd "$(dirname "$1")" && pwd)"
while [ "$dir" != "/" ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir="$(dirname "$dir")"; done
export KAVELIN_BUILD_ROOT="${KAVELIN_BUILD_ROOT:-$(dirname "$dir")}"
# shellcheck source=wine-env.sh
. "$here/wine-env.sh"
kavelin_wine_use "$(basename "$dir")"
kavelin_wine_prefix
exec "$KAVELIN_WINE" "$@"
