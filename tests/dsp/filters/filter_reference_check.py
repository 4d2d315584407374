#!/usr/bin/env python3
"""Checks biquad cascade results written by the cascade reference test against scipy.

The file holds sections. Each starts with a line "## kind label tolerance"
followed by blank-separated numbers, one array a line:
  sosfilt label tol   coefficients (B0 B1 B2 A1 A2 per section, the feedback
                      added: y = ... + A1 y[n-1] + A2 y[n-2]), input, output:
                      the output against scipy.signal.sosfilt in double,
                      within tol times the largest output magnitude
  sosfreqz label tol  coefficients, impulse response (long enough to have
                      died away): its spectrum against scipy.signal.sosfreqz
                      over the whole circle, within tol times the largest
                      magnitude
Exit status 0 when every section is within its bound; otherwise the first
failures are printed.
"""
import os
import sys

import numpy
import scipy.signal

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from numpy_check import read_sections  # noqa: E402


def sos_of(coefficients):
    c = numpy.asarray(coefficients).reshape(-1, 5)
    # Our feedback coefficients are added; scipy's denominator subtracts.
    return numpy.column_stack([c[:, 0], c[:, 2], c[:, 4], numpy.ones(len(c)), -c[:, 1], -c[:, 3]])


def check(kind, tolerance, arrays):
    sos = sos_of(arrays[0])
    if kind == "sosfilt":
        x, got = arrays[1], arrays[2]
        want = scipy.signal.sosfilt(sos, x)
    elif kind == "sosfreqz":
        response = arrays[1]
        _, want = scipy.signal.sosfreqz(sos, worN=len(response), whole=True)
        got = numpy.fft.fft(response)
    else:
        raise ValueError("unknown section kind " + kind)
    scale = max(1.0, float(numpy.max(numpy.abs(want))))
    error = numpy.abs(got - want)
    return float(numpy.max(error)) / scale if len(error) else 0.0


def main(path):
    sections = read_sections(path)
    failures = 0
    for (kind, label, tolerance), arrays in sections:
        tolerance = float(tolerance)
        relative = check(kind, tolerance, arrays)
        if not relative <= tolerance:
            failures += 1
            if failures <= 10:
                print("%s %s: relative error %.3g above %.3g" % (kind, label, relative, tolerance))
    print("%d sections checked, %d failed" % (len(sections), failures))
    return 1 if failures or not sections else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
