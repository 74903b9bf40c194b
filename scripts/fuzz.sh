#!/usr/bin/env bash
# Builds the fuzz harnesses (clang, libFuzzer, ASan and UBSan; build/fuzz) and
# runs each for the given number of seconds (default 60), one after another.
# Each target grows its corpus in fuzz/corpus/<target>/; a crash is saved
# there as crash-<hash> (and the script fails), to be fixed and kept as a
# regression input. Extra arguments go to every libFuzzer run.
#   scripts/fuzz.sh [seconds] [libFuzzer options...]
#   KAVELIN_FUZZ_TARGETS="text_fit settings_ini" scripts/fuzz.sh 300
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KAVELIN_BUILD_ROOT="${KAVELIN_BUILD_ROOT:-$root/build}"
seconds="${1:-60}"
shift || true
"$root/scripts/bootstrap.sh" || exit 1
"$root/scripts/build.sh" fuzz || exit 1

targets="${KAVELIN_FUZZ_TARGETS:-$(cd "$root/fuzz" && ls -- *_fuzz.cpp | sed 's/_fuzz\.cpp$//')}"
# The former path fitting that text_fit compares with is quadratic: keep its inputs short.
declare -A max_len=([text_fit]=700)
failed=()
for target in $targets; do
  corpus="$root/fuzz/corpus/$target"
  mkdir -p "$corpus"
  echo "== $target: $seconds s"
  ( cd "$corpus" &&
    "$KAVELIN_BUILD_ROOT/fuzz/fuzz/${target}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
      ${max_len[$target]:+-max_len=${max_len[$target]}} -artifact_prefix="$corpus/" "$@" "$corpus" \
      2>&1 | grep -E '^(#[0-9]+[[:space:]]+DONE|INFO: Done|stat::number_of_executed_units|stat::peak_rss_mb|==[0-9]+==ERROR|SUMMARY|.*check failed|artifact_prefix|Test unit written)' ) ||
    true
  ls "$corpus"/crash-* "$corpus"/leak-* "$corpus"/timeout-* "$corpus"/oom-* >/dev/null 2>&1 && failed+=("$target")
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "FAULTS FOUND: ${failed[*]} (inputs saved as crash-*/leak-*/timeout-*/oom-* in fuzz/corpus/<target>/)"
  exit 1
fi
echo "no faults found"
