#!/usr/bin/env bash
# Sets up and builds (see setup.sh), then runs the Python example.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh" Release
build_dir="${TESSRIN_BUILD_DIR:-$here/build}"
PYTHONPATH="$build_dir/python" /usr/bin/python3 "$here/examples/quickstart.py"
