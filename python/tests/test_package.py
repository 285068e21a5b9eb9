"""The package's version is the library's, and importing it binds NumPy at once."""

import subprocess
import sys
import tomllib

import pytest
from conftest import REPOSITORY

import zvuiutil

# Metadata and import checks: nothing of the module's code for a sanitizer to watch.
pytestmark = pytest.mark.not_for_sanitizers


def test_version_is_the_librarys_and_the_projects(zvui_tool):
    printed = subprocess.run([zvui_tool, "--version"], capture_output=True, text=True,
                             check=True).stdout
    project = tomllib.loads((REPOSITORY / "python/pyproject.toml").read_text())["project"]
    assert f"zvui {zvuiutil.__version__}" == printed.strip()
    assert project["version"] == zvuiutil.__version__


def test_importing_the_package_imports_numpy():
    script = "import sys, zvuiutil; print('numpy.core.multiarray' in sys.modules)"
    completed = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                               check=True)
    assert completed.stdout == "True\n"
