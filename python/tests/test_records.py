"""The package's records are the zvui tool's, byte for byte."""

import json
import os
import pathlib
import pickle
import shutil

import pytest

import zvuiutil


@pytest.fixture(scope="module", params=["samples", "generated"])
def images(request):
    return request.getfixturevalue(request.param)


def test_paths_give_the_tools_records(images, zvui_lines):
    expected = zvui_lines(images)
    for path, line in zip(images, expected, strict=True):
        result = zvuiutil.analyze(path)
        assert result.to_json() == line
        assert result.to_dict() == json.loads(line)


def test_bytes_give_the_tools_records(images, zvui_lines):
    for path, line in zip(images, zvui_lines(images), strict=True):
        data = path.read_bytes()
        for source in (data, bytearray(data), memoryview(data)):
            assert zvuiutil.analyze(source, name=str(path)).to_json() == line


def test_analyze_many_gives_the_tools_records_in_order(images, zvui_lines):
    sources = list(reversed(images))
    results = zvuiutil.analyze_many(sources, jobs=3)
    assert [r.to_json() for r in results] == zvui_lines(sources)


def test_typed_fields_equal_the_json_object(samples):
    for path in samples:
        result = zvuiutil.analyze(path)
        record = result.to_dict()
        assert (result.file, result.width, result.height) == (
            str(path), record["width"], record["height"])
        assert list(result.colors) == list(record["colors"])
        for name, color in result.colors.items():
            snake = "".join("_" + c.lower() if c.isupper() else c for c in name)
            assert getattr(result, snake) == color
            assert {"red": color.red, "green": color.green, "blue": color.blue,
                    "alpha": color.alpha, "hex": color.hex} == record["colors"][name]
        assert result.contrast_with_background == record["contrastWithBackground"]
        assert result.accessibility_levels == record["accessibilityLevels"]
        assert [({"red": c.red, "green": c.green, "blue": c.blue, "alpha": c.alpha,
                  "hex": c.hex}, share) for c, share in result.dominant_colors] == [
            ({k: v for k, v in d.items() if k != "share"}, d["share"])
            for d in record["dominantColors"]]
        assert result.dominant_colors
        assert (result.is_valid, result.is_background_light, result.is_text_primary_light,
                result.is_text_secondary_light, result.border_margin_percentage,
                result.has_border_margin) == (
            record["isValid"], record["isBackgroundLight"], record["isTextPrimaryLight"],
            record["isTextSecondaryLight"], record["borderMarginPercentage"],
            record["hasBorderMargin"])


def test_max_pixels_is_the_tools_option(samples, zvui_lines):
    results = zvuiutil.analyze_many(samples, max_pixels=300_000)
    assert [r.to_json() for r in results] == zvui_lines(samples, "--max-pixels", "300000")
    assert any(not r.ok for r in results) and any(r.ok for r in results)


@pytest.mark.parametrize("ratio", [1, 4.5, 7, 21])
def test_min_contrast_gives_the_tools_accessible_colors(images, zvui_lines, ratio):
    expected = zvui_lines(images, "--min-contrast", str(ratio))
    many = zvuiutil.analyze_many(images, jobs=3, min_contrast=ratio)
    assert [r.to_json() for r in many] == expected
    for path, line, from_many in zip(images, expected, many, strict=True):
        result = zvuiutil.analyze(path, min_contrast=ratio)
        assert result.to_json() == line
        record = json.loads(line)
        assert result.min_contrast == from_many.min_contrast == record["minContrast"] == ratio
        assert {name: {"red": c.red, "green": c.green, "blue": c.blue, "alpha": c.alpha,
                       "hex": c.hex} for name, c in result.accessible_colors.items()} == (
            record["accessibleColors"])


def test_without_min_contrast_there_are_no_accessible_colors(samples):
    result = zvuiutil.analyze(samples[0])
    assert (result.min_contrast, result.accessible_colors) == (None, None)
    assert "accessibleColors" not in result.to_dict()


def test_results_pickle_to_equal_results(samples, tmp_path):
    results = zvuiutil.analyze_many(samples + [tmp_path / "missing.png"])
    results.append(zvuiutil.analyze(samples[0], min_contrast=4.5))
    for result in results:
        copy = pickle.loads(pickle.dumps(result))
        assert type(copy) is type(result) and copy.to_json() == result.to_json()
        assert copy.colors == result.colors if result.ok else copy.error == result.error


def test_file_names_that_are_not_utf8_give_the_tools_record(samples, tmp_path, zvui_lines):
    path = os.path.join(os.fsencode(tmp_path), b"caf\xe9-poster.png")
    shutil.copyfile(samples[0], path)
    (line,) = zvui_lines([os.fsdecode(path)])
    for source in (os.fsdecode(path), pathlib.Path(os.fsdecode(path))):
        result = zvuiutil.analyze(source)
        assert result.to_json() == line
        assert os.fsencode(result.file) == path
