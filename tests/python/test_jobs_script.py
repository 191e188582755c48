"""The scripts' default job count (scripts/jobs.sh): one job per processor,
but never more jobs than the memory the process may use holds, read from a
fake /proc/meminfo and a fake cgroup file system."""
import os
import subprocess

import pytest

JOBS_SH = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "jobs.sh"))

GB = 1024 * 1024  # in KB
COMPILE_KB = 2560 * 1024  # the script's memory per compile job


def jobs(tmp_path, cores, meminfo_kb=None, cgroup_lines=(), files=None, per_job=None, env_jobs=None,
         meminfo_text=None):
    """tessrin_jobs with `cores` processors (a fake nproc), MemAvailable of
    `meminfo_kb` (no /proc/meminfo when None; `meminfo_text` is the whole
    file instead), /proc/self/cgroup holding `cgroup_lines` and the cgroup
    file system holding `files`."""
    fake_bin = tmp_path / "bin"
    fake_bin.mkdir()
    (fake_bin / "nproc").write_text(f"#!/bin/sh\necho {cores}\n")
    (fake_bin / "nproc").chmod(0o755)
    meminfo = tmp_path / "meminfo"
    if meminfo_kb is not None:
        meminfo.write_text(f"MemTotal:       {2 * meminfo_kb} kB\nMemFree:         1000 kB\n"
                           f"MemAvailable:   {meminfo_kb} kB\nBuffers:          100 kB\n")
    if meminfo_text is not None:
        meminfo.write_text(meminfo_text)
    proc_cgroup = tmp_path / "cgroup"
    proc_cgroup.write_text("".join(line + "\n" for line in cgroup_lines))
    fs = tmp_path / "fs"
    fs.mkdir()
    for name, text in (files or {}).items():
        path = fs / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text + "\n")
    env = dict(os.environ, PATH=f"{fake_bin}:{os.environ['PATH']}", TESSRIN_MEMINFO=str(meminfo),
               TESSRIN_PROC_CGROUP=str(proc_cgroup), TESSRIN_CGROUP_FS=str(fs), JOBS_SH=JOBS_SH)
    env.pop("TESSRIN_JOBS", None)
    if env_jobs is not None:
        env["TESSRIN_JOBS"] = env_jobs
    call = 'source "$JOBS_SH"; tessrin_jobs' + (f" {per_job}" if per_job else "")
    run = subprocess.run(["/bin/bash", "-c", "set -euo pipefail; " + call], env=env,
                         capture_output=True, text=True, timeout=30)
    assert run.returncode == 0, run.stderr
    return int(run.stdout.strip())


def v2(path, max_bytes, current_bytes, inactive_file=0):
    """The files of a cgroup v2 group at `path` of the hierarchy."""
    return {f"{path}/memory.max": str(max_bytes), f"{path}/memory.current": str(current_bytes),
            f"{path}/memory.stat": f"anon 1\ninactive_file {inactive_file}\nactive_file 1"}


def v1(path, limit_bytes, usage_bytes, inactive_file=0):
    """The files of a cgroup v1 memory group at `path` under memory/."""
    return {f"memory/{path}/memory.limit_in_bytes": str(limit_bytes),
            f"memory/{path}/memory.usage_in_bytes": str(usage_bytes),
            f"memory/{path}/memory.stat": f"cache 1\ntotal_inactive_file {inactive_file}"}


B = 1024  # bytes per KB
V1_UNLIMITED = 9223372036854771712


@pytest.mark.parametrize("cores, meminfo_kb, expected", [
    (8, 24 * GB, 8),       # memory for more jobs than processors: one per processor
    (2, 8 * GB, 2),        # a small cloud machine: both processors
    (2, 4 * GB, 1),        # 4 GB hold one compile step of 2.5 GB, not two
    (8, 6 * GB, 2),        # 6 GB: two
    (4, 1 * GB, 1),        # less than one step's memory: still one job
    (3, None, 3),          # nothing says how much memory: one per processor
])
def test_jobs_follow_processors_and_available_memory(tmp_path, cores, meminfo_kb, expected):
    assert jobs(tmp_path, cores, meminfo_kb) == expected


def test_tessrin_jobs_overrides_everything(tmp_path):
    assert jobs(tmp_path, 2, 1 * GB, env_jobs="7") == 7


def test_memory_per_job_is_the_callers(tmp_path):
    # Small jobs (a test process): 4 GB hold four of 1 GB.
    assert jobs(tmp_path, 8, 4 * GB, per_job=1 * GB) == 4


@pytest.mark.parametrize("lines, files, expected", [
    # cgroup v2: the group's limit less what it uses, dropped file pages counted free:
    # 6 GB less (2 GB used, 1 GB of it inactive files) leave 5 GB, two jobs.
    (["0::/box/build"], v2("box/build", 6 * GB * B, 2 * GB * B, 1 * GB * B), 2),
    # "max" at the process's own group, the limit one level up: that limit holds.
    (["0::/box/build"], {**v2("box/build", "max", 0), **v2("box", 3 * GB * B, 0)}, 1),
    # Limits at two levels: the tighter room wins (the parent's 4 GB, 3 GB used).
    (["0::/box/build"], {**v2("box/build", 20 * GB * B, 0), **v2("box", 4 * GB * B, 3 * GB * B)}, 1),
    # No limit anywhere: MemAvailable (16 GB) alone, up to the processors.
    (["0::/box/build"], {**v2("box/build", "max", 0), **v2("box", "max", 0)}, 4),
    # A container's own namespace: its path is not visible, the mount's root is its group.
    (["0::/docker/abc"], v2(".", 5 * GB * B, 0), 2),
    # cgroup v1, the memory controller's hierarchy among others.
    (["5:cpu,cpuacct:/", "4:memory:/job", "0::/"], v1("job", 3 * GB * B, 0), 1),
    (["4:blkio,memory:/job"], v1("job", 8 * GB * B, 2 * GB * B, 1 * GB * B), 2),
    # v1 writes no limit as a number near 2^63.
    (["4:memory:/job"], {**v1("job", V1_UNLIMITED, GB * B), **v1(".", V1_UNLIMITED, GB * B)}, 4),
])
def test_jobs_follow_the_control_groups_limit(tmp_path, lines, files, expected):
    assert jobs(tmp_path, 4, 16 * GB, cgroup_lines=lines, files=files) == expected


@pytest.mark.parametrize("meminfo_text, files, expected", [
    # Numbers with leading zeros are decimal, not octal (08 is no octal number at all).
    ("MemAvailable:   0008388608 kB\n", {}, 3),
    ("MemAvailable:   0016777216 kB\n", {"box/memory.max": "0006442450944", "box/memory.current": "08",
                                         "box/memory.stat": "inactive_file 09"}, 2),
    # Numbers too long for the shell's arithmetic, or no number at all, say nothing.
    ("MemAvailable:   99999999999999999999999 kB\n", {}, 4),
    ("MemAvailable: lots\nMemAvailable: 1 kB\n", {"box/memory.max": "99999999999999999999999",
                                                  "box/memory.current": "1"}, 4),
    ("", {"box/memory.max": "6442450944", "box/memory.current": "99999999999999999999999"}, 4),
])
def test_odd_numbers_in_the_files_never_stop_the_script(tmp_path, meminfo_text, files, expected):
    assert jobs(tmp_path, 4, 0, cgroup_lines=["0::/box"], files=files, meminfo_text=meminfo_text) == expected
