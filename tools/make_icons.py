#!/usr/bin/env python3
"""Draws the program icon from the first puzzle picture.

The icon is the picture's 4 x 4 board as the game shows it: the middle square of
picture "A" cut into sixteen tiles on a dark rounded board, the bottom-right cell
empty (the hole).  The tiles are read from the bitmaps that tools/make_pictures.py
writes (resources/pictures/A4_01.bmp .. A4_16.bmp), so a change of the artwork
changes the icon the next time this script runs.  Where the icon shows the picture
larger than the 1x bitmaps hold it (512 pixels) it reads the twice-sized bitmaps of
resources/pictures/2x instead.

Writes RGBA PNGs drawn straight at each size, so every size is sharp:

    data/icons/hicolor/<S>x<S>/apps/varnok-puzzle.png      S = 16, 24, 32, 48, 64, 128, 256
    data/icons/hicolor/<S>x<S>@2/apps/varnok-puzzle.png    S = 48, 64, 128, 256 (twice S pixels)
    resources/windows/varnok-puzzle-40.png                 40 pixels, for the Windows icon alone

Sizes of 48 pixels and more take 4 x 4 samples a pixel.  Below 48 the tiles, gaps and
board edge are fitted to whole pixels (a gap is never less than one pixel) and each
pixel takes enough samples to average the picture under it, so the tiles stay apart
and the picture is not grainy.  Only the Python standard library is used; two runs
write byte-identical files.

    python3 tools/make_icons.py
"""

import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
PICTURES = os.path.join(ROOT, "resources", "pictures")
NAME = "varnok-puzzle"
# (pixels, file inside the repository)
OUTPUTS = ([(s, "data/icons/hicolor/%dx%d/apps/%s.png" % (s, s, NAME)) for s in (16, 24, 32, 48, 64, 128, 256)]
           + [(2 * s, "data/icons/hicolor/%dx%d@2/apps/%s.png" % (s, s, NAME)) for s in (48, 64, 128, 256)]
           + [(40, "resources/windows/%s-40.png" % NAME)])

N = 4                      # the board of the icon: 4 x 4
PIECE_W, PIECE_H = 90, 115  # one piece of the 4 x 4 board in the 1x bitmaps
SAMPLES = 4                # samples a pixel in each direction
FITTED = 48                # sizes below this are fitted to whole pixels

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


def load_picture(scale=1):
    """The whole picture "A" of a scale's bitmaps put together from its sixteen pieces."""
    folder = PICTURES if scale == 1 else os.path.join(PICTURES, "%dx" % scale)
    pw, ph = PIECE_W * scale, PIECE_H * scale
    rows = [[None] * (pw * N) for _ in range(ph * N)]
    for k in range(1, N * N + 1):
        w, h, piece = read_bmp(os.path.join(folder, "A%d_%02d.bmp" % (N, k)))
        if (w, abs(h)) != (pw, ph):
            raise ValueError("unexpected piece size %dx%d" % (w, h))
        top, left = (k - 1) // N * ph, (k - 1) % N * pw
        for y in range(ph):
            rows[top + y][left:left + pw] = piece[y]
    return rows


class Layout:
    """Where the board, its tiles and the gaps lie on the unit square of one size."""

    def __init__(self, size):
        if size >= FITTED:
            self.margin, self.radius = MARGIN, RADIUS
            self.lo, self.hi = MARGIN + INSET, 1 - MARGIN - INSET
            self.cell = (self.hi - self.lo + GAP) / N
            self.tiles = None
            return
        margin = round(MARGIN * size)
        inset = max(1, round(INSET * size))
        gap = max(1, round(GAP * size))
        lo, hi = margin + inset, size - margin - inset
        edges = [lo + round(k * (hi - lo + gap) / N) for k in range(N + 1)]
        self.margin, self.radius = margin / size, max(RADIUS * size, 1.5) / size
        self.lo, self.hi = lo / size, hi / size
        self.tiles = [(edges[k] / size, (edges[k + 1] - gap) / size) for k in range(N)]

    def tile(self, t):
        """(tile index, offset into the tile, tile length) along one axis, None in a gap."""
        if self.tiles is None:
            index = int((t - self.lo) / self.cell)
            offset = t - self.lo - index * self.cell
            if offset > self.cell - GAP:
                return None
            return index, offset, self.cell - GAP
        for index, (start, end) in enumerate(self.tiles):
            if start <= t < end:
                return index, t - start, end - start
        return None


def inside_rounded(u, v, lo, hi, radius):
    if u < lo or v < lo or u > hi or v > hi:
        return False
    cu = min(max(u, lo + radius), hi - radius)
    cv = min(max(v, lo + radius), hi - radius)
    return (u - cu) ** 2 + (v - cv) ** 2 <= radius ** 2


def sample(picture, layout, u, v):
    """Colour (r, g, b, a) of the icon at (u, v) of the unit square."""
    if not inside_rounded(u, v, layout.margin, 1 - layout.margin, layout.radius):
        return (0, 0, 0, 0)
    lo, hi = layout.lo, layout.hi
    if not (lo <= u < hi and lo <= v < hi):
        return BOARD + (255,)
    across, down = layout.tile(u), layout.tile(v)
    if across is None or down is None:
        return BOARD + (255,)
    (column, du, tile_w), (row, dv, tile_h) = across, down
    if row == N - 1 and column == N - 1:
        return HOLE + (255,)
    # Tiles show the middle square of the picture, each its own part of it.
    height, width = len(picture), len(picture[0])
    side = min(width, height)
    x0, y0 = (width - side) / 2, (height - side) / 2
    px = x0 + (column + du / tile_w) * side / N
    py = y0 + (row + dv / tile_h) * side / N
    return picture[min(int(py), height - 1)][min(int(px), width - 1)] + (255,)


def draw(picture, size):
    layout = Layout(size)
    # Small sizes: about one sample for every picture pixel under an icon pixel.
    samples = SAMPLES if size >= FITTED else -(-len(picture[0]) // size)
    pixels = bytearray()
    step = 1.0 / (size * samples)
    for y in range(size):
        pixels.append(0)  # PNG filter type of the row: none
        for x in range(size):
            r = g = b = a = 0
            for sy in range(samples):
                for sx in range(samples):
                    cr, cg, cb, ca = sample(picture, layout, (x * samples + sx + 0.5) * step,
                                            (y * samples + sy + 0.5) * step)
                    r += cr * ca
                    g += cg * ca
                    b += cb * ca
                    a += ca
            if a:
                pixels += bytes((round(r / a), round(g / a), round(b / a), round(a / samples ** 2)))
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


def picture_scale(size):
    """1, or 2 where the tiles would show the 1x picture enlarged."""
    shown = size * (1 - 2 * (MARGIN + INSET))
    return 1 if shown <= PIECE_W * N else 2


def main():
    pictures = {}
    for size, name in OUTPUTS:
        scale = picture_scale(size)
        if scale not in pictures:
            pictures[scale] = load_picture(scale)
        path = os.path.join(ROOT, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(draw(pictures[scale], size))
        print(name)


if __name__ == "__main__":
    main()
