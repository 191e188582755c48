# Makes the Python module of a build importable in the current shell:
#   source scripts/env.sh            (the build in ./build)
#   source scripts/env.sh build-asan (another build folder)
# Only PYTHONPATH of this shell changes; the system's Python is left alone.
_tessrin_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# Sourced without arguments, bash leaves the caller's own arguments in "$@"
# (a script's, a function's): they are not ours. Bash marks that case by
# pushing only the sourced file's name onto BASH_ARGV (with or without
# extdebug); a `source` with arguments pushes those, or nothing.
_tessrin_arg=""
if [ $# -gt 0 ] && ! { [ "${BASH_ARGC[0]:-}" = 1 ] && [ "${BASH_ARGV[0]##*/}" = "${BASH_SOURCE[0]##*/}" ]; }; then
  _tessrin_arg="$1"
fi
_tessrin_build="${_tessrin_arg:-${TESSRIN_BUILD_DIR:-$_tessrin_root/build}}"
case "$_tessrin_build" in /*) ;; *) _tessrin_build="$_tessrin_root/$_tessrin_build" ;; esac
if [ ! -f "$_tessrin_build/python/tessrin_swig.py" ]; then
  echo "No Python module in $_tessrin_build/python: run scripts/demo.sh (or scripts/setup.sh) first." >&2
  unset _tessrin_root _tessrin_build _tessrin_arg
  return 1
else
  export PYTHONPATH="$_tessrin_build/python${PYTHONPATH:+:$PYTHONPATH}"
  echo "PYTHONPATH=$PYTHONPATH"
fi
unset _tessrin_root _tessrin_build _tessrin_arg
