#!/usr/bin/env python3
"""The fragment floor's block counts on small ID pictures whose blocks are counted by hand."""
import io
import json
import os
import sys
import tempfile
import unittest
from array import array

BENCH = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__)))), "bench")
sys.path.insert(0, BENCH)
import fragment_floor  # noqa: E402

# Two triangles of a core, a coin's one, a shadow's two (a blended layer of its own).
OBJECTS = [
    {"name": "TowerPiece/Core", "kind": "tube", "first": 1, "triangles": 2, "layer": 0},
    {"name": "TowerPiece/Coin1", "kind": "disc", "first": 3, "triangles": 1, "layer": 0},
    {"name": "Egg/Shadow", "kind": "shadow", "first": 4, "triangles": 2, "layer": 1},
]


def picture(width, height, layers, pixels):
    """Layers of IDs from {(layer, x, y): id}, rows from the bottom as the tool reads them back."""
    out = [array("I", [0] * (width * height)) for _ in range(layers)]
    for (layer, x, y), tid in pixels.items():
        out[layer][y * width + x] = tid
    return out


def whole_block(tid, x0, y0):
    return {(0, x, y): tid for x in range(x0, x0 + 4) for y in range(y0, y0 + 4)}


# An 8x8 picture, four blocks: the core owns the bottom left block whole; the bottom right block
# holds a pixel of each core triangle and the coin's; the top right a pixel of the second core
# triangle; the shadow's two triangles share the top left block over the sky.
EIGHT = {
    **whole_block(1, 0, 0),
    (0, 4, 0): 1, (0, 5, 0): 2, (0, 6, 0): 2, (0, 7, 0): 2, (0, 4, 1): 3,
    (0, 7, 7): 2,
    (1, 0, 4): 4, (1, 1, 4): 5,
}

# 6 pixels wide: the right column of blocks is two pixels wide and still a block of its own.
SIX = {(0, 5, 0): 1, (0, 0, 4): 1, (0, 4, 4): 3}

CASES = [
    # name, width, height, layers, pixels, visible by group, sky, A, B, blocks (all in fragments)
    ("eight", 8, 8, 2, EIGHT, {"core": 21, "coins": 1, "rest": 2}, 42,
     {"core": 64, "coins": 16, "rest": 32}, {"core": 48, "coins": 16, "rest": 16}, 64),
    ("partial blocks at the edge", 6, 8, 1, SIX, {"core": 2, "coins": 1}, 45,
     {"core": 32, "coins": 16}, {"core": 32, "coins": 16}, 48),
]


def by_group(counts):
    return {g: counts.get(g, 0) for g in fragment_floor.GROUPS}


class AnalyseTest(unittest.TestCase):
    def test_counts_blocks_by_triangle_by_object_and_in_all(self):
        for name, w, h, layers, pixels, visible, sky, a, b, blocks in CASES:
            with self.subTest(name):
                got = fragment_floor.analyse(picture(w, h, layers, pixels), w, h, OBJECTS)
                self.assertEqual(got["visible"], by_group(visible))
                self.assertEqual(got["sky"], sky)
                self.assertEqual(got["a"], by_group(a))
                self.assertEqual(got["a_all"], sum(a.values()))
                self.assertEqual(got["b"], by_group(b))
                self.assertEqual(got["b_all"], sum(b.values()))
                self.assertEqual(got["blocks_all"], blocks)

    def test_an_id_of_no_object_is_an_error_naming_it(self):
        with self.assertRaisesRegex(ValueError, "ID 9 at pixel 3 of layer 0"):
            fragment_floor.analyse(picture(4, 4, 1, {(0, 3, 0): 9}), 4, 4, OBJECTS)


class FolderTest(unittest.TestCase):
    def test_reads_what_the_tool_writes_and_weighs_it_against_the_goal(self):
        with tempfile.TemporaryDirectory() as d:
            layers = picture(8, 8, 2, EIGHT)
            with open(os.path.join(d, "ids.u32"), "wb") as f:
                for layer in layers:
                    data = array("I", layer)
                    if sys.byteorder != "little":
                        data.byteswap()
                    f.write(data.tobytes())
            frame = {"level": 1, "at": 8.0, "frame": 480, "seed": 1, "width": 8, "height": 8, "layers": 2,
                     "frame_invocations": 160, "canvas_invocations": 16, "canvas_samples_passed": 10,
                     "world_triangles": 5, "objects": OBJECTS}
            with open(os.path.join(d, "frame.json"), "w", encoding="utf-8") as f:
                json.dump(frame, f)
            with open(os.path.join(d, "window.json"), "w", encoding="utf-8") as f:
                json.dump({"invocations": 160}, f)
            got = fragment_floor.analyse_folder(d)
            self.assertEqual(got["floor"]["a_all"], 112)
            self.assertEqual(got["window_invocations"], 160)
            out = io.StringIO()
            fragment_floor.report([got], out)
            # A + canvas: 128 of 64 pixels, 2.00x the screen; B + canvas 96, 1.50x.
            self.assertIn("A + canvas 2.000x, B + canvas 1.500x", out.getvalue())


class HudTest(unittest.TestCase):
    def test_the_median_leaves_out_the_first_sample(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "ps_invocations")
            with open(path, "w", encoding="utf-8") as f:
                f.write("5000000\n786352\n786352\n790000\n")
            self.assertEqual(fragment_floor.hud_median(path), 786352)


if __name__ == "__main__":
    unittest.main()
