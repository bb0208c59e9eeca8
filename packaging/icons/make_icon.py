#!/usr/bin/env python3
"""Draws Caddywick's icon: a small ZX81-like machine whose screen shows three
block-graphic characters. Writes the scalable caddywick.svg and the PNG sizes
from the same shapes, so the two always agree.

    packaging/icons/make_icon.py packaging/icons

Only the standard library is used (the PNG is written by hand), so the icon
can be redrawn anywhere; the drawn files are committed beside this script.
"""

import struct
import sys
import zlib
from pathlib import Path

# The drawing is on a 64 x 64 grid. Each shape is a rounded rectangle:
# (x, y, width, height, corner radius, colour). Later shapes paint over
# earlier ones.
CASE = "#1e1f26"
PAPER = "#efede3"
INK = "#16161a"
GREY = "#8c8c86"
KEY = "#5b5d6a"
RED = "#d8342c"

SHAPES = [
    (2, 2, 60, 60, 10, CASE),  # the case
    (8, 8, 48, 30, 3, PAPER),  # the screen
]

# Three block-graphic characters on the screen, each 2 x 2 quarters of 6
# units, 3 units apart: the quarters that are set, in the order top-left, top-right,
# bottom-left, bottom-right; "g" is a grey quarter (the ZX81's chequered
# graphics, drawn as a flat grey).
CHARACTERS = ["XX X", " XX ", "gg X"]
for index, quarters in enumerate(CHARACTERS):
    left = 11 + index * 15
    for quarter, mark in enumerate(quarters):
        if mark == " ":
            continue
        x = left + (quarter % 2) * 6
        y = 17 + (quarter // 2) * 6
        SHAPES.append((x, y, 6, 6, 0, INK if mark == "X" else GREY))

# The red stripe and two rows of keys below the screen.
SHAPES.append((8, 42, 48, 3, 1, RED))
for row in range(2):
    for column in range(6):
        SHAPES.append((8 + column * 8.2, 48 + row * 6, 6.4, 4.4, 1, KEY))


def write_svg(path):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="64" height="64" viewBox="0 0 64 64">',
        "  <title>Caddywick</title>",
    ]
    for x, y, w, h, r, colour in SHAPES:
        corner = f' rx="{r:g}"' if r else ""
        lines.append(
            f'  <rect x="{x:g}" y="{y:g}" width="{w:g}" height="{h:g}"{corner} fill="{colour}"/>'
        )
    lines.append("</svg>")
    path.write_text("\n".join(lines) + "\n")


def inside(px, py, shape):
    x, y, w, h, r, _ = shape
    if px < x or px > x + w or py < y or py > y + h:
        return False
    # The corners: the point must lie within the corner's circle.
    cx = min(max(px, x + r), x + w - r)
    cy = min(max(py, y + r), y + h - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def rgb(colour):
    return tuple(int(colour[i : i + 2], 16) for i in (1, 3, 5))


def write_png(path, size, samples=4):
    scale = 64.0 / size
    rows = []
    for row in range(size):
        line = bytearray([0])  # filter type 0 for the row
        for column in range(size):
            red = green = blue = alpha = 0
            for sy in range(samples):
                for sx in range(samples):
                    px = (column + (sx + 0.5) / samples) * scale
                    py = (row + (sy + 0.5) / samples) * scale
                    hit = None
                    for shape in SHAPES:
                        if inside(px, py, shape):
                            hit = shape
                    if hit:
                        r, g, b = rgb(hit[5])
                        red += r
                        green += g
                        blue += b
                        alpha += 1
            count = samples * samples
            if alpha:
                line += bytes((red // alpha, green // alpha, blue // alpha, 255 * alpha // count))
            else:
                line += bytes(4)
        rows.append(bytes(line))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
    png += chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")
    path.write_bytes(png)


def main():
    folder = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).parent)
    write_svg(folder / "caddywick.svg")
    for size in (48, 128):
        write_png(folder / f"caddywick-{size}.png", size)


if __name__ == "__main__":
    main()
