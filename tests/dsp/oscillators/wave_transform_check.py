#!/usr/bin/env python3
"""Checks the oscillator types 14 to 23 and 25 to 29 through dsp_probe
against numpy.

  wave_transform_check.py PATH_TO_DSP_PROBE

Every body the processor runs (generic, AVX2, AVX-512), through
RenderOscillatorType's table, with a per-sample and constant shapes:
- the identity ramp table T[i] = i/8192: types 14, 15, 16 and 23 give their
  reading position, against the formulas in double;
- constant tables: types 19 to 22 give the transformed value, the
  thresholds met exactly (a sample at 2s - 1, a magnitude equal to s);
- a sine table: types 17 and 25 against the blend and the product with the
  reversed reading in double;
- a float32 model of the linear read for the recursive types 26 to 29 on a
  sine and a noise table, each level of recursion modelled apart: the
  generic body bit for bit, the wide ones within their fused last bits.
600 samples cross the chunk borders of types 17 and 25 to 27.

Prints one line per failed check and a closing "N passed, N failed" line.
Exit status 0 when every check passed, 77 when numpy is missing.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from numpy_check import run_checks  # noqa: E402 (exits 77 where numpy is missing)
import numpy as np  # noqa: E402
from oscillator_check import model_lookup, tables  # noqa: E402
from phase_bend_check import LEVELS, Run, inputs  # noqa: E402

N = 8192
F32 = np.float32


def shapes_of(per_sample, count, constant=0.75):
    """A per-sample shape (holding 0, 0.5 and 1 among its values) and a
    constant one, each with its shape per sample: every probe call costs a
    process start under the sanitizers, so the constant shapes of interest
    ride in the per-sample array."""
    per_sample = per_sample.copy()
    per_sample[5:11] = [0.0, 0.5, 1.0, 0.25, 0.625, 0.75]
    yield "per-sample", per_sample, per_sample
    yield "s=%r" % constant, np.array([constant], dtype=F32), np.full(count, constant, dtype=F32)


def mirrored(kind, p, s):
    """The reading position of types 14, 15, 16 and 23 in double from float
    inputs, and the slack of type 14's float-formed second divisor."""
    t = np.abs(2 * p.astype(np.float64) - 1)
    s64 = s.astype(np.float64)
    slack = np.zeros(len(p))
    if kind == 14:
        c = (F32(0.98) * s).astype(F32)
        d = (c + F32(0.01)).astype(np.float64)
        v = (F32(0.99) - c).astype(np.float64)
        second = t > d
        slack = np.where(second, 1.2e-7 * (t - d) / (v * v), 0.0)
        return np.where(second, 0.5 + 0.5 * (t - d) / v, 0.5 * t / d), slack
    if kind == 15:
        k = np.exp2(np.abs(6 * s64 - 3))
        return np.where(s64 >= 0.5, np.minimum(1.0, t ** k), np.maximum(0.0, 1 - (1 - t) ** k)), slack
    if kind == 16:
        return np.where(p < s, p, np.maximum(0.0, 1 - p.astype(np.float64))), slack
    if kind == 23:
        x = 100 * s64 * s64 + 2
        steps = p.astype(np.float64) * x
        # A product within rounding of a whole step may land on either side.
        slack = np.where(np.abs(steps - np.round(steps)) < 1e-4, 1.0, 0.0)
        return np.floor(steps) / x, slack
    raise ValueError(kind)


def check_positions(probe, checks):
    ramp = Run(probe, np.arange(N) / N)
    phases, per_sample = inputs(1027, 21)
    for level in LEVELS:
        for kind in (14, 15, 16, 23):
            for label, shape, expanded in shapes_of(per_sample, len(phases)):
                got = ramp(level, kind, phases, shape)
                if got is None:
                    return
                w, slack = mirrored(kind, phases, expanded)
                fraction = w - np.floor(w)
                keep = (fraction < 8190.5 / N) & (fraction > 1e-5)
                bad = keep & ~(np.abs(got - fraction) <= 3e-7 + 2e-7 + slack)
                checks.record("type %d %s %s positions" % (kind, level, label), bad, got, fraction, phases)


def amplitude(kind, w, s):
    """Types 19 to 22 on the values w in double, and the allowance (2s - 1
    and the powers are formed in float)."""
    w = w.astype(np.float64)
    if kind == 19:
        return np.where(w < 2 * s - 1, w, 2 * s - w), 2.4e-7
    if kind == 20:
        return np.maximum(2 * s - 1, w), 1.2e-7
    if kind == 21:
        return np.where(np.abs(w) >= s, w, 0.0), 0.0
    e = 20.0 ** (2 * s - 1)
    want = np.sign(w) * np.abs(w) ** e
    return want, np.abs(want) * (4 + 8 * np.abs(e * np.log(np.abs(w) + (w == 0)))) * 1.2e-7


def check_amplitudes(probe, checks):
    """Constant tables whose values meet the thresholds (0.5 at s = 0.75 and
    0 at s = 0.5 sit on 2s - 1; 0.5 at s = 0.5 and -0.25 at s = 0.25 have
    |w| = s), then a table of many values read at its samples (exact)."""
    phases, per_sample = inputs(203, 22)
    rng = np.random.default_rng(25)
    values = rng.uniform(-1.2, 1.2, N).astype(F32)
    values[:8] = [0.0, -0.0, 1.0, -1.0, 0.5, -0.25, 0.25, -0.5]
    at_samples = (rng.integers(0, N, 203) / N).astype(F32)
    at_samples[:8] = np.arange(8) / N
    runs = [(Run(probe, np.full(N, v)), phases, np.full(len(phases), v, dtype=F32), "value %r" % v)
            for v in (-0.25, 0.0, 0.5)]
    runs.append((Run(probe, values), at_samples, values[np.round(at_samples * N).astype(int)], "many values"))
    for level in LEVELS:
        for kind in (19, 20, 21, 22):
            for run, p, w, what in runs:
                for label, shape, expanded in shapes_of(per_sample, len(p), 0.75 if kind != 21 else 0.5):
                    got = run(level, kind, p, shape)
                    if got is None:
                        return
                    want, allowed = amplitude(kind, w, expanded.astype(np.float64))
                    checks.record("type %d %s %s %s" % (kind, level, label, what),
                                  ~(np.abs(got - want) <= allowed), got, want, p)
                    if kind == 19 and label != "per-sample" and what == "value 0.5":
                        # 0.5 at s = 0.75 turns over to 1 exactly.
                        checks.record("type 19 %s turns the threshold over to 1" % level, got != 1, got,
                                      np.ones(len(got)), p)


def check_reversed(probe, checks):
    sine = Run(probe, np.sin(2 * np.pi * np.arange(N) / N))
    phases, per_sample = inputs(600, 23)
    p = phases.astype(np.float64)
    a = np.sin(2 * np.pi * p)
    b = np.sin(2 * np.pi * np.maximum(0.0, 1 - p))
    for level in LEVELS:
        for label, shape, expanded in shapes_of(per_sample, len(phases)):
            s = expanded.astype(np.float64)
            for cubic in (False, True):
                for kind, want in ((17, a + (b - a) * s), (25, a + s * (b * a - a))):
                    got = sine(level, kind, phases, shape, cubic)
                    if got is None:
                        return
                    checks.record("type %d %s %s cubic %s" % (kind, level, label, cubic),
                                  ~(np.abs(got - want) <= 3e-6), got, want, phases)


def model_recursive(kind, t, phases, s):
    """Types 26 to 29 in float32 with the modelled linear read, as the
    generic body computes them."""
    def read(x):
        return model_lookup(t, x.astype(F32), False).astype(F32)

    def u(v):
        return np.maximum(np.minimum(F32(0.5) * v + F32(0.5), F32(1)), F32(0)).astype(F32)

    def g(v, scale):
        d = (F32(scale) * (s * s).astype(F32) + F32(0.5)).astype(F32)
        return ((np.maximum(np.minimum(v, F32(1)), F32(-1)) + F32(1)) * d).astype(F32)

    a = read(phases)
    if kind in (26, 27):
        r = read(u(a))
        if kind == 27:
            r = read(u(r))
        return (a + (r - a) * s).astype(F32)
    scale = 8 if kind == 28 else 2
    out = read(g(a, scale))
    if kind == 29:
        out = read(g(out, scale))
    return out


def check_recursive(probe, checks):
    """The sine table in every body; the noise table, which turns last-bit
    differences into jumps between neighbouring samples, in the generic body
    only, bit for bit."""
    phases, per_sample = inputs(600, 24)
    for name, levels in (("sine", LEVELS), ("noise", ("generic",))):
        t = tables()[name]
        run = Run(probe, t)
        for level in levels:
            for kind, allowed in ((26, 2e-5), (27, 1e-4), (28, 1e-4), (29, 1e-3)):
                for label, shape, expanded in shapes_of(per_sample, len(phases), 0.6):
                    got = run(level, kind, phases, shape)
                    if got is None:
                        return
                    want = model_recursive(kind, t, phases, expanded.astype(F32))
                    bad = got != want if level == "generic" else ~(np.abs(got - want) <= allowed)
                    checks.record("type %d %s %s table %s" % (kind, level, label, name), bad, got, want, phases)


if __name__ == "__main__":
    sys.exit(run_checks(sys.argv[1], check_positions, check_amplitudes, check_reversed, check_recursive))
