#!/usr/bin/env python3
"""Checks vector kernel results written by the kernel reference test against numpy.

The file holds sections. Each starts with a line "## kind label parameters..."
followed by blank-separated numbers, one array a line:
  convolve label m            taps, history (x[-(m-1)] .. x[n-1]), y before, y after
  average label w clamp tol   source, result
  norm label w tol            source, result
  sine / cosine label bound   phases, result
  tanh label bound            inputs, result (inputs below the threshold only)
  lookup label kind           samples (a power of two), phases in [0, 1), result:
                              the wrapped linear or Catmull-Rom read in double,
                              within a few float roundings of the terms
Exit status 0 when every section is within its bound; otherwise the first
failures are printed.
"""
import os
import sys

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from numpy_check import read_sections  # noqa: E402


def box(src, w, squares):
    n = len(src)
    h = w // 2
    f = w - h
    values = src * src if squares else src
    prefix = numpy.concatenate(([0.0], numpy.cumsum(values)))
    out = numpy.empty(n)
    for j in range(n):
        lo = max(0, j - h)
        hi = min(n - 1, j + f - 1)
        out[j] = prefix[hi + 1] - prefix[lo]
    if squares:
        return numpy.sqrt(numpy.maximum(out, 0.0)) / w
    return out / w


def check_convolve(params, arrays):
    m = int(params[0])
    taps, history, before, after = arrays
    full = numpy.convolve(history, taps, mode="valid")
    magnitude = numpy.abs(before) + numpy.convolve(numpy.abs(history), numpy.abs(taps), mode="valid")
    error = numpy.abs(after - (before + full))
    bound = (m + 2) * 2.0**-23 * magnitude
    return error, bound


def check_window(kind, params, arrays):
    """The bound: the final roundings relative to the result, plus what the
    running sums can have lost so far (a few double roundings of everything
    they have seen, and for floats the first sum's rounding to single
    precision), through the square root for the norm."""
    w = int(params[0])
    src, result = arrays
    squares = kind == "norm"
    expected = box(src, w, squares)
    if not squares and int(params[1]):
        expected = numpy.maximum(expected, 0.0)
    relative = float(params[-1])
    seen = numpy.cumsum(numpy.abs(src * src if squares else src))
    f = w - w // 2
    last = numpy.minimum(numpy.arange(len(src)) + f - 1, len(src) - 1)
    lost = 8 * 2.0**-52 * seen[last]
    if relative > 1e-10:
        first = min(f, len(src))
        lost += 2.0**-24 * abs(numpy.sum(src[:first] * src[:first] if squares else src[:first]))
    drift = (numpy.sqrt(lost) if squares else lost) / w
    return numpy.abs(result - expected), relative * numpy.abs(expected) + drift + 1e-300


def check_shape(kind, params, arrays):
    x, result = arrays
    truth = {
        "sine": lambda v: numpy.sin(2 * numpy.pi * v),
        "cosine": lambda v: numpy.cos(2 * numpy.pi * v),
        "tanh": numpy.tanh,
    }[kind](x)
    return numpy.abs(result - truth), numpy.full(len(x), float(params[0]))


def check_lookup(params, arrays):
    samples, phases, result = arrays
    n = len(samples)
    x = phases * n
    k = numpy.floor(x).astype(numpy.int64)
    t = x - k
    y0 = samples[k % n]
    y1 = samples[(k + 1) % n]
    if params[0] == "linear":
        expected = y0 + (y1 - y0) * t
        size = numpy.maximum(numpy.abs(y0), numpy.abs(y1))
    else:
        ym = samples[(k - 1) % n]
        y2 = samples[(k + 2) % n]
        c1 = 0.5 * (y1 - ym)
        c2 = ym - 2.5 * y0 + 2 * y1 - 0.5 * y2
        c3 = 1.5 * (y0 - y1) + 0.5 * (y2 - ym)
        expected = ((c3 * t + c2) * t + c1) * t + y0
        size = numpy.maximum.reduce([numpy.abs(ym), numpy.abs(y0), numpy.abs(y1), numpy.abs(y2)])
    return numpy.abs(result - expected), 64 * 2.0**-24 * size + 1e-30


def main(path):
    failures = 0
    sections = 0
    for header, arrays in read_sections(path):
        kind, label, params = header[0], header[1], header[2:]
        if kind == "convolve":
            error, bound = check_convolve(params, arrays)
        elif kind == "lookup":
            error, bound = check_lookup(params, arrays)
        elif kind in ("average", "norm"):
            error, bound = check_window(kind, params, arrays)
        else:
            error, bound = check_shape(kind, params, arrays)
        sections += 1
        bad = numpy.nonzero(~(error <= bound))[0]
        if len(bad):
            failures += 1
            i = bad[0]
            print("%s %s %s: %d values off, first at %d: error %g, bound %g"
                  % (kind, label, " ".join(params), len(bad), i, error[i], bound[i]))
    if sections == 0:
        print("no sections in", path)
        return 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
