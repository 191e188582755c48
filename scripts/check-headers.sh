#!/usr/bin/env bash
# Checks that every header of the library compiles on its own (syntax and
# semantics, no code generation; a warning counts as a failure).
#
# The headers are checked in chains (scripts/header-chains.py): a unit that
# includes h1, h2, ... where each header includes all the earlier ones checks
# each of them as if it stood alone, for about the cost of its last header.
# A chain that fails is checked again header by header, each in a unit of its
# own, so that the report names exactly the headers that do not compile alone.
# Usage: scripts/check-headers.sh [compiler [root]]   (default: c++, the library's libs/)
#
# TESSRIN_HEADER_CHECK=changed checks only the headers that the working copy
# changed against its upstream branch (committed since the branch left it,
# uncommitted or new) and every header that includes one of them; the chains
# holding none of them are skipped. Where there is no upstream branch (or no
# git), every header is checked, as with TESSRIN_HEADER_CHECK=all (the default).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cxx="${1:-c++}"
root="$(cd "${2:-$here/libs}" && pwd)"
source "$here/scripts/jobs.sh"
jobs="$(tessrin_jobs "$TESSRIN_HEADER_CHECK_KB")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$root"
mode="${TESSRIN_HEADER_CHECK:-all}"
case "$mode" in
  all|changed) ;;
  *) echo "TESSRIN_HEADER_CHECK must be all or changed, not '$mode'" >&2; exit 2 ;;
esac
if [ "$mode" = changed ] && upstream=$(git rev-parse --verify -q '@{upstream}' 2>/dev/null) &&
   base=$(git merge-base HEAD "$upstream" 2>/dev/null); then
  { git diff --name-only --relative "$base" -- '*.h'
    git ls-files --others --exclude-standard -- '*.h'; } | sort -u > "$work/changed"
  python3 "$here/scripts/header-chains.py" . "$work/changed" > "$work/chains"
  scope="the $(wc -l < "$work/changed") headers changed against $upstream and those including them; CI checks all"
else
  python3 "$here/scripts/header-chains.py" . > "$work/chains"
  scope=""
fi
export cxx work

# One chain per call: the chain's unit; on failure, each member alone.
check_chain() {
  compile() {  # the headers named, included in order, as one unit; prints the compiler's output
    printf '#include "%s"\n' "$@" |
      "$cxx" -std=c++17 -fsyntax-only -Wall -Wextra -I. -isystem /usr/include/eigen3 -x c++ - 2>&1
  }
  if out=$(compile "$@") && [ -z "$out" ]; then return 0; fi
  local named=0 h
  for h in "$@"; do
    if ! out=$(compile "$h") || [ -n "$out" ]; then
      printf '%s\n%s\n\n' "$h does not compile on its own (or warns):" "$out" > "$work/failed.$$.${h//\//_}"
      named=1
    fi
  done
  if [ "$named" -eq 0 ]; then  # never expected: the chain fails while each member passes alone
    printf '%s\n%s\n\n' "The chain $* does not compile as one unit (each header compiles alone):" "$out" \
      > "$work/failed.$$.chain"
  fi
}
export -f check_chain
xargs -r -P "$jobs" -L 1 bash -c 'check_chain "$@"' _ < "$work/chains"

count=$(awk '{ n += NF } END { print n + 0 }' "$work/chains")
units=$(wc -l < "$work/chains")
if compgen -G "$work/failed.*" > /dev/null; then
  cat "$work"/failed.*
  echo "Headers: $(cat "$work"/failed.* | grep -c 'does not compile on its own') of $count fail to compile alone."
  exit 1
fi
if [ -n "$scope" ]; then
  echo "Headers: all $count checked compile on their own (checked in $units units; $scope)."
else
  echo "Headers: all $count compile on their own (checked in $units units)."
fi
