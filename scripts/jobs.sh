# The default number of parallel jobs of the scripts, sourced by them:
#   tessrin_jobs [KB-per-job]
# prints TESSRIN_JOBS when it is set; otherwise one job per processor this
# process may run on (`nproc` follows the affinity mask, e.g. `taskset`), but no
# more jobs than the memory it may use holds at KB-per-job each (default: a
# compile step, TESSRIN_COMPILE_KB), and at least one. The memory it may use is
# the least of MemAvailable (/proc/meminfo) and, for the control group the
# process runs in and each group above it with a limit, the limit less what the
# group uses (cgroup v2 `memory.max` less `memory.current`, v1
# `memory.limit_in_bytes` less `memory.usage_in_bytes`; file pages the kernel
# can drop, `inactive_file`, count as free).
#
# The files read can be moved elsewhere (for the tests of this script):
# TESSRIN_MEMINFO (default /proc/meminfo), TESSRIN_PROC_CGROUP (default
# /proc/self/cgroup) and TESSRIN_CGROUP_FS (default /sys/fs/cgroup).

# Memory per job, in KB: a compile step of the build needs at most 2.5 GB (the
# README's build-memory table); a test process (a GoogleTest shard, pytest)
# and a unit of the header check need less.
TESSRIN_COMPILE_KB=$((2560 * 1024))
TESSRIN_TEST_KB=$((1024 * 1024))
TESSRIN_HEADER_CHECK_KB=$((1024 * 1024))

# What a group with a limit leaves to this process, in KB, from its folder
# (v2: memory.max, memory.current; v1: memory.limit_in_bytes,
# memory.usage_in_bytes); nothing when the folder sets no limit.
_tessrin_group_room_kb() {
  local dir="$1" limit_file="$2" usage_file="$3" stat_key="$4" limit usage inactive
  [ -r "$dir/$limit_file" ] && [ -r "$dir/$usage_file" ] || return 0
  limit=$(cat "$dir/$limit_file" 2>/dev/null) || return 0
  usage=$(cat "$dir/$usage_file" 2>/dev/null) || return 0
  case "$limit" in ''|*[!0-9]*) return 0 ;; esac  # "max": no limit
  case "$usage" in ''|*[!0-9]*) return 0 ;; esac
  # cgroup v1 writes "no limit" as a number near 2^63.
  [ ${#limit} -le 18 ] && [ ${#usage} -le 18 ] || return 0
  inactive=$(awk -v key="$stat_key" '$1 == key { print $2; exit }' "$dir/memory.stat" 2>/dev/null || true)
  case "$inactive" in ''|*[!0-9]*) inactive=0 ;; esac
  [ ${#inactive} -le 18 ] || inactive=0
  # Read in base 10: a leading 0 would make the shell read the digits as octal.
  limit=$((10#$limit)) usage=$((10#$usage)) inactive=$((10#$inactive))
  usage=$((usage > inactive ? usage - inactive : 0))
  echo $(( (limit > usage ? limit - usage : 0) / 1024 ))
}

# The least room of the groups from the process's own group up to the root of
# the hierarchy mounted at $1 (the group's path from /proc/self/cgroup in $2).
_tessrin_hierarchy_room_kb() {
  local mount="$1" path="$2" limit_file="$3" usage_file="$4" stat_key="$5" dir room least=""
  [ -d "$mount" ] || return 0
  # Inside a container's own cgroup namespace the group's path may name a
  # folder the container cannot see; its root is then the group itself.
  dir="$mount${path%/}"
  [ -d "$dir" ] || dir="$mount"
  while :; do
    room=$(_tessrin_group_room_kb "$dir" "$limit_file" "$usage_file" "$stat_key")
    if [ -n "$room" ] && { [ -z "$least" ] || [ "$room" -lt "$least" ]; }; then least="$room"; fi
    [ "$dir" = "$mount" ] && break
    dir="${dir%/*}"
    case "$dir" in "$mount"/*|"$mount") ;; *) break ;; esac
  done
  [ -n "$least" ] && echo "$least"
  return 0
}

# The memory this process may use, in KB; nothing when nothing says.
tessrin_available_kb() {
  local meminfo="${TESSRIN_MEMINFO:-/proc/meminfo}" groups="${TESSRIN_PROC_CGROUP:-/proc/self/cgroup}"
  local fs="${TESSRIN_CGROUP_FS:-/sys/fs/cgroup}" least="" room line path
  room=$(awk '$1 == "MemAvailable:" { print $2; exit }' "$meminfo" 2>/dev/null || true)
  case "$room" in ''|*[!0-9]*) ;; *) [ ${#room} -gt 18 ] || least=$((10#$room)) ;; esac
  if [ -r "$groups" ]; then
    while IFS= read -r line; do
      path="${line#*:*:}"
      room=""
      case "$line" in
        0::*)  # cgroup v2, one hierarchy
          room=$(_tessrin_hierarchy_room_kb "$fs" "$path" memory.max memory.current inactive_file) ;;
        *:memory:*|*:memory,*:*|*,memory:*|*,memory,*:*)  # cgroup v1, the memory controller's hierarchy
          room=$(_tessrin_hierarchy_room_kb "$fs/memory" "$path" memory.limit_in_bytes \
                   memory.usage_in_bytes total_inactive_file) ;;
      esac
      if [ -n "$room" ] && { [ -z "$least" ] || [ "$room" -lt "$least" ]; }; then least="$room"; fi
    done < "$groups"
  fi
  [ -n "$least" ] && echo "$least"
  return 0
}

tessrin_jobs() {
  if [ -n "${TESSRIN_JOBS:-}" ]; then
    echo "$TESSRIN_JOBS"
    return 0
  fi
  local per_job="${1:-$TESSRIN_COMPILE_KB}" jobs available by_memory
  jobs=$(nproc 2>/dev/null || echo 1)
  available=$(tessrin_available_kb)
  if [ -n "$available" ]; then
    by_memory=$((available / per_job))
    [ "$by_memory" -lt "$jobs" ] && jobs="$by_memory"
  fi
  [ "$jobs" -ge 1 ] || jobs=1
  echo "$jobs"
}
