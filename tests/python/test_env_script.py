"""scripts/env.sh sourced from scripts: the build folder comes from env.sh's own argument, never from the
arguments of the script that sources it."""
import os
import subprocess

import pytest

ENV_SH = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "env.sh"))


def fake_build(folder):
    """A build folder as env.sh recognises one: python/tessrin_swig.py."""
    os.makedirs(os.path.join(folder, "python"))
    open(os.path.join(folder, "python", "tessrin_swig.py"), "w").close()
    return folder


@pytest.mark.parametrize("body, expected", [
    # Without an argument of its own: TESSRIN_BUILD_DIR, whatever the script was given.
    ('source "$ENV_SH"', "default"),
    ('. "$ENV_SH"', "default"),
    ('shopt -s extdebug\nsource "$ENV_SH"', "default"),
    ('f() { source "$ENV_SH"; }\nf fa fb', "default"),
    # With an argument of its own: that folder.
    ('source "$ENV_SH" "$CHOSEN"', "chosen"),
    ('shopt -s extdebug\nsource "$ENV_SH" "$CHOSEN"', "chosen"),
    ('f() { source "$ENV_SH" "$CHOSEN"; }\nf fa', "chosen"),
])
def test_env_sh_sourced_from_a_script_with_arguments(tmp_path, body, expected):
    default = fake_build(str(tmp_path / "default"))
    chosen = fake_build(str(tmp_path / "chosen"))
    script = tmp_path / "run.sh"
    script.write_text("set -eu\n" + body + '\nprintf "%s\\n" "$PYTHONPATH"\n')
    env = dict(os.environ, TESSRIN_BUILD_DIR=default, ENV_SH=ENV_SH, CHOSEN=chosen)
    env.pop("PYTHONPATH", None)
    # The script's own first argument names a folder that holds no build.
    run = subprocess.run(["/bin/bash", str(script), str(tmp_path / "not-a-build"), "second"], env=env,
                         capture_output=True, text=True, timeout=30)
    assert run.returncode == 0, run.stderr
    assert run.stdout.splitlines()[-1] == os.path.join(default if expected == "default" else chosen, "python")
