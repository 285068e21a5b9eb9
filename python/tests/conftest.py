"""Shared fixtures: the zvui tool, the samples and generated images, and the tool's records."""

import os
import pathlib
import subprocess

import pytest

import pngfiles

REPOSITORY = pathlib.Path(__file__).resolve().parents[2]

#: For tests of allocations that fail: a sanitizer's allocator (preloaded for a sanitizer build's
#: module, and inherited by the tool) aborts on a request beyond its maximum instead.
allocations_can_fail = pytest.mark.skipif(
    any(runtime in os.environ.get("LD_PRELOAD", "") for runtime in ("libasan", "libtsan")),
    reason="a sanitizer's allocator aborts on a request beyond its maximum")


@pytest.fixture(scope="session")
def zvui_tool() -> pathlib.Path:
    """The zvui executable: $ZVUI_TOOL, else build/tools/zvui/zvui of the repository."""
    tool = pathlib.Path(os.environ.get("ZVUI_TOOL", REPOSITORY / "build/tools/zvui/zvui"))
    if not os.access(tool, os.X_OK):
        pytest.fail(f"the zvui tool is needed at {tool} (build it, or set ZVUI_TOOL)")
    return tool


@pytest.fixture(scope="session")
def samples() -> list[pathlib.Path]:
    """The sample artworks of the repository."""
    return sorted(p for p in (REPOSITORY / "samples").iterdir() if p.suffix != ".md")


@pytest.fixture(scope="session")
def generated(tmp_path_factory) -> list[pathlib.Path]:
    """Forty generated PNG images."""
    return pngfiles.write_generated(tmp_path_factory.mktemp("generated"), 40)


@pytest.fixture(scope="session")
def zvui_lines(zvui_tool):
    """The lines `zvui analyze --format jsonl` prints for some paths (its exit status aside)."""

    def run(paths, *options: str) -> list[str]:
        completed = subprocess.run(
            [zvui_tool, "analyze", "--format", "jsonl", *options, *map(str, paths)],
            capture_output=True, check=False)
        assert completed.returncode in (0, 1), completed.stderr
        return completed.stdout.decode().splitlines()

    return run
