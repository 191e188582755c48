#!/usr/bin/env bash
# Builds the library, the module and the tests with AddressSanitizer and
# UndefinedBehaviorSanitizer into ./build-asan and runs every test through
# CTest; any finding fails the run. Extra arguments go to ctest
# (e.g. scripts/sanitize.sh -R Numerics). Expects the packages of setup.sh.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${TESSRIN_ASAN_BUILD_DIR:-$here/build-asan}"
source "$here/scripts/jobs.sh"
jobs="$(tessrin_jobs)"

cmake -S "$here" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DPython3_EXECUTABLE=/usr/bin/python3 -DTESSRIN_SANITIZE=ON -DTESSRIN_BUILD_BENCH=OFF
cmake --build "$build_dir" -j "$jobs"
cd "$build_dir"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}" \
UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
  ctest --output-on-failure -j "$jobs" "$@"
