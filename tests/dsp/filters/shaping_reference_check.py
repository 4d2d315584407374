#!/usr/bin/env python3
"""Checks the shaping kernels' results written by ShapingReference.KernelsMatchNumpyAndScipy.

The file holds sections, each a header line and two lines of numbers (inputs,
outputs):
  ## plain label type form W K S O C I A F
      a plain form (1 clip, 2 fold, 3 knee clip, 4 knee fold) of a curve group
      against the curve formulas in double
  ## antialiased label type W S O
      the antialiased form from a state of zeros against the mean of the
      group's held curve over each step (scipy.integrate.quad)
The bound is a few single-precision roundings of the terms' magnitude (and
the stated error of the vector blocks' sine). Exit status 0 when every
section is within it; otherwise the first failures are printed.
"""
import math
import os
import sys
import warnings

import numpy
from scipy import integrate

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from numpy_check import read_sections  # noqa: E402

C15 = float(numpy.float32(0.15))


def bare_curve(group, u):
    if group == 0:
        return numpy.sin(u)
    if group == 1:
        return u - C15 * u * u - C15 * u * u * u
    if group == 2:
        return u * (2 - u)
    if group == 4:
        return numpy.tanh(u)
    if group == 5:
        return u * (u * u + 27) / (9 * u * u + 27)
    if group == 6:
        return numpy.arctan(u)
    raise ValueError(group)


def triangle_fold(u):
    n = numpy.trunc(u)
    f = u - n
    return numpy.where(numpy.fmod(n, 2) == 1, 1 - f, f)


def plain_reference(group, form, W, K, S, O, C, I, A, F, x):
    a = numpy.abs(x)

    def plain(t):
        if group == 3:
            return O * t / (1 + (I * t) ** 2)
        return O * A * bare_curve(group, I * t)

    def knee(t):
        if group == 3:
            return (t / (1 + (I * t) ** 2) + K) * O
        return (A * bare_curve(group, I * t) + K) * O

    if form == 1:
        g = numpy.where(a < 1, plain(a), C)
    elif form == 2:
        g = plain(triangle_fold(a))
    elif form == 3:
        g = numpy.where(a < K, O * a, numpy.where(a < 1, knee(a - K), C))
    else:
        t = numpy.where(a <= 1, a - K, triangle_fold((a - K) * F) * (1 - K))
        g = numpy.where(a < K, O * a, knee(t))
    y = numpy.where(x < 0, -g, g)
    m = numpy.minimum(numpy.abs(y), numpy.abs(y - x))
    out = x + W * ((y - x) + S * m * m)
    scale = numpy.abs(x) + W * (numpy.abs(y) + numpy.abs(x) + S * m * m)
    scale += W * abs(O) * (abs(A) + abs(K) + 1) * (1 + 3 * abs(I))
    return out, 16 * 2.0**-24 * scale + 2e-7 * W * abs(O) * (abs(A) + 1)


INPUT_CONSTANT = [math.pi / 2, 1.1941918983186133, 1.0, 1.0, math.pi, 3.0, 2 * math.pi]


def held_curve(group, x):
    k = INPUT_CONSTANT[group]
    u = k * min(abs(x), 1.0)
    if group == 1:
        value = u - 0.15 * u * u - 0.15 * u * u * u  # 0.15 exactly, as in the antiderivative
    elif group == 3:
        value = u / (1 + u * u)
    else:
        value = float(bare_curve(group, u))
    return math.copysign(value, x) if x != 0 else 0.0


def antialiased_reference(group, W, S, O, xs):
    out = numpy.empty(len(xs))
    bound = numpy.empty(len(xs))
    previous = 0.0
    ratio = 0.0
    for i, x in enumerate(xs):
        if x != previous:
            inside = [p for p in (-1.0, 0.0, 1.0) if min(previous, x) < p < max(previous, x)]
            area, _ = integrate.quad(lambda v: held_curve(group, v), previous, x, points=inside or None,
                                     epsabs=1e-14, epsrel=1e-13)
            ratio = area / (x - previous)
        y = O * ratio
        m = min(abs(y), abs(y - x))
        out[i] = x + W * ((y - x) + S * m * m)
        bound[i] = 8 * 2.0**-24 * (abs(x) + W * (abs(y) + abs(x) + S * m * m))
        if i == 0:
            # The state starts at zeros: type 5's antiderivative is -3.3e-10 at 0.
            bound[i] += 1e-9 / max(abs(x), 1e-3)
        previous = x
    return out, bound


def main(path):
    # quad's round-off notes concern digits far below the bound.
    warnings.simplefilter("ignore", integrate.IntegrationWarning)
    failures = 0
    sections = 0
    for header, arrays in read_sections(path):
        kind, label, params = header[0], header[1], [float(v) for v in header[2:]]
        x, result = arrays[:2]
        if kind == "plain":
            group, form = int(params[0]), int(params[1])
            expected, bound = plain_reference(group, form, *params[2:], x)
        else:
            expected, bound = antialiased_reference(int(params[0]), *params[1:], x)
        sections += 1
        error = numpy.abs(result - expected)
        bad = numpy.nonzero(~(error <= bound))[0]
        for i in bad[:3]:
            print(f"{kind} {label}: x {x[i]!r} got {result[i]!r} expected {expected[i]!r} "
                  f"error {error[i]:.3g} bound {bound[i]:.3g}")
        failures += len(bad)
    print(f"{sections} sections, {failures} failures")
    return 0 if failures == 0 and sections > 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
