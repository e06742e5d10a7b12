#!/usr/bin/env python3
"""Prints the loudness figures of a recorded mix: the raw file SDL's disk audio driver writes for
the game (32-bit float, stereo, 48000 Hz: the mixer's rate, which the device is opened at). Peak, samples at full scale (and in how many bursts),
RMS, and the median and 95th percentile of the RMS over 50 ms windows (music level and loud
passages).

Usage: tools/mix_stats.py FILE.raw [--json]
"""
import array
import json
import math
import sys

RATE = 48000  # Mixer::kSampleRate
FULL_SCALE = 0.9999  # a float mix pinned at the clamp reads 1.0; allow for rounding on the way


def stats(path):
    samples = array.array("f")
    with open(path, "rb") as f:
        samples.frombytes(f.read())
    n = len(samples)
    if n == 0:
        raise SystemExit(f"{path}: no samples")
    peak = max(abs(x) for x in samples)
    bursts, full, last = 0, 0, None
    for i, x in enumerate(samples):
        if abs(x) >= FULL_SCALE:
            full += 1
            if last is None or i - last > 2 * RATE // 5:  # 0.2 s of stereo apart: a new burst
                bursts += 1
            last = i
    rms = math.sqrt(math.fsum(x * x for x in samples) / n)
    w = 2 * RATE // 20
    windows = sorted(math.sqrt(math.fsum(x * x for x in samples[j : j + w]) / w) for j in range(0, n - w + 1, w))
    return {
        "seconds": round(n / 2 / RATE, 2),
        "peak": round(peak, 5),
        "peakDbfs": round(20 * math.log10(peak), 2) if peak > 0 else None,
        "samplesAtFullScale": full,
        "bursts": bursts,
        "rms": round(rms, 5),
        "rmsDbfs": round(20 * math.log10(rms), 2) if rms > 0 else None,
        "rms50msMedian": round(windows[len(windows) // 2], 5) if windows else 0.0,
        "rms50msP95": round(windows[int(0.95 * (len(windows) - 1))], 5) if windows else 0.0,
    }


def main():
    args = [a for a in sys.argv[1:] if a != "--json"]
    if len(args) != 1:
        raise SystemExit(__doc__.strip())
    s = stats(args[0])
    if "--json" in sys.argv:
        print(json.dumps(s))
    else:
        for k, v in s.items():
            print(f"{k:20} {v}")


if __name__ == "__main__":
    main()
