"""Image colour analysis: the background and text colours that read well on a piece of artwork.

    >>> import zvuiutil
    >>> result = zvuiutil.analyze("samples/ladybird.jpg")
    >>> result.background_color.hex, result.is_background_light
    ('#8BA657', True)

analyze() takes a path, the bytes of a PNG, JPEG, WebP, GIF or AVIF file, or a NumPy array of
pixels, and gives the same record as the zvui tool (to_dict() and to_json() are its JSON object).
analyze_many() analyses a list of them in parallel, in C++, without the GIL; find_images() finds
images below folders as the tool does. zvuiutil.dask runs the same over a Dask cluster.
"""

from ._zvuiutil import (
    DEFAULT_MAX_PIXELS,
    AnalysisError,
    AnalysisFailure,
    CannotReadError,
    Color,
    CorruptImageError,
    ImageAnalysis,
    ImageTooLargeError,
    OutOfMemoryError,
    UnknownFormatError,
    __version__,
    analyze,
    analyze_many,
    contrast,
    find_images,
    is_light,
    luminance,
)

__all__ = [
    "DEFAULT_MAX_PIXELS",
    "AnalysisError",
    "AnalysisFailure",
    "CannotReadError",
    "Color",
    "CorruptImageError",
    "ImageAnalysis",
    "ImageTooLargeError",
    "OutOfMemoryError",
    "UnknownFormatError",
    "analyze",
    "analyze_many",
    "contrast",
    "find_images",
    "is_light",
    "luminance",
]
