#!/usr/bin/env python3
"""Draws the program's icon: a text page whose right half turns into a
table grid. 48 x 48 pixels, 256-colour palette PNG. Run it to remake
ruvuvov1.png beside this file, and ruvuvov1.ico, the same picture as a
Windows icon (an ICO file that holds the PNG)."""
import os
import struct
import zlib

SIZE = 48
PALETTE = {
    "clear": (0, 0, 0),
    "edge": (52, 73, 94),
    "paper": (250, 250, 245),
    "fold": (200, 206, 214),
    "text": (120, 130, 145),
    "grid": (39, 150, 84),
    "cell": (214, 240, 222),
    "head": (120, 200, 140),
}
NAMES = list(PALETTE)


def draw():
    px = [["clear"] * SIZE for _ in range(SIZE)]

    def rect(x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                px[y][x] = colour

    # the page, with its top right corner folded
    rect(6, 4, 41, 43, "edge")
    rect(7, 5, 40, 42, "paper")
    for i in range(8):
        for j in range(8 - i):
            px[5 + i][40 - j] = "clear" if j < 7 - i else "edge"
    rect(33, 5, 33, 12, "edge")
    rect(33, 12, 40, 12, "edge")
    for i in range(7):
        rect(34, 6 + i, 34 + i, 6 + i, "fold")
    # lines of text on the left half
    for y in (10, 15, 20, 25, 30, 35):
        rect(10, y, 22 if y != 35 else 18, y + 1, "text")
    # the grid on the right half
    rect(25, 15, 38, 39, "cell")
    rect(25, 15, 38, 19, "head")
    for x in (25, 29, 34, 38):
        rect(x, 15, x, 39, "grid")
    for y in (15, 19, 24, 29, 34, 39):
        rect(25, y, 38, y, "grid")
    return px


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    px = draw()
    palette = b"".join(bytes(PALETTE[n]) for n in NAMES) + bytes(3 * (256 - len(NAMES)))
    alpha = bytes([0] + [255] * (len(NAMES) - 1))
    raw = b"".join(b"\0" + bytes(NAMES.index(c) for c in row) for row in px)
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", palette)
    png += chunk(b"tRNS", alpha)
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "ruvuvov1.png"), "wb") as out:
        out.write(png)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(png), 6 + 16)
    with open(os.path.join(here, "ruvuvov1.ico"), "wb") as out:
        out.write(struct.pack("<HHH", 0, 1, 1) + entry + png)


if __name__ == "__main__":
    main()
