"""The inputs of a batch: plain paths found as the zvui tool finds them, fsspec URLs listed where
their protocol can list folders, and what a worker makes of each before it analyses it."""

from __future__ import annotations

import dataclasses
import os
import re
import sys
import urllib.parse
from typing import Iterable, Optional, Sequence, Union

from ._zvuiutil import AnalysisFailure, find_images
from .fetch import FetchSettings, failure_reason, fetch_all, file_system, protocol_of

__all__ = [
    "Item", "RemoteImage", "ShippedImage", "file_of", "find_inputs",
    "has_image_extension", "is_url", "read_list", "ship", "to_sources",
]

#: The extensions the tool searches folders for, lower case.
IMAGE_EXTENSIONS = frozenset({"png", "jpg", "jpeg", "jpe", "webp", "gif", "avif"})

#: The tool's reason for a folder without images.
NO_IMAGES = "no PNG, JPEG, WebP, GIF or AVIF images in this folder"

_URL = re.compile(r"[A-Za-z][A-Za-z0-9+.-]*://")


@dataclasses.dataclass(frozen=True)
class RemoteImage:
    """An image a worker fetches through fsspec; `url` is its name in the records."""

    url: str


@dataclasses.dataclass(frozen=True)
class ShippedImage:
    """An image whose bytes travel with its task, read by the client at the path `name`."""

    name: str
    data: bytes


#: One image of a batch: a path the workers open, a failure found already, or one of the above.
Item = Union[str, AnalysisFailure, RemoteImage, ShippedImage]

#: What analyze_many takes of an item.
Source = Union[str, bytes, AnalysisFailure]


def is_url(path: object) -> bool:
    """Whether `path` is a URL (PROTOCOL://...) rather than a plain path."""
    return isinstance(path, str) and _URL.match(path) is not None


def has_image_extension(name: str) -> bool:
    """The tool's rule on the last component of `name` (of a URL's path, for HTTP)."""
    if protocol_of(name) in ("http", "https"):
        name = urllib.parse.urlsplit(name).path
    last = name.rsplit("/", 1)[-1]
    return "." in last and last.rsplit(".", 1)[1].lower() in IMAGE_EXTENSIONS


def file_of(item: Item) -> str:
    """The name of `item` in its record."""
    if isinstance(item, AnalysisFailure):
        return item.file
    if isinstance(item, RemoteImage):
        return item.url
    if isinstance(item, ShippedImage):
        return item.name
    return item


def _sort_key(name: str) -> bytes:
    return name.encode("utf-8", "surrogateescape")


def expand_url(url: str, settings: FetchSettings) -> list[Item]:
    """The images at `url`: itself when its name has an image extension or it is no folder,
    else the images below it in the tool's order; a folder without any, or that cannot be
    listed, is a failure with the reason. Raises UnsupportedURL."""
    fs, path = file_system(url, settings)
    if has_image_extension(url) and not url.endswith("/"):
        return [RemoteImage(url)]
    protocol = protocol_of(url)
    try:
        if not fs.isdir(path):
            return [RemoteImage(url)]
        found = fs.find(path)
    except Exception as error:  # every backend raises its own
        return [AnalysisFailure(url, failure_reason(error, protocol, settings.timeout)[0])]
    if protocol in ("http", "https"):
        names = [name for name in found if name.startswith(url.rstrip("/") + "/")]
    else:
        root = path.rstrip("/")
        names = [url.rstrip("/") + name[len(root):] for name in found
                 if name.startswith(root + "/")]
    images = sorted((name for name in names if has_image_extension(name)), key=_sort_key)
    if not images:
        return [AnalysisFailure(url, NO_IMAGES)]
    return [RemoteImage(name) for name in images]


def find_inputs(inputs: Iterable[Union[str, "os.PathLike[str]", "os.PathLike[bytes]"]],
                settings: Optional[FetchSettings] = None) -> list[Item]:
    """The images of `inputs` in order: plain paths expanded by find_images (a run of them at
    once, as the tool does), URLs by expand_url with the storage options of `settings`."""
    settings = settings or FetchSettings()
    items: list[Item] = []
    paths: list[Union[str, os.PathLike[str], os.PathLike[bytes]]] = []
    for given in inputs:
        if not is_url(given):
            paths.append(given)
            continue
        items.extend(find_images(paths))
        paths = []
        items.extend(expand_url(str(given), settings))
    items.extend(find_images(paths))
    return items


def read_list(file: str) -> list[str]:
    """The paths or URLs listed in `file` (- for standard input), one a line, blank lines left
    out. Raises OSError."""
    if file == "-":
        text = sys.stdin.read()
    else:
        with open(file, encoding="utf-8", errors="surrogateescape") as stream:
            text = stream.read()
    return [line for line in text.splitlines() if line.strip()]


def ship(item: Item) -> Item:
    """A path item read here, as a ShippedImage, or its failure with the tool's reason; any other
    item as it is."""
    if not isinstance(item, str):
        return item
    try:
        with open(item, "rb") as stream:
            return ShippedImage(item, stream.read())
    except OSError as error:
        return AnalysisFailure(item, os.strerror(error.errno) if error.errno else str(error))


def to_sources(items: Sequence[Item], settings: FetchSettings) -> tuple[list[Source], list[str]]:
    """What analyze_many takes for `items`, with their names: a RemoteImage's bytes fetched here
    (or its failure), a ShippedImage's bytes, the others as they are."""
    remote = [item.url for item in items if isinstance(item, RemoteImage)]
    fetched = iter(fetch_all(remote, settings))
    sources: list[Source] = []
    for item in items:
        if isinstance(item, RemoteImage):
            data = next(fetched)
            sources.append(data if isinstance(data, bytes) else AnalysisFailure(item.url, data))
        elif isinstance(item, ShippedImage):
            sources.append(item.data)
        else:
            sources.append(item)
    return sources, [file_of(item) if isinstance(item, (RemoteImage, ShippedImage)) else ""
                     for item in items]
