#!/usr/bin/env python3
"""Checks the shaping entries through dsp_probe against the curve formulas.

  shaping_probe_check.py PATH_TO_DSP_PROBE

Every plain form of every curve type (0 to 8) on a dense grid in [-3, 3] and
every antialiased entry on a random walk, in each body the processor runs
(generic, avx2, avx512), against the models of shaping_reference_check.py:
the curve formulas in double and scipy.integrate.quad means of the held
curve. Prints one line per failed check and a closing "N passed, N failed"
line. Exit status 0 when every check passed, 77 when numpy or scipy is
missing.
"""
import sys

try:
    import numpy
    import shaping_reference_check as reference
    from numpy_check import Probe  # tests/support, on the path through the reference
except ImportError:
    print("numpy or scipy missing")
    sys.exit(77)

RECORDS = [
    # W, K, S, O, C, I, A, F
    (0.8, 0.3, 0.4, 0.9, 0.85, 1.3, 1.1, 1 / 0.7),
    (1.0, 0.55, 0.0, 1.2, 0.6, 2.1, 0.7, 1 / 0.45),
]
GROUP_OF_TYPE = [0, 1, 2, 3, 4, 5, 6, 1, 6]


def probe(path, level, switches, curve, record, x):
    """The entry's output, or None when the processor cannot run the level."""
    args = [level, "Shaping", *(str(v) for v in switches), str(curve)]
    args += [repr(float(v)) for v in record] + [str(len(x))]
    raw = Probe(path).call(args, x.astype(numpy.float32).tobytes())
    return None if raw is None else numpy.frombuffer(raw, dtype=numpy.float32).astype(numpy.float64)


def main(path):
    # quad's round-off notes concern digits far below the bound.
    reference.warnings.simplefilter("ignore", reference.integrate.IntegrationWarning)
    grid = numpy.arange(-1500, 1501, dtype=numpy.float32) / numpy.float32(500)
    walk = numpy.random.default_rng(47).uniform(-3, 3, 300).astype(numpy.float32)
    passed = failed = 0

    def judge(what, x, got, expected, bound):
        nonlocal passed, failed
        bad = numpy.nonzero(~(numpy.abs(got - expected) <= bound))[0]
        if len(bad):
            i = bad[0]
            print(f"{what}: {len(bad)} samples off, first x {x[i]!r} got {got[i]!r} expected {expected[i]!r}")
            failed += 1
        else:
            passed += 1

    for level in ("generic", "avx2", "avx512"):
        if probe(path, level, (0, 0, 0), 0, RECORDS[0], grid[:1]) is None:
            print(f"skipped the {level} bodies: the processor cannot run them")
            continue
        for curve in range(9):
            group = GROUP_OF_TYPE[curve]
            for r, record in enumerate(RECORDS):
                # The record as the kernels see it: single precision.
                single = [float(numpy.float32(v)) for v in record]
                for form in (1, 2, 3, 4):
                    switches = (0, 1 if form >= 3 else 0, 1 if form in (2, 4) else 0)
                    got = probe(path, level, switches, curve, single, grid)
                    expected, bound = reference.plain_reference(group, form, *single, grid.astype(numpy.float64))
                    judge(f"{level} type {curve} form {form} record {r}", grid, got, expected, bound)
                if r == 0 and curve < 7:
                    got = probe(path, level, (1, 0, 0), curve, single, walk)
                    expected, bound = reference.antialiased_reference(group, single[0], single[2], single[3],
                                                                     walk.astype(numpy.float64))
                    judge(f"{level} type {curve} antialiased", walk, got, expected, bound)
    print(f"{passed} passed, {failed} failed")
    return 0 if failed == 0 and passed > 0 else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
