#!/usr/bin/env bash
# Sets up and builds (see setup.sh), then runs every test: the GoogleTest
# suites and the Python tests, through CTest.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh" Release
build_dir="${TESSRIN_BUILD_DIR:-$here/build}"
cd "$build_dir"
ctest --output-on-failure -j "${TESSRIN_JOBS:-$(nproc)}"
