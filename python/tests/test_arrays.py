"""A NumPy array gives what a PNG file of the same pixels gives."""

import numpy as np
import pytest

import pngfiles
import zvuiutil

CASES = [pngfiles.generated_pixels(i) for i in range(24)] + [
    np.zeros((1, 1, 3), np.uint8),
    np.full((3, 200, 4), [10, 200, 30, 0], np.uint8),  # fully transparent
    np.full((200, 3, 4), [250, 20, 90, 128], np.uint8),  # half transparent, tall
]


@pytest.mark.parametrize("pixels", CASES, ids=lambda p: "x".join(map(str, p.shape)))
def test_array_equals_png_of_the_same_pixels(pixels):
    from_file = zvuiutil.analyze(pngfiles.png_bytes(pixels), name="image")
    from_array = zvuiutil.analyze(pixels, name="image")
    assert from_array.to_json() == from_file.to_json()


def test_strided_array_is_read_as_its_values():
    pixels = pngfiles.generated_pixels(7)
    wide = np.zeros((pixels.shape[0], pixels.shape[1] * 2, 3), np.uint8)
    wide[:, ::2] = pixels
    view = wide[:, ::2]
    assert not view.flags.c_contiguous
    assert zvuiutil.analyze(view).to_json() == zvuiutil.analyze(pixels).to_json()


def test_array_default_name():
    assert zvuiutil.analyze(np.zeros((2, 2, 3), np.uint8)).file == "<array>"


@pytest.mark.parametrize("array, error", [
    (np.zeros((4, 4, 3), np.uint16), TypeError),
    (np.zeros((4, 4, 3), np.float64), TypeError),
    (np.zeros((4, 4), np.uint8), ValueError),
    (np.zeros((4, 4, 2), np.uint8), ValueError),
    (np.zeros((4, 4, 3, 1), np.uint8), ValueError),
])
def test_arrays_of_another_type_or_shape_are_refused(array, error):
    with pytest.raises(error):
        zvuiutil.analyze(array)


def test_array_over_the_pixel_limit():
    with pytest.raises(zvuiutil.ImageTooLargeError) as raised:
        zvuiutil.analyze(np.zeros((10, 11, 3), np.uint8), max_pixels=100, name="big")
    assert str(raised.value) == "big: image of 11 x 10 pixels is over the limit of 100 pixels"
