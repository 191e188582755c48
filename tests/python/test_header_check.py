"""The header self-containment check (scripts/check-headers.sh): it checks
headers in chains of units, and must still name exactly the headers that do
not compile on their own."""
import os
import re
import runpy
import subprocess

import pytest

SCRIPTS = os.path.join(os.path.dirname(__file__), "..", "..", "scripts")
PLANNER = runpy.run_path(os.path.join(SCRIPTS, "header-chains.py"))

# A small library: b and c build on a, e on c and d; d uses std::vector but
# includes only a (which does not bring <vector>): it compiles after b, never alone.
TREE = {
    "X/a.h": '#pragma once\n#include <string>\nstruct A { std::string s; };\n',
    "X/b.h": '#pragma once\n#include <vector>\n#include "X/a.h"\nstruct B { A a; std::vector<int> v; };\n',
    "X/c.h": '#pragma once\n#include "X/b.h"\nstruct C { B b; };\n',
    "X/d.h": '#pragma once\n#include "X/a.h"\nstruct D { A a; std::vector<int> v; };\n',
    "X/e.h": '#pragma once\n#include "X/c.h"\n#include "X/d.h"\nstruct E { C c; D d; };\n',
}


def write_tree(root, files):
    for name, text in files.items():
        path = root / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text)


def run_check(root, mode="all"):
    return subprocess.run(["bash", os.path.join(SCRIPTS, "check-headers.sh"), "c++", str(root)],
                          capture_output=True, text=True, timeout=300,
                          env=dict(os.environ, TESSRIN_JOBS="2", TESSRIN_HEADER_CHECK=mode))


def failing_headers(output):
    return sorted(re.findall(r"^(\S+) does not compile on its own", output, re.M))


@pytest.mark.parametrize("case, files, failing", [
    # d without <vector>: only d is named, though e (which includes it after b) compiles alone.
    ("missing standard include", {}, ["X/d.h"]),
    ("all self-contained", {"X/d.h": TREE["X/d.h"].replace('#include "X/a.h"', '#include <vector>\n#include "X/a.h"')},
     []),
    # A header that relies on the header its includer puts before it.
    ("relies on its includer", {"X/f.h": '#pragma once\nstruct F { C c; };\n',
                                "X/g.h": '#pragma once\n#include "X/c.h"\n#include "X/f.h"\n'}, ["X/d.h", "X/f.h"]),
    # A warning counts as a failure.
    ("warns", {"X/w.h": '#pragma once\ninline int w(int unused) { return 1; }\n'}, ["X/d.h", "X/w.h"]),
    # Two headers on an include cycle: q compiles alone, p does not (q's body
    # comes first and needs P); after q, p would be skipped and pass.
    ("include cycle", {"X/p.h": '#pragma once\nstruct Q;\n#include "X/q.h"\nstruct P { Q* q; };\n',
                       "X/q.h": '#pragma once\n#include "X/p.h"\nstruct Q { P p; };\n'}, ["X/d.h", "X/p.h"]),
])
def test_check_names_exactly_the_headers_that_do_not_compile_alone(tmp_path, case, files, failing):
    write_tree(tmp_path, {**TREE, **files})
    result = run_check(tmp_path)
    assert failing_headers(result.stdout) == failing, result.stdout + result.stderr
    assert result.returncode == (1 if failing else 0)
    count = len({**TREE, **files})
    if failing:
        assert f"Headers: {len(failing)} of {count} fail to compile alone." in result.stdout
    else:
        assert f"Headers: all {count} compile on their own" in result.stdout


def closure_of(root, header, known):
    seen, todo = set(), [header]
    while todo:
        for i in re.findall(r'^\s*#\s*include\s*"([^"]+)"', (root / todo.pop()).read_text(), re.M):
            if i in known and i not in seen:
                seen.add(i)
                todo.append(i)
    return seen


def test_chains_of_the_library_cover_each_header_once_and_each_includes_its_predecessors():
    import pathlib
    root = pathlib.Path(SCRIPTS).parent / "libs"
    chains = PLANNER["plan"](str(root))
    headers = sorted(str(p.relative_to(root)) for p in root.rglob("*.h"))
    members = [h for chain in chains for h in chain]
    assert sorted(members) == headers
    known = set(headers)
    for chain in chains:
        for k, h in enumerate(chain[1:], start=1):
            closure = closure_of(root, h, known)
            assert h not in closure and set(chain[:k]) <= closure, chain
    # The point of the chains: far fewer units than headers.
    assert len(chains) < 0.75 * len(headers)


def git(cwd, *args):
    subprocess.run(["git", "-c", "user.name=Tessrin", "-c", "user.email=tessrin@example.invalid", *args],
                   cwd=cwd, check=True, capture_output=True)


def test_changed_mode_checks_the_changed_headers_and_their_includers(tmp_path):
    # The library with d.h not self-contained, committed upstream and cloned.
    upstream = tmp_path / "upstream"
    write_tree(upstream, TREE)
    git(upstream, "init", "-q", "-b", "main")
    git(upstream, "add", ".")
    git(upstream, "commit", "-q", "-m", "library")
    git(tmp_path, "clone", "-q", str(upstream), "clone")
    clone = tmp_path / "clone"

    # Nothing changed: nothing to check, though the full check fails.
    result = run_check(clone, "changed")
    assert result.returncode == 0 and failing_headers(result.stdout) == [], result.stdout + result.stderr
    assert failing_headers(run_check(clone, "all").stdout) == ["X/d.h"]

    # c changed (uncommitted): c and e are checked, and compile alone.
    (clone / "X/c.h").write_text(TREE["X/c.h"] + "// changed\n")
    result = run_check(clone, "changed")
    assert result.returncode == 0 and "headers changed against" in result.stdout, result.stdout + result.stderr

    # a changed and committed: every header includes it, so d is checked and fails.
    (clone / "X/a.h").write_text(TREE["X/a.h"] + "// changed\n")
    git(clone, "commit", "-q", "-am", "change a")
    result = run_check(clone, "changed")
    assert failing_headers(result.stdout) == ["X/d.h"] and result.returncode == 1, result.stdout + result.stderr

    # A new header that does not compile alone is checked too.
    (clone / "X/n.h").write_text('#pragma once\nstruct N { std::vector<int> v; };\n')
    assert failing_headers(run_check(clone, "changed").stdout) == ["X/d.h", "X/n.h"]


def test_affected_headers_are_the_changed_ones_and_their_includers(tmp_path):
    write_tree(tmp_path, TREE)
    assert PLANNER["affected"](str(tmp_path), ["X/c.h"]) == {"X/c.h", "X/e.h"}
    assert PLANNER["affected"](str(tmp_path), ["X/d.h", "X/gone.h"]) == {"X/d.h", "X/e.h"}
    assert PLANNER["affected"](str(tmp_path), ["X/a.h"]) == set(TREE)
