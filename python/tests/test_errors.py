"""Each bad input raises the exception of its kind, naming the file and the tool's reason."""

import json

import pytest

import pngfiles
import zvuiutil


def bad_files(folder, samples):
    """(path, options, exception class) for each kind of failure."""
    jpeg = next(p for p in samples if p.suffix == ".jpg")
    png = pngfiles.png_bytes(pngfiles.generated_pixels(3))
    (folder / "text.png").write_text("not an image")
    (folder / "empty.jpg").write_bytes(b"")
    (folder / "cut.png").write_bytes(png[: len(png) // 2])
    (folder / "cut.jpg").write_bytes(jpeg.read_bytes()[:4000])
    return [
        (folder / "missing.png", {}, zvuiutil.CannotReadError),
        (folder / "text.png", {}, zvuiutil.UnknownFormatError),
        (folder / "empty.jpg", {}, zvuiutil.UnknownFormatError),
        (folder / "cut.png", {}, zvuiutil.CorruptImageError),
        (folder / "cut.jpg", {}, zvuiutil.CorruptImageError),
        (jpeg, {"max_pixels": 1000}, zvuiutil.ImageTooLargeError),  # the decoder's limit
        (jpeg, {"max_pixels": 500_000}, zvuiutil.ImageTooLargeError),  # the square version's
    ]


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
