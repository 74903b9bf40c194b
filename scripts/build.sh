#!/usr/bin/env bash
# Configures and builds one flavour: host, host-asan, win32 (i686), win64 (x86_64), bench or
# fuzz (the fuzz harnesses, built with clang).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_root="${KAVELIN_BUILD_ROOT:-$root/build}"
flavour="${1:?usage: build.sh host|host-asan|win32|win64|bench|fuzz [target...]}"
shift
dir="$build_root/$flavour"
args=(-G Ninja -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo)
case "$flavour" in
  host) ;;
  host-asan) args+=(-DKAVELIN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug) ;;
  win32) args+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release) ;;
  win64) args+=(-DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" -DCMAKE_BUILD_TYPE=Release) ;;
  bench) args+=(-DKAVELIN_BENCHMARKS=ON -DCMAKE_BUILD_TYPE=Release) ;;
  fuzz) args+=(-DKAVELIN_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++) ;;
  *) echo "unknown flavour $flavour" >&2; exit 2 ;;
esac
[ -f "$dir/build.ninja" ] || cmake "${args[@]}" >/dev/null
targets=()
for t in "$@"; do targets+=(--target "$t"); done
cmake --build "$dir" -j "$(nproc)" "${targets[@]}"
