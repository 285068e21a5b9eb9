"""Writes a folder of seeded generated PNGs (blocks, gradients, noise; grey, RGB and RGBA, some
translucent pixels), whose equal-weight colours exercise the analysis' sort order.

Usage: generated_pngs.py OUTDIR [COUNT]
"""
import os
import random
import struct
import sys
import zlib


def write_png(path, width, height, color_type, rows):
    def chunk(kind, data):
        crc = zlib.crc32(kind + data) & 0xFFFFFFFF
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", crc)

    header = struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0)
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                  chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__.strip())
    out = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) == 3 else 120
    os.makedirs(out, exist_ok=True)
    rng = random.Random(1234)
    for i in range(count):
        width, height = rng.randint(1, 90), rng.randint(1, 90)
        color_type = rng.choice([0, 2, 6, 2, 6])
        channels = {0: 1, 2: 3, 6: 4}[color_type]
        kind = rng.choice(["blocks", "grad", "noise"])
        colors = [[rng.randrange(256) for _ in range(channels)] for _ in range(4)]
        rows = []
        for y in range(height):
            row = bytearray()
            for x in range(width):
                if kind == "blocks":
                    c = colors[(x * 2 // width) + 2 * (y * 2 // height)]
                elif kind == "grad":
                    c = [(x * 255 // max(width - 1, 1) + k * 60) % 256 for k in range(channels)]
                else:
                    c = [rng.randrange(256) for _ in range(channels)]
                if channels == 4 and kind != "noise" and rng.random() < 0.1:
                    c = c[:3] + [rng.randrange(256)]
                row += bytes(c)
            rows.append(bytes(row))
        write_png(os.path.join(out, f"g{i:03d}.png"), width, height, color_type, rows)


if __name__ == "__main__":
    main()
