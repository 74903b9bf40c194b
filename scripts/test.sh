#!/usr/bin/env bash
# Runs every test: the host suite, the layout and clang-tidy checks, the host
# suite under AddressSanitizer and UBSan, the fuzz harnesses over their
# corpora, and the Windows suite under Wine. Installs what is missing first.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KAVELIN_BUILD_ROOT="${KAVELIN_BUILD_ROOT:-$root/build}"
"$root/scripts/bootstrap.sh" || exit 1
# shellcheck source=wine-env.sh
. "$root/scripts/wine-env.sh"

failed=()
build() {
  echo "== $1: build"
  "$root/scripts/build.sh" "$1" || { failed+=("$1 (build)"); return 1; }
}
run_tests() {
  echo "== $1: test"
  ctest --test-dir "$KAVELIN_BUILD_ROOT/$1" --output-on-failure -j "${2:-$(nproc)}" ${3:+--repeat "$3"} || failed+=("$1")
}

build host && run_tests host
# The tree's habits: its layout and clang-tidy's checks over the host flavour.
echo "== lint"
"$root/scripts/lint.sh" || failed+=(lint)
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
build host-asan && run_tests host-asan
unset ASAN_OPTIONS UBSAN_OPTIONS

# The fuzz harnesses replay their checked-in corpora once (scripts/fuzz.sh
# runs them for longer).
build fuzz && run_tests fuzz

# Kavelin.exe and the Windows tests are always built for 32-bit Windows. They
# run under Wine where this machine's kernel can run 32-bit programs; where it
# cannot, the same tests run from the 64-bit build instead.
build win32
windows=$(kavelin_runnable_flavour)
if [ "$windows" = win64 ]; then
  echo "== this kernel cannot run 32-bit programs: the Windows suite runs from the 64-bit build"
  build win64
fi
if [ -f "$KAVELIN_BUILD_ROOT/$windows/build.ninja" ]; then
  kavelin_wine_use "$windows"
  kavelin_wine_prefix
  kavelin_start_xvfb
  kavelin_start_wine_session
  kavelin_start_watchdog 600
  run_tests "$windows" 1
  kavelin_stop_watchdog
  # The end-to-end rig leaves pictures of the virtual desktop here.
  [ -d "$KAVELIN_BUILD_ROOT/screenshots" ] && echo "== screenshots: $KAVELIN_BUILD_ROOT/screenshots"
  kavelin_end_wine_session
  kavelin_stop_xvfb
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "FAILED: ${failed[*]}"
  exit 1
fi
echo "all suites passed"
