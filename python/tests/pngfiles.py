"""Writes NumPy pixel arrays as PNG files, and makes the generated test images."""

import pathlib
import struct
import zlib

import numpy as np


def chunk(kind: bytes, data: bytes) -> bytes:
    """A PNG chunk with its length and CRC."""
    return (struct.pack(">I", len(data)) + kind + data
            + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))


def png_file(width: int, height: int, colour_type: int, rows: bytes) -> bytes:
    """An 8-bit PNG file of the given header and filtered rows."""
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def png_bytes(pixels: np.ndarray) -> bytes:
    """An 8-bit RGB or RGBA PNG file (no profile) of an H x W x 3 or H x W x 4 uint8 array."""
    height, width, channels = pixels.shape
    rows = b"".join(b"\x00" + pixels[y].tobytes() for y in range(height))
    return png_file(width, height, {3: 2, 4: 6}[channels], rows)


def png_header_only(width: int, height: int) -> bytes:
    """An RGBA PNG file whose header promises width x height pixels, with one row of them."""
    return png_file(width, height, 6, bytes(1 + 4 * width))


def generated_pixels(index: int) -> np.ndarray:
    """Image number `index`: sizes, shapes, borders and alpha vary with it, reproducibly."""
    rng = np.random.default_rng(index)
    width = int(rng.integers(1, 90))
    height = int(rng.integers(1, 90))
    channels = 4 if index % 3 == 0 else 3
    y, x = np.mgrid[0:height, 0:width]
    base = rng.integers(0, 256, size=3)
    step = rng.integers(-6, 7, size=3)
    pixels = np.empty((height, width, channels), np.uint8)
    for c in range(3):
        pixels[..., c] = (base[c] + step[c] * (x + y)) % 256
    # A few solid blocks, so that there are dominant colours to find.
    for _ in range(int(rng.integers(0, 4))):
        top, left = int(rng.integers(0, height)), int(rng.integers(0, width))
        pixels[top:top + height // 2, left:left + width // 2, :3] = rng.integers(0, 256, size=3)
    if index % 5 == 0:  # a uniform border
        pixels[:2, :, :3] = pixels[-2:, :, :3] = pixels[:, :2, :3] = pixels[:, -2:, :3] = 240
    if channels == 4:
        pixels[..., 3] = rng.integers(0, 256, size=(height, width)) if index % 2 else 255
    return pixels


def write_generated(folder: pathlib.Path, count: int) -> list[pathlib.Path]:
    """Writes generated images 0..count-1 as PNG files into `folder`; returns their paths."""
    folder.mkdir(parents=True, exist_ok=True)
    paths = []
    for index in range(count):
        path = folder / f"generated-{index:04d}.png"
        path.write_bytes(png_bytes(generated_pixels(index)))
        paths.append(path)
    return paths
