"""The README's Python example runs and prints what the README shows."""

import re
import subprocess
import sys

from conftest import REPOSITORY


def test_readme_example_prints_its_output():
    readme = (REPOSITORY / "README.md").read_text()
    section = readme[readme.index("## Python: the package"):]
    example = re.search(r"```python\n(.*?)```\n\n```text\n(.*?)```", section, re.S)
    assert example, "the Python section has an example followed by its output"
    completed = subprocess.run([sys.executable, "-c", example.group(1)], cwd=REPOSITORY,
                               capture_output=True, text=True, check=True)
    assert completed.stdout == example.group(2)
