#!/usr/bin/env python3
"""Draws the program's main icon as XPM text: a chart panel with the curve e^x and the
polyline of a few explicit Euler steps beneath it. Run from this folder; writes
euler16.xpm, euler32.xpm, euler48.xpm and euler64.xpm."""
import math

PALETTE = {
    " ": "None",
    "o": "#1F3F7F",  # panel border
    ".": "#FFFFFF",  # panel
    "a": "#303030",  # axes
    "f": "#E000E0",  # e^x
    "b": "#1030F0",  # Euler polyline
    "r": "#E01010",  # nodes
}


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = max(0.0, min(1.0, t))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def draw(size):
    u = size / 32.0
    img = [[" "] * size for _ in range(size)]

    def fill(pred, ch):
        for y in range(size):
            for x in range(size):
                if pred((x + 0.5) / u, (y + 0.5) / u):
                    img[y][x] = ch

    def inside_panel(x, y, inset):
        r = 4.0
        lo, hi = 1.0 + inset, 31.0 - inset
        if not (lo <= x <= hi and lo <= y <= hi):
            return False
        cx = min(max(x, lo + r), hi - r)
        cy = min(max(y, lo + r), hi - r)
        return math.hypot(x - cx, y - cy) <= r

    fill(lambda x, y: inside_panel(x, y, 0.0), "o")
    fill(lambda x, y: inside_panel(x, y, 1.6), ".")

    def polyline(points, width, ch):
        w = max(width, 1.0 / u) / 2.0
        segments = list(zip(points, points[1:]))
        fill(lambda x, y: any(segment_distance(x, y, *p, *q) <= w for p, q in segments), ch)

    # Axes.
    polyline([(7, 5), (7, 25), (27, 25)], 1.6, "a")

    # The plot maps x in [0, 2] to 7..27 and y in [1, e^2] to 25..6.
    def to_px(x, y):
        return 7 + 9.5 * x, 25 - 19 * (y - 1) / (math.exp(2) - 1)

    exact = [to_px(2 * k / 40, math.exp(2 * k / 40)) for k in range(41)]
    polyline(exact, 2.4, "f")

    # Euler steps of y' = y from y(0) = 1 with h = 0.5.
    nodes, y = [], 1.0
    for k in range(5):
        nodes.append(to_px(0.5 * k, y))
        y += 0.5 * y
    polyline(nodes, 2.0, "b")
    for nx, ny in nodes if size >= 32 else []:
        fill(lambda x, y, nx=nx, ny=ny: math.hypot(x - nx, y - ny) <= 1.3, "r")
    return img


def write(size):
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


for s in (16, 32, 48, 64):
    write(s)
