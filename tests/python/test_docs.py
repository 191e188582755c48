"""Every code block of the README and of docs/ runs, so that no page goes stale:
the Python blocks of a page run in order in one namespace (a later block may
use what an earlier one made), each shell block runs in bash from the source
tree with the module's build folder as TESSRIN_BUILD_DIR; both may import
the examples. A block in any other
language, or none, is refused: a page shows only what the tests run. Each page
also links only to files that exist."""
import glob
import os
import re
import subprocess

import pytest

import tessrin_swig as ts

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
PAGES = sorted([os.path.join(ROOT, "README.md")] + glob.glob(os.path.join(ROOT, "docs", "*.md")))
FENCE = re.compile(r"^( *)```(\w*)\n(.*?)^\1```$", re.M | re.S)


def code_blocks(text):
    """(language, code) of each fenced block, its indentation taken off."""
    blocks = []
    for indent, language, body in FENCE.findall(text):
        lines = [line[len(indent):] if line.startswith(indent) else line.lstrip() for line in body.splitlines()]
        blocks.append((language, "\n".join(lines) + "\n"))
    return blocks


def test_code_blocks_are_found_with_their_language_and_indentation():
    text = "a\n```python\nx = 1\n```\n- item\n\n  ```sh\n  echo hi\n    echo more\n  ```\n"
    assert code_blocks(text) == [("python", "x = 1\n"), ("sh", "echo hi\n  echo more\n")]


def page_id(path):
    return os.path.relpath(path, ROOT)


@pytest.mark.parametrize("page", PAGES, ids=page_id)
def test_every_code_block_of_the_page_runs(page, tmp_path, capsys, monkeypatch):
    # A reader runs the blocks from the source tree, where a block may import an
    # example; here they run in an empty folder of their own.
    monkeypatch.syspath_prepend(os.path.join(ROOT, "examples"))
    with open(page, encoding="utf-8") as f:
        blocks = code_blocks(f.read())
    namespace = {"__name__": "docs"}
    build = os.path.dirname(os.path.dirname(os.path.abspath(ts.__file__)))
    try:
        for k, (language, code) in enumerate(blocks):
            where = "%s, block %d" % (page_id(page), k + 1)
            if language == "python":
                exec(compile(code, where, "exec"), namespace)
            elif language == "sh":
                env = dict(os.environ, TESSRIN_BUILD_DIR=build, TMPDIR=str(tmp_path))
                run = subprocess.run(["bash", "-euo", "pipefail", "-c", code], cwd=ROOT, env=env,
                                     capture_output=True, text=True, timeout=120)
                assert run.returncode == 0, "%s: %s%s" % (where, run.stdout, run.stderr)
            else:
                pytest.fail("%s: a block in '%s'; pages hold python or sh blocks only" % (where, language))
    finally:
        ts.Logger.setLogLevel("ERROR")
    capsys.readouterr()
    assert os.listdir(str(tmp_path)) == []  # a block leaves no file in its working folder


def anchors(path):
    """The anchors of a page's headings, as a Markdown viewer makes them."""
    with open(path, encoding="utf-8") as f:
        headings = re.findall(r"^#+ (.*)$", f.read(), re.M)
    return {re.sub(r"[^\w\- ]", "", h.strip().lower()).replace(" ", "-") for h in headings}


def test_anchors_are_made_as_a_viewer_makes_them(tmp_path):
    page = tmp_path / "p.md"
    page.write_text("# Bonds\n## Schedules, frequencies and day counters\n### The local-correlation calibration (C++ only)\n")
    assert anchors(str(page)) == {"bonds", "schedules-frequencies-and-day-counters",
                                  "the-local-correlation-calibration-c-only"}


@pytest.mark.parametrize("page", PAGES, ids=page_id)
def test_every_link_of_the_page_names_a_file_and_heading_that_exist(page):
    with open(page, encoding="utf-8") as f:
        text = f.read()
    folder = os.path.dirname(page)
    for target, anchor in re.findall(r"\]\(([^)#\s]*)(?:#([^)]*))?\)", text):
        if re.match(r"\w+://", target):
            continue
        path = os.path.join(folder, target) if target else page
        assert os.path.exists(path), "%s links to %s" % (page_id(page), target)
        if anchor:
            assert anchor in anchors(path), "%s links to %s#%s" % (page_id(page), target, anchor)
    for example in re.findall(r"`(examples/[\w.]+\.py)", text):
        assert os.path.exists(os.path.join(ROOT, example)), "%s names %s" % (page_id(page), example)
