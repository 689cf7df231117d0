#!/usr/bin/env python3
"""Draws the program's icon: a text page with a folded corner whose right half
turns into a table grid. The shapes are laid out on a grid of 48 units and
drawn at each size with anti-aliased edges. Run it to remake, beside this
file, ruvuvov1.png (48 x 48) and ruvuvov1.ico, the Windows icon with images
of 16, 24, 32, 48 and 256 pixels (each a PNG, as Windows takes them)."""
import os
import struct
import zlib

UNITS = 48
SIZES = (16, 24, 32, 48, 256)
COLOURS = {
    "edge": (52, 73, 94),
    "paper": (250, 250, 245),
    "fold": (200, 206, 214),
    "text": (120, 130, 145),
    "grid": (39, 150, 84),
    "cell": (214, 240, 222),
    "head": (120, 200, 140),
}


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def below_diagonal(x0, y0, x1, y1):  # the corner cut off by the line from (x0, y0) to (x1, y1)
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1 and (x - x0) > (y - y0)


# Later shapes are drawn over earlier ones; "clear" cuts the page away.
SHAPES = [
    ("edge", rect(6, 4, 42, 44)),
    ("paper", rect(7, 5, 41, 43)),
    ("clear", below_diagonal(33, 4, 42, 13)),
    ("fold", lambda x, y: 33 <= x < 42 and 4 <= y < 13 and (x - 33) <= (y - 4)),
    ("edge", lambda x, y: 33 <= x < 42 and 4 <= y < 13 and abs((x - 33) - (y - 4)) < 0.75),
    ("edge", rect(33, 4, 34, 13)),
    ("edge", rect(33, 12, 42, 13)),
]
SHAPES += [("text", rect(10, y, 19 if y == 35 else 23, y + 2)) for y in (10, 15, 20, 25, 30, 35)]
SHAPES += [("cell", rect(25, 15, 39, 40)), ("head", rect(25, 15, 39, 20))]
SHAPES += [("grid", rect(x, 15, x + 1, 40)) for x in (25, 29, 34, 38)]
SHAPES += [("grid", rect(25, y, 39, y + 1)) for y in (15, 19, 24, 29, 34, 39)]


def colour_at(x, y):
    found = None
    for name, inside in SHAPES:
        if inside(x, y):
            found = None if name == "clear" else name
    return found


def draw(size):
    """RGBA rows of the icon at `size` pixels, each pixel the average of k x k samples."""
    k = 4 if size > 64 else 6
    rows = []
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = a = 0
            for i in range(k):
                for j in range(k):
                    name = colour_at((px + (j + 0.5) / k) * UNITS / size, (py + (i + 0.5) / k) * UNITS / size)
                    if name:
                        cr, cg, cb = COLOURS[name]
                        r, g, b, a = r + cr, g + cg, b + cb, a + 1
            if a:
                row += bytes((r // a, g // a, b // a, 255 * a // (k * k)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def png(size):
    raw = b"".join(b"\0" + row for row in draw(size))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    images = {size: png(size) for size in SIZES}
    with open(os.path.join(here, "ruvuvov1.png"), "wb") as out:
        out.write(images[48])
    directory, offset = b"", 6 + 16 * len(SIZES)
    for size in SIZES:
        data = images[size]
        side = 0 if size == 256 else size  # 0 stands for 256 in an icon directory
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(os.path.join(here, "ruvuvov1.ico"), "wb") as out:
        out.write(struct.pack("<HHH", 0, 1, len(SIZES)) + directory + b"".join(images[s] for s in SIZES))


if __name__ == "__main__":
    main()
