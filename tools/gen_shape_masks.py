#!/usr/bin/env python3
"""Writes resources/generator/ShapeMasks.inc: the pictures of the signal
generator editor's four shape buttons (sine, triangle, rectangle, saw) as
zlib-compressed alpha masks in the framework's mask form (the magic "MASK",
width, height, two reserved words, one coverage byte per pixel).

Each picture is one period of the wave drawn as an anti-aliased line of
about two pixels on 16 x 16. Run from the repository root."""

import math
import struct
import zlib

SIZE = 16
WIDTH = 1.7  # line width in pixels
SUB = 4      # sub-samples per pixel and axis


def sine(t):
    return math.sin(2 * math.pi * t)


def triangle(t):
    return 4 * t if t < 0.25 else (2 - 4 * t if t < 0.75 else 4 * t - 4)


def rectangle(t):
    return 1.0 if t < 0.5 else -1.0


def saw(t):
    return 1 - 2 * t


def polyline(wave, steep):
    """Points of one period across the picture, with vertical edges kept."""
    middle, amplitude = (SIZE - 1) / 2, SIZE / 2 - 2.5
    points = []
    n = 64
    for i in range(n + 1):
        t = i / n
        x = 1.0 + t * (SIZE - 3)
        y = middle - amplitude * wave(min(t, 0.999999))
        if points and steep and abs(points[-1][1] - y) > 1:
            points.append((x, points[-1][1]))
        points.append((x, y))
    return points


def distance(px, py, a, b):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    length = dx * dx + dy * dy
    t = 0 if length == 0 else max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / length))
    cx, cy = ax + t * dx, ay + t * dy
    return math.hypot(px - cx, py - cy)


def render(points):
    coverage = bytearray(SIZE * SIZE)
    segments = list(zip(points, points[1:]))
    for y in range(SIZE):
        for x in range(SIZE):
            hits = 0
            for sy in range(SUB):
                for sx in range(SUB):
                    px, py = x + (sx + 0.5) / SUB, y + (sy + 0.5) / SUB
                    if any(distance(px - 0.5, py - 0.5, a, b) <= WIDTH / 2 for a, b in segments):
                        hits += 1
            coverage[y * SIZE + x] = round(255 * hits / (SUB * SUB))
    return bytes(coverage)


def mask_bytes(coverage):
    header = struct.pack("<iiiii", 0x4B53414D, SIZE, SIZE, 0, 0)
    return zlib.compress(header + coverage, 9)


def main():
    shapes = [("kSinMaskData", sine, False), ("kTriMaskData", triangle, False),
              ("kRectMaskData", rectangle, True), ("kSawMaskData", saw, True)]
    lines = ["// Written by tools/gen_shape_masks.py: the shape buttons' pictures, 16 x 16",
             "// zlib-compressed alpha masks. Do not edit.", "// clang-format off", ""]
    for name, wave, steep in shapes:
        data = mask_bytes(render(polyline(wave, steep)))
        lines.append("static const unsigned char %s[%d] = {" % (name, len(data)))
        for i in range(0, len(data), 16):
            lines.append("    " + ", ".join("0x%02x" % b for b in data[i:i + 16]) + ",")
        lines.append("};")
    lines.append("// clang-format on")
    with open("resources/generator/ShapeMasks.inc", "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
