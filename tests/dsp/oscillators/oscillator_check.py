#!/usr/bin/env python3
"""Checks the oscillator kernels through dsp_probe against numpy models.

  oscillator_check.py PATH_TO_DSP_PROBE

- The generic bodies of the phase ramp, the plain wavetable oscillators and
  the type-0 readers against float32 models of the phase counter and the
  linear and cubic reads: bit for bit.
- The AVX2 and AVX-512 bodies (where the processor runs them) against the
  same models, within the fused interpolation's last bits.
- RenderOscillatorBlock type 0 rendering a 1 kHz sine at 48 kHz, measured
  by `sox ... -n stat` (RMS amplitude and rough frequency): the live road.

Prints one line per failed check and a closing "N passed, N failed" line.
Exit status 0 when every check passed, 77 when numpy or sox is missing.
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from numpy_check import run_checks, split  # noqa: E402 (exits 77 where numpy is missing)
import numpy as np  # noqa: E402

N = 8192
F32 = np.float32
UNIT = 1.0 / 4294967295.0


def counter(x):
    """The phase counter of a phase: the fraction times 4294967295,
    truncated toward zero, modulo 2^32 (NaN gives 0)."""
    scaled = (x - np.trunc(x)) * 4294967295.0
    if scaled != scaled:
        return 0
    return int(scaled) % 2**32


def tables():
    i = np.arange(N)
    return {
        "sine": np.sin(2 * np.pi * i / N).astype(F32),
        "ramp": (i / N).astype(F32),
        "noise": np.random.default_rng(4).uniform(-1, 1, N).astype(F32),
    }


def guarded(t):
    """T[-1 .. 8193] as an array indexed from 1."""
    return np.concatenate(([t[-1]], t, [t[0], t[1]])).astype(F32)


def interpolate(g, k, f, cubic):
    """The plain (unfused) reads at indexes k (guards included) in float32;
    g is the guarded table, so T[k] is g[k + 1]."""
    y0 = g[k + 1]
    y1 = g[k + 2]
    if not cubic:
        return y0 + f * (y1 - y0)
    ym = g[k]
    y2 = g[k + 3]
    c1 = F32(0.5) * (y1 - ym)
    c2 = ym - F32(2.5) * y0 + F32(2.0) * y1 - F32(0.5) * y2
    c3 = F32(0.5) * (y2 - ym) + F32(1.5) * (y0 - y1)
    return y0 + f * (c1 + f * (c2 + f * c3))


def counters(phase, step, count):
    c0 = counter(phase)
    d = counter(step)
    c = (c0 + d * np.arange(count, dtype=np.uint64)) % 2**32
    return c, (c0 + d * count) % 2**32


def model_ramp(phase, step, count):
    c, end = counters(phase, step, count)
    return (c.astype(np.float64) * UNIT).astype(F32), float(F32(end) * F32(2.0**-32))


def model_oscillator(t, phase, step, count, cubic):
    c, end = counters(phase, step, count)
    k = (c >> 19).astype(np.int64)
    f = (c & 0x7FFFF).astype(F32) * F32(2.0**-19)
    return interpolate(guarded(t), k, f, cubic), end * UNIT


def model_lookup(t, p, cubic):
    """The generic reader: groups of 4 in float32 with wrapped neighbours,
    the rest singly in double through the guards (the same samples for a
    periodic table)."""
    p = p.astype(F32)
    x = p * F32(N)
    whole = np.floor(x)
    f = (x - whole).astype(F32)
    single = len(p) - len(p) % 4
    xd = p[single:].astype(np.float64) * N
    f[single:] = (xd - np.floor(xd)).astype(F32)
    k = (whole.astype(np.int64)) % N
    return interpolate(guarded(t), k, f, cubic)


CASES = [(0.0, 1000.0 / 48000, 1000), (0.37, 0.0123, 1025), (-0.25, -0.0071, 257), (5.75, 0.5, 17),
         (0.999, 1e-5, 255), (0.1, -0.9, 33)]


def check_kernels(probe, checks):
    for name, t in tables().items():
        table = t.tobytes()
        for level in ("generic", "avx2", "avx512"):
            exact = level == "generic"
            tol = 0.0 if exact else 8 * 2.0**-23 * float(np.max(np.abs(t)))
            for phase, step, count in CASES:
                label = "%s %s phase %r step %r count %d" % (level, name, phase, step, count)
                raw = probe.run(level, "PhaseRampF", [phase, step, count])
                if raw is None:
                    break
                got, nxt = split(raw, count, F32)
                want, want_next = model_ramp(phase, step, count)
                checks.same("PhaseRampF " + label, got, want)
                checks.same("PhaseRampF next " + label, nxt, want_next)
                for kernel, cubic in (("WavetableOscillatorLinearF", False), ("WavetableOscillatorCubicF", True)):
                    got, nxt = split(probe.run(level, kernel, [phase, step, count], table), count, F32)
                    want, want_next = model_oscillator(t, phase, step, count, cubic)
                    checks.same(kernel + " " + label, got, want, tol)
                    checks.same(kernel + " next " + label, nxt, want_next)
            rng = np.random.default_rng(12)
            for count in (5, 16, 1025):
                p = rng.uniform(0, 3, count).astype(F32)
                p[:3] = [8191.5 / 8192, 0.5, 1.0]
                for kernel, cubic, dtype in (("OscillatorType0", False, F32), ("OscillatorType0B", True, F32),
                                             ("OscillatorType0D", False, np.float64),
                                             ("OscillatorType0BD", True, np.float64)):
                    raw = probe.run(level, kernel, [count], table + p.tobytes())
                    if raw is None:
                        continue
                    got, _ = split(raw, count, dtype)
                    checks.same("%s %s %s count %d" % (kernel, level, name, count), got,
                                model_lookup(t, p, cubic), tol)


def check_sine_with_sox(probe, checks):
    """The live road: RenderOscillatorBlock type 0, a 1 kHz sine at 48 kHz."""
    sine = tables()["sine"].tobytes()
    raw = probe.run("auto", "RenderOscillatorBlock", [0, 0.0, 1000.0 / 48000, 0, 0, 48000, 0], sine)
    samples, _ = split(raw, 48000, F32)
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "out.raw")
        samples.tofile(path)
        try:
            done = subprocess.run(["sox", "-t", "f32", "-r", "48000", "-c", "1", path, "-n", "stat"],
                                  capture_output=True, text=True)
        except FileNotFoundError:
            print("sox missing")
            sys.exit(77)
    stat = done.stderr
    rms = re.search(r"RMS\s+amplitude:\s+([-\d.e+]+)", stat)
    frequency = re.search(r"Rough\s+frequency:\s+([-\d.e+]+)", stat)
    if not rms or not frequency:
        checks.failed += 1
        print("sox stat gave no RMS amplitude or rough frequency:\n" + stat)
        return
    checks.same("sox RMS amplitude", float(rms.group(1)), np.sqrt(0.5), 1e-3)
    checks.same("sox rough frequency", float(frequency.group(1)), 1000.0, 10.0)


if __name__ == "__main__":
    sys.exit(run_checks(sys.argv[1], check_kernels, check_sine_with_sox))
