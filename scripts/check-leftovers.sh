#!/usr/bin/env bash
# Shows that the tests leave no file behind: `record` lists the source tree
# (without .git, the build folder and the ignored build*/ folders beside it)
# and the folder the tests are started in;
# `compare` lists them again and fails, naming each new or vanished entry, when
# anything differs.
# Usage: scripts/check-leftovers.sh record|compare SOURCE_DIR BUILD_DIR WORK_DIR STATE_FILE
set -euo pipefail
mode="$1" src="$2" build="$3" work="$4" state="$5"

listing() {
  find "$src" \( -path "$src/.git" -o -path "$build" -o -path "$src/build*" \) -prune -o -print
  find "$work" -mindepth 1 -maxdepth 1 -print
}

case "$mode" in
  record)
    listing | LC_ALL=C sort > "$state" ;;
  compare)
    [ -f "$state" ] || { echo "no recorded listing at $state" >&2; exit 1; }
    changes="$(listing | LC_ALL=C sort | LC_ALL=C comm -3 "$state" -)"
    rm -f "$state"
    if [ -n "$changes" ]; then
      echo "The tests left the source tree or their working folder changed (left: vanished, indented: new):"
      echo "$changes"
      exit 1
    fi
    echo "No file left behind in $src or $work." ;;
  *)
    echo "usage: $0 record|compare SOURCE_DIR BUILD_DIR WORK_DIR STATE_FILE" >&2; exit 2 ;;
esac
