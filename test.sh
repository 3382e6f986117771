#!/usr/bin/env bash
# Builds everything and runs every test. ZEL_SANITIZE=1 ./test.sh builds with ASan and UBSan.
set -euo pipefail
cd "$(dirname "$0")"
scripts/bootstrap

build=build
extra=()
if [ "${ZEL_SANITIZE:-0}" = 1 ]; then
  build=build-asan
  extra+=(-DZEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
  # Any finding fails its test: a leak at exit, the first address fault, the first undefined step.
  export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
fi
jobs=$(nproc)
cmake -S . -B "$build" -G Ninja "${extra[@]}" >/dev/null
cmake --build "$build" --parallel "$jobs"
cd "$build"
ctest --output-on-failure --parallel "$jobs" --timeout 600
