"""Each bad input raises the exception of its kind, naming the file and the tool's reason."""

import json
import os
import pathlib
import pickle

import numpy as np
import pytest

import pngfiles
import zvuiutil
from conftest import allocations_can_fail


def bad_files(folder, samples):
    """(path, options, exception class) for each kind of failure."""
    jpeg = next(p for p in samples if p.suffix == ".jpg")
    png = pngfiles.png_bytes(pngfiles.generated_pixels(3))
    (folder / "text.png").write_text("not an image")
    (folder / "empty.jpg").write_bytes(b"")
    (folder / "cut.png").write_bytes(png[: len(png) // 2])
    (folder / "cut.jpg").write_bytes(jpeg.read_bytes()[:4000])
    # Decoded, but its square version is too large for an image context.
    (folder / "strip.png").write_bytes(pngfiles.png_bytes(np.full((1, 20000, 3), 200, np.uint8)))
    return [
        (folder / "missing.png", {}, zvuiutil.CannotReadError),
        (folder / "text.png", {}, zvuiutil.UnknownFormatError),
        (folder / "empty.jpg", {}, zvuiutil.UnknownFormatError),
        (folder / "cut.png", {}, zvuiutil.CorruptImageError),
        (folder / "cut.jpg", {}, zvuiutil.CorruptImageError),
        (jpeg, {"max_pixels": 1000}, zvuiutil.ImageTooLargeError),  # the decoder's limit
        (jpeg, {"max_pixels": 500_000}, zvuiutil.ImageTooLargeError),  # the square version's
        (folder / "strip.png", {"max_pixels": 0}, zvuiutil.AnalysisError),  # after decoding
    ]


# The number an AnalysisFailure's pickle gives each class by.
DECODER_NUMBERS = {
    zvuiutil.AnalysisError: 0,
    zvuiutil.CannotReadError: 1,
    zvuiutil.UnknownFormatError: 2,
    zvuiutil.CorruptImageError: 3,
    zvuiutil.ImageTooLargeError: 4,
}


def test_bad_files_raise_their_class_with_the_tools_reason(tmp_path, samples, zvui_lines):
    for path, options, error in bad_files(tmp_path, samples):
        tool_options = [f"--max-pixels={options['max_pixels']}"] if options else []
        (line,) = zvui_lines([path], *tool_options)
        reason = json.loads(line)["error"]
        with pytest.raises(error) as raised:
            zvuiutil.analyze(path, **options)
        assert type(raised.value) is error
        assert (raised.value.file, raised.value.reason) == (str(path), reason)
        assert str(raised.value) == f"{path}: {reason}"
        (failure,) = zvuiutil.analyze_many([path], **options)
        assert (failure.ok, failure.error, failure.to_json()) == (False, reason, line)
        assert type(failure.exception()) is error
        # Pickled as ever: the file, the reason and the decoder's refusal (0 for none).
        assert failure.__getstate__() == (os.fsencode(path), reason, DECODER_NUMBERS[error])
        assert type(pickle.loads(pickle.dumps(failure)).exception()) is error


def test_a_folder_is_not_a_file(tmp_path):
    with pytest.raises(zvuiutil.CannotReadError) as raised:
        zvuiutil.analyze(tmp_path)
    assert str(raised.value) == f"{tmp_path}: Is a directory"


@pytest.mark.parametrize("source, error", [
    (b"", zvuiutil.UnknownFormatError),
    (b"BM6\x00\x00\x00....", zvuiutil.UnknownFormatError),
    (b"GIF89a....", zvuiutil.CorruptImageError),
    (pngfiles.png_bytes(pngfiles.generated_pixels(2))[:60], zvuiutil.CorruptImageError),
])
def test_bad_bytes_raise_their_class_named_bytes(source, error):
    with pytest.raises(error, match=r"^<bytes>: "):
        zvuiutil.analyze(source)
    with pytest.raises(error, match=r"^upload\.png: "):
        zvuiutil.analyze(source, name="upload.png")


def test_every_error_is_an_analysis_error():
    for error in (zvuiutil.CannotReadError, zvuiutil.UnknownFormatError,
                  zvuiutil.CorruptImageError, zvuiutil.ImageTooLargeError):
        assert issubclass(error, zvuiutil.AnalysisError)
        assert error.__module__ == "zvuiutil._zvuiutil" and error.__doc__


@pytest.mark.parametrize("source", [42, None, 1.5, ["a.png"]])
def test_other_objects_are_a_type_error(source):
    with pytest.raises(TypeError):
        zvuiutil.analyze(source)


class BytesPath:
    """An os.PathLike whose path is bytes."""

    def __init__(self, path: bytes) -> None:
        self.path = path

    def __fspath__(self) -> bytes:
        return self.path


@pytest.mark.parametrize("path", [
    "x.png\0garbage", pathlib.Path("x.png\0garbage"), BytesPath(b"x.png\0garbage"), "\0",
], ids=["str", "Path", "bytes path", "only a null byte"])
def test_a_path_with_a_null_byte_is_refused_as_open_refuses_it(path):
    with pytest.raises(ValueError) as opening:
        open(path, "rb")
    for call in (zvuiutil.analyze, lambda p: zvuiutil.analyze_many([p]),
                 lambda p: zvuiutil.find_images([p])):
        with pytest.raises(ValueError) as raised:
            call(path)
        assert str(raised.value) == str(opening.value) == "embedded null byte"


def test_the_file_before_a_null_byte_is_not_analysed(samples):
    with pytest.raises(ValueError, match="^embedded null byte$"):
        zvuiutil.analyze(f"{samples[0]}\0garbage")


@pytest.mark.parametrize("call", [
    zvuiutil.analyze_many, zvuiutil.find_images,
])
@pytest.mark.parametrize("single", ["samples", b"samples", pathlib.Path("samples")])
def test_a_single_path_is_not_a_list_of_them(call, single):
    with pytest.raises(TypeError, match=r"must be an iterable of .*, not a single "):
        call(single)


@pytest.mark.parametrize("options, error, message", [
    ({"max_pixels": -1}, ValueError,
     "max_pixels must be a whole number from 0 to 18446744073709551615 (0 lifts the limit), "
     "not -1"),
    ({"max_pixels": 2**64}, ValueError,
     "max_pixels must be a whole number from 0 to 18446744073709551615 (0 lifts the limit), "
     "not 18446744073709551616"),
    ({"max_pixels": 1.5}, TypeError, "max_pixels must be an int, not float"),
    ({"min_contrast": 0.5}, ValueError,
     "min_contrast must be a contrast ratio from 1 to 21, not 0.5"),
    ({"min_contrast": 21.5}, ValueError,
     "min_contrast must be a contrast ratio from 1 to 21, not 21.5"),
    ({"min_contrast": float("nan")}, ValueError,
     "min_contrast must be a contrast ratio from 1 to 21, not nan"),
    ({"min_contrast": "4.5"}, TypeError, "min_contrast must be a float or an int, not str"),
])
def test_options_out_of_their_range_say_the_range(samples, options, error, message):
    for call in (zvuiutil.analyze, lambda s, **o: zvuiutil.analyze_many([s], **o)):
        with pytest.raises(error) as raised:
            call(samples[0], **options)
        assert type(raised.value) is error and str(raised.value) == message


@pytest.mark.parametrize("jobs, error, message", [
    (-1, ValueError, "jobs must be a whole number from 0 to 1024 (0: one per core), not -1"),
    (1025, ValueError, "jobs must be a whole number from 0 to 1024 (0: one per core), not 1025"),
    ("all", TypeError, "jobs must be an int, not str"),
])
def test_jobs_out_of_their_range_say_the_range(samples, jobs, error, message):
    with pytest.raises(error) as raised:
        zvuiutil.analyze_many(samples, jobs=jobs)
    assert type(raised.value) is error and str(raised.value) == message


@allocations_can_fail
def test_memory_running_out_is_an_out_of_memory_error(tmp_path, zvui_lines):
    path = tmp_path / "huge.png"
    path.write_bytes(pngfiles.png_header_only(100_000, 100_000))
    (line,) = zvui_lines([path], "--max-pixels", "0")
    assert json.loads(line) == {"file": str(path), "error": "out of memory"}
    assert issubclass(zvuiutil.OutOfMemoryError, zvuiutil.AnalysisError)
    assert issubclass(zvuiutil.OutOfMemoryError, MemoryError)
    for source, name in ((path, str(path)), (path.read_bytes(), "<bytes>")):
        with pytest.raises(zvuiutil.OutOfMemoryError) as raised:
            zvuiutil.analyze(source, max_pixels=0)
        assert str(raised.value) == f"{name}: out of memory"
        assert (raised.value.file, raised.value.reason) == (name, "out of memory")
        (failure,) = zvuiutil.analyze_many([source], max_pixels=0)
        assert (failure.error, type(failure.exception())) == (
            "out of memory", zvuiutil.OutOfMemoryError)
    (failure,) = zvuiutil.analyze_many([path], max_pixels=0)
    assert failure.to_json() == line
