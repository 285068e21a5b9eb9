"""The type stubs match the compiled module, and a type checker catches wrong calls with them."""

import pathlib
import subprocess
import sys
import textwrap

import pytest

# The type checker reads the stubs and the module: nothing for a sanitizer to watch.
pytestmark = pytest.mark.not_for_sanitizers

HERE = pathlib.Path(__file__).resolve().parent


def run(*arguments: str, cwd: pathlib.Path) -> subprocess.CompletedProcess:
    return subprocess.run([sys.executable, "-m", *arguments], cwd=cwd, capture_output=True,
                          text=True, check=False)


def test_stubs_match_the_module(tmp_path):
    completed = run("mypy.stubtest", "zvuiutil._zvuiutil",
                    "--allowlist", str(HERE / "stubtest-allowlist.txt"), cwd=tmp_path)
    assert completed.returncode == 0, completed.stdout + completed.stderr


def test_package_type_checks_with_its_stubs(tmp_path):
    completed = run("mypy", "--no-incremental", "--disallow-untyped-defs",
                    "--disallow-incomplete-defs", "-p", "zvuiutil", cwd=tmp_path)
    assert completed.returncode == 0, completed.stdout + completed.stderr


def test_type_checker_accepts_right_calls_and_reports_wrong_ones(tmp_path):
    (tmp_path / "usage.py").write_text(textwrap.dedent("""\
        import pathlib
        import numpy as np
        import zvuiutil

        result = zvuiutil.analyze(pathlib.Path("a.png"), max_pixels=10)
        hex_value: str = result.background_color.hex
        ratio: float = result.contrast_with_background["textPrimaryColor"]
        pixels = np.zeros((2, 2, 3), np.uint8)
        for item in zvuiutil.analyze_many([b"data", pixels, "b.png"], jobs=2):
            if isinstance(item, zvuiutil.ImageAnalysis):
                size: int = item.width * item.height
            else:
                reason: str = item.error
                error: zvuiutil.AnalysisError = item.exception()
        light: bool = zvuiutil.is_light(zvuiutil.Color(0.5, 0.5, 0.5))
        zvuiutil.analyze("a.png", 10)
        result.background_colour
        zvuiutil.contrast(1, 2)
        zvuiutil.analyze_many(["a.png"], jobs="all")
    """))
    completed = run("mypy", "--strict", "--no-incremental", "usage.py", cwd=tmp_path)
    lines = [line.split(":")[1] for line in completed.stdout.splitlines()
             if ": error:" in line]
    assert sorted(set(lines), key=int) == ["16", "17", "18", "19"], completed.stdout
