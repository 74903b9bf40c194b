#!/usr/bin/env bash
# Checks the tree's habits: the layout of every C++ file against .clang-format
# (clang-format --dry-run --Werror) and the checks of .clang-tidy over the
# host flavour's compile commands, and that includes run only downward.
# Exits non-zero on any finding.
#   scripts/lint.sh            all three
#   scripts/lint.sh format     the layout only
#   scripts/lint.sh tidy       clang-tidy only
#   scripts/lint.sh layers     only that includes run downward (scripts/check-layers.sh)
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KAVELIN_BUILD_ROOT="${KAVELIN_BUILD_ROOT:-$root/build}"
what="${1:-all}"
"$root/scripts/bootstrap.sh" || exit 1
cd "$root" || exit 1

failed=()
if [ "$what" = all ] || [ "$what" = format ]; then
  echo "== clang-format"
  git ls-files -z '*.cpp' '*.h' | xargs -0 -r clang-format --dry-run --Werror || failed+=(format)
fi
if [ "$what" = all ] || [ "$what" = layers ]; then
  echo "== layers"
  "$root/scripts/check-layers.sh" || failed+=(layers)
fi
if [ "$what" = all ] || [ "$what" = tidy ]; then
  echo "== clang-tidy"
  dir="$KAVELIN_BUILD_ROOT/host"
  # The host flavour's own configuration, with its compile commands written out.
  "$root/scripts/build.sh" host >/dev/null || { echo "host build failed" >&2; exit 1; }
  cmake -S "$root" -B "$dir" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON >/dev/null || exit 1
  run-clang-tidy -quiet -j "$(nproc)" -p "$dir" >"$dir/clang-tidy.log" 2>&1
  status=$?
  sed 's/\x1b\[[0-9;]*m//g' "$dir/clang-tidy.log" | grep -E '(warning|error): ' | sort -u
  [ $status -eq 0 ] || failed+=(tidy)
fi

if [ ${#failed[@]} -ne 0 ]; then
  echo "FINDINGS: ${failed[*]}"
  exit 1
fi
echo "lint clean"
