"""The package page's example runs and prints what the page shows; the metadata points to the page."""

import re
import subprocess
import sys
import tomllib

import pytest
from conftest import REPOSITORY

# The page and the metadata: the calls the example makes are covered by the other tests.
pytestmark = pytest.mark.not_for_sanitizers


def test_page_example_prints_its_output():
    page = (REPOSITORY / "python/README.md").read_text()
    example = re.search(r"```python\n(.*?)```\n\n```text\n(.*?)```", page, re.S)
    assert example, "the page has an example followed by its output"
    completed = subprocess.run([sys.executable, "-c", example.group(1)], cwd=REPOSITORY,
                               capture_output=True, text=True, check=True)
    assert completed.stdout == example.group(2)


def test_package_metadata_names_the_page_and_pybind11():
    pyproject = tomllib.loads((REPOSITORY / "python/pyproject.toml").read_text())
    assert pyproject["project"]["readme"] == "README.md"
    assert "pybind11>=2.10" in pyproject["build-system"]["requires"]
