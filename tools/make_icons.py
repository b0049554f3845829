#!/usr/bin/env python3
"""Draws the program icon from the first puzzle picture.

The icon is the picture's 4 x 4 board as the game shows it: the middle square of
picture "A" cut into sixteen tiles on a dark rounded board, the bottom-right cell
empty (the hole).  The tiles are read from the bitmaps that tools/make_pictures.py
writes (resources/pictures/A4_01.bmp .. A4_16.bmp), so a change of the artwork
changes the icon the next time this script runs.

Writes data/icons/hicolor/<S>x<S>/apps/varnok-puzzle.png for S in 48, 64, 128 and
256: RGBA PNGs drawn straight at each size (4 x 4 samples a pixel), so small sizes
stay sharp.  Only the Python standard library is used; two runs write
byte-identical files.

    python3 tools/make_icons.py
"""

import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
PICTURES = os.path.join(ROOT, "resources", "pictures")
ICONS = os.path.join(ROOT, "data", "icons", "hicolor")
SIZES = (48, 64, 128, 256)
NAME = "varnok-puzzle"

N = 4                      # the board of the icon: 4 x 4
PIECE_W, PIECE_H = 90, 115  # one piece of the 4 x 4 board in the bitmaps
SAMPLES = 4                # samples a pixel in each direction

# Geometry on the unit square.
MARGIN = 0.03              # transparent border around the board
RADIUS = 0.10              # corner radius of the board
INSET = 0.075              # board edge to the tiles
GAP = 0.018                # between two tiles
BOARD = (32, 32, 36)
HOLE = (12, 12, 14)


def read_bmp(path):
    """An uncompressed 8-bit BMP as (width, height, rows of (r, g, b)), top row first."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] != b"BM":
        raise ValueError(path + ": not a BMP file")
    offset = struct.unpack_from("<I", data, 10)[0]
    header = struct.unpack_from("<I", data, 14)[0]
    width, height = struct.unpack_from("<ii", data, 18)
    bits, compression = struct.unpack_from("<HI", data, 28)
    colours = struct.unpack_from("<I", data, 46)[0] or 256
    if bits != 8 or compression != 0:
        raise ValueError(path + ": not an uncompressed 8-bit BMP")
    table = 14 + header
    palette = [(data[table + 4 * i + 2], data[table + 4 * i + 1], data[table + 4 * i])
               for i in range(colours)]
    stride = (width + 3) & ~3
    rows = []
    for y in range(abs(height)):
        source = y if height < 0 else abs(height) - 1 - y
        start = offset + source * stride
        rows.append([palette[i] for i in data[start:start + width]])
    return width, height, rows


def load_picture():
    """The whole picture "A" put together from its sixteen pieces."""
    rows = [[None] * (PIECE_W * N) for _ in range(PIECE_H * N)]
    for k in range(1, N * N + 1):
        w, h, piece = read_bmp(os.path.join(PICTURES, "A%d_%02d.bmp" % (N, k)))
        if (w, abs(h)) != (PIECE_W, PIECE_H):
            raise ValueError("unexpected piece size %dx%d" % (w, h))
        top, left = (k - 1) // N * PIECE_H, (k - 1) % N * PIECE_W
        for y in range(PIECE_H):
            rows[top + y][left:left + PIECE_W] = piece[y]
    return rows


def inside_rounded(u, v, lo, hi, radius):
    if u < lo or v < lo or u > hi or v > hi:
        return False
    cu = min(max(u, lo + radius), hi - radius)
    cv = min(max(v, lo + radius), hi - radius)
    return (u - cu) ** 2 + (v - cv) ** 2 <= radius ** 2


def sample(picture, u, v):
    """Colour (r, g, b, a) of the icon at (u, v) of the unit square."""
    if not inside_rounded(u, v, MARGIN, 1 - MARGIN, RADIUS):
        return (0, 0, 0, 0)
    lo, hi = MARGIN + INSET, 1 - MARGIN - INSET
    cell = (hi - lo + GAP) / N
    if not (lo <= u < hi and lo <= v < hi):
        return BOARD + (255,)
    column, row = int((u - lo) / cell), int((v - lo) / cell)
    du, dv = u - lo - column * cell, v - lo - row * cell
    if du > cell - GAP or dv > cell - GAP:
        return BOARD + (255,)
    if row == N - 1 and column == N - 1:
        return HOLE + (255,)
    # Tiles show the middle square of the picture, each its own part of it.
    height, width = len(picture), len(picture[0])
    side = min(width, height)
    x0, y0 = (width - side) / 2, (height - side) / 2
    tile = cell - GAP
    px = x0 + (column + du / tile) * side / N
    py = y0 + (row + dv / tile) * side / N
    return picture[min(int(py), height - 1)][min(int(px), width - 1)] + (255,)


def draw(picture, size):
    pixels = bytearray()
    step = 1.0 / (size * SAMPLES)
    for y in range(size):
        pixels.append(0)  # PNG filter type of the row: none
        for x in range(size):
            r = g = b = a = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    cr, cg, cb, ca = sample(picture, (x * SAMPLES + sx + 0.5) * step,
                                            (y * SAMPLES + sy + 0.5) * step)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a:
                pixels += bytes((round(r / a), round(g / a), round(b / a), round(a / SAMPLES ** 2)))
            else:
                pixels += bytes(4)
    return png_bytes(size, size, bytes(pixels))


def png_bytes(width, height, raw):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))
    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def main():
    picture = load_picture()
    for size in SIZES:
        folder = os.path.join(ICONS, "%dx%d" % (size, size), "apps")
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, NAME + ".png")
        with open(path, "wb") as f:
            f.write(draw(picture, size))
        print(os.path.relpath(path, ROOT))


if __name__ == "__main__":
    main()
