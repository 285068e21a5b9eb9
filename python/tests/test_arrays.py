"""A NumPy array gives what a PNG file of the same pixels gives."""

import numpy as np
import pytest

import pngfiles
import zvuiutil
from conftest import allocations_can_fail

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


@pytest.mark.parametrize("shape, message", [
    ((0, 0, 4), 'The value of "source.width" is out of range. It must be an integer >= 1. '
     "Received 0"),
    ((5, 0, 3), 'The value of "source.width" is out of range. It must be an integer >= 1. '
     "Received 0"),
    ((0, 5, 4), 'The value of "source.height" is out of range. It must be an integer >= 1. '
     "Received 0"),
])
def test_an_array_without_pixels_is_refused_as_node_refuses_it(shape, message):
    with pytest.raises(ValueError) as raised:
        zvuiutil.analyze(np.zeros(shape, np.uint8))
    assert type(raised.value) is ValueError and str(raised.value) == message
    with pytest.raises(ValueError) as raised:
        zvuiutil.analyze_many([np.zeros((2, 2, 3), np.uint8), np.zeros(shape, np.uint8)])
    assert str(raised.value) == message.replace('"source.', '"sources[1].')


def four_bytes_as(shape):
    """A read-only view of shape `shape` over four bytes: a copy of it would be enormous."""
    return np.lib.stride_tricks.as_strided(np.zeros(4, np.uint8), shape, (0, 0, 1))


@pytest.mark.parametrize("view", [
    four_bytes_as((100_000, 100_000, 4)),
    four_bytes_as((1_000_000, 1_000_000, 4)),
    four_bytes_as((10_000, 20_000, 3)),
    np.broadcast_to(np.zeros(4, np.uint8), (300_000, 300_000, 4)),
], ids=lambda v: "x".join(map(str, v.shape)))
def test_a_view_over_the_limit_is_refused_before_it_is_copied(view):
    height, width = view.shape[:2]
    message = f"<array>: image of {width} x {height} pixels is over the limit of 100000000 pixels"
    with pytest.raises(zvuiutil.ImageTooLargeError) as raised:
        zvuiutil.analyze(view)
    assert str(raised.value) == message
    (failure,) = zvuiutil.analyze_many([view])
    assert str(failure.exception()) == message


@allocations_can_fail
def test_a_view_that_cannot_be_copied_is_a_memory_error():
    with pytest.raises(MemoryError):
        zvuiutil.analyze(four_bytes_as((1 << 30, 1 << 30, 4)), max_pixels=0)
