"""The bad-input probe and the file fuzzer stay runnable: a sample of each
(every 25th case) ends without a fault, and leaves nothing in the temporary
folder; with --folder its files stay in the folder named."""
import os
import re
import subprocess
import sys

import pytest

import tessrin_swig

SCRIPTS = os.path.join(os.path.dirname(__file__), "..", "..", "scripts")


@pytest.mark.parametrize("tool, title, named_folder", [("probe_bad_inputs.py", "bad-input probe", False),
                                                       ("fuzz_files.py", "file fuzzer", True)])
def test_a_sample_of_the_tool_finds_no_fault_and_leaves_no_file(tool, title, named_folder, tmp_path):
    tmp, folder = tmp_path / "tmp", tmp_path / "kept"
    tmp.mkdir()
    env = dict(os.environ, PYTHONPATH=os.path.dirname(os.path.abspath(tessrin_swig.__file__)), TMPDIR=str(tmp))
    args = [sys.executable, os.path.join(SCRIPTS, tool), "--every", "25"]
    if named_folder:
        args += ["--folder", str(folder)]
    run = subprocess.run(args, env=env, capture_output=True, text=True, timeout=600, cwd=str(tmp_path))
    assert run.returncode == 0, run.stdout + run.stderr
    summary = re.search(title + r": (\d+) cases; refused (\d+), bare 0, finite (\d+), non-finite 0, wrong 0, "
                                r"crash 0$", run.stdout, re.M)
    assert summary, run.stdout
    assert int(summary.group(1)) > 10
    assert os.listdir(str(tmp)) == []  # its own temporary folder is gone
    assert sorted(os.listdir(str(tmp_path))) == (["kept", "tmp"] if named_folder else ["tmp"])
    if named_folder:  # the saved files stay where the caller said
        assert any(name.endswith(".json") for name in os.listdir(str(folder)))


CHECK = os.path.join(SCRIPTS, "check-leftovers.sh")


def leftover_folders(tmp_path):
    """The folders the check lists, and its arguments and environment."""
    src, build, work, system_tmp, home = (tmp_path / n for n in ("src", "src/build", "work", "system-tmp", "home"))
    for folder in (src, build, work, system_tmp, home, home / ".cache", home / ".config"):
        folder.mkdir()
    args = [str(src), str(build), str(work), str(tmp_path / "listing.txt"), str(tmp_path / "test-tmp")]
    return args, dict(os.environ, TMPDIR=str(system_tmp), HOME=str(home)), work, system_tmp


@pytest.mark.parametrize("left, named", [(None, None), ("test-tmp/x.json", "x.json"),
                                         ("system-tmp/tessrin-fuzz-abc", "tessrin-fuzz-abc"),
                                         ("system-tmp/pytest-of-someone", "pytest-of-someone"),
                                         ("work/dump.json", "dump.json"),
                                         ("home/.cache/matplotlib", "home/.cache/matplotlib"),
                                         ("home/.config/matplotlib", "home/.config/matplotlib"),
                                         ("home/.matplotlib", "home/.matplotlib")])
def test_the_leftover_check_sees_files_left_in_each_folder(left, named, tmp_path):
    args, env, _, system_tmp = leftover_folders(tmp_path)
    (system_tmp / "unrelated").mkdir()  # other programs' entries are not ours to judge
    subprocess.run([CHECK, "record"] + args, env=env, check=True)
    assert os.listdir(str(tmp_path / "test-tmp")) == []
    (system_tmp / "unrelated" / "new").write_text("")
    if left:
        (tmp_path / left).write_text("") if "." in left else (tmp_path / left).mkdir()
    run = subprocess.run([CHECK, "compare"] + args, env=env, capture_output=True, text=True)
    if named:
        assert run.returncode == 1 and named in run.stdout, run.stdout
    else:
        assert run.returncode == 0, run.stdout + run.stderr
        assert not (tmp_path / "test-tmp").exists()


def test_the_leftover_check_leaves_other_runs_entries_of_the_temporary_folder_alone(tmp_path):
    args, env, work, system_tmp = leftover_folders(tmp_path)
    (system_tmp / "tessrin_other_run_done").mkdir()
    (work / "kept.json").write_text("")
    holders = []

    def held_folder(name):
        """A new folder that a running process works in, as another run's test does."""
        (system_tmp / name).mkdir()
        holders.append(subprocess.Popen(["sleep", "60"], cwd=str(system_tmp / name)))

    try:
        # Another run's folder vanishes, and a running one works in a new folder.
        subprocess.run([CHECK, "record"] + args, env=env, check=True)
        (system_tmp / "tessrin_other_run_done").rmdir()
        held_folder("tessrin_other_run_going")
        run = subprocess.run([CHECK, "compare"] + args, env=env, capture_output=True, text=True)
        assert run.returncode == 0, run.stdout + run.stderr
        # A new folder that no process holds is this run's leftover, and the only one named.
        subprocess.run([CHECK, "record"] + args, env=env, check=True)
        held_folder("tessrin_another_run_going")
        (system_tmp / "tessrin_left_by_this_run").mkdir()
        run = subprocess.run([CHECK, "compare"] + args, env=env, capture_output=True, text=True)
        assert run.returncode == 1, run.stdout
        assert run.stdout.endswith("\n\t" + str(system_tmp / "tessrin_left_by_this_run") + "\n"), run.stdout
    finally:
        for holder in holders:
            holder.kill()
            holder.wait()
    # What vanished from the working folder is still named.
    subprocess.run([CHECK, "record"] + args, env=env, check=True)
    (work / "kept.json").unlink()
    run = subprocess.run([CHECK, "compare"] + args, env=env, capture_output=True, text=True)
    assert run.returncode == 1 and "\n" + str(work / "kept.json") in run.stdout, run.stdout
