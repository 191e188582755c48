#!/usr/bin/env bash
# Shows that the tests leave no file behind: `record` lists the source tree
# (without .git, the build folder and the ignored build*/ folders beside it),
# the folder the tests are started in, the current user's tessrin* and
# pytest-of-* entries of the system's temporary folder and the entries of the
# home folder and of its .cache and .config (where libraries the tests load,
# such as matplotlib, keep their files unless told otherwise), and makes the
# tests' own temporary folder TEST_TMP (given to them as TMPDIR) exist and
# empty; `compare` lists them again and fails, naming each entry, when the
# source tree or the working folder gained or lost an entry, when anything is
# left in TEST_TMP, or when the system's temporary folder or the home folder
# gained an entry that no running process holds (as its working folder or by
# an open file). Other runs on the machine come and go there: an entry of
# theirs that vanished, or that a running test of theirs still works in, is
# not this run's leftover.
# Usage: scripts/check-leftovers.sh record|compare SOURCE_DIR BUILD_DIR WORK_DIR STATE_FILE [TEST_TMP]
set -euo pipefail
mode="$1" src="$2" build="$3" work="$4" state="$5" test_tmp="${6:-}"
system_tmp="${TMPDIR:-/tmp}"
home="${HOME:-}"

listing() {
  find "$src" \( -path "$src/.git" -o -path "$build" -o -path "$src/build*" \) -prune -o -print
  find "$work" -mindepth 1 -maxdepth 1 -print
  find "$system_tmp" -mindepth 1 -maxdepth 1 -user "$(id -u)" \( -name 'tessrin*' -o -name 'pytest-of-*' \) -print
  if [ -n "$home" ] && [ -d "$home" ]; then
    for folder in "$home" "$home/.cache" "$home/.config"; do
      [ -d "$folder" ] && find "$folder" -mindepth 1 -maxdepth 1 -print
    done
  fi
  return 0
}

# The working folders and open files of the running processes, one a line.
held_paths() {
  find /proc/[0-9]*/cwd /proc/[0-9]*/fd -maxdepth 1 -type l -printf '%l\n' 2>/dev/null || true
}

# Drops from the changes (comm -3 of the recorded and the present listing: a
# vanished entry unindented, a new one after a tab) the vanished entries of
# the system temporary folder and of the home folder, and their new ones that
# a running process holds.
this_runs_changes() {
  awk -v tmp="$system_tmp/" -v home="$home" -v heldFile=<(held_paths) '
    BEGIN { while ((getline line < heldFile) > 0) held[++n] = line }
    function isHeld(entry,   i) {
      for (i = 1; i <= n; i++)
        if (held[i] == entry || index(held[i], entry "/") == 1) return 1
      return 0
    }
    {
      isNew = substr($0, 1, 1) == "\t"; entry = isNew ? substr($0, 2) : $0
      parent = entry; sub(/\/[^\/]*$/, "", parent)
      inHome = home != "" && (parent == home || parent == home "/.cache" || parent == home "/.config")
      shared = index(entry, tmp) == 1 || inHome
      if (shared && (!isNew || isHeld(entry))) next
      print
    }'
}

case "$mode" in
  record)
    if [ -n "$test_tmp" ]; then rm -rf "$test_tmp" && mkdir -p "$test_tmp"; fi
    listing | LC_ALL=C sort > "$state" ;;
  compare)
    [ -f "$state" ] || { echo "no recorded listing at $state" >&2; exit 1; }
    changes="$(listing | LC_ALL=C sort | LC_ALL=C comm -3 "$state" - | this_runs_changes)"
    if [ -n "$test_tmp" ] && [ -d "$test_tmp" ]; then
      changes="$changes$(find "$test_tmp" -mindepth 1 -maxdepth 1 -printf '\n\t%p')"
    fi
    rm -f "$state"
    if [ -n "$changes" ]; then
      echo "The tests left the source tree, their working folder, a temporary folder or the home folder changed" \
           "(left: vanished, indented: new):"
      echo "$changes"
      exit 1
    fi
    echo "No file left behind in $src, $work, ${test_tmp:+$test_tmp, }$system_tmp${home:+ or $home}."
    [ -z "$test_tmp" ] || rm -rf "$test_tmp" ;;
  *)
    echo "usage: $0 record|compare SOURCE_DIR BUILD_DIR WORK_DIR STATE_FILE [TEST_TMP]" >&2; exit 2 ;;
esac
