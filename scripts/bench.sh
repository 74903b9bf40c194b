#!/usr/bin/env bash
# Builds and runs the host benchmarks. Extra arguments go to Google Benchmark
# (for example --benchmark_filter=FindRule).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export KAVELIN_BUILD_ROOT="${KAVELIN_BUILD_ROOT:-$root/build}"
"$root/scripts/bootstrap.sh"
"$root/scripts/build.sh" bench kavelin_bench
cd "$KAVELIN_BUILD_ROOT/bench"
exec ./bench/kavelin_bench "$@"
