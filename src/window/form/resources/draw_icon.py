#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Draws the program's main icon: a chart panel with the curve e^x and the polyline of a few
explicit Euler steps beneath it, on a 32-unit grid.

    draw_icon.py                 writes euler16.xpm, euler32.xpm, euler48.xpm and euler64.xpm
                                 into the current folder (the window's own icons, committed)
    draw_icon.py --png SIZE OUT  writes the icon as a SIZE x SIZE PNG: up to 64 pixels the
                                 pixels of the XPM of that size, above that smoothed edges
    draw_icon.py --svg OUT       writes the icon as SVG, for the scalable icon of the theme

Only the Python standard library is used."""
import math
import struct
import sys
import zlib

PALETTE = {
    " ": "None",
    "o": "#1F3F7F",  # panel border
    ".": "#FFFFFF",  # panel
    "a": "#303030",  # axes
    "f": "#E000E0",  # e^x
    "b": "#1030F0",  # Euler polyline
    "r": "#E01010",  # nodes
}

# The largest size drawn with one sample per pixel, as the XPMs are; larger sizes take
# SUPERSAMPLING x SUPERSAMPLING samples per pixel.
LARGEST_PIXEL_ART = 64
SUPERSAMPLING = 4


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def inside_panel(x, y, inset):
    r = 4.0
    lo, hi = 1.0 + inset, 31.0 - inset
    if not (lo <= x <= hi and lo <= y <= hi):
        return False
    cx = min(max(x, lo + r), hi - r)
    cy = min(max(y, lo + r), hi - r)
    return math.hypot(x - cx, y - cy) <= r


# The plot maps x in [0, 2] to 7..27 and y in [1, e^2] to 25..6.
def to_grid(x, y):
    return 7 + 9.5 * x, 25 - 19 * (y - 1) / (math.exp(2) - 1)


AXES = [(7, 5), (7, 25), (27, 25)]
EXACT = [to_grid(2 * k / 40, math.exp(2 * k / 40)) for k in range(41)]


def euler_nodes():
    """Euler steps of y' = y from y(0) = 1 with h = 0.5."""
    nodes, y = [], 1.0
    for k in range(5):
        nodes.append(to_grid(0.5 * k, y))
        y += 0.5 * y
    return nodes


NODES = euler_nodes()
NODE_RADIUS = 1.3

# The shapes from the bottom up: (kind, data, width, colour). A line narrower than one pixel
# is drawn one pixel wide; the nodes are left out below 32 pixels.
SHAPES = [
    ("panel", 0.0, None, "o"),
    ("panel", 1.6, None, "."),
    ("line", AXES, 1.6, "a"),
    ("line", EXACT, 2.4, "f"),
    ("line", NODES, 2.0, "b"),
    ("dots", NODES, NODE_RADIUS, "r"),
]


def draw(size, samples=1):
    """The colour key of every sample: a (size * samples)-square grid of PALETTE keys, each
    sample taken at its centre."""
    u = size / 32.0
    n = size * samples
    us = u * samples  # samples per grid unit
    img = [[" "] * n for _ in range(n)]

    def fill(pred, ch, box=(0.0, 0.0, 32.0, 32.0)):
        # Only the samples whose centres can lie inside box (in grid units) are tested.
        x0 = max(0, int(box[0] * us) - 1)
        y0 = max(0, int(box[1] * us) - 1)
        x1 = min(n, int(box[2] * us) + 2)
        y1 = min(n, int(box[3] * us) + 2)
        for y in range(y0, y1):
            gy = (y + 0.5) / us
            row = img[y]
            for x in range(x0, x1):
                if pred((x + 0.5) / us, gy):
                    row[x] = ch

    def fill_convex(pred, ch):
        # A convex shape covers one run of samples in each row: only its ends are searched.
        for y in range(n):
            gy = (y + 0.5) / us
            x0 = 0
            while x0 < n and not pred((x0 + 0.5) / us, gy):
                x0 += 1
            x1 = n - 1
            while x1 > x0 and not pred((x1 + 0.5) / us, gy):
                x1 -= 1
            img[y][x0 : x1 + 1] = [ch] * (x1 + 1 - x0)

    for kind, data, width, ch in SHAPES:
        if kind == "panel":
            fill_convex(lambda x, y, inset=data: inside_panel(x, y, inset), ch)
        elif kind == "line":
            w = max(width, 1.0 / u) / 2.0
            for p, q in zip(data, data[1:]):
                box = (min(p[0], q[0]) - w, min(p[1], q[1]) - w,
                       max(p[0], q[0]) + w, max(p[1], q[1]) + w)
                fill(lambda x, y, p=p, q=q: segment_distance(x, y, *p, *q) <= w, ch, box)
        elif kind == "dots" and size >= 32:
            for nx, ny in data:
                box = (nx - width, ny - width, nx + width, ny + width)
                fill(lambda x, y, nx=nx, ny=ny: math.hypot(x - nx, y - ny) <= width, ch, box)
    return img


def write_xpm(size):
    img = draw(size)
    used = sorted({c for row in img for c in row})
    name = "euler%d_xpm" % size
    lines = ["/* XPM */", "static const char* const %s[] = {" % name,
             '"%d %d %d 1",' % (size, size, len(used))]
    lines += ['"%s c %s",' % (c, PALETTE[c]) for c in used]
    lines += ['"%s",' % "".join(row) for row in img]
    lines[-1] = lines[-1][:-1] + "};"
    with open("euler%d.xpm" % size, "w") as out:
        out.write("\n".join(lines) + "\n")


def rgba(ch):
    colour = PALETTE[ch]
    if colour == "None":
        return (0, 0, 0, 0)
    return (int(colour[1:3], 16), int(colour[3:5], 16), int(colour[5:7], 16), 255)


def write_png(size, path):
    samples = 1 if size <= LARGEST_PIXEL_ART else SUPERSAMPLING
    img = draw(size, samples)
    raw = bytearray()
    for y in range(size):
        raw.append(0)  # no filter
        for x in range(size):
            # The average of the samples, weighted by their opacity.
            r = g = b = a = 0
            for sy in range(samples):
                row = img[y * samples + sy]
                for sx in range(samples):
                    cr, cg, cb, ca = rgba(row[x * samples + sx])
                    r, g, b, a = r + cr * ca, g + cg * ca, b + cb * ca, a + ca
            if a == 0:
                raw += bytes(4)
            else:
                raw += bytes((round(r / a), round(g / a), round(b / a),
                              round(a / (samples * samples))))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", header))
        out.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        out.write(chunk(b"IEND", b""))


def write_svg(path):
    def points(data):
        return " ".join("%.3f,%.3f" % p for p in data)

    body = []
    for kind, data, width, ch in SHAPES:
        colour = PALETTE[ch]
        if kind == "panel":
            side = 30.0 - 2 * data
            body.append('<rect x="%g" y="%g" width="%g" height="%g" rx="4" fill="%s" stroke="none"/>'
                        % (1.0 + data, 1.0 + data, side, side, colour))
        elif kind == "line":
            body.append('<polyline points="%s" fill="none" stroke="%s" stroke-width="%g" '
                        'stroke-linecap="round" stroke-linejoin="round"/>'
                        % (points(data), colour, width))
        elif kind == "dots":
            body += ['<circle cx="%.3f" cy="%.3f" r="%g" fill="%s" stroke="none"/>' % (x, y, width, colour)
                     for x, y in data]
    with open(path, "w") as out:
        out.write('<?xml version="1.0" encoding="UTF-8"?>\n')
        out.write('<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" '
                  'viewBox="0 0 32 32">\n')
        for line in body:
            out.write("  %s\n" % line)
        out.write("</svg>\n")


def main(args):
    if not args:
        for s in (16, 32, 48, 64):
            write_xpm(s)
    elif len(args) == 3 and args[0] == "--png" and args[1].isdigit() and int(args[1]) > 0:
        write_png(int(args[1]), args[2])
    elif len(args) == 2 and args[0] == "--svg":
        write_svg(args[1])
    else:
        sys.exit("usage: draw_icon.py [--png SIZE OUT | --svg OUT]")


if __name__ == "__main__":
    main(sys.argv[1:])
