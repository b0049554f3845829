#!/usr/bin/env python3
"""Draws the three puzzle pictures and writes them as 8-bit bitmap resources.

Every picture is 360 x 460 pixels.  For each picture set ("A", "B", "C") the
script writes 42 bitmaps into resources/pictures/, all sharing one 256-colour
palette:

    X00.bmp              the whole picture reduced to 108 x 138
    X4_01 .. X4_16.bmp   the pieces of the 4 x 4 board, 90 x 115 each
    X5_01 .. X5_25.bmp   the pieces of the 5 x 5 board, 72 x 92 each

Piece k (1-based) of the N x N board is the part of the picture at row
(k - 1) div N and column (k - 1) mod N, counted from the top-left.

For screens of a higher scale the same scenes are drawn again at twice the
resolution (720 x 920, the shapes rendered finer, not the 1x pixels enlarged)
into resources/pictures/2x/ under the same file names: a 216 x 276 thumbnail
and pieces of 180 x 230 and 144 x 184, with a 256-colour palette of their own
per picture set.

The script also writes resources/pictures.qrc, which lists the 252 bitmaps
under the prefix "/pictures": the 1x ones with the bare resource name ("A00",
"B4_07", ...) as alias, the 2x ones as "NAME@2x" ("A00@2x", ...).

The bitmaps are Windows BMP files: BITMAPINFOHEADER, 8 bits per pixel,
uncompressed, a 256-entry colour table, rows stored bottom-up.

Only the Python standard library is used and every random choice comes from a
fixed seed, so two runs write byte-identical files.

    python3 tools/make_pictures.py                 # rewrite resources/pictures
    python3 tools/make_pictures.py --preview DIR   # also write PNG previews
"""

import argparse
import bisect
import colorsys
import math
import os
import random
import struct
import sys
import zlib

W, H = 360, 460          # size of a full picture, in picture units
SS = 2                   # supersampling factor while drawing (anti-aliasing)
SCALE = 1                # output pixels per picture unit of the set being drawn
SCALES = (1, 2)
THUMB_W, THUMB_H = 108, 138
LETTERS = "ABC"
BOARDS = (4, 5)
TAU = 2.0 * math.pi


# ---------------------------------------------------------------------------
# Colour helpers.  Colours are (r, g, b) tuples of floats on a 0..255 scale.
# ---------------------------------------------------------------------------

def mix(c1, c2, t):
    return (c1[0] + (c2[0] - c1[0]) * t,
            c1[1] + (c2[1] - c1[1]) * t,
            c1[2] + (c2[2] - c1[2]) * t)


def mul(c, f):
    return (c[0] * f, c[1] * f, c[2] * f)


def plus(c, d):
    return (c[0] + d, c[1] + d, c[2] + d)


def grad(stops, t):
    """Colour at t along a list of (position, colour) stops."""
    if t <= stops[0][0]:
        return stops[0][1]
    for (t0, c0), (t1, c1) in zip(stops, stops[1:]):
        if t <= t1:
            return mix(c0, c1, (t - t0) / (t1 - t0))
    return stops[-1][1]


def hsv(h, s, v):
    r, g, b = colorsys.hsv_to_rgb(h % 1.0, s, v)
    return (r * 255.0, g * 255.0, b * 255.0)


def smooth(t):
    if t <= 0.0:
        return 0.0
    if t >= 1.0:
        return 1.0
    return t * t * (3.0 - 2.0 * t)


def ihash(*vals):
    """Deterministic hash of integers to a float in [0, 1)."""
    h = 0x811C9DC5
    for v in vals:
        h ^= v & 0xFFFFFFFF
        h = (h * 0x01000193) & 0xFFFFFFFF
        h ^= h >> 15
        h = (h * 0x2C1B3C6D) & 0xFFFFFFFF
        h ^= h >> 12
    h = (h * 0x297A2D39) & 0xFFFFFFFF
    h ^= h >> 15
    return h / 4294967296.0


class Noise:
    """Fractal value noise sampled once on the grid of the output pixels.

    cell_x and cell_y are the lattice spacing of the coarsest octave in
    picture units; values lie roughly in 0..1.  At scale 1 a look-up takes
    the nearest grid value; at higher scales it interpolates between the
    grid values, so a twice-sized picture shows the texture smooth and finer
    rather than in blocks.  The lattice, and so the texture, is the same at
    every scale.
    """

    def __init__(self, seed, cell_x, cell_y=None, octaves=4):
        if cell_y is None:
            cell_y = cell_x
        self.res = SCALE
        gw_, gh_ = W * SCALE, H * SCALE
        self.gw, self.gh = gw_, gh_
        rng = random.Random(seed)
        vals = [0.0] * (gw_ * gh_)
        amp, total = 1.0, 0.0
        for octave in range(octaves):
            cx = cell_x / (2 ** octave)
            cy = cell_y / (2 ** octave)
            gw = int(W / cx) + 3
            gh = int(H / cy) + 3
            lat = [rng.random() for _ in range(gw * gh)]
            # Per-column interpolation data is the same for every row.
            cols = []
            for x in range(gw_):
                fx = x / SCALE / cx
                ix = int(fx)
                cols.append((ix, smooth(fx - ix)))
            for y in range(gh_):
                fy = y / SCALE / cy
                iy = int(fy)
                ty = smooth(fy - iy)
                r0 = iy * gw
                r1 = r0 + gw
                base = y * gw_
                for x in range(gw_):
                    ix, tx = cols[x]
                    a = lat[r0 + ix]
                    b = lat[r0 + ix + 1]
                    c = lat[r1 + ix]
                    d = lat[r1 + ix + 1]
                    top = a + (b - a) * tx
                    bot = c + (d - c) * tx
                    vals[base + x] += (top + (bot - top) * ty) * amp
            total += amp
            amp *= 0.5
        self.v = [v / total for v in vals]

    def at(self, x, y):
        # Points outside the picture (scaled look-ups) see the field mirrored,
        # which keeps the texture continuous.
        if self.res != 1:
            return self.smooth_at(x * self.res, y * self.res)
        xi = int(x) % (2 * W)
        yi = int(y) % (2 * H)
        if xi >= W:
            xi = 2 * W - 1 - xi
        if yi >= H:
            yi = 2 * H - 1 - yi
        return self.v[yi * W + xi]

    def smooth_at(self, gx, gy):
        """Bilinear look-up at grid coordinates (gx, gy), mirrored at the edges."""
        gw, gh = self.gw, self.gh
        fx, fy = math.floor(gx), math.floor(gy)
        tx, ty = gx - fx, gy - fy
        x0, y0 = int(fx) % (2 * gw), int(fy) % (2 * gh)
        x1, y1 = (x0 + 1) % (2 * gw), (y0 + 1) % (2 * gh)
        if x0 >= gw:
            x0 = 2 * gw - 1 - x0
        if x1 >= gw:
            x1 = 2 * gw - 1 - x1
        if y0 >= gh:
            y0 = 2 * gh - 1 - y0
        if y1 >= gh:
            y1 = 2 * gh - 1 - y1
        v = self.v
        r0, r1 = y0 * gw, y1 * gw
        top = v[r0 + x0] + (v[r0 + x1] - v[r0 + x0]) * tx
        bot = v[r1 + x0] + (v[r1 + x1] - v[r1 + x0]) * tx
        return top + (bot - top) * ty


# ---------------------------------------------------------------------------
# Drawing surface: a supersampled float RGB buffer with polygon filling.
# All coordinates passed in are picture units (0..360, 0..460); the buffer
# holds SS x SS subpixels for every output pixel, SCALE output pixels a unit.
# A paint is either a colour tuple or a function (x, y) -> (r, g, b) or
# (r, g, b, alpha) evaluated at every covered subpixel.
# ---------------------------------------------------------------------------

class Canvas:
    def __init__(self):
        self.k = k = SS * SCALE       # subpixels a picture unit
        self.sw = W * k
        self.sh = H * k
        n = self.sw * self.sh
        self.r = [0.0] * n
        self.g = [0.0] * n
        self.b = [0.0] * n

    def fill(self, paint):
        self.polygon([(0, 0), (W, 0), (W, H), (0, H)], paint)

    def sample(self, x, y):
        """Colour of the subpixel under the picture point (x, y)."""
        sx = int(x * self.k)
        sy = int(y * self.k)
        sx = 0 if sx < 0 else (self.sw - 1 if sx >= self.sw else sx)
        sy = 0 if sy < 0 else (self.sh - 1 if sy >= self.sh else sy)
        i = sy * self.sw + sx
        return (self.r[i], self.g[i], self.b[i])

    def polygon(self, contours, paint, alpha=1.0, add=False):
        """Fills one polygon or a list of contours (nonzero winding rule)."""
        if contours and isinstance(contours[0][0], (int, float)):
            contours = [contours]
        edges = []
        ymin, ymax = float("inf"), float("-inf")
        k = self.k
        for pts in contours:
            n = len(pts)
            for i in range(n):
                x0, y0 = pts[i]
                x1, y1 = pts[(i + 1) % n]
                x0 *= k
                y0 *= k
                x1 *= k
                y1 *= k
                if y0 == y1:
                    continue
                if y0 < y1:
                    edges.append((y0, y1, x0, (x1 - x0) / (y1 - y0), 1))
                else:
                    edges.append((y1, y0, x1, (x0 - x1) / (y0 - y1), -1))
                ymin = min(ymin, y0, y1)
                ymax = max(ymax, y0, y1)
        if not edges:
            return
        sy0 = max(0, int(math.floor(ymin)))
        sy1 = min(self.sh - 1, int(math.ceil(ymax)))
        for sy in range(sy0, sy1 + 1):
            yc = sy + 0.5
            xs = [(xa + (yc - ya) * k, d)
                  for (ya, yb, xa, k, d) in edges if ya <= yc < yb]
            if len(xs) < 2:
                continue
            xs.sort()
            wind = 0
            for i in range(len(xs) - 1):
                wind += xs[i][1]
                if wind == 0:
                    continue
                a = int(math.ceil(xs[i][0] - 0.5))
                b = int(math.ceil(xs[i + 1][0] - 0.5)) - 1
                if a < 0:
                    a = 0
                if b >= self.sw:
                    b = self.sw - 1
                if a <= b:
                    self._span(sy, a, b, paint, alpha, add)

    def _span(self, sy, a, b, paint, alpha, add):
        R, G, B = self.r, self.g, self.b
        base = sy * self.sw
        if not callable(paint):
            pr, pg, pb = paint[0], paint[1], paint[2]
            if add:
                for i in range(base + a, base + b + 1):
                    R[i] += pr * alpha
                    G[i] += pg * alpha
                    B[i] += pb * alpha
            elif alpha >= 1.0:
                n = b - a + 1
                R[base + a:base + b + 1] = [pr] * n
                G[base + a:base + b + 1] = [pg] * n
                B[base + a:base + b + 1] = [pb] * n
            else:
                for i in range(base + a, base + b + 1):
                    R[i] += (pr - R[i]) * alpha
                    G[i] += (pg - G[i]) * alpha
                    B[i] += (pb - B[i]) * alpha
            return
        inv = 1.0 / self.k
        y = (sy + 0.5) * inv
        for sx in range(a, b + 1):
            c = paint((sx + 0.5) * inv, y)
            if c is None:
                continue
            i = base + sx
            al = alpha * c[3] if len(c) > 3 else alpha
            if add:
                R[i] += c[0] * al
                G[i] += c[1] * al
                B[i] += c[2] * al
            elif al >= 1.0:
                R[i] = c[0]
                G[i] = c[1]
                B[i] = c[2]
            else:
                R[i] += (c[0] - R[i]) * al
                G[i] += (c[1] - G[i]) * al
                B[i] += (c[2] - B[i]) * al

    def circle(self, cx, cy, r, paint, alpha=1.0, add=False):
        self.polygon(ellipse_pts(cx, cy, r, r), paint, alpha, add)

    def ellipse(self, cx, cy, rx, ry, paint, rot=0.0, alpha=1.0, add=False):
        self.polygon(ellipse_pts(cx, cy, rx, ry, rot), paint, alpha, add)

    def ribbon(self, pts, widths, paint, alpha=1.0):
        """A stroke along a polyline whose width changes point by point."""
        self.polygon(ribbon_pts(pts, widths), paint, alpha)

    def image(self):
        """Box-filters the subpixels down to a (W x H) * SCALE list of colours."""
        out = []
        k = 1.0 / (SS * SS)
        R, G, B = self.r, self.g, self.b
        sw = self.sw
        for y in range(self.sh // SS):
            for x in range(sw // SS):
                sr = sg = sb = 0.0
                for dy in range(SS):
                    i = (y * SS + dy) * sw + x * SS
                    for dx in range(SS):
                        sr += R[i + dx]
                        sg += G[i + dx]
                        sb += B[i + dx]
                out.append((min(255.0, max(0.0, sr * k)),
                            min(255.0, max(0.0, sg * k)),
                            min(255.0, max(0.0, sb * k))))
        return out


def ellipse_pts(cx, cy, rx, ry, rot=0.0, n=None):
    if n is None:
        n = max(12, int(TAU * max(rx, ry) * SS * SCALE / 2.5))
    cr, sr = math.cos(rot), math.sin(rot)
    pts = []
    for i in range(n):
        a = TAU * i / n
        x = rx * math.cos(a)
        y = ry * math.sin(a)
        pts.append((cx + x * cr - y * sr, cy + x * sr + y * cr))
    return pts


def ribbon_pts(pts, widths):
    left, right = [], []
    n = len(pts)
    for i in range(n):
        x0, y0 = pts[max(0, i - 1)]
        x1, y1 = pts[min(n - 1, i + 1)]
        dx, dy = x1 - x0, y1 - y0
        ln = math.hypot(dx, dy) or 1.0
        nx, ny = -dy / ln, dx / ln
        w = widths[i] * 0.5
        left.append((pts[i][0] + nx * w, pts[i][1] + ny * w))
        right.append((pts[i][0] - nx * w, pts[i][1] - ny * w))
    return left + right[::-1]


def curve(x0, y0, angle, length, bend, steps=8, sway=None):
    """Points of a gently bending line starting at (x0, y0).

    angle is the starting direction in radians (0 = right, -pi/2 = up);
    bend is the total turn over the length; sway(t) adds an extra turn.
    """
    pts = [(x0, y0)]
    x, y = x0, y0
    seg = length / steps
    for i in range(steps):
        t = (i + 0.5) / steps
        a = angle + bend * t + (sway(t) if sway else 0.0)
        x += math.cos(a) * seg
        y += math.sin(a) * seg
        pts.append((x, y))
    return pts


def across(step=3):
    """x positions from 0 to W for the outline of a curved edge: every step
    units at scale 1, proportionally closer at higher scales."""
    if SCALE == 1:
        return range(0, W + 1, step)
    n = W * SCALE // step
    return [i * W / n for i in range(n + 1)]


def midpoint_line(rng, levels, y0, y1, rough, decay=0.55):
    """1-D midpoint displacement: a rough profile of 2**levels + 1 heights."""
    pts = [y0, y1]
    amp = rough
    for _ in range(levels):
        nxt = []
        for i in range(len(pts) - 1):
            nxt.append(pts[i])
            nxt.append((pts[i] + pts[i + 1]) * 0.5 + (rng.random() - 0.5) * 2.0 * amp)
        nxt.append(pts[-1])
        pts = nxt
        amp *= decay
    return pts


def profile(values, x):
    """Linear interpolation of a profile stretched over the picture width."""
    f = max(0.0, min(W, x)) / W * (len(values) - 1)
    i = min(int(f), len(values) - 2)
    t = f - i
    return values[i] + (values[i + 1] - values[i]) * t


# ---------------------------------------------------------------------------
# Picture A: a lake in a hilly landscape at the end of the day.
# ---------------------------------------------------------------------------

def picture_a():
    rng = random.Random(20240101)
    rnd = rng.random
    cv = Canvas()
    tex = Noise(101, 48)
    fine = Noise(102, 7, octaves=3)
    gully = Noise(103, 5, 40, octaves=3)
    leafy = Noise(104, 3, octaves=2)
    sun = (262.0, 150.0)
    wl = 292.0                        # water line of the lake

    sky_stops = [(0.00, (30, 48, 118)), (0.28, (66, 104, 182)),
                 (0.52, (140, 140, 198)), (0.76, (236, 160, 150)),
                 (1.00, (255, 206, 140))]

    def sky(x, y):
        c = grad(sky_stops, y / 290.0)
        dx = x - sun[0]
        dy = (y - sun[1]) * 1.25
        d = math.sqrt(dx * dx + dy * dy)
        glow = 120.0 * math.exp(-d / 40.0) + 60.0 * math.exp(-d / 140.0)
        n = (tex.at(x, y) - 0.5) * 26.0
        m = (fine.at(x, y) - 0.5) * 6.0
        return (c[0] + glow + n + m, c[1] + glow * 0.8 + n * 0.8 + m,
                c[2] + glow * 0.4 + n * 0.4 + m)

    cv.fill(sky)

    # Sun with a soft bright halo.
    cv.circle(sun[0], sun[1], 34, (255, 220, 160), alpha=0.25)
    cv.circle(sun[0], sun[1], 25, (255, 232, 180), alpha=0.45)
    cv.circle(sun[0], sun[1], 19, lambda x, y: mix((255, 250, 225), (255, 214, 130),
                                                     (y - sun[1] + 19) / 38.0))

    # Clouds: puffs on a flat base, lit from the sun side.
    def cloud(cx, cy, w, h, lit, shade):
        n = int(w / 9) + 4
        top = cy - h
        base_y = cy + h * 0.35

        def paint(x, y):
            t = (y - top) / (base_y - top + 1e-6)
            c = mix(lit, shade, max(0.0, min(1.0, t)) ** 1.2)
            side = max(0.0, 1.0 - abs(x - sun[0]) / 220.0) * 25.0
            n2 = (fine.at(x, y) - 0.5) * 14.0
            return (c[0] + side + n2, c[1] + side * 0.7 + n2, c[2] + side * 0.3 + n2, 0.93)

        cv.ellipse(cx, cy + h * 0.1, w * 0.5, h * 0.3, paint)
        for i in range(n):
            t = (i + 0.5) / n
            px = cx + (t - 0.5) * w + (rnd() - 0.5) * 8.0
            r = h * (0.30 + 0.55 * math.sin(t * math.pi)) * (0.75 + 0.5 * rnd())
            py = base_y - r * (0.9 + 0.3 * rnd())
            cv.circle(px, py, r, paint)

    cloud(150, 42, 130, 26, (255, 238, 232), (176, 136, 172))
    cloud(305, 72, 100, 22, (255, 232, 222), (190, 140, 168))
    cloud(62, 100, 80, 16, (250, 228, 230), (160, 130, 180))
    cloud(205, 118, 80, 14, (255, 226, 206), (206, 140, 150))
    cloud(330, 196, 60, 9, (255, 214, 170), (214, 132, 120))
    cloud(150, 178, 120, 8, (255, 212, 170), (222, 140, 128))
    cloud(40, 202, 70, 7, (255, 210, 180), (210, 140, 140))
    # Thin streaks of high cloud.
    for (x, y, w) in ((230, 20, 90), (80, 62, 70), (300, 118, 60), (120, 140, 50)):
        cv.ellipse(x, y, w * 0.5, 2.2, (255, 226, 215), alpha=0.45)
        cv.ellipse(x + w * 0.15, y + 3, w * 0.35, 1.6, (255, 220, 210), alpha=0.35)

    # Birds.
    for (x, y, s) in ((118, 74, 1.0), (132, 66, 0.8), (141, 79, 0.7), (226, 58, 1.1),
                      (243, 66, 0.8), (60, 160, 0.7), (180, 150, 0.6)):
        for side in (-1, 1):
            pts = [(x + side * 7 * s, y - 1.5 * s), (x + side * 3.5 * s, y - 3.5 * s), (x, y)]
            cv.ribbon(pts, [0.5, 1.3 * s, 1.0], (48, 36, 64))

    # Far mountains with snowy peaks.
    far = midpoint_line(rng, 8, 186, 176, 34)
    far = [v - 52.0 * math.exp(-((i / 256.0 * W - 110.0) / 48.0) ** 2)
           - 30.0 * math.exp(-((i / 256.0 * W - 318.0) / 36.0) ** 2)
           for i, v in enumerate(far)]

    def mountain_paint(ridge, lit, dark, haze, snow_line, deep):
        def paint(x, y):
            top = profile(ridge, x)
            slope = profile(ridge, x + 3) - profile(ridge, x - 3)
            light = max(0.0, min(1.0, 0.5 + slope * 0.12 + (gully.at(x, y) - 0.5) * 1.2))
            c = mix(dark, lit, light)
            depth = y - top
            if top < snow_line and depth < (snow_line - top) * 0.75 + (fine.at(x, y) - 0.5) * 12:
                c = mix((170, 170, 212), (255, 240, 236), light)
            c = mix(c, haze, max(0.0, min(1.0, depth / deep)) * 0.8)
            return c
        return paint

    pts = [(i / 256.0 * W, v) for i, v in enumerate(far)] + [(W, 320), (0, 320)]
    cv.polygon(pts, mountain_paint(far, (182, 150, 182), (96, 88, 142), (214, 164, 168), 150, 80))

    near = midpoint_line(rng, 8, 206, 214, 16)
    near = [v - 14.0 * math.exp(-((i / 256.0 * W - 210.0) / 40.0) ** 2) for i, v in enumerate(near)]
    pts = [(i / 256.0 * W, v) for i, v in enumerate(near)] + [(W, 320), (0, 320)]
    cv.polygon(pts, mountain_paint(near, (110, 120, 136), (58, 72, 104), (150, 140, 150), 0, 70))

    # Far hill with a patchwork of fields and hedges.
    def top1(x):
        return 236 + 9 * math.sin(x / 45.0 + 0.5) + 5 * math.sin(x / 19.0 + 2.0) \
            - 16 * math.exp(-((x - 80.0) / 60.0) ** 2)

    field_cols = [(120, 160, 70), (160, 170, 80), (196, 180, 96), (96, 140, 64),
                  (140, 150, 60), (176, 150, 80), (110, 150, 90), (200, 196, 120)]

    def hill1(x, y):
        d = y - top1(x)
        u = (x * 0.9 + d * 1.6) / 40.0
        v = d / 10.0 + x * 0.015
        iu, iv = math.floor(u), math.floor(v)
        c = field_cols[int(ihash(iu, iv, 7) * len(field_cols))]
        fu, fv = u - iu, v - iv
        if fu < 0.07 or fv < 0.12:
            c = (60, 92, 50)
        else:
            c = mul(c, 0.93 + 0.07 * math.sin((x * 0.8 - y * 1.5) * 0.9 + iu))
        c = mix(c, (214, 176, 160), max(0.0, 0.35 - d / 80.0))
        n = (fine.at(x, y) - 0.5) * 20.0
        return plus(c, n)

    pts = [(x, top1(x)) for x in across()] + [(W, 330), (0, 330)]
    cv.polygon(pts, hill1)

    def top2(x):
        return 264 + 10 * math.sin(x / 60.0 + 1.3) + 6 * math.sin(x / 27.0)

    # Small trees on the far hill.
    def conifer(x, y, h, col):
        w = h * 0.42
        cv.polygon([(x - h * 0.05, y), (x + h * 0.05, y), (x + h * 0.05, y - h * 0.25),
                    (x - h * 0.05, y - h * 0.25)], (70, 48, 36))
        for k in range(3):
            yb = y - h * (0.15 + 0.25 * k)
            wk = w * (1.0 - 0.25 * k)
            hk = h * 0.45

            def paint(px, py, x=x, col=col):
                lit = 1.08 if px > x else 0.78
                n = (fine.at(px, py) - 0.5) * 30.0
                return plus(mul(col, lit), n)

            cv.polygon([(x - wk * 0.5, yb), (x + wk * 0.5, yb), (x, yb - hk)], paint)

    def round_tree(x, y, h, col):
        cv.ribbon([(x, y), (x, y - h * 0.5)], [h * 0.12, h * 0.07], (84, 58, 40))
        for k in range(5):
            a = k / 5.0 * TAU
            cx = x + math.cos(a) * h * 0.16
            cy = y - h * 0.62 + math.sin(a) * h * 0.12
            r = h * 0.26

            def paint(px, py, cx=cx, cy=cy, r=r, col=col):
                t = ((px - cx) * 0.6 - (py - cy) * 0.8) / r
                n = (fine.at(px * 1.7, py * 1.7) - 0.5) * 40.0
                return plus(mul(col, 0.8 + 0.25 * t), n)

            cv.circle(cx, cy, r, paint)

    trees = []
    for _ in range(46):
        x = rnd() * W
        y = top1(x) + 3 + rnd() * max(2.0, top2(x) - top1(x) - 2)
        trees.append((y, x, 6 + rnd() * 6, rnd()))
    for y, x, h, kind in sorted(trees):
        col = (40 + 30 * kind, 80 + 30 * kind, 50)
        if kind < 0.6:
            conifer(x, y, h, col)
        else:
            round_tree(x, y, h, (90 + 100 * (kind - 0.6), 130, 50))

    # A farmhouse and a windmill on the far hill.
    hx, hy = 64.0, top1(64.0) + 14
    cv.polygon([(hx - 10, hy), (hx + 10, hy), (hx + 10, hy - 9), (hx - 10, hy - 9)],
               lambda x, y: (236, 218, 186) if x > hx - 3 else (200, 176, 150))
    cv.polygon([(hx - 12, hy - 8), (hx + 12, hy - 8), (hx + 7, hy - 16), (hx - 7, hy - 16)], (176, 58, 44))
    cv.polygon([(hx + 2, hy), (hx + 5, hy), (hx + 5, hy - 5), (hx + 2, hy - 5)], (92, 60, 40))
    cv.polygon([(hx - 7, hy - 3), (hx - 3, hy - 3), (hx - 3, hy - 6), (hx - 7, hy - 6)], (255, 226, 140))
    mx, my = 306.0, top1(306.0) + 12
    cv.polygon([(mx - 6, my), (mx + 6, my), (mx + 3, my - 26), (mx - 3, my - 26)],
               lambda x, y: (232, 222, 206) if x > mx - 1 else (184, 170, 160))
    cv.polygon([(mx - 4.5, my - 25), (mx + 4.5, my - 25), (mx, my - 31)], (120, 60, 50))
    for k in range(4):
        a = 0.35 + k * TAU / 4
        ex, ey = mx + math.cos(a) * 20, my - 27 + math.sin(a) * 20
        cv.ribbon([(mx, my - 27), (ex, ey)], [1.2, 1.0], (96, 76, 64))
        px, py = -math.sin(a) * 3.5, math.cos(a) * 3.5
        cv.polygon([(mx + math.cos(a) * 6, my - 27 + math.sin(a) * 6), (ex, ey),
                    (ex + px, ey + py), (mx + math.cos(a) * 6 + px, my - 27 + math.sin(a) * 6 + py)],
                   (236, 226, 214), alpha=0.85)

    # Near hill that slopes down to the lake.
    def hill2(x, y):
        d = y - top2(x)
        c = grad([(0.0, (96, 150, 64)), (0.6, (62, 116, 50)), (1.0, (44, 90, 46))],
                 d / max(4.0, wl - top2(x)))
        n = (tex.at(x * 2, y * 2) - 0.5) * 40.0 + (fine.at(x, y) - 0.5) * 26.0
        c = plus(c, n)
        if y > wl - 4:
            c = mix(c, (186, 168, 120), 0.7)
        return c

    pts = [(x, top2(x)) for x in across()] + [(W, wl + 1), (0, wl + 1)]
    cv.polygon(pts, hill2)

    trees = []
    for _ in range(30):
        x = rnd() * W
        y = top2(x) + 6 + rnd() * max(2.0, wl - top2(x) - 8)
        trees.append((y, x, 14 + rnd() * 16, rnd()))
    autumn = [(60, 110, 44), (90, 130, 40), (200, 130, 40), (180, 70, 40), (150, 150, 50), (50, 100, 60)]
    for y, x, h, kind in sorted(trees):
        if kind < 0.45:
            conifer(x, y, h, (34 + 30 * kind, 84 + 30 * kind, 50))
        else:
            round_tree(x, y, h, autumn[int((kind - 0.45) / 0.55 * len(autumn)) % len(autumn)])

    # The lake mirrors everything above the water line, broken up by ripples.
    def water(x, y):
        d = y - wl
        k = d / (H - wl)
        wob = math.sin(y * 0.5 + fine.at(x, y) * 6.0 + x * 0.015) * (0.8 + d * 0.045)
        sy = 2.0 * wl - y - 1.0 + math.sin(x * 0.05 + y * 0.3) * d * 0.02
        rc = cv.sample(x + wob, max(0.0, sy))
        base = grad([(0.0, (80, 116, 150)), (1.0, (28, 58, 96))], k)
        c = mix(mul(rc, 0.9), base, 0.25 + 0.4 * k)
        ripple = math.sin(y * 1.1 + tex.at(x, y) * 14.0 + x * 0.03)
        c = mul(c, 1.0 + 0.07 * ripple)
        if ripple > 0.93:
            c = plus(c, 22.0)
        glit = math.exp(-((x - sun[0]) / (10.0 + d * 0.35)) ** 2)
        if glit > 0.05 and fine.at(x * 3.0, y) > 0.62 - 0.1 * glit:
            c = mix(c, (255, 226, 170), 0.8 * glit)
        return c

    cv.polygon([(0, wl), (W, wl), (W, H), (0, H)], water)

    # Boat with its reflection and rings on the water.
    bx, by = 126.0, 338.0
    hull = [(bx - 26, by - 4), (bx + 24, by - 4), (bx + 18, by + 5), (bx - 20, by + 5)]
    refl = [(x, 2 * (by + 5) - y) for x, y in hull]
    cv.polygon(refl, (90, 30, 30), alpha=0.45)
    for r, a in ((44, 0.18), (34, 0.22)):
        cv.polygon([ellipse_pts(bx, by + 6, r, r * 0.18), ellipse_pts(bx, by + 6, r - 2, r * 0.18 - 1)[::-1]],
                   (220, 226, 236), alpha=a)
    cv.polygon(hull, lambda x, y: mix((196, 64, 48), (120, 34, 30), (y - by + 4) / 9.0))
    cv.polygon([(bx - 26, by - 4), (bx + 24, by - 4), (bx + 23, by - 2), (bx - 25, by - 2)], (240, 226, 200))
    cv.ribbon([(bx - 6, by - 3), (bx - 30, by + 9)], [1.4, 1.1], (150, 110, 70))
    cv.ribbon([(bx + 4, by - 3), (bx + 26, by + 10)], [1.4, 1.1], (150, 110, 70))
    # Fisherman in the boat.
    cv.polygon([(bx - 4, by - 4), (bx + 4, by - 4), (bx + 3, by - 14), (bx - 3, by - 14)], (52, 84, 140))
    cv.circle(bx, by - 17, 3.2, (236, 196, 160))
    cv.polygon([(bx - 4.5, by - 18), (bx + 4.5, by - 18), (bx, by - 23)], (200, 170, 60))
    cv.ribbon([(bx + 2, by - 10), (bx + 30, by - 36)], [0.9, 0.6], (70, 50, 40))
    cv.ribbon([(bx + 30, by - 36), (bx + 34, by - 10), (bx + 33, by + 5)], [0.5, 0.5, 0.5], (230, 230, 230), alpha=0.5)

    # Lily pads with flowers.
    for _ in range(16):
        x = 250 + rnd() * 110
        y = 360 + rnd() * 44
        rx = 6 + rnd() * 7
        a0 = rnd() * TAU
        pts = [(x, y)] + [(x + math.cos(a) * rx, y + math.sin(a) * rx * 0.35)
                          for a in (a0 + 0.5 + i * (TAU - 0.6) / 20 for i in range(21))]
        g = 0.8 + 0.4 * rnd()
        cv.polygon(pts, lambda px, py, x=x, g=g: mul((70 + (px - x) * 3, 140, 60), g))
        if rnd() < 0.4:
            fx, fy = x + (rnd() - 0.5) * rx, y - 1.5
            for k in range(6):
                a = -math.pi / 2 + (k - 2.5) * 0.45
                cv.polygon([(fx - 1.5, fy), (fx + 1.5, fy),
                            (fx + math.cos(a) * 5, fy + math.sin(a) * 5)], (250, 170, 200) if k % 2 else (255, 214, 230))
            cv.circle(fx, fy - 1, 1.3, (250, 220, 80))

    # Stones along the near shore.
    for (x, y, r) in ((196, 402, 9), (212, 406, 6), (226, 404, 4), (96, 404, 7), (338, 410, 10)):
        def paint(px, py, x=x, y=y, r=r):
            t = ((px - x) * 0.5 - (py - y)) / r
            return plus(mix((90, 84, 82), (178, 168, 156), 0.5 + 0.5 * t), (fine.at(px * 2, py * 2) - 0.5) * 30)
        cv.ellipse(x, y, r, r * 0.6, paint)

    # Foreground bank with grass and flowers.
    def fg(x):
        return 410 + 8 * math.sin(x / 55.0 + 0.4) + 4 * math.sin(x / 17.0) - 30 * math.exp(-(x / 60.0) ** 2)

    def bank(x, y):
        d = (y - fg(x)) / 50.0
        c = grad([(0.0, (110, 150, 60)), (1.0, (50, 86, 36))], d)
        return plus(c, (tex.at(x * 3, y * 3) - 0.5) * 50 + (fine.at(x, y) - 0.5) * 30)

    pts = [(x, fg(x)) for x in across()] + [(W, H), (0, H)]
    cv.polygon(pts, bank)

    # Reeds and bulrushes at the right.
    for _ in range(26):
        x = 286 + rnd() * 80
        y0 = fg(x) + 6
        h = 40 + rnd() * 50
        pts = curve(x, y0, -math.pi / 2 + (rnd() - 0.5) * 0.3, h, (rnd() - 0.5) * 0.6, steps=6)
        cv.ribbon(pts, [2.4, 2.2, 2.0, 1.7, 1.3, 0.9, 0.3], mul((110, 140, 60), 0.7 + 0.5 * rnd()))
        if rnd() < 0.5:
            tx, ty = pts[-2]
            cv.ellipse(tx, ty + 3, 1.9, 6, (110, 66, 40), rot=0.0)

    blades = []
    for _ in range(800):
        x = rnd() * W
        y = fg(x) + rnd() * (H - fg(x)) + 3
        blades.append((y, x, rnd(), rnd(), rnd()))
    for y, x, a, b, c in sorted(blades):
        h = 7 + 14 * a
        pts = curve(x, y, -math.pi / 2 + (b - 0.5) * 0.8, h, (b - 0.5) * 1.2, steps=3)
        col = mix((70, 120, 40), (170, 190, 70), c)
        cv.ribbon(pts, [2.2, 1.6, 0.9, 0.2], mul(col, 0.8 + 0.4 * a))
    flower_cols = [(236, 60, 70), (250, 214, 60), (250, 248, 244), (160, 90, 210), (250, 140, 40)]
    for _ in range(46):
        x = 30 + rnd() * 290
        y = fg(x) + 8 + rnd() * (H - fg(x) - 8)
        r = 1.6 + 1.4 * rnd()
        col = flower_cols[int(rnd() * len(flower_cols))]
        cv.ribbon([(x, y + 10), (x, y)], [1.0, 0.8], (60, 110, 40))
        for k in range(5):
            a = k * TAU / 5 + rnd()
            cv.circle(x + math.cos(a) * r, y + math.sin(a) * r, r * 0.8, col)
        cv.circle(x, y, r * 0.6, (250, 200, 40) if col[2] > 100 or col[0] < 200 else (120, 70, 30))

    # A tree at the left edge frames the scene.
    def bark(x, y):
        s = gully.at(x * 4.0, y)
        shade = 0.6 + 0.5 * min(1.0, max(0.0, (x - 4) / 24.0))
        return mul((104 + 40 * s, 76 + 30 * s, 52 + 20 * s), shade)

    trunk = curve(14, 470, -math.pi / 2, 330, 0.25, steps=10)
    cv.ribbon(trunk, [34, 28, 24, 21, 18, 16, 14, 12, 10, 8, 6], bark)
    ends = []
    for (t, ang, ln, wd) in ((6, -0.8, 80, 7), (7, -1.3, 70, 6), (8, -0.9, 90, 6), (5, -1.1, 70, 5),
                             (9, -1.8, 50, 4), (7, -2.3, 40, 4)):
        px, py = trunk[t]
        twig = curve(px, py, ang, ln, -0.3, steps=5)
        cv.ribbon(twig, [wd, wd * 0.8, wd * 0.6, wd * 0.4, wd * 0.3, 1], bark)
        ends.append(twig[-1])
        ends.append(twig[-3])
    leaves = []
    for ex, ey in ends:
        for _ in range(4):
            leaves.append((rnd(), ex + (rnd() - 0.5) * 22, ey + (rnd() - 0.5) * 18, 5 + rnd() * 6, rnd()))
    for _ in range(190):
        while True:
            x = -20 + rnd() * 180
            y = -20 + rnd() * 180
            if (x / 170.0) ** 2 + (y / 165.0) ** 2 < 1.0:
                break
        leaves.append((rnd(), x, y, 6 + rnd() * 10, rnd()))
    for depth, x, y, r, hue in sorted(leaves):
        col = hsv(0.22 + 0.1 * hue, 0.7, 0.3 + 0.35 * depth)

        def paint(px, py, x=x, y=y, r=r, col=col):
            t = ((px - x) * 0.7 - (py - y) * 0.7) / r
            s = leafy.at(px, py)
            c = mul(col, 0.85 + 0.3 * t)
            if s > 0.6:
                c = mul(c, 1.3)
            elif s < 0.4:
                c = mul(c, 0.72)
            return c

        cv.circle(x, y, r, paint)
    return cv.image()


# ---------------------------------------------------------------------------
# Picture B: a stained-glass window with a rose, moon, stars and the sea.
# ---------------------------------------------------------------------------

def picture_b():
    rng = random.Random(20240202)
    tex = Noise(201, 26)
    streak = Noise(202, 40, 4, octaves=3)
    cx0, cy0 = 180.0, 186.0
    cell = 30.0
    gcols = int(W / cell) + 2
    grows = int(H / cell) + 2
    seeds = [((gx + 0.15 + 0.7 * rng.random()) * cell, (gy + 0.15 + 0.7 * rng.random()) * cell)
             for gy in range(grows) for gx in range(gcols)]

    def voronoi(x, y):
        gx, gy = int(x / cell), int(y / cell)
        best, bi = 1e18, 0
        for yy in range(max(0, gy - 1), min(grows, gy + 2)):
            for xx in range(max(0, gx - 1), min(gcols, gx + 2)):
                i = yy * gcols + xx
                sx, sy = seeds[i]
                d = (sx - x) ** 2 + (sy - y) ** 2
                if d < best:
                    best, bi = d, i
        return bi

    small_stars = [(140, 26, 12), (232, 20, 10), (28, 150, 12), (334, 150, 13), (24, 268, 10),
                   (340, 276, 12), (100, 100, 9), (268, 108, 9), (66, 214, 8), (304, 224, 9)]
    fish = [(76, 392, 24, 10, 1, 0.06), (196, 432, 28, 11, -1, 0.0), (300, 384, 22, 9, -1, 0.13),
            (262, 446, 16, 7, 1, 0.95)]

    def design(x, y):
        """Returns (glass piece id, base colour) of the point (x, y)."""
        dx, dy = x - cx0, y - cy0
        r = math.sqrt(dx * dx + dy * dy)
        u = (math.atan2(dy, dx) / TAU + 0.25) % 1.0
        if r < 20:
            return 1, mix((255, 236, 120), (240, 160, 40), r / 20.0)
        if r < 24:
            return 2, (170, 30, 40)
        if r < 66:
            s = u * 8
            k = int(s)
            f = s - k - 0.5
            edge = 24 + 42 * math.cos(f * math.pi) ** 1.4
            if r < edge:
                half = 0 if f < 0 else 1
                return 100 + k * 2 + half, hsv(0.98 + k * 0.025 + 0.015 * half, 0.85, 0.98 - 0.18 * half)
            return 120 + k, hsv(0.60 + 0.012 * k, 0.8, 0.5)
        if r < 70:
            return 3, (230, 180, 60)
        if r < 102:
            s = u * 16
            k = int(s)
            f = s - k - 0.5
            along = r - 86
            across = f * TAU / 16 * r
            if along * along + across * across < 64:
                return 200 + k, hsv(0.1 + k / 16.0 * 0.9, 0.75, 1.0)
            return 220 + k, hsv(0.47 + 0.05 * (k % 2) + 0.08 * math.sin(k * 0.4), 0.8, 0.62 + 0.1 * (k % 2))
        if r < 106:
            return 4, (150, 24, 50)
        if r < 140:
            s = u * 12
            k = int(s)
            f = s - k - 0.5
            edge = 106 + 34 * (1 - abs(2 * f)) ** 0.7
            side = 1 if f < 0 else 0
            if r < edge:
                return 300 + k * 2 + side, hsv(0.72 + k / 12.0 * 0.38, 0.7, 0.95 - 0.15 * side)
            return 330 + k * 2 + side, hsv(0.30 + k / 60.0, 0.7, 0.48 + 0.1 * side)
        if r < 148:
            k = int(u * 40)
            return 400 + k, (236, 186, 70) if k % 2 else (196, 120, 40)
        # Crescent moon.
        mx, my = x - 54, y - 58
        if mx * mx + my * my < 34 * 34 and (x - 68) ** 2 + (y - 48) ** 2 > 30 * 30:
            return 500 + (1 if y > 58 else 0), mix((255, 250, 200), (230, 210, 120), (x - 20) / 50.0)
        # Eight-pointed star.
        sx, sy = x - 312, y - 52
        rs = math.sqrt(sx * sx + sy * sy)
        if rs < 36:
            a = (math.atan2(sy, sx) / TAU) % 1.0
            f = (a * 8) % 1.0
            lim = 14 + 22 * (1 - abs(2 * f - 1)) ** 1.6
            if rs < lim:
                facet = int(a * 16)
                return 510 + facet, (255, 230, 120) if facet % 2 else (230, 160, 50)
        for i, (qx, qy, qr) in enumerate(small_stars):
            ax, ay = abs(x - qx), abs(y - qy)
            if ax < qr and ay < qr and ax ** 0.6 + ay ** 0.6 < qr ** 0.6:
                return 540 + i, (255, 250, 210)
        # Sea with fish at the bottom.
        yy = y - 340 + 8 * math.sin(x / 30.0 + 0.5)
        if yy > 0:
            for i, (fx, fy, fl, fh, face, hue) in enumerate(fish):
                lx, ly = (x - fx) * face, y - fy
                if (lx / fl) ** 2 + (ly / fh) ** 2 < 1:
                    stripe = 1 if abs(lx + fl * 0.2) < fl * 0.12 else 0
                    col = (250, 250, 240) if stripe else hsv(hue, 0.85, 1.0)
                    return 700 + i * 4 + stripe, col
                if -fl * 1.6 < lx < -fl * 0.8 and abs(ly) < (-lx - fl * 0.8) * 0.8:
                    return 702 + i * 4, hsv(hue + 0.03, 0.9, 0.8)
            ph = yy + 9 * math.sin(x / 24.0 + yy / 30.0)
            band = int(ph / 20)
            t = ph / 20 - band
            if t < 0.25:
                return (600 + band) * 1000 + voronoi(x, y), (200, 236, 240)
            return (620 + band) * 1000 + voronoi(x, y), hsv(0.50 + 0.035 * band + 0.02 * math.sin(x / 40.0), 0.8, 0.75 - 0.05 * band)
        # Rays of the sky around the rose.
        k = int(u * 24)
        t = y / 340.0
        c = grad([(0.0, (40, 30, 110)), (0.5, (80, 44, 150)), (1.0, (40, 100, 160))], t)
        c = mul(c, 1.15 if k % 2 else 0.85)
        c = mix(c, hsv(0.55 + k / 24.0 * 0.4, 0.7, 0.7), 0.25)
        return (800 + k) * 1000 + voronoi(x, y), c

    k = SS * SCALE
    sw, sh = W * k, H * k
    ids = [0] * (sw * sh)
    cols = [None] * (sw * sh)
    inv = 1.0 / k
    for sy in range(sh):
        y = (sy + 0.5) * inv
        for sx in range(sw):
            x = (sx + 0.5) * inv
            pid, c = design(x, y)
            tint = 0.82 + 0.32 * ihash(pid, 17)
            mottle = 0.86 + 0.28 * tex.at(x, y) + 0.12 * (streak.at(x, y) - 0.5)
            f = tint * mottle
            i = sy * sw + sx
            ids[i] = pid
            cols[i] = (c[0] * f, c[1] * f, c[2] * f)

    # Lead cames along every border between two glass pieces, as wide in the
    # picture at every scale: 2 units across a vertical border, 1.5 across a
    # horizontal one.
    lead = bytearray(sw * sh)
    lead_dy = range(1 - k, k // 2 + 1)
    lead_dx = range(1 - k, k + 1)
    for sy in range(sh):
        row = sy * sw
        for sx in range(sw):
            i = row + sx
            p = ids[i]
            if (sx + 1 < sw and ids[i + 1] != p) or (sy + 1 < sh and ids[i + sw] != p):
                for oy in lead_dy:
                    yy = sy + oy
                    if 0 <= yy < sh:
                        for ox in lead_dx:
                            xx = sx + ox
                            if 0 <= xx < sw:
                                lead[yy * sw + xx] = 1
    cv = Canvas()
    for i in range(sw * sh):
        c = cols[i]
        if lead[i]:
            c = (34, 32, 38)
        cv.r[i], cv.g[i], cv.b[i] = c
    return cv.image()


# ---------------------------------------------------------------------------
# Picture C: a coral reef under water.
# ---------------------------------------------------------------------------

def picture_c():
    rng = random.Random(20240303)
    rnd = rng.random
    cv = Canvas()
    tex = Noise(301, 40)
    fine = Noise(302, 6, octaves=3)
    caus = Noise(303, 22, octaves=2)
    rays = [(-40 + i * 90 + rnd() * 30, 0.30 + 0.1 * rnd(), 8 + 8 * rnd()) for i in range(6)]

    def water(x, y):
        t = y / H
        c = grad([(0.0, (120, 214, 232)), (0.22, (44, 152, 198)), (0.6, (16, 88, 152)), (1.0, (10, 46, 104))], t)
        light = 0.0
        for rx, slope, wdt in rays:
            d = x - (rx + y * slope)
            light += math.exp(-(d / wdt) ** 2) * (1.0 - t) ** 1.5
        cv_ = caus.at(x, y)
        ridge = 1.0 - abs(2.0 * cv_ - 1.0)
        light += max(0.0, ridge - 0.8) * 2.5 * (1.0 - t)
        n = (tex.at(x, y) - 0.5) * 20.0
        return (c[0] + light * 60 + n * 0.6, c[1] + light * 70 + n, c[2] + light * 60 + n)

    cv.fill(water)

    # The rippling surface seen from below.
    def surface(x, y):
        w = math.sin(x / 9.0 + math.sin(x / 23.0) * 2.0) * 0.5 + 0.5
        return mix((190, 240, 250), (120, 210, 235), w * (y / 16.0)) + (0.85,)

    cv.polygon([(x, 10 + 4 * math.sin(x / 15.0) + 2 * math.sin(x / 6.0 + 1)) for x in across()]
               + [(W, 0), (0, 0)], surface)

    # Sand floor with ripples.
    def floor_top(x):
        return 396 + 9 * math.sin(x / 40.0) + 5 * math.sin(x / 13.0 + 1)

    def sand(x, y):
        d = y - floor_top(x)
        rip = math.sin((y * 0.9 + 6 * math.sin(x / 20.0) + tex.at(x, y) * 10) * 0.7)
        c = grad([(0.0, (150, 160, 150)), (0.3, (214, 194, 146)), (1.0, (180, 156, 110))], d / 60.0)
        c = mul(c, 1.0 + 0.07 * rip)
        cr = 1.0 - abs(2.0 * caus.at(x * 1.5, y * 1.5) - 1.0)
        if cr > 0.85:
            c = plus(c, 36.0 * (cr - 0.85) / 0.15)
        s = fine.at(x * 2, y * 2)
        if s > 0.7:
            c = mul(c, 0.8)
        return plus(c, (s - 0.5) * 16)

    cv.polygon([(x, floor_top(x)) for x in across()] + [(W, H), (0, H)], sand)

    # Sea grass and kelp (drawn first so that rocks and coral sit in front).
    def kelp(x0, h, col, phase, width):
        pts = curve(x0, floor_top(x0) + 4, -math.pi / 2, h, 0.0, steps=14,
                    sway=lambda t: 0.35 * math.sin(t * 7.0 + phase) * t)
        widths = [width * (1.0 - 0.6 * (i / 14.0)) for i in range(15)]
        widths[-1] = 0.5
        cv.ribbon(pts, widths, lambda x, y: mul(col, 0.8 + 0.4 * fine.at(x * 1.5, y * 0.5)))
        for i in range(2, 14, 2):
            px, py = pts[i]
            side = 1 if i % 4 else -1
            lp = curve(px, py, -math.pi / 2 + side * 0.9, width * 2.4, -side * 0.9, steps=4)
            cv.ribbon(lp, [width * 0.6, width * 1.0, width * 0.8, width * 0.5, 0.3], mul(col, 1.15))

    for x0, h, col, ph, wd in ((18, 330, (70, 130, 60), 0.0, 6), (34, 260, (96, 140, 50), 1.5, 5),
                               (104, 180, (60, 120, 80), 3.0, 4), (210, 150, (110, 150, 60), 2.2, 4),
                               (338, 300, (80, 140, 56), 4.0, 6), (352, 220, (60, 110, 50), 0.7, 5)):
        kelp(x0, h, col, ph, wd)

    # Rocks.
    def rock(cx, cy, rx, ry, seed, lit, dark, spot):
        rr = random.Random(seed)
        n = 28
        jit = [0.85 + 0.25 * rr.random() for _ in range(n)]
        pts = [(cx + math.cos(TAU * i / n) * rx * jit[i], cy + math.sin(TAU * i / n) * ry * jit[i]) for i in range(n)]

        def paint(x, y):
            t = (y - (cy - ry)) / (2 * ry)
            c = mix(lit, dark, t)
            n2 = tex.at(x * 3, y * 3)
            c = mul(c, 0.75 + 0.5 * n2)
            if fine.at(x * 2.5, y * 2.5) > 0.68:
                c = mix(c, spot, 0.5)
            return c

        cv.polygon(pts, paint)
        # Cracks and ledges.
        for _ in range(5):
            a = rr.random() * TAU
            d = rr.random() * 0.6
            x0, y0 = cx + math.cos(a) * rx * d, cy + math.sin(a) * ry * d
            crack = curve(x0, y0, rr.random() * TAU, 14 + rr.random() * 22, (rr.random() - 0.5) * 2.0, steps=5)
            cv.ribbon(crack, [0.6, 1.6, 2.0, 1.6, 1.0, 0.4], mul(dark, 0.6))
            cv.ribbon([(x + 0.8, y + 1.2) for x, y in crack], [0.3, 0.8, 1.0, 0.8, 0.5, 0.2], mul(lit, 1.2), alpha=0.6)

    rock(60, 400, 82, 78, 1, (136, 126, 150), (54, 50, 72), (170, 110, 140))
    rock(306, 410, 78, 62, 2, (150, 130, 100), (70, 60, 50), (90, 140, 70))
    rock(196, 432, 40, 22, 3, (120, 120, 130), (60, 60, 70), (150, 150, 170))

    # A moray eel looks out of a hole in the left rock.
    cv.ellipse(34, 432, 15, 11, (20, 18, 30))
    eel = [(30, 440), (36, 431), (44, 425), (53, 422)]

    def eel_skin(x, y):
        return (70, 120, 44) if fine.at(x * 4, y * 4) > 0.55 else (206, 204, 84)

    cv.ribbon(eel, [11, 10, 9, 8], eel_skin)
    cv.ellipse(57, 421, 7, 4.6, eel_skin, rot=-0.25)
    cv.circle(57, 418.6, 1.8, (250, 250, 220))
    cv.circle(57.6, 418.6, 1.0, (0, 0, 0))
    cv.ribbon([(55, 423.5), (62.5, 421.5)], [0.9, 0.6], (40, 30, 20))

    # Sea urchins at the foot of the left rock.
    for (ux, uy, ur) in ((14, 452, 7), (84, 446, 5), (96, 380, 4)):
        for k in range(24):
            a = k * TAU / 24
            cv.ribbon([(ux, uy), (ux + math.cos(a) * ur * 2.2, uy + math.sin(a) * ur * 2.2)], [1.1, 0.2],
                      (130, 60, 140) if k % 2 else (70, 24, 80))
        cv.circle(ux, uy, ur, lambda x, y, ux=ux, uy=uy, ur=ur: mix((150, 60, 160), (40, 10, 50), ((x - ux) + (y - uy)) / (2 * ur) + 0.5))

    # Algae tufts and a crab on the right rock.
    for k in range(14):
        tx = 262 + k * 7 + math.sin(k * 2.1) * 3
        ty = 372 + abs(tx - 306) * 0.3 + 6
        cv.ribbon(curve(tx, ty, -math.pi / 2 + math.sin(k) * 0.4, 8 + 5 * math.sin(k * 1.7), 0.6 * math.sin(k * 3.1), steps=3),
                  [2.0, 1.6, 1.0, 0.3], hsv(0.25 + 0.04 * math.sin(k), 0.7, 0.55 + 0.2 * math.sin(k * 0.7)))
    crx, cry = 318, 436
    for side in (-1, 1):
        for j in range(3):
            cv.ribbon([(crx + side * 6, cry + 1 + j * 2), (crx + side * (13 + j), cry - 2 + j * 3), (crx + side * (16 + j), cry + 6 + j * 2)],
                      [1.6, 1.3, 0.8], (190, 50, 30))
        cv.ribbon([(crx + side * 5, cry - 4), (crx + side * 11, cry - 11)], [2.0, 1.6], (200, 60, 36))
        cv.polygon([(crx + side * 9, cry - 11), (crx + side * 15, cry - 16), (crx + side * 14, cry - 9)], (220, 80, 50))
        cv.ribbon([(crx + side * 2, cry - 6), (crx + side * 3, cry - 10)], [0.8, 0.8], (60, 20, 10))
        cv.circle(crx + side * 3, cry - 10.5, 1.3, (20, 10, 10))
    cv.ellipse(crx, cry, 10, 6.5, lambda x, y: mix((240, 110, 70), (170, 40, 30), (y - cry + 6) / 12.0))

    # Branching corals.
    def coral(x, y, ang, length, width, depth, col, rr):
        pts = curve(x, y, ang, length, (rr.random() - 0.5) * 0.8, steps=4)
        cv.ribbon(pts, [width, width * 0.9, width * 0.8, width * 0.7, width * 0.65],
                  lambda px, py: mul(col, 0.8 + 0.35 * fine.at(px * 2, py * 2)))
        ex, ey = pts[-1]
        if depth == 0:
            cv.circle(ex, ey, width * 0.45, mix(col, (255, 240, 230), 0.5))
            return
        for s in (-1, 1):
            coral(ex, ey, ang + s * (0.35 + 0.3 * rr.random()), length * (0.68 + 0.15 * rr.random()),
                  width * 0.72, depth - 1, col, rr)

    rr = random.Random(7)
    coral(40, 340, -math.pi / 2 - 0.2, 30, 7, 4, (240, 110, 120), rr)
    coral(96, 360, -math.pi / 2 + 0.3, 24, 6, 3, (250, 150, 60), rr)
    coral(250, 392, -math.pi / 2 - 0.1, 22, 5, 3, (236, 90, 170), rr)
    coral(340, 372, -math.pi / 2 - 0.4, 24, 6, 3, (250, 200, 80), rr)

    # Fan coral on the right rock.
    fx, fy = 290, 362
    for k in range(15):
        a = -math.pi / 2 + (k - 7) * 0.11
        pts = curve(fx, fy, a, 58 + 10 * math.sin(k * 1.7), (k - 7) * 0.03, steps=6)
        cv.ribbon(pts, [2.2, 1.8, 1.5, 1.2, 1.0, 0.8, 0.6], (150, 70, 170))
    for rad in range(14, 66, 7):
        pts = [(fx + math.cos(-math.pi / 2 + (i - 10) * 0.08) * rad, fy + math.sin(-math.pi / 2 + (i - 10) * 0.08) * rad)
               for i in range(21)]
        cv.ribbon(pts, [0.9] * 21, (190, 110, 200), alpha=0.8)

    # Brain coral.
    bx, by = 150, 394

    def brain(x, y):
        w = math.sin((x - bx) * 0.9 + 3.0 * math.sin((y - by) * 0.35) + tex.at(x * 2, y * 2) * 8)
        c = (226, 200, 110) if w > 0 else (170, 130, 70)
        t = (y - (by - 22)) / 30.0
        return mul(c, 1.1 - 0.35 * t)

    cv.polygon([ellipse_pts(bx, by, 30, 22)[i] for i in range(int(len(ellipse_pts(bx, by, 30, 22)) / 2), len(ellipse_pts(bx, by, 30, 22)))]
               + [(bx + 30, by + 6), (bx - 30, by + 6)], brain)

    # Tube sponges.
    for (sx, sy, h, r) in ((236, 350, 34, 5.5), (248, 356, 24, 4.5), (226, 360, 18, 4)):
        cv.polygon([(sx - r, sy), (sx + r, sy), (sx + r, sy - h), (sx - r, sy - h)],
                   lambda x, y, sx=sx, r=r: mul((240, 200, 50), 0.75 + 0.4 * (x - sx + r) / (2 * r) + 0.1 * fine.at(x * 3, y)))
        cv.ellipse(sx, sy - h, r, r * 0.45, (200, 150, 30))
        cv.ellipse(sx, sy - h, r * 0.7, r * 0.3, (90, 50, 20))

    # Sea anemone.
    ax, ay = 118, 438
    for k in range(22):
        a = -math.pi + (k + 0.5) * math.pi / 22
        pts = curve(ax + math.cos(a) * 8, ay, a + 0.2 * math.sin(k), 20 + 6 * math.sin(k * 2.3), 0.6 * math.sin(k * 1.3), steps=5)
        cv.ribbon(pts, [3.0, 2.8, 2.4, 2.0, 1.6, 1.2], lambda x, y: mix((250, 120, 200), (255, 210, 240), (ay - y) / 26.0))
    cv.ellipse(ax, ay + 4, 14, 8, (170, 50, 120))

    # Starfish and shells on the sand.
    def starfish(x, y, r, rot, col):
        pts = []
        for k in range(10):
            a = rot + k * math.pi / 5
            rad = r if k % 2 == 0 else r * 0.42
            pts.append((x + math.cos(a) * rad, y + math.sin(a) * rad * 0.7))
        cv.polygon(pts, lambda px, py: mul(col, 0.85 + 0.3 * fine.at(px * 3, py * 3)))
        for k in range(5):
            a = rot + k * TAU / 5
            for j in range(1, 4):
                cv.circle(x + math.cos(a) * r * j * 0.22, y + math.sin(a) * r * j * 0.22 * 0.7, 0.9, (255, 230, 190))

    starfish(176, 448, 13, 0.3, (236, 100, 50))
    starfish(262, 438, 9, 1.0, (200, 60, 110))
    for (x, y, s) in ((216, 452, 5), (86, 452, 4), (334, 450, 5), (236, 424, 4)):
        cv.ellipse(x, y, s, s * 0.75, (240, 222, 210))
        for k in range(5):
            a = math.pi + (k + 0.5) * math.pi / 5
            cv.ribbon([(x, y + s * 0.6), (x + math.cos(a) * s, y + math.sin(a) * s * 0.75)], [0.5, 0.5], (200, 160, 150))

    # Fish.
    def fish(x, y, ln, ht, face, body, tail, fin):
        def loc(px, py):
            return (px - x) * face / ln + 0.5, (py - y) / (ht * 0.5)

        def body_paint(px, py):
            u, v = loc(px, py)
            c = body(u, v)
            c = mul(c, 1.08 - 0.22 * v)
            return plus(c, (fine.at(px * 2, py * 2) - 0.5) * 14)

        tx = x - face * ln * 0.42
        cv.polygon([(tx, y), (tx - face * ln * 0.32, y - ht * 0.45), (tx - face * ln * 0.22, y),
                    (tx - face * ln * 0.32, y + ht * 0.45)], tail)
        cv.polygon([(x - face * ln * 0.25, y - ht * 0.3), (x - face * ln * 0.1, y - ht * 0.85),
                    (x + face * ln * 0.2, y - ht * 0.35)], fin)
        cv.polygon([(x - face * ln * 0.15, y + ht * 0.3), (x - face * ln * 0.05, y + ht * 0.7),
                    (x + face * ln * 0.1, y + ht * 0.3)], fin)
        pts = []
        for i in range(25):
            t = i / 24.0
            hh = ht * 0.5 * math.sin(math.pi * t) ** 0.7 * (0.6 + 0.4 * t if t < 0.5 else 1.0)
            pts.append((x + face * (t - 0.5) * ln, y - hh))
        for i in range(24, -1, -1):
            t = i / 24.0
            hh = ht * 0.5 * math.sin(math.pi * t) ** 0.7 * (0.6 + 0.4 * t if t < 0.5 else 1.0)
            pts.append((x + face * (t - 0.5) * ln, y + hh * 0.9))
        cv.polygon(pts, body_paint)
        ex, ey = x + face * ln * 0.3, y - ht * 0.1
        er = max(1.2, ht * 0.09)
        cv.circle(ex, ey, er, (250, 250, 250))
        cv.circle(ex + face * er * 0.2, ey, er * 0.6, (10, 10, 20))

    def clown(u, v):
        if abs(u - 0.72) < 0.06 or abs(u - 0.42) < 0.07 or abs(u - 0.12) < 0.05:
            return (250, 250, 250)
        return (250, 120, 30)

    def tang_blue(u, v):
        if 0.3 < u < 0.85 and abs(v + 0.15 - 0.5 * math.sin(u * 4)) < 0.18:
            return (20, 20, 40)
        return (40, 90, 220)

    def angel(u, v):
        return (30, 30, 40) if (u * 7) % 1.0 < 0.25 else mix((250, 240, 180), (200, 210, 220), (v + 1) / 2)

    def snapper(u, v):
        return mix((250, 90, 80), (250, 200, 190), (v + 1) / 2)

    def yellow(u, v):
        return (250, 220, 40)

    def wrasse(u, v):
        return hsv(0.75 + u * 0.4, 0.7, 0.95) if abs(v) < 0.35 else hsv(0.55 + u * 0.2, 0.8, 0.8)

    fish(176, 364, 26, 14, 1, clown, (250, 120, 30), (250, 140, 50))
    fish(92, 222, 44, 24, 1, tang_blue, (250, 210, 40), (40, 60, 160))
    fish(262, 248, 40, 30, -1, yellow, (240, 200, 30), (250, 230, 80))
    fish(200, 164, 40, 34, -1, angel, (40, 40, 50), (60, 60, 70))
    fish(322, 306, 36, 15, -1, snapper, (240, 80, 70), (250, 120, 100))
    fish(60, 300, 30, 11, 1, wrasse, (120, 200, 240), (250, 200, 60))
    fish(300, 186, 24, 10, 1, lambda u, v: (250, 140, 200) if v < 0.2 else (250, 240, 120), (250, 140, 200), (250, 240, 120))

    # A manta ray far away in the blue.
    mx, my = 196.0, 58.0
    manta = [(mx + 4, my - 6), (mx + 14, my - 4), (mx + 40, my + 6), (mx + 14, my + 4), (mx + 6, my + 12),
             (mx - 6, my + 12), (mx - 14, my + 4), (mx - 40, my + 6), (mx - 14, my - 4), (mx - 4, my - 6)]
    cv.polygon(manta, lambda x, y: mix((30, 80, 130), (60, 120, 160), (y - my + 6) / 18.0), alpha=0.55)
    cv.ribbon([(mx, my + 12), (mx + 2, my + 24), (mx - 1, my + 34)], [1.6, 1.0, 0.4], (30, 80, 130), alpha=0.55)

    # A school of small silver fish sweeping across the upper water.
    for i in range(34):
        t = i / 33.0
        x = 20 + t * 190 + (rnd() - 0.5) * 18
        y = 46 + 60 * math.sin(t * 2.8) * 0.6 + t * 50 + (rnd() - 0.5) * 28
        ln = 10 + rnd() * 4
        fish(x, y, ln, ln * 0.38, 1, lambda u, v: mix((230, 240, 250), (120, 150, 180), (v + 1) / 2),
             (170, 190, 210), (150, 170, 190))

    # Sea turtle gliding through the middle.
    trx, try_ = 150, 270
    rot = -0.25

    def rotp(px, py):
        c, s = math.cos(rot), math.sin(rot)
        return (trx + px * c - py * s, try_ + px * s + py * c)

    skin = lambda x, y: mul((120, 150, 90), 0.8 + 0.35 * fine.at(x * 3, y * 3))
    for (px, py, rx, ry, a) in ((18, -16, 16, 6, -0.7), (18, 16, 16, 6, 0.7), (-22, -12, 9, 4, -2.4), (-22, 12, 9, 4, 2.4)):
        qx, qy = rotp(px, py)
        cv.ellipse(qx, qy, rx, ry, skin, rot=rot + a)
    hx, hy = rotp(36, 0)
    cv.ellipse(hx, hy, 9, 6.5, skin, rot=rot)
    ex, ey = rotp(40, -3)
    cv.circle(ex, ey, 1.4, (10, 10, 10))

    def shell(x, y):
        c, s = math.cos(-rot), math.sin(-rot)
        lx = (x - trx) * c - (y - try_) * s
        ly = (x - trx) * s + (y - try_) * c
        gx = lx / 11.0
        gy = ly / 9.0 + (0.5 if int(math.floor(gx)) % 2 else 0.0)
        fx_, fy_ = gx - math.floor(gx), gy - math.floor(gy)
        edge = min(fx_, 1 - fx_, fy_, 1 - fy_)
        base = mix((150, 110, 50), (90, 70, 40), (ly + 20) / 40.0)
        if edge < 0.1:
            return (70, 50, 30)
        return mul(base, 0.9 + 0.3 * ihash(int(math.floor(gx)), int(math.floor(gy)), 5))

    cv.ellipse(trx, try_, 30, 21, shell, rot=rot)

    # Jellyfish near the surface.
    jx, jy = 300, 92
    for k in range(7):
        sx0 = jx - 14 + k * 4.6
        pts = curve(sx0, jy + 4, math.pi / 2, 50 + 12 * math.sin(k * 1.9), 0.0, steps=10,
                    sway=lambda t, k=k: 0.5 * math.sin(t * 9 + k))
        cv.ribbon(pts, [1.6 - 0.1 * i for i in range(11)], (250, 190, 230), alpha=0.55)
    cv.polygon(ellipse_pts(jx, jy, 20, 16)[int(len(ellipse_pts(jx, jy, 20, 16)) / 2):] + [(jx + 20, jy + 5), (jx - 20, jy + 5)],
               lambda x, y: (255, 170, 220, 0.5 + 0.3 * (y - jy + 16) / 20.0))
    cv.ellipse(jx, jy - 3, 9, 6, (255, 220, 240), alpha=0.5)

    # Bubbles rising from the reef.
    for (x0, y0, n) in ((128, 420, 11), (236, 322, 9), (60, 300, 8), (320, 250, 7)):
        y = y0
        for i in range(n):
            r = 1.6 + 0.6 * i * 0.35 + rnd()
            y -= r * 2.5 + 8 + rnd() * 10
            x = x0 + math.sin(i * 1.3 + x0) * 5
            cv.circle(x, y, r, (220, 245, 255), alpha=0.3)
            cv.polygon([ellipse_pts(x, y, r, r), ellipse_pts(x, y, r * 0.72, r * 0.72)[::-1]], (235, 250, 255), alpha=0.6)
            cv.circle(x - r * 0.35, y - r * 0.35, r * 0.25, (255, 255, 255))

    # Specks drifting in the water.
    for _ in range(260):
        x, y = rnd() * W, rnd() * 380
        cv.circle(x, y, 0.5 + rnd() * 0.8, (220, 240, 240), alpha=0.35 + 0.3 * rnd())
    return cv.image()


# ---------------------------------------------------------------------------
# Resampling, palette and dithering.
# ---------------------------------------------------------------------------

def area_resize(img, sw, sh, dw, dh):
    """Reduces an image by averaging the exact source area under each pixel."""
    def weights(n_src, n_dst):
        out = []
        scale = n_src / n_dst
        for d in range(n_dst):
            a, b = d * scale, (d + 1) * scale
            ws = []
            s = int(a)
            while s < b and s < n_src:
                w = min(b, s + 1) - max(a, s)
                if w > 1e-12:
                    ws.append((s, w / scale))
                s += 1
            out.append(ws)
        return out

    wx, wy = weights(sw, dw), weights(sh, dh)
    tmp = []
    for y in range(sh):
        row = img[y * sw:(y + 1) * sw]
        for ws in wx:
            r = g = b = 0.0
            for s, w in ws:
                c = row[s]
                r += c[0] * w
                g += c[1] * w
                b += c[2] * w
            tmp.append((r, g, b))
    out = []
    for ws in wy:
        for x in range(dw):
            r = g = b = 0.0
            for s, w in ws:
                c = tmp[s * dw + x]
                r += c[0] * w
                g += c[1] * w
                b += c[2] * w
            out.append((r, g, b))
    return out


WR, WG, WB = 2.0, 4.0, 3.0   # channel weights of the colour distance


class Nearest:
    """Nearest palette entry by weighted RGB distance, searched outwards along green."""

    def __init__(self, pal):
        self.order = sorted(range(len(pal)), key=lambda i: (pal[i][1], pal[i][0], pal[i][2], i))
        self.gs = [pal[i][1] for i in self.order]
        self.pal = pal
        self.cache = {}

    def find(self, r, g, b):
        pal, order, gs = self.pal, self.order, self.gs
        n = len(gs)
        j = bisect.bisect_left(gs, g)
        best, bi = float("inf"), 0
        lo, hi = j - 1, j
        while lo >= 0 or hi < n:
            if hi < n:
                dg = gs[hi] - g
                if WG * dg * dg >= best:
                    hi = n
                else:
                    p = pal[order[hi]]
                    d = WR * (p[0] - r) ** 2 + WG * dg * dg + WB * (p[2] - b) ** 2
                    if d < best or (d == best and order[hi] < bi):
                        best, bi = d, order[hi]
                    hi += 1
            if lo >= 0:
                dg = gs[lo] - g
                if WG * dg * dg >= best:
                    lo = -1
                else:
                    p = pal[order[lo]]
                    d = WR * (p[0] - r) ** 2 + WG * dg * dg + WB * (p[2] - b) ** 2
                    if d < best or (d == best and order[lo] < bi):
                        best, bi = d, order[lo]
                    lo -= 1
        return bi

    def index(self, r, g, b):
        key = (r << 16) | (g << 8) | b
        i = self.cache.get(key)
        if i is None:
            i = self.find(r, g, b)
            self.cache[key] = i
        return i


def make_palette(pixels, n=256):
    """Median cut over a histogram of the pixels, refined by a few k-means passes."""
    hist = {}
    for c in pixels:
        key = (int(c[0]) >> 2, int(c[1]) >> 2, int(c[2]) >> 2)
        e = hist.get(key)
        if e is None:
            hist[key] = [c[0], c[1], c[2], 1]
        else:
            e[0] += c[0]
            e[1] += c[1]
            e[2] += c[2]
            e[3] += 1
    items = [(e[0] / e[3], e[1] / e[3], e[2] / e[3], e[3]) for _, e in sorted(hist.items())]

    def stats(box):
        tot = sum(it[3] for it in box)
        best_axis, best_var, sse = 0, -1.0, 0.0
        for ax in range(3):
            m = sum(it[ax] * it[3] for it in box) / tot
            v = sum(it[3] * (it[ax] - m) ** 2 for it in box)
            sse += v * (WR, WG, WB)[ax]
            if v * (WR, WG, WB)[ax] > best_var:
                best_axis, best_var = ax, v * (WR, WG, WB)[ax]
        return [sse, best_axis, box]

    boxes = [stats(items)]
    while len(boxes) < n:
        cand = [i for i, bx in enumerate(boxes) if len(bx[2]) > 1]
        if not cand:
            break
        i = max(cand, key=lambda k: (boxes[k][0], -k))
        _, ax, box = boxes.pop(i)
        box = sorted(box, key=lambda it: (it[ax], it))
        half = sum(it[3] for it in box) / 2.0
        acc, cut = 0, 1
        for j, it in enumerate(box):
            acc += it[3]
            if acc >= half:
                cut = j + 1
                break
        cut = max(1, min(len(box) - 1, cut))
        boxes.append(stats(box[:cut]))
        boxes.append(stats(box[cut:]))

    def mean(box):
        tot = sum(it[3] for it in box)
        return tuple(sum(it[a] * it[3] for it in box) / tot for a in range(3))

    pal = [mean(bx[2]) for bx in boxes]
    for _ in range(5):
        near = Nearest(pal)
        acc = [[0.0, 0.0, 0.0, 0] for _ in pal]
        for it in items:
            k = near.find(it[0], it[1], it[2])
            a = acc[k]
            a[0] += it[0] * it[3]
            a[1] += it[1] * it[3]
            a[2] += it[2] * it[3]
            a[3] += it[3]
        pal = [(a[0] / a[3], a[1] / a[3], a[2] / a[3]) if a[3] else p for a, p in zip(acc, pal)]
    pal = sorted(set((int(round(c[0])), int(round(c[1])), int(round(c[2]))) for c in pal),
                 key=lambda c: (0.299 * c[0] + 0.587 * c[1] + 0.114 * c[2], c))
    while len(pal) < n:
        pal.append((0, 0, 0))
    return pal


BAYER8 = [
    [0, 32, 8, 40, 2, 34, 10, 42], [48, 16, 56, 24, 50, 18, 58, 26],
    [12, 44, 4, 36, 14, 46, 6, 38], [60, 28, 52, 20, 62, 30, 54, 22],
    [3, 35, 11, 43, 1, 33, 9, 41], [51, 19, 59, 27, 49, 17, 57, 25],
    [15, 47, 7, 39, 13, 45, 5, 37], [63, 31, 55, 23, 61, 29, 53, 21],
]
DITHER = 7.0   # amplitude of the ordered dither, in 0..255 units


def quantise(img, w, h, near):
    """Maps an image to palette indices with a light ordered dither."""
    out = bytearray(w * h)
    for y in range(h):
        brow = BAYER8[y & 7]
        for x in range(w):
            c = img[y * w + x]
            d = ((brow[x & 7] + 0.5) / 64.0 - 0.5) * DITHER
            r = int(c[0] + d + 0.5)
            g = int(c[1] + d + 0.5)
            b = int(c[2] + d + 0.5)
            r = 0 if r < 0 else (255 if r > 255 else r)
            g = 0 if g < 0 else (255 if g > 255 else g)
            b = 0 if b < 0 else (255 if b > 255 else b)
            out[y * w + x] = near.index(r, g, b)
    return out


# ---------------------------------------------------------------------------
# Output files.
# ---------------------------------------------------------------------------

def bmp_bytes(idx, w, h, pal):
    """An 8-bit BI_RGB Windows bitmap with a 256-entry colour table, rows bottom-up."""
    stride = (w + 3) & ~3
    pad = bytes(stride - w)
    rows = [bytes(idx[y * w:(y + 1) * w]) + pad for y in range(h - 1, -1, -1)]
    pixels = b"".join(rows)
    table = b"".join(bytes((b, g, r, 0)) for (r, g, b) in pal)
    off = 14 + 40 + len(table)
    header = struct.pack("<2sIHHI", b"BM", off + len(pixels), 0, 0, off)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(pixels), 2835, 2835, 256, 0)
    return header + info + table + pixels


def png_bytes(idx, w, h, pal):
    raw = b"".join(b"\x00" + bytes(c for i in idx[y * w:(y + 1) * w] for c in pal[i]) for y in range(h))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def crop(idx, stride, x0, y0, w, h):
    out = bytearray()
    for y in range(y0, y0 + h):
        out += idx[y * stride + x0:y * stride + x0 + w]
    return out


def resource_names():
    names = []
    for letter in LETTERS:
        names.append(letter + "00")
        for n in BOARDS:
            names.extend("%s%d_%02d" % (letter, n, k) for k in range(1, n * n + 1))
    return names


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path, "wb") as f:
        f.write(data)


def scale_dir(scale):
    """Folder of a scale's bitmaps inside resources/pictures ("" for 1x)."""
    return "" if scale == 1 else "%dx" % scale


def write_set(letter, img, scale, out_dir, preview_dir):
    """Writes the bitmaps of one picture drawn at the given scale."""
    w, h = W * scale, H * scale
    tw, th = THUMB_W * scale, THUMB_H * scale
    thumb = area_resize(img, w, h, tw, th)
    pal = make_palette(img + thumb)
    near = Nearest(pal)
    full = quantise(img, w, h, near)
    small = quantise(thumb, tw, th, near)
    write_if_changed(os.path.join(out_dir, letter + "00.bmp"), bmp_bytes(small, tw, th, pal))
    for n in BOARDS:
        pw, ph = w // n, h // n
        for k in range(1, n * n + 1):
            row, col = (k - 1) // n, (k - 1) % n
            piece = crop(full, w, col * pw, row * ph, pw, ph)
            write_if_changed(os.path.join(out_dir, "%s%d_%02d.bmp" % (letter, n, k)), bmp_bytes(piece, pw, ph, pal))
    if preview_dir:
        tag = "" if scale == 1 else "@%dx" % scale
        write_if_changed(os.path.join(preview_dir, letter + tag + ".png"), png_bytes(full, w, h, pal))
        write_if_changed(os.path.join(preview_dir, letter + "00" + tag + ".png"), png_bytes(small, tw, th, pal))


def qrc_text():
    lines = ["<!DOCTYPE RCC>", '<RCC version="1.0">', '<qresource prefix="/pictures">']
    for scale in SCALES:
        folder = "pictures/" + (scale_dir(scale) + "/" if scale != 1 else "")
        suffix = "" if scale == 1 else "@%dx" % scale
        lines += ['    <file alias="%s%s">%s%s.bmp</file>' % (n, suffix, folder, n) for n in resource_names()]
    lines += ["</qresource>", "</RCC>", ""]
    return "\n".join(lines)


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--out", default=os.path.join(root, "resources", "pictures"),
                    help="folder for the bitmaps (default: resources/pictures)")
    ap.add_argument("--qrc", default=os.path.join(root, "resources", "pictures.qrc"),
                    help="Qt resource file to write (default: resources/pictures.qrc)")
    ap.add_argument("--preview", help="also write PNG previews of the quantised pictures here")
    ap.add_argument("--only", default=LETTERS, help="picture sets to draw, e.g. B (default: ABC)")
    ap.add_argument("--scales", default=",".join(str(s) for s in SCALES),
                    help="scales to draw, e.g. 2 (default: 1,2)")
    args = ap.parse_args()
    if args.preview:
        os.makedirs(args.preview, exist_ok=True)
    painters = {"A": picture_a, "B": picture_b, "C": picture_c}
    global SCALE
    for scale in (int(s) for s in args.scales.split(",")):
        if scale not in SCALES:
            ap.error("no picture set for scale %d" % scale)
        SCALE = scale
        out_dir = os.path.join(args.out, scale_dir(scale))
        os.makedirs(out_dir, exist_ok=True)
        for letter in LETTERS:
            if letter in args.only.upper():
                print("drawing picture %s at %dx" % (letter, scale), file=sys.stderr)
                write_set(letter, painters[letter](), scale, out_dir, args.preview)
    write_if_changed(args.qrc, qrc_text().encode("ascii"))


if __name__ == "__main__":
    main()
