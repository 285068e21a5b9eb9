"""Where zvui-dask writes its lines, whole or not at all: standard output, a local file, or an
fsspec URL."""

from __future__ import annotations

import io
import os
import sys
import tempfile
import uuid
from typing import TextIO, Union

import fsspec.implementations.local  # type: ignore[import]  # (no type hints)

from .fetch import (FetchSettings, UnsupportedURL, failure_reason, file_system,
                    protocol_of)
from .inputs import is_url

__all__ = ["FileOutput", "ObjectOutput", "OutputError", "open_output"]


class OutputError(Exception):
    """The output cannot be written: its message names it and says why, and what is left."""


def write_whole(stream: TextIO, text: str) -> None:
    """Writes the text to the stream's file to its end. A reader that goes away mid-write raises
    BrokenPipeError here: the text stream's own write can drop the rest of a partial write."""
    stream.flush()
    try:
        descriptor = stream.fileno()
    except (AttributeError, io.UnsupportedOperation):  # a stream with no file (tests, notebooks)
        stream.write(text)
        stream.flush()
        return
    rest = memoryview(text.encode(stream.encoding or "utf-8"))
    while rest:
        rest = rest[os.write(descriptor, rest):]


class FileOutput:
    """Standard output (-), a device or pipe written as it is, or a file written to a temporary
    file in its folder and renamed over it once whole."""

    def __init__(self, path: str) -> None:
        self.target = path
        self.in_place = path == "-" or (os.path.exists(path) and not os.path.isfile(path))
        folder = os.path.dirname(path) or "."
        if not self.in_place and not os.path.isdir(folder):
            raise OutputError(f"{path}: its folder does not exist")
        if not self.in_place and not os.access(folder, os.W_OK | os.X_OK):
            raise OutputError(f"{path}: its folder cannot be written")

    def write(self, text: str) -> None:
        try:
            if self.target == "-":
                write_whole(sys.stdout, text)
            elif self.in_place:
                with open(self.target, "w", encoding="utf-8") as stream:
                    stream.write(text)
            else:
                self._replace(text)
        except OSError as error:
            name = "standard output" if self.target == "-" else self.target
            raise OutputError(f"{name}: {error.strerror}") from None

    def discard(self) -> str:
        """Nothing to take back: nothing is written before write()."""
        return "the output was not written"

    def _replace(self, text: str) -> None:
        folder, name = os.path.split(self.target)
        descriptor, temporary = tempfile.mkstemp(prefix=f".{name}.", suffix=".tmp",
                                                 dir=folder or ".")
        try:
            with open(descriptor, "w", encoding="utf-8") as stream:
                stream.write(text)
            os.chmod(temporary, 0o666 & ~current_umask())
            os.replace(temporary, self.target)
        except BaseException:
            os.unlink(temporary)
            raise


def current_umask() -> int:
    mask = os.umask(0)
    os.umask(mask)
    return mask


class ObjectOutput:
    """An fsspec URL, written as a temporary object beside it (.NAME.RANDOM.tmp) then moved over
    it: a rename where the protocol has one, else a copy and a delete (object stores, whose copy
    is whole). The temporary object is made empty at once, so that a target that cannot be
    written fails the run before the batch; it is removed on failure, and a failure that leaves it
    says so."""

    def __init__(self, url: str, settings: FetchSettings) -> None:
        self.target = url
        self.protocol = protocol_of(url)
        self.timeout = settings.timeout
        try:
            self.fs, self.path = file_system(url, settings)
        except UnsupportedURL as error:
            raise OutputError(str(error)) from None
        folder, _, name = self.path.rpartition("/")
        self.temporary = f"{folder}/.{name}.{uuid.uuid4().hex}.tmp" if folder else \
            f".{name}.{uuid.uuid4().hex}.tmp"
        try:
            self.fs.pipe_file(self.temporary, b"")
        except Exception as error:  # every backend raises its own
            raise OutputError(f"{url}: cannot be written ({self.reason(error)})") from None

    def reason(self, error: BaseException) -> str:
        if isinstance(error, NotImplementedError):
            return f"fsspec's {self.protocol} protocol cannot write"
        return failure_reason(error, self.protocol, self.timeout)[0]

    def write(self, text: str) -> None:
        try:
            self.fs.pipe_file(self.temporary, text.encode("utf-8"))
            self.fs.mv(self.temporary, self.path)
        except Exception as error:
            reason = self.reason(error)
            raise OutputError(f"{self.target}: {reason}; {self.discard()}") from None

    def discard(self) -> str:
        """Removes the temporary object; says whether it is left."""
        try:
            if self.fs.exists(self.temporary):
                self.fs.rm_file(self.temporary)
        except Exception:
            return f"{self.fs.unstrip_protocol(self.temporary)} is left behind"
        return "the output was not written"


def open_output(target: str, settings: FetchSettings) -> Union[FileOutput, ObjectOutput]:
    """The output for `-o TARGET`: - and plain paths (file:// URLs too) as files, other URLs
    through fsspec with the storage options of `settings`. Raises OutputError."""
    if not is_url(target):
        return FileOutput(target)
    if protocol_of(target) in ("file", "local"):
        return FileOutput(fsspec.implementations.local.LocalFileSystem._strip_protocol(target))
    return ObjectOutput(target, settings)
