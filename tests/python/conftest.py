import os
import sys

# The module lives in the build folder; CTest sets PYTHONPATH, this covers a
# direct pytest run from the source tree.
_default = os.path.join(os.path.dirname(__file__), "..", "..", "build", "python")
if not any(os.path.exists(os.path.join(p, "tessrin_swig.py")) for p in sys.path):
    sys.path.insert(0, os.path.abspath(_default))

import pytest


@pytest.hookimpl(tryfirst=True)
def pytest_configure(config):
    """pytest's folders go into the build folder (pytest-tmp beside the module's
    folder) unless --basetemp says where, never into the system's temporary folder.
    The libraries the tests load keep their caches and settings there too, not in
    the home folder: matplotlib (an example plots) in build/matplotlib, what
    follows the XDG folders (fontconfig's cache, for one) in build/xdg."""
    try:
        import tessrin_swig
    except ImportError:  # no build: the tests' own imports say so
        return
    build = os.path.dirname(os.path.dirname(os.path.abspath(tessrin_swig.__file__)))
    os.environ["MPLCONFIGDIR"] = os.path.join(build, "matplotlib")
    os.environ["XDG_CACHE_HOME"] = os.path.join(build, "xdg", "cache")
    os.environ["XDG_CONFIG_HOME"] = os.path.join(build, "xdg", "config")
    if config.option.basetemp is None:
        config.option.basetemp = os.path.join(build, "pytest-tmp")
    # pytest makes the folder itself, but not the folders above it: CTest's
    # entries each name a folder inside pytest-tmp.
    os.makedirs(os.path.dirname(os.path.abspath(str(config.option.basetemp))), exist_ok=True)


@pytest.fixture(autouse=True)
def _work_in_tmp_path(tmp_path, monkeypatch):
    """Every test works in its own temporary folder: a failed pricing or
    calibration dumps its inputs into the working folder, which must never be
    the source tree or the folder the tests were started from."""
    monkeypatch.chdir(tmp_path)
