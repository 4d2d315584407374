#!/usr/bin/env python3
"""Checks oscillator kernel results written by the oscillator reference test against numpy.

The file holds sections. Each starts with a line "## kind label parameters..."
followed by blank-separated numbers, one array a line:
  periodic label F|D k        phases, values: waveform k of the fast periodic
                              kernels against its ideal waveform, within the
                              polynomial's largest deviation (exactly for the
                              piecewise-linear waveforms 6, 8, 10 and 11)
  cexp label                  real parts, imaginary parts, results' real and
                              imaginary parts: against numpy's complex128
                              exponential, within a few float roundings of
                              exp(real part)
  tilt label count db rate    magnitudes, results: against the gain
                              max(r, 1)^g in double, r and g rounded to float
                              as the kernel forms them
Exit status 0 when every section is within its bound; otherwise the first
failures are printed.
"""
import os
import sys

import numpy

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
from numpy_check import read_sections  # noqa: E402

# Largest deviations from the ideal waveforms with double coefficients (the
# D kernels) and, for the F kernels, with the float roundings of the
# polynomial's terms added (largest for the big coefficients of P5 and P7).
DOUBLE_BOUND = {0: 3.2e-5, 1: 3.9e-4, 2: 2.2e-3, 3: 5.7e-5, 4: 1.73e-3, 5: 2.7e-3, 7: 0.0773, 9: 3.2e-5}
FLOAT_BOUND = {0: 4.5e-5, 1: 4e-4, 2: 2.3e-3, 3: 6.5e-5, 4: 1.9e-3, 5: 4.5e-3, 7: 0.0775, 9: 4.5e-5}
# Waveform 7 away from its zero crossings (at least 0.01 of a cycle).
SQUARE_ROOT_INNER = {"D": 8.6e-3, "F": 9.5e-3}


def ideal(k, x):
    s = numpy.sin(2 * numpy.pi * x)
    frac = x - numpy.floor(x)
    if k == 0:
        return s
    if k == 1:
        return (s + numpy.sin(4 * numpy.pi * x)) / 1.7601726
    if k == 2:
        return (s + numpy.sin(4 * numpy.pi * x) + numpy.sin(6 * numpy.pi * x)) / 2.4996076
    if k == 3:
        return s * numpy.abs(s)
    if k == 4:
        return numpy.tanh(2 * s) / numpy.tanh(2)
    if k == 5:
        return numpy.tanh(3 * s) / numpy.tanh(3)
    if k == 6:
        b = x + 0.25 - numpy.floor(x + 0.25)
        return 1 - numpy.abs(4 * b - 2)
    if k == 7:
        return numpy.sign(s) * numpy.sqrt(numpy.abs(s))
    if k == 8:
        return numpy.abs((numpy.floor(x) - x) * 1.5 + 1) * 2 - 1
    odd = numpy.trunc(2 * x) % 2 != 0
    if k == 9:
        return numpy.where(odd, -1.0, s)
    if k == 10:
        return numpy.where(odd, -1.0, 1.0)
    return 2 * frac - 1


def check_periodic(params, arrays):
    precision, k = params[0], int(params[1])
    x, values = arrays
    error = numpy.abs(values - ideal(k, x))
    if k in (6, 8, 10, 11):
        return error, numpy.zeros(len(x))
    table = DOUBLE_BOUND if precision == "D" else FLOAT_BOUND
    bound = numpy.full(len(x), table[k])
    if k == 7:
        half = (x - numpy.floor(x)) % 0.5
        inner = numpy.minimum(half, 0.5 - half) >= 0.01
        bound[inner] = SQUARE_ROOT_INNER[precision]
    return error, bound


def check_cexp(arrays):
    re, im, out_re, out_im = arrays
    expected = numpy.exp(re.astype(numpy.complex128) + 1j * im)
    size = numpy.exp(re)
    error = numpy.maximum(numpy.abs(out_re - expected.real), numpy.abs(out_im - expected.imag))
    return error, 6 * 2.0**-24 * size + 1e-45


def check_tilt(params, arrays):
    count, db, rate = int(params[0]), float(params[1]), float(params[2])
    src, result = arrays
    g = float(numpy.float32(db * 0.16609640474436813))
    i = numpy.arange(len(src), dtype=numpy.float64)
    r = (i * rate * (1.0 / (40 * count))).astype(numpy.float32).astype(numpy.float64)
    exponent = g * numpy.log(numpy.maximum(r, 1.0))
    expected = src * numpy.exp(exponent)
    return numpy.abs(result - expected), 4e-7 * (1 + numpy.abs(exponent)) * numpy.abs(expected) + 1e-45


def main(path):
    failures = 0
    sections = 0
    for header, arrays in read_sections(path):
        kind, label, params = header[0], header[1], header[2:]
        if kind == "periodic":
            error, bound = check_periodic(params, arrays)
        elif kind == "cexp":
            error, bound = check_cexp(arrays)
        else:
            error, bound = check_tilt(params, arrays)
        sections += 1
        bad = numpy.nonzero(~(error <= bound))[0]
        if len(bad):
            failures += 1
            if failures <= 10:
                j = bad[0]
                print(f"{kind} {label} {' '.join(params)}: {len(bad)} elements out of bound, first at {j}: "
                      f"error {error[j]:.3g}, bound {bound[j]:.3g}")
    print(f"{sections} sections, {failures} failed")
    return 1 if failures or not sections else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
