"""The colour helpers are the library's colour model, exactly."""

import pickle

import numpy as np
import pytest

import zvuiutil
from zvuiutil import Color



def F(value: float) -> float:
    """A single-precision constant widened to double, as the colour model writes them."""
    return float(np.float32(value))


def linear(c: float) -> float:
    """The model's linearisation of one component, step by step."""
    return c / F(12.92) if c <= F(0.03928) else ((c + F(0.055)) / F(1.055)) ** 2.4


def test_color_components_and_hex():
    color = Color(0.1, 0.2, 0.3)
    assert (color.red, color.green, color.blue, color.alpha) == (0.1, 0.2, 0.3, 1.0)
    assert color.hex == "#1A334D"
    assert Color(1.5, -0.2, 0.5, 0.5).hex == "#FF008080"
    assert Color(0.1, 0.2, 0.3) == color and Color(0.1, 0.2, 0.3, 0.9) != color
    assert len({color, Color(0.1, 0.2, 0.3)}) == 1
    assert pickle.loads(pickle.dumps(color)) == color
    assert repr(color) == "Color(red=0.1, green=0.2, blue=0.3, alpha=1.0)"


@pytest.mark.parametrize("color, luminance", [
    (Color(0, 0, 0), 0.0),
    (Color(1, 1, 1), 1.0),  # the weights' sum, clamped
    (Color(1, 0, 0), linear(1.0) * F(0.2126) + 0.0 + 0.0),
    (Color(0, 0, F(0.03928)), 0.0 + 0.0 + F(0.03928) / F(12.92) * F(0.0722)),
    (Color(0.2, 0.5, 0.8), linear(0.2) * F(0.2126) + linear(0.5) * F(0.7152)
     + linear(0.8) * F(0.0722)),
])
def test_luminance(color, luminance):
    assert zvuiutil.luminance(color) == luminance
    assert color.luminance == luminance


def test_contrast():
    white, black = Color(1, 1, 1), Color(0, 0, 0)
    assert zvuiutil.contrast(white, black) == (1.0 + F(0.05)) / (0.0 + F(0.05))
    assert zvuiutil.contrast(black, white) == zvuiutil.contrast(white, black)
    assert zvuiutil.contrast(Color(0.3, 0.6, 0.9), Color(0.3, 0.6, 0.9)) == 1.0


def test_is_light_at_the_threshold():
    grey_at = [g / 1000 for g in range(1000)]
    light = [zvuiutil.is_light(Color(g, g, g)) for g in grey_at]
    first = light.index(True)
    assert not any(light[:first]) and all(light[first:])
    assert zvuiutil.luminance(Color(grey_at[first], grey_at[first], grey_at[first])) >= F(0.18)
    previous = grey_at[first - 1]
    assert zvuiutil.luminance(Color(previous, previous, previous)) < F(0.18)
