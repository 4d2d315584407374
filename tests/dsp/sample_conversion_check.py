#!/usr/bin/env python3
"""Checks float-to-integer sample conversion written by the samples test.

Arguments: the file of float32 inputs, the file of outputs (int16 or int32),
the width (16 or 32), clamp (0 or 1) and the scale. The model: f = scale * F
in float32 (F = 32765 or 2^31), the optional clamp, y = x * f in float32,
np.trunc; 32-bit outputs saturate (NaN gives 0), 16-bit outputs keep the low
16 bits of the 32-bit truncation (0 beyond the 32-bit range and for NaN).
Exit status 0 when every output matches.
"""
import sys

import numpy as np


def model(x, width, clamp, scale):
    f = np.float32(scale) * np.float32(32765.0 if width == 16 else 2147483648.0)
    if clamp:
        x = np.where(x > np.float32(1), np.float32(1), x)
        x = np.where(x < np.float32(-1), np.float32(-1), x)
    with np.errstate(invalid="ignore", over="ignore"):
        y = (x * f).astype(np.float32)
        t = np.trunc(y.astype(np.float64))
    nan = np.isnan(t)
    if width == 32:
        t = np.where(nan, 0, np.clip(t, -2147483648.0, 2147483647.0))
        return t.astype(np.int64)
    inside = (~nan) & (t >= -2147483648.0) & (t < 2147483648.0)
    t32 = np.where(inside, t, -2147483648.0).astype(np.int64)
    return ((t32 & 0xFFFF) ^ 0x8000) - 0x8000


def main(inputs, outputs, width, clamp, scale):
    x = np.fromfile(inputs, dtype=np.float32)
    got = np.fromfile(outputs, dtype=np.int16 if width == 16 else np.int32).astype(np.int64)
    want = model(x, width, clamp, scale)
    bad = np.nonzero(got != want)[0]
    if len(bad):
        i = bad[0]
        print("%d of %d samples differ; first at %d: input %r gives %d, numpy %d"
              % (len(bad), len(x), i, float(x[i]), got[i], want[i]))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]) != 0, float(sys.argv[5])))
