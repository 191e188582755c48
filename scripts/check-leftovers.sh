#!/usr/bin/env bash
# Shows that the tests leave no file behind: `record` lists the source tree
# (without .git, the build folder and the ignored build*/ folders beside it),
# the folder the tests are started in and the tessrin* and pytest-of-* entries
# of the system's temporary folder, and makes the tests' own temporary folder
# TEST_TMP (given to them as TMPDIR) exist and empty;
# `compare` lists them again and fails, naming each new or vanished entry, when
# anything differs or anything is left in TEST_TMP.
# Usage: scripts/check-leftovers.sh record|compare SOURCE_DIR BUILD_DIR WORK_DIR STATE_FILE [TEST_TMP]
set -euo pipefail
mode="$1" src="$2" build="$3" work="$4" state="$5" test_tmp="${6:-}"
system_tmp="${TMPDIR:-/tmp}"

listing() {
  find "$src" \( -path "$src/.git" -o -path "$build" -o -path "$src/build*" \) -prune -o -print
  find "$work" -mindepth 1 -maxdepth 1 -print
  find "$system_tmp" -mindepth 1 -maxdepth 1 \( -name 'tessrin*' -o -name 'pytest-of-*' \) -print
}

case "$mode" in
  record)
    if [ -n "$test_tmp" ]; then rm -rf "$test_tmp" && mkdir -p "$test_tmp"; fi
    listing | LC_ALL=C sort > "$state" ;;
  compare)
    [ -f "$state" ] || { echo "no recorded listing at $state" >&2; exit 1; }
    changes="$(listing | LC_ALL=C sort | LC_ALL=C comm -3 "$state" -)"
    if [ -n "$test_tmp" ] && [ -d "$test_tmp" ]; then
      changes="$changes$(find "$test_tmp" -mindepth 1 -maxdepth 1 -printf '\n\t%p')"
    fi
    rm -f "$state"
    if [ -n "$changes" ]; then
      echo "The tests left the source tree, their working folder or a temporary folder changed" \
           "(left: vanished, indented: new):"
      echo "$changes"
      exit 1
    fi
    echo "No file left behind in $src, $work, ${test_tmp:+$test_tmp, }or $system_tmp."
    [ -z "$test_tmp" ] || rm -rf "$test_tmp" ;;
  *)
    echo "usage: $0 record|compare SOURCE_DIR BUILD_DIR WORK_DIR STATE_FILE [TEST_TMP]" >&2; exit 2 ;;
esac
