"""Saves and CSV files reach what the user named (links, pipes, devices),
and documents the reader cannot carry are refused with a clear error."""
import os
import re
import subprocess
import sys
import threading
import time

import pytest

import tessrin_swig as ts


def read(path):
    with open(path) as f:
        return f.read()


@pytest.fixture
def quiet(tmp_path):
    ts.Logger.setLogFile(str(tmp_path / "log.txt"))
    yield
    ts.Logger.setLogFile("")  # back to standard error


@pytest.fixture
def table():
    t = ts.DataTable("t")
    t.addDoubleColumn("x", [1.5, 2.0])
    t.addStringColumn("y", ["p", "q"])
    return t


def read_pipe_while(path, action):
    """Everything written into the pipe at `path` while `action` runs. The
    pipe is opened for reading and writing without blocking, so a writer that
    wrongly replaced it would leave this empty instead of hanging."""
    fd = os.open(path, os.O_RDWR | os.O_NONBLOCK)
    chunks = []
    returned = threading.Event()

    def run():
        while True:
            finished = returned.is_set()
            try:
                chunks.append(os.read(fd, 65536))
            except BlockingIOError:
                if finished:
                    return
                time.sleep(0.001)

    reader = threading.Thread(target=run)
    reader.start()
    try:
        action()
    finally:
        returned.set()
        reader.join()
        os.close(fd)
    return b"".join(chunks).decode()


def test_links_stay_and_their_targets_receive_the_file(table, tmp_path):
    os.symlink("target.csv", str(tmp_path / "link.csv"))
    os.symlink("created.json", str(tmp_path / "dangling.json"))
    table.writeCSV(str(tmp_path / "link.csv"))
    ts.DataTable.save(str(tmp_path / "dangling.json"), table)
    assert os.readlink(str(tmp_path / "link.csv")) == "target.csv"
    assert os.readlink(str(tmp_path / "dangling.json")) == "created.json"
    assert read(str(tmp_path / "target.csv")) == "1.50000000;p\n2.00000000;q"
    assert ts.DataTable.load(str(tmp_path / "created.json")).getHeaderInformations() == "x;y"
    assert sorted(os.listdir(str(tmp_path))) == ["created.json", "dangling.json", "link.csv", "target.csv"]


def test_longest_file_name(table, tmp_path):
    path = str(tmp_path / ("n" * 255))
    ts.DataTable.save(path, table)
    ts.DataTable.save(path, table)
    assert ts.DataTable.load(path).nRows() == 2
    assert os.listdir(str(tmp_path)) == ["n" * 255]


def test_pipes_are_written_in_place(table, tmp_path):
    fifo = str(tmp_path / "pipe")
    os.mkfifo(fifo)
    assert read_pipe_while(fifo, lambda: table.writeCSV(fifo)) == "1.50000000;p\n2.00000000;q"
    regular = str(tmp_path / "regular.json")
    ts.DataTable.save(regular, table)
    assert read_pipe_while(fifo, lambda: ts.DataTable.save(fifo, table)) == read(regular)
    assert sorted(os.listdir(str(tmp_path))) == ["pipe", "regular.json"]
    assert os.path.exists(fifo) and not os.path.isfile(fifo)


def test_a_full_device_raises(table, tmp_path, quiet):
    # A device node of the test's own (the full device's numbers), never the
    # system's, so that nothing of the system can be replaced.
    full = str(tmp_path / "full")
    try:
        os.mknod(full, 0o666 | 0o020000, os.makedev(1, 7))
    except OSError:
        pytest.skip("no device node can be made here")
    for write in (lambda: table.writeCSV(full), lambda: ts.DataTable.save(full, table)):
        with pytest.raises(RuntimeError, match="^Exception Writing file '" + re.escape(full) +
                           "' failed: No space left on device"):
            write()
    assert os.major(os.stat(full).st_rdev) == 1 and os.minor(os.stat(full).st_rdev) == 7


def test_deep_nesting_raises_instead_of_killing_the_process(tmp_path):
    path = str(tmp_path / "deep.json")
    with open(path, "w") as f:
        f.write("[" * 150000)
    # In a child process, so that a crash would fail this test only.
    code = (
        "import tessrin_swig as ts, sys\n"
        "try:\n"
        "    ts.DataTable.load(sys.argv[1])\n"
        "except RuntimeError as e:\n"
        "    print(str(e))\n"
    )
    done = subprocess.run([sys.executable, "-c", code, path], capture_output=True, text=True, env=os.environ)
    assert done.returncode == 0, done.stderr
    assert re.match(
        r"^Exception JSON file '" + re.escape(path) + r"' nests arrays and objects deeper than 512 levels "
        r"\(at byte 512\): refused: JsonArchive\.cpp, \(\d+\)$",
        done.stdout.strip(),
    ), done.stdout


def test_ragged_saved_table_is_refused_at_load(table, tmp_path, quiet):
    path = str(tmp_path / "table.json")
    ts.DataTable.save(path, table)
    text = read(path)
    with open(path, "w") as f:
        f.write(text.replace('"q"', '"q",\n"r"', 1))
    # The table's own check, after the file and before the place.
    with pytest.raises(RuntimeError, match=r"^JSON file '" + re.escape(path) + r"': Exception DataTable columns differ "
                                           r"in length: column y has 3 values, column x has 2: .*, at value0\.ptr_wrapper"
                                           r"\.data$"):
        ts.DataTable.load(path)


def test_texts_with_a_nul_character_are_refused_on_saving(tmp_path, quiet):
    t = ts.DataTable("t")
    t.addStringColumn("y", ["a\x00b"])
    assert t.getCellInformation(0, 0) == "a\x00b"
    path = str(tmp_path / "keep.json")
    with open(path, "w") as f:
        f.write("old")
    message = r'^Exception Cannot write the text "a\\u0000b" into a JSON document: it holds a NUL character'
    with pytest.raises(RuntimeError, match=message):
        ts.DataTable.save(path, t)
    with pytest.raises(RuntimeError, match=message):
        ts.Clonable.getString(t)
    assert read(path) == "old"
    assert sorted(os.listdir(str(tmp_path))) == ["keep.json", "log.txt"]


def test_standard_output_through_a_link_is_written_through(tmp_path):
    # As /dev/stdout leads to /proc/self/fd/1: a link of the test's own to the
    # child's standard output, which the test reads as a pipe.
    link = str(tmp_path / "stdout")
    os.symlink("/proc/self/fd/1", link)
    code = (
        "import tessrin_swig as ts, sys\n"
        "t = ts.DataTable('t')\n"
        "t.addStringColumn('y', ['p', 'q'])\n"
        "print('before', flush=True)\n"
        "t.writeCSV(sys.argv[1])\n"
    )
    done = subprocess.run([sys.executable, "-c", code, link], capture_output=True, text=True, env=os.environ)
    assert done.returncode == 0, done.stderr
    assert done.stdout == "before\np\nq"
    assert os.readlink(link) == "/proc/self/fd/1"
    assert os.listdir(str(tmp_path)) == ["stdout"]
