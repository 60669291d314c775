#!/usr/bin/python3
"""Reference values for the block statistics tests, computed independently with NumPy and SciPy.

Writes, beside this script:
  spread_reference.txt     generated brain recordings (different lengths and task starts, a
                           superficial channel in some, StO2 with no-measurement values in some)
                           and, per aligned position and curve, the count, mean, SD and SE
  baseline_reference.txt   generated brain recordings at 100 ms whose StO2 has no-measurement
                           values, and per aligned position the count, mean, SD and SE of StO2
                           and OxHb35 after a baseline correction over -1 s .. 0 s that includes
                           StO2 (the mean of its measured values; windows cut at the first
                           sample), with the recordings left uncorrected
  band_pass_reference.txt  butter(order, [low, high], btype='band', fs=fs) coefficients and
                           filtfilt(b, a, x) with SciPy's default padding (padtype='odd',
                           padlen=3*max(len(a), len(b))) for a few signals

Run with Debian's interpreter (python3-numpy, python3-scipy): /usr/bin/python3 make_reference.py
"""
import os

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))
CURVES = ["OxHb35", "DxHb35", "ToHb35", "OxHb4", "DxHb4", "OxHb", "DxHb", "ToHb", "StO2"]
COVERED = [0, 1, 2]  # brain curves counted by the number of recordings covering a position
OWN_COUNT = [3, 4]   # superficial curves: only the recordings that have them
STO2 = 8


def f32(values):
    return " ".join("%.9g" % v for v in np.asarray(values, dtype=np.float32))


def make_recordings(rng):
    # (samples, task start, has superficial, StO2: None / "gaps" / "full")
    shapes = [(40, 5, True, "gaps"), (55, 12, False, "full"), (23, 0, True, None),
              (61, 20, True, "gaps"), (3, 2, False, "full"), (34, 9, False, "gaps")]
    recordings = []
    for n, start, superficial, sto2 in shapes:
        curves = {}
        for k in COVERED:
            curves[k] = rng.normal(0.0, 0.1, n).astype(np.float32)
        if superficial:
            for k in OWN_COUNT:
                curves[k] = rng.normal(0.0, 0.05, n).astype(np.float32)
        if sto2:
            values = rng.uniform(55.0, 75.0, n).astype(np.float32)
            if sto2 == "gaps":
                values[rng.random(n) < 0.25] = 0.0
                values[n // 2] = -1.5  # below zero: no measurement either
            curves[STO2] = values
        recordings.append((n, start, curves))
    return recordings


def write_spread(path):
    rng = np.random.default_rng(18)
    recordings = make_recordings(rng)
    align = max(start for _, start, _ in recordings)
    length = max(align - start + n for n, start, _ in recordings)
    with open(path, "w") as out:
        out.write("# recording <samples> <task start>, then curve <index> <values>\n")
        for n, start, curves in recordings:
            out.write("recording %d %d\n" % (n, start))
            for k, values in sorted(curves.items()):
                out.write("curve %d %s\n" % (k, f32(values)))
        out.write("# expect <curve> <position> <count> <mean> <sd> <se> (nan: undefined)\n")
        for k in COVERED + OWN_COUNT + [STO2]:
            for p in range(length):
                values = []
                for n, start, curves in recordings:
                    i = p - (align - start)
                    if not 0 <= i < n:
                        continue
                    if k in COVERED:
                        values.append(float(curves[k][i]))
                    elif k in curves and (k != STO2 or curves[k][i] > 0):
                        values.append(float(curves[k][i]))
                v = np.array(values, dtype=np.float64)
                count = len(v)
                mean = v.mean() if count else 0.0
                sd = v.std(ddof=1) if count >= 2 else float("nan")
                se = sd / np.sqrt(count) if count >= 2 else float("nan")
                out.write("expect %d %d %d %.17g %.17g %.17g\n" % (k, p, count, mean, sd, se))


def stats_line(k, p, values):
    v = np.array(values, dtype=np.float64)
    count = len(v)
    mean = v.mean() if count else 0.0
    sd = v.std(ddof=1) if count >= 2 else float("nan")
    se = sd / np.sqrt(count) if count >= 2 else float("nan")
    return "expect %d %d %d %.17g %.17g %.17g\n" % (k, p, count, mean, sd, se)


def write_baseline(path):
    rng = np.random.default_rng(1803)
    window = (-10, 0)  # samples from the task start: -1 s .. 0 s at 100 ms
    coverage = 0.5     # of the window's samples, for the curves and for StO2's measured values
    # (samples, task start, StO2 gaps: fraction of no-measurement values, or None without StO2)
    shapes = [(40, 15, 0.2), (30, 7, 0.1), (35, 12, 0.8), (25, 3, 0.1), (50, 20, 0.0),
              (28, 8, None)]
    recordings = []
    for n, start, gaps in shapes:
        curves = {0: rng.normal(0.3, 0.1, n).astype(np.float32)}
        if gaps is not None:
            values = rng.uniform(55.0, 75.0, n).astype(np.float32)
            values[rng.random(n) < gaps] = 0.0
            values[n - 1] = -2.0  # below zero: no measurement either
            curves[STO2] = values
        recordings.append((n, start, curves))

    def enough(samples):
        return samples > 0 and samples >= coverage * (window[1] - window[0])

    corrected, skipped = [], []
    for r, (n, start, curves) in enumerate(recordings):
        lo, hi = max(start + window[0], 0), min(start + window[1], n)
        out = {k: (v.copy(), v > 0 if k == STO2 else np.ones(n, bool)) for k, v in curves.items()}
        if not enough(hi - lo):
            skipped.append((r, "samples"))
        else:
            for k, (values, measured) in out.items():
                inside = values[lo:hi][measured[lo:hi]]
                if not enough(len(inside)):
                    skipped.append((r, "sto2"))
                    continue
                level = np.sum(inside.astype(np.float64)) / len(inside)
                values[:] = (values.astype(np.float64) - level).astype(np.float32)
        corrected.append((n, start, out))

    align = max(start for _, start, _ in recordings)
    length = max(align - start + n for n, start, _ in recordings)
    with open(path, "w") as out:
        out.write("# recording <samples> <task start>, then curve <index> <values> (as measured)\n")
        for n, start, curves in recordings:
            out.write("recording %d %d\n" % (n, start))
            for k, values in sorted(curves.items()):
                out.write("curve %d %s\n" % (k, f32(values)))
        out.write("# skipped <recording> samples|sto2: left uncorrected (only StO2: sto2)\n")
        for r, reason in skipped:
            out.write("skipped %d %s\n" % (r, reason))
        out.write("# expect <curve> <position> <count> <mean> <sd> <se> (nan: undefined)\n")
        for k in [0, STO2]:
            for p in range(length):
                values = []
                for n, start, curves in corrected:
                    i = p - (align - start)
                    if 0 <= i < n and k in curves and curves[k][1][i]:
                        values.append(float(curves[k][0][i]))
                out.write(stats_line(k, p, values))


def write_band_pass(path):
    rng = np.random.default_rng(1801)
    # (order, low Hz, high Hz, interval ms, samples)
    cases = [(3, 0.01, 0.5, 100, 600), (2, 0.05, 1.0, 200, 300), (4, 0.02, 0.2, 100, 28),
             (1, 0.1, 2.0, 100, 120), (3, 0.01, 0.5, 50, 2000)]
    with open(path, "w") as out:
        out.write("# case <order> <low> <high> <interval ms> <samples>, then b, a, x, y\n")
        for order, low, high, interval, n in cases:
            fs = 1000.0 / interval
            t = np.arange(n) / fs
            x = (0.3 * t / t[-1] + 0.2 * np.sin(2 * np.pi * 0.1 * t)
                 + 0.05 * np.sin(2 * np.pi * 1.7 * t) + rng.normal(0.0, 0.02, n))
            x = x.astype(np.float32)
            b, a = signal.butter(order, [low, high], btype="band", fs=fs)
            y = signal.filtfilt(b, a, x.astype(np.float64))
            out.write("case %d %.17g %.17g %d %d\n" % (order, low, high, interval, n))
            out.write("b %s\n" % " ".join("%.17g" % v for v in b))
            out.write("a %s\n" % " ".join("%.17g" % v for v in a))
            out.write("x %s\n" % f32(x))
            out.write("y %s\n" % " ".join("%.17g" % v for v in y))


if __name__ == "__main__":
    write_spread(os.path.join(HERE, "spread_reference.txt"))
    write_baseline(os.path.join(HERE, "baseline_reference.txt"))
    write_band_pass(os.path.join(HERE, "band_pass_reference.txt"))
