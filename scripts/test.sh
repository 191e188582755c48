#!/usr/bin/env bash
# Sets up and builds (see setup.sh), then runs every test: the GoogleTest
# suites, the Python tests and the header check, through CTest.
#
#   scripts/test.sh          the library, the Python module and the tests are
#                            built; the header check covers the headers the
#                            working copy changed (against its upstream branch,
#                            with uncommitted and new files) and those that
#                            include them
#   scripts/test.sh --full   also the benchmarks, and every header checked:
#                            what CI runs (.ci/run)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
case "${1:-}" in
  --full) full=1 ;;
  "") full=0 ;;
  *) echo "Usage: scripts/test.sh [--full]" >&2; exit 2 ;;
esac
if [ "$full" -eq 1 ]; then
  "$here/scripts/setup.sh" Release
  export TESSRIN_HEADER_CHECK=all
else
  "$here/scripts/setup.sh" Release tessrin_tests_Utilities tessrin_tests_Numerics tessrin_tests_Finance tessrin_swig
  export TESSRIN_HEADER_CHECK=changed
fi
build_dir="${TESSRIN_BUILD_DIR:-$here/build}"
cd "$build_dir"
source "$here/scripts/jobs.sh"
ctest --output-on-failure -j "$(tessrin_jobs "$TESSRIN_TEST_KB")"
