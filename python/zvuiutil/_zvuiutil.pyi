"""The compiled core of zvuiutil: image colour analysis and the colour model."""

import os
from typing import Any, Iterable, Literal, Optional, Union

import numpy
import numpy.typing

_Source = Union[
    str,
    "os.PathLike[str]",
    "os.PathLike[bytes]",
    bytes,
    bytearray,
    memoryview,
    numpy.typing.NDArray[numpy.uint8],
]

DEFAULT_MAX_PIXELS: int
__version__: str

class AnalysisError(Exception):
    """An image could not be analysed; str() gives "FILE: REASON"."""

    file: str
    reason: str

class CannotReadError(AnalysisError):
    """The file could not be opened or read: missing, unreadable, or not a regular file."""

class UnknownFormatError(AnalysisError):
    """The data is empty, or not PNG, JPEG, WebP, GIF or AVIF."""

class CorruptImageError(AnalysisError):
    """The data is truncated or damaged, or uses a feature the decoder refuses."""

class ImageTooLargeError(AnalysisError):
    """The image has more pixels than max_pixels allows (its square version included)."""

class OutOfMemoryError(AnalysisError, MemoryError):
    """Memory ran out while the image was analysed."""

class Color:
    """An sRGB colour, straight alpha, components nominally 0..1; immutable, compared exactly."""

    def __init__(self, red: float, green: float, blue: float, alpha: float = 1.0) -> None: ...
    @property
    def red(self) -> float: ...
    @property
    def green(self) -> float: ...
    @property
    def blue(self) -> float: ...
    @property
    def alpha(self) -> float: ...
    @property
    def hex(self) -> str:
        """"#RRGGBB", or "#RRGGBBAA" when alpha is below 1, as the zvui tool prints it."""
    @property
    def luminance(self) -> float:
        """The relative luminance, 0..1 (alpha ignored)."""
    def __eq__(self, other: object) -> bool: ...
    def __ne__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...

def luminance(color: Color) -> float:
    """The relative luminance of `color`, 0..1 (alpha ignored)."""

def contrast(a: Color, b: Color) -> float:
    """The contrast ratio (lighter + 0.05) / (darker + 0.05); exactly 1 for equal luminances."""

def is_light(color: Color) -> bool:
    """Whether `color` counts as light: a relative luminance of at least 0.18."""

class ImageAnalysis:
    """The colours the library picks for one image, with their flags and contrast ratios."""

    @property
    def file(self) -> str:
        """The path as given or found, or the name given for bytes and arrays."""
    @property
    def ok(self) -> Literal[True]:
        """True: the image was analysed."""
    @property
    def width(self) -> int:
        """The width in pixels as displayed (EXIF orientation applied)."""
    @property
    def height(self) -> int:
        """The height in pixels as displayed."""
    @property
    def background_color(self) -> Color: ...
    @property
    def text_primary_color(self) -> Color: ...
    @property
    def text_secondary_color(self) -> Color: ...
    @property
    def text_primary_alternate_color(self) -> Color: ...
    @property
    def text_secondary_alternate_color(self) -> Color: ...
    @property
    def text_primary_shadow_color(self) -> Color: ...
    @property
    def text_secondary_shadow_color(self) -> Color: ...
    @property
    def text_primary_alternate_shadow_color(self) -> Color: ...
    @property
    def text_secondary_alternate_shadow_color(self) -> Color: ...
    @property
    def colors(self) -> dict[str, Color]:
        """The nine colours by their names in the JSON object ("backgroundColor", ...)."""
    @property
    def is_valid(self) -> bool: ...
    @property
    def is_background_light(self) -> bool: ...
    @property
    def is_text_primary_light(self) -> bool: ...
    @property
    def is_text_secondary_light(self) -> bool: ...
    @property
    def border_margin_percentage(self) -> float: ...
    @property
    def has_border_margin(self) -> bool: ...
    @property
    def contrast_with_background(self) -> dict[str, float]:
        """Each colour but the background against the background, by its JSON name."""
    @property
    def accessibility_levels(self) -> dict[str, str]:
        """The level of each text colour: "AAA", "AA", "AA large" or "fail", by its JSON name."""
    @property
    def dominant_colors(self) -> list[tuple[Color, float]]:
        """The dominant colours, heaviest first, each with its share (the shares sum to 1)."""
    @property
    def min_contrast(self) -> Optional[float]:
        """The min_contrast the image was analysed with, or None."""
    @property
    def accessible_colors(self) -> Optional[dict[str, Color]]:
        """With min_contrast, each text colour made to reach it, by its JSON name; else None."""
    def to_json(self) -> str:
        """The zvui tool's JSON object on one line, byte for byte."""
    def to_dict(self) -> dict[str, Any]:
        """The zvui tool's JSON object as a dict; floats round-trip exactly."""

class AnalysisFailure:
    """An image that could not be analysed, in its place among the results."""

    def __init__(self, file: Union[str, "os.PathLike[str]", "os.PathLike[bytes]"],
                 error: str) -> None:
        """The failure of an image that could not be read; exception() is a CannotReadError."""

    @property
    def file(self) -> str: ...
    @property
    def ok(self) -> Literal[False]:
        """False: the image failed."""
    @property
    def error(self) -> str:
        """What is wrong, the same reason as the zvui tool gives."""
    def exception(self) -> AnalysisError:
        """The exception analyze() raises for this image."""
    def to_json(self) -> str:
        """The zvui tool's JSON object {"file", "error"} on one line, byte for byte."""
    def to_dict(self) -> dict[str, Any]:
        """The zvui tool's JSON object as a dict."""

def analyze(
    source: _Source,
    *,
    max_pixels: int = ...,
    name: str = "",
    min_contrast: Optional[float] = None,
) -> ImageAnalysis:
    """Analyses one image; raises an AnalysisError subclass when it cannot."""

def analyze_many(
    sources: Iterable[Union[_Source, AnalysisFailure]],
    *,
    jobs: Optional[int] = None,
    max_pixels: int = ...,
    min_contrast: Optional[float] = None,
    names: Optional[Iterable[str]] = None,
) -> list[Union[ImageAnalysis, AnalysisFailure]]:
    """Analyses images in parallel; results in input order, failures in their place."""

def find_images(
    paths: Iterable[Union[str, "os.PathLike[str]", "os.PathLike[bytes]"]]
) -> list[Union[str, AnalysisFailure]]:
    """Expands paths as the zvui tool does: images as paths, the others as failures."""
