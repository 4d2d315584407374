#!/usr/bin/env python3
"""Checks a kernel transform written by the FIR test against numpy.

The file holds the transform length on its first line, the taps on the
second and the packed transform on the third (blank-separated floats). The
packed layout: [0] = Re X0, [1] = Re X(n/2), then Re/Im of X1 .. X(n/2 - 1).
Exit status 0 when every value matches the real FFT of the zero-padded taps.
"""
import sys

import numpy


def main(path):
    with open(path) as f:
        lines = f.read().split("\n")
    n = int(lines[0])
    taps = numpy.array([float(x) for x in lines[1].split()], dtype=numpy.float64)
    packed = numpy.array([float(x) for x in lines[2].split()], dtype=numpy.float64)
    padded = numpy.zeros(n)
    padded[: len(taps)] = taps
    spectrum = numpy.fft.rfft(padded)
    unpacked = numpy.zeros(n // 2 + 1, dtype=numpy.complex128)
    unpacked[0] = packed[0]
    unpacked[n // 2] = packed[1]
    for k in range(1, n // 2):
        unpacked[k] = complex(packed[2 * k], packed[2 * k + 1])
    scale = max(1.0, float(numpy.max(numpy.abs(spectrum))))
    error = float(numpy.max(numpy.abs(unpacked - spectrum))) / scale
    if error > 1e-5:
        print("transform differs from numpy.fft.rfft by %g (n = %d)" % (error, n))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
