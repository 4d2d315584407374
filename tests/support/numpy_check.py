"""What the numpy check scripts of tests/ share: reading the sections the
C++ reference tests write, running dsp_probe and tallying the checks.

A script finds this module by putting tests/support on sys.path itself
(CTest and the C++ tests run the scripts by path, from any folder).
"""
import subprocess
import sys

try:
    import numpy
except ImportError:
    # 77: CTest's skip status for the checks.
    print("numpy missing")
    sys.exit(77)


def read_sections(path):
    """The sections of a reference file: a line "## words..." followed by
    arrays of blank-separated numbers, one a line. Gives a list of (the
    header's words, the arrays in double)."""
    sections = []
    with open(path) as f:
        for line in f:
            if line.startswith("## "):
                sections.append((line[3:].split(), []))
            elif sections:
                sections[-1][1].append(numpy.array([float(v) for v in line.split()], dtype=numpy.float64))
    return sections


class Probe:
    """dsp_probe: LEVEL KERNEL PARAMETERS..., raw samples in and out."""

    def __init__(self, path):
        self.path = path

    def call(self, args, data=b""):
        """The probe's output, or None when the processor cannot run the
        level (exit status 3)."""
        args = [self.path] + args
        done = subprocess.run(args, input=data, capture_output=True)
        if done.returncode == 3:
            return None
        if done.returncode != 0:
            raise RuntimeError("%s: %s" % (" ".join(args), done.stderr.decode()))
        return done.stdout

    def run(self, level, kernel, params, data=b""):
        """The parameters as doubles written to round-trip."""
        return self.call([level, kernel] + [repr(float(v)) for v in params], data)


def split(raw, count, dtype):
    """count values of dtype, then the double written after them (or None)."""
    values = numpy.frombuffer(raw[: count * numpy.dtype(dtype).itemsize], dtype=dtype)
    rest = raw[count * numpy.dtype(dtype).itemsize:]
    return values, (numpy.frombuffer(rest, dtype=numpy.float64)[0] if rest else None)


class Checks:
    """Counts passed and failed checks; prints a line per failure."""

    def __init__(self):
        self.passed = 0
        self.failed = 0

    def same(self, label, got, want, tolerance=0.0):
        """Every value within tolerance (0: the same bits, NaN matching NaN)."""
        got = numpy.asarray(got, dtype=numpy.float64)
        want = numpy.asarray(want, dtype=numpy.float64)
        if tolerance == 0.0:
            bad = numpy.nonzero(~((got == want) | (numpy.isnan(got) & numpy.isnan(want))))[0]
        else:
            bad = numpy.nonzero(~(numpy.abs(got - want) <= tolerance))[0]
        if got.shape != want.shape:
            bad = [0]
        if len(bad):
            self.failed += 1
            i = bad[0]
            print("%s: %d values off, first at %d: %r, expected %r"
                  % (label, len(bad), i, got.flat[i] if got.size else None, want.flat[i] if want.size else None))
        else:
            self.passed += 1

    def record(self, label, bad, got, want, phases):
        """A failure where any of bad is set, reported with its phase."""
        where = numpy.nonzero(bad)[0]
        if len(where):
            i = where[0]
            self.failed += 1
            print("%s: %d values off, first at %d (phi %r): %r, expected %r"
                  % (label, len(where), i, float(phases[i]), float(got[i]), float(want[i])))
        else:
            self.passed += 1


def run_checks(path, *checks_of_probe):
    """Runs each check(probe, checks) with the probe at path; prints the
    closing "N passed, N failed" line and gives the exit status (1 when
    anything failed or nothing passed)."""
    probe = Probe(path)
    checks = Checks()
    for check in checks_of_probe:
        check(probe, checks)
    print("%d passed, %d failed" % (checks.passed, checks.failed))
    return 1 if checks.failed or not checks.passed else 0
