#!/usr/bin/env bash
# Sets up and builds what the example needs (the library and the Python
# module; see setup.sh), then runs the Python example.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$here/scripts/setup.sh" Release tessrin_swig
build_dir="${TESSRIN_BUILD_DIR:-$here/build}"
PYTHONPATH="$build_dir/python" /usr/bin/python3 "$here/examples/quickstart.py"
echo
echo "To use the module in this shell:  source scripts/env.sh   (or: export PYTHONPATH=\"$build_dir/python\")"
