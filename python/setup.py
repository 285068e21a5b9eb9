"""Builds the extension module zvuiutil._zvuiutil with the repository's CMake project.

The module links the library and its analysis service (ZVUIService/), built from the checkout
this folder sits in. CMAKE_BUILD_PARALLEL_LEVEL sets the build parallelism (default: the number of
cores).
"""

import os
import pathlib
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

REPOSITORY = pathlib.Path(__file__).resolve().parent.parent


class CMakeExtension(Extension):
    """An extension module that CMake builds; setuptools compiles nothing itself."""

    def __init__(self, name: str) -> None:
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    """Configures and builds the CMake target of the module, then copies it into place."""

    def build_extension(self, ext: Extension) -> None:
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake", "-S", str(REPOSITORY), "-B", str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            "-DZVUI_BUILD_PYTHON=ON", "-DZVUI_BUILD_TOOLS=OFF",
            "-DZVUI_BUILD_TESTS=OFF", "-DZVUI_BUILD_BENCH=OFF",
            f"-DPython_EXECUTABLE={sys.executable}",
        ]
        jobs = os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL") or str(os.cpu_count() or 1)
        subprocess.run(configure, check=True)
        subprocess.run(["cmake", "--build", str(build), "--target", "_zvuiutil", "-j", jobs],
                       check=True)
        built = build / "python" / pathlib.Path(self.get_ext_filename(ext.name)).name
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(ext_modules=[CMakeExtension("zvuiutil._zvuiutil")], cmdclass={"build_ext": CMakeBuild})
