#!/usr/bin/env bash
# Checks that every header of the library compiles on its own: each is parsed
# alone as a C++17 unit (syntax and semantics, no code generation), in parallel.
# Usage: scripts/check-headers.sh [compiler]   (default: c++)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cxx="${1:-c++}"
jobs="${TESSRIN_JOBS:-$(nproc)}"
cd "$here/libs"
failed="$(mktemp)"
trap 'rm -f "$failed"' EXIT
export cxx failed
find . -name '*.h' -printf '%P\n' | sort | xargs -P "$jobs" -I{} sh -c '
  if ! out=$(printf "#include \"%s\"\n" "{}" | "$cxx" -std=c++17 -fsyntax-only -Wall -Wextra -I. -isystem /usr/include/eigen3 -x c++ - 2>&1) || [ -n "$out" ]; then
    printf "%s\n%s\n\n" "{} does not compile on its own (or warns):" "$out" >> "$failed"
  fi'
count=$(find . -name '*.h' | wc -l)
if [ -s "$failed" ]; then
  cat "$failed"
  echo "Headers: $(grep -c 'does not compile on its own' "$failed") of $count fail to compile alone."
  exit 1
fi
echo "Headers: all $count compile on their own."
