#!/usr/bin/env python3
"""The mix figures on recordings made here at the game's sample rate: length, peaks, full-scale
bursts and loudness, and the rate read from the game's own source so the two cannot drift."""
import array
import math
import os
import re
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import mix_stats  # noqa: E402


def game_rate():
    with open(os.path.join(ROOT, "platform", "audio", "audio_clip.hpp")) as f:
        return int(re.search(r"kSampleRate\s*=\s*(\d+)", f.read()).group(1))


class MixStats(unittest.TestCase):
    def record(self, frames):
        """`frames` is a list of (left, right); returns the stats of the file they make."""
        samples = array.array("f", [x for frame in frames for x in frame])
        with tempfile.NamedTemporaryFile(suffix=".raw", delete=False) as f:
            f.write(samples.tobytes())
        try:
            return mix_stats.stats(f.name)
        finally:
            os.remove(f.name)

    def test_reads_the_rate_the_game_mixes_at(self):
        self.assertEqual(mix_stats.RATE, game_rate())

    def test_a_tone_with_two_clipped_bursts(self):
        rate = game_rate()
        tone = [(0.5 * math.sin(i / 10), 0.5 * math.sin(i / 10)) for i in range(2 * rate)]
        for start in (rate // 10, rate):  # 0.9 s apart: two bursts, the first three frames long
            for i in range(start, start + 3 if start < rate else start + 1):
                tone[i] = (1.0, -1.0)
        s = self.record(tone)
        self.assertEqual(s["seconds"], 2.0)
        self.assertEqual(s["peak"], 1.0)
        self.assertEqual(s["samplesAtFullScale"], 8)
        self.assertEqual(s["bursts"], 2)
        self.assertAlmostEqual(s["rms50msMedian"], 0.5 / math.sqrt(2), delta=0.01)

    def test_a_clean_quiet_mix(self):
        s = self.record([(0.1, -0.1)] * game_rate())
        self.assertEqual(s["seconds"], 1.0)
        self.assertEqual(s["samplesAtFullScale"], 0)
        self.assertEqual(s["bursts"], 0)
        self.assertAlmostEqual(s["peakDbfs"], -20.0, places=2)


if __name__ == "__main__":
    unittest.main()
