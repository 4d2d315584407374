#!/usr/bin/env python3
"""Checks the segment-shape kernels' results, written by the control-point
reference test, against the shapes' formulas in numpy (double precision).

The file holds sections. Each starts with a line
  "## range TYPE PRECISION LABEL START STEP" or "## map TYPE PRECISION LABEL"
(PRECISION f or d) followed by blank-separated numbers, one array a line: the
shape block, for map the input, then the output. Range positions are formed
as the kernels form them: start, then + step after each element, in double
(type 9: start + offset, then + step). Where a float kernel computes in float
(types 2 to 6, 8 and 12) the block and the positions are rounded to float
first; the formula then runs in double. Each element must lie within 16
roundings of the kernel's precision of the terms' magnitude (the line
kernels of the range form, which carry their value by repeated addition,
within as many more as the element's index). Elements within 1e-3 of a jump
of stairs, pulses or teeth, or where the square root of type 13 is near its
fold, are skipped.
Exit status 0 when every section passes; otherwise the first failures are
printed.
"""
import os
import sys

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from numpy_check import read_sections  # noqa: E402

FLOAT_ARITHMETIC = {2, 3, 4, 5, 6, 8, 12}


def quartic(b, u):
    return b[1] * u**4 + b[2] * u**3 + b[3] * u**2 + b[4] * u + b[5], (
        abs(b[1]) * u**4 + abs(b[2] * u**3) + abs(b[3]) * u**2 + abs(b[4] * u) + abs(b[5])
    )


def power_curve(b, x):
    u = (x + b[0]) * b[1]
    with numpy.errstate(invalid="ignore", divide="ignore"):
        d = 1 - numpy.power(u, b[4])
    w = numpy.where(d > 0, d, 0.0)  # NaN counts as 0
    value = b[2] + b[3] * (1 - numpy.power(w, b[5]))
    with numpy.errstate(divide="ignore"):
        log_u = numpy.log(numpy.abs(u) + 1e-300)
    magnitude = abs(b[2]) + abs(b[3]) * (1 + 10 * b[5] * b[4] * (1 + numpy.abs(log_u)))
    return value, magnitude


def near_jump(g):
    return numpy.abs(g - numpy.rint(g)) < 1e-3


def truncate(g):
    inside = (g > -2147483649.0) & (g < 2147483648.0)
    return numpy.where(inside, numpy.trunc(numpy.where(inside, g, 0)), -2147483648.0)


def shape(kind, b, x):
    """Value, magnitude of its terms, and the elements to skip."""
    skip = numpy.zeros(len(x), dtype=bool)
    if kind == 1:
        v = (x + b[1]) * b[2]
        value = b[3] * numpy.exp(-v * v)
        return value, numpy.abs(value) * (1 + 2 * v * v) + 1e-300, skip
    if kind == 2:
        g = (x - b[1]) * b[4]
        return truncate(g) * b[5] + b[2], numpy.abs(truncate(g) * b[5]) + abs(b[2]), near_jump(g)
    if kind == 3:
        g = (x - b[1]) * b[5]
        odd = numpy.mod(truncate(g), 2) != 0
        return numpy.where(odd, b[3], b[2]), numpy.full(len(x), abs(b[2]) + abs(b[3])), near_jump(g)
    if kind in (4, 5):
        g = (x - b[1]) * b[4 if kind == 4 else 5]
        f = g - numpy.floor(g)
        if kind == 4:
            value = f * b[3] + b[2]
        else:
            value = (1 - numpy.abs(2 * f - 1)) * b[3] + b[2]
        return value, abs(b[3]) * (2 + 2 * numpy.abs(g)) + abs(b[2]), near_jump(g) if kind == 4 else skip
    if kind == 6:
        arg = (x - b[1]) * b[5] - numpy.pi / 2
        return numpy.sin(arg) * b[3] + b[2], abs(b[3]) * (1 + numpy.abs(arg)) + abs(b[2]), skip
    if kind == 7:
        return x * b[2] + b[1], numpy.abs(x * b[2]) + abs(b[1]), skip
    if kind == 8:
        return (x * b[0] + b[1]) * x + b[2], abs(b[0]) * x * x + numpy.abs(b[1] * x) + abs(b[2]), skip
    if kind == 9:
        value, magnitude = quartic(b, x + b[0])
        return value, magnitude, skip
    if kind == 10:
        second = x >= b[12]
        v1, m1 = quartic(b[:6], x + b[0])
        v2, m2 = quartic(b[6:12], x + b[6])
        return numpy.where(second, v2, v1), numpy.where(second, m2, m1), skip
    if kind == 11:
        second = x >= b[12]
        v1, m1 = power_curve(b[:6], x)
        v2, m2 = power_curve(b[6:12], x)
        return numpy.where(second, v2, v1), numpy.where(second, m2, m1), skip
    if kind == 12:
        value, magnitude = power_curve(b, x)
        return value, magnitude, skip
    if kind == 13:
        w = x * b[7] + b[6]
        t = numpy.sqrt(numpy.maximum(w, 0)) * b[8] + b[5]
        value = (t * b[0] + b[1]) * t + b[2]
        fold = numpy.abs(w) < 1e-6 * (numpy.abs(x * b[7]) + abs(b[6]))
        return value, (abs(b[0]) * t * t + numpy.abs(b[1] * t) + abs(b[2])) * (1 + abs(b[8])), fold
    if kind == 14:
        value = ((x * b[0] + b[1]) * x + b[2]) * x + b[3]
        magnitude = abs(b[0] * x**3) + abs(b[1]) * x * x + numpy.abs(b[2] * x) + abs(b[3])
        return value, magnitude, skip
    raise ValueError("unknown type %d" % kind)


def check(header, arrays):
    form, kind, precision = header[0], int(header[1]), header[2]
    block = arrays[0]
    out = arrays[-1]
    narrow = precision == "f" and kind in FLOAT_ARITHMETIC
    if narrow:
        block = block.astype(numpy.float32).astype(numpy.float64)
    if form == "range":
        start, step = float(header[4]), float(header[5])
        x = numpy.empty(len(out))
        position = start + block[0] if kind == 9 else start
        for i in range(len(out)):
            x[i] = position
            position = position + step
        if kind == 9:
            x = x - block[0]  # the formula adds the offset back
    else:
        x = arrays[1]
    if narrow:
        x = x.astype(numpy.float32).astype(numpy.float64)
    if kind == 9 and form == "range":
        # The kernel carries u = x + offset itself: evaluate at that u.
        u = numpy.empty(len(out))
        position = float(header[4]) + block[0]
        for i in range(len(out)):
            u[i] = position
            position = position + float(header[5])
        value, magnitude = quartic(block, u)
        skip = numpy.zeros(len(out), dtype=bool)
    else:
        value, magnitude, skip = shape(kind, block, x)
    eps = 2.0**-24 if precision == "f" else 2.0**-53
    bound = 16 * eps * (magnitude + numpy.abs(value))
    if form == "range" and kind in (7, 8):
        bound = bound * (1 + numpy.arange(len(out)))
    error = numpy.abs(out - value)
    bad = ~skip & ~(error <= bound) & ~(numpy.isnan(out) & numpy.isnan(value))
    return [(int(i), x[i], out[i], value[i]) for i in numpy.nonzero(bad)[0][:3]]


def main(path):
    sections = read_sections(path)
    failures = 0
    for header, arrays in sections:
        bad = check(header, arrays)
        if bad:
            failures += 1
            if failures <= 10:
                for i, x, got, want in bad:
                    print("%s: element %d at %.17g gives %.17g, the formula %.17g" % (" ".join(header), i, x, got, want))
    print("%d sections checked, %d failed" % (len(sections), failures))
    return 1 if failures or not sections else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
