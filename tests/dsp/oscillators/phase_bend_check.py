#!/usr/bin/env python3
"""Checks the phase-bend oscillator types through dsp_probe against numpy.

  phase_bend_check.py PATH_TO_DSP_PROBE

Every body the processor runs (generic, AVX2, AVX-512), through
RenderOscillatorType's table, with a per-sample and a constant shape:
- the identity ramp table T[i] = i/8192: types 1, 2, 3, 4, 8, 11, 12 and 13
  give their reading position w (its fraction, below 8191/8192), against the
  position formulas evaluated in double, within 3e-7 (relative above 1;
  types 1 and 13 with their single-precision divisors);
- a constant table of 1: the windowed types 5, 6, 9 and 10 give their
  window at the phase, type 7 the synced sine sin(2 pi (1 + 15 s) phi);
- a sine table: type 12 gives sin(2 pi (phi + s)), type 24
  sin(2 pi phi) sin(2 pi (phi + s)).

Prints one line per failed check and a closing "N passed, N failed" line.
Exit status 0 when every check passed, 77 when numpy is missing.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from numpy_check import run_checks, split  # noqa: E402 (exits 77 where numpy is missing)
import numpy as np  # noqa: E402

N = 8192
F32 = np.float32
LEVELS = ("generic", "avx2", "avx512")


def knee_parts(s, count):
    """Types 1 and 13: the knee c = 0.98 s + 0.01 and the second divisor in
    float32 as the kernels form them: 1 - c in the blocks (the first
    BLOCKED samples), 0.99 - 0.98 s in the single samples after them."""
    cp = (F32(0.98) * s.astype(F32)).astype(F32)
    c = (cp + F32(0.01)).astype(F32)
    blocked = np.arange(len(s)) < count - count % 4
    v = np.where(blocked, F32(1) - c, F32(0.99) - cp).astype(np.float64)
    return c.astype(np.float64), v


def positions(kind, p, s):
    """The reading position of each bend, in double from float inputs, and
    an allowance for the rounding of the divisor of types 1 and 13 (one unit
    of c, which the wide bodies form in one fused step)."""
    count = len(p)
    p = p.astype(np.float64)
    s64 = s.astype(np.float64)
    slack = np.zeros(count)
    if kind in (1, 13):
        c, v = knee_parts(s, count)
        first = p <= c if kind == 1 else p < c
        u = 0.5 * (p - c) if kind == 1 else p - 1
        slack = np.where(first, 0.0, 1.2e-7 * np.abs(u) / (v * v))
        if kind == 1:
            return np.where(first, 0.5 * p / c, 0.5 + u / v), slack
        return np.where(first, p / c, 1 + u / v), slack
    if kind == 2:
        rising = s64 >= 0.5
        k = np.exp2(np.abs(6 * s64 - 3))
        return np.where(rising, p ** k, np.maximum(0.0, 1 - (1 - p) ** k)), slack
    if kind == 3:
        a = (F32(0.99) * s.astype(F32) + F32(0.01)).astype(np.float64)
        return np.where(p <= a, p / a, 0.0), slack
    if kind == 4:
        return (1 + 15 * s64) * p, slack
    if kind == 8:
        return p + 15 * s64 * p * p, slack
    if kind == 11:
        c = np.exp(8 * s64 - 4)
        return np.where(p <= 0.5, 0.5 * (2 * p) ** c, np.minimum(1.0, 1 - 0.5 * (2 - 2 * p) ** c)), slack
    if kind == 12:
        return p + s64, slack
    raise ValueError(kind)


def edge_window(p):
    p = p.astype(np.float64)
    rise = 0.5 - 0.5 * np.cos(4 * np.pi * p)
    fall = 0.5 - 0.5 * np.cos(4 * np.pi * p - 2 * np.pi)
    return np.where(p < 0.25, rise, np.where(p > 0.75, fall, 1.0))


def hann_window(p):
    return 0.5 - 0.5 * np.cos(2 * np.pi * p.astype(np.float64))


class Run:
    """One probe call of a type: phases and a per-sample or constant shape."""

    def __init__(self, probe, table):
        self.probe = probe
        self.table = table.astype(F32).tobytes()

    def __call__(self, level, kind, phases, shape, cubic=False):
        count = len(phases)
        shift = 0 if len(shape) == count else 30
        raw = self.probe.run(level, "OscillatorType", [kind, shift, count, 1 if cubic else 0],
                             self.table + phases.astype(F32).tobytes() + shape.astype(F32).tobytes())
        if raw is None:
            return None
        return split(raw, count, F32)[0]


def inputs(count, seed):
    rng = np.random.default_rng(seed)
    phases = rng.uniform(0, 1, count).astype(F32)
    phases[:5] = [0.0, 1.0, 0.5, 0.25, 0.75]
    return phases, rng.uniform(0, 1, count).astype(F32)


def shapes_of(per_sample, count):
    """A per-sample shape and constant ones, each with its shape per sample."""
    yield "per-sample", per_sample, per_sample
    for s in (0.0, 0.5, 7 / 15, 1.0):
        yield "s=%r" % s, np.array([s], dtype=F32), np.full(count, s, dtype=F32)


def check_positions(probe, checks):
    ramp = Run(probe, np.arange(N) / N)
    phases, per_sample = inputs(1027, 1)
    for level in LEVELS:
        for kind in (1, 2, 3, 4, 8, 11, 12, 13):
            for label, shape, expanded in shapes_of(per_sample, len(phases)):
                got = ramp(level, kind, phases, shape)
                if got is None:
                    return
                with np.errstate(divide="ignore", invalid="ignore"):
                    w, slack = positions(kind, phases, expanded)
                fraction = w - np.floor(w)
                # Past 8191/8192 the read wraps to T[0]; a position just
                # below a whole number may land on either side of it.
                keep = (fraction < 8190.5 / N) & (fraction > 1e-5)
                bad = keep & ~(np.abs(got - fraction) <= 3e-7 * np.maximum(1.0, np.abs(w)) + 2e-7 + slack)
                checks.record("type %d %s %s positions" % (kind, level, label), bad, got, fraction, phases)


def check_windows_and_products(probe, checks):
    ones = Run(probe, np.ones(N))
    sine = Run(probe, np.sin(2 * np.pi * np.arange(N) / N))
    phases, per_sample = inputs(517, 2)
    p = phases.astype(np.float64)
    for level in LEVELS:
        for label, shape, expanded in shapes_of(per_sample, len(phases)):
            s = expanded.astype(np.float64)
            got = ones(level, 7, phases, shape)
            if got is None:
                return
            x = (1 + 15 * s) * 2 * np.pi * p
            checks.record("type 7 %s %s" % (level, label), ~(np.abs(got - np.sin(x)) <= 2e-7 * (1 + x)), got,
                          np.sin(x), phases)
            for kind, window in ((5, edge_window), (6, hann_window), (9, edge_window), (10, hann_window)):
                got = ones(level, kind, phases, shape)
                want = window(phases)
                checks.record("type %d %s %s" % (kind, level, label), ~(np.abs(got - want) <= 3e-7), got, want,
                              phases)
            for cubic in (False, True):
                shifted = np.sin(2 * np.pi * (p + s))
                got = sine(level, 12, phases, shape, cubic)
                checks.record("type 12 %s %s cubic %s" % (level, label, cubic),
                              ~(np.abs(got - shifted) <= 2e-6), got, shifted, phases)
                want = np.sin(2 * np.pi * p) * shifted
                got = sine(level, 24, phases, shape, cubic)
                checks.record("type 24 %s %s cubic %s" % (level, label, cubic), ~(np.abs(got - want) <= 2e-6),
                              got, want, phases)


if __name__ == "__main__":
    sys.exit(run_checks(sys.argv[1], check_positions, check_windows_and_products))
