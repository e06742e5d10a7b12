#!/usr/bin/env python3
"""The contact sheet's scene, built from the shipped game scene, and the sheet the game draws of it.

usage: make_contact_sheet_test.py [GAME_BINARY]  (without it the drawing case is skipped)
"""
import json
import os
import struct
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools"))
import make_contact_sheet as sheet  # noqa: E402

GAME = sys.argv.pop(1) if len(sys.argv) > 1 else None


def shipped():
    with open(os.path.join(ROOT, "assets", "scenes", "game.json"), encoding="utf-8") as f:
        return json.load(f)


def walk(node):
    yield node
    for child in node.get("children", []):
        yield from walk(child)


class SheetScene(unittest.TestCase):
    def setUp(self):
        self.game = shipped()
        self.scene = sheet.build(self.game)
        self.by_name = {o["name"]: o for o in self.scene["objects"]}

    def test_thirteen_eggs_each_in_its_own_shell_with_only_its_accessory(self):
        shells = set()
        for k in range(1, 14):
            egg = self.by_name["Egg%02d" % k]
            shells.add(egg["components"][0]["material"])
            worn = [c["name"] for c in egg["children"] if c.get("active", True)]
            self.assertEqual(worn, [sheet.ACCESSORIES[k]] if k in sheet.ACCESSORIES else [], k)
        self.assertEqual(len(shells), 13)
        self.assertTrue(shells <= set(self.game["materials"]))

    def test_every_pickup_hazard_and_level_is_on_the_sheet_as_the_game_draws_it(self):
        placed = [("Pickup_" + t, t) for t, _ in sheet.PICKUPS] + [("Hazard_" + t, t) for t, _ in sheet.HAZARDS]
        for name, template in placed:
            drawn = sum(len(n["components"]) for n in walk(self.by_name[name]))
            meshes = sum(1 for n in walk(self.game["templates"][template]) for c in n.get("components", [])
                         if c["type"] == "MeshRenderer")
            self.assertGreater(meshes, 0, template)
            self.assertEqual(drawn, meshes, template)
        for level in range(1, sheet.LEVELS + 1):
            self.assertIn("Level%d" % level, self.by_name)

    def test_each_level_wears_its_own_colours(self):
        colours = sheet.level_colours(self.game)
        for level in range(1, sheet.LEVELS + 1):
            worn = {c["material"] for n in walk(self.by_name["Level%d" % level]) for c in n["components"]}
            platform = [m for m in worn if m.startswith("Platform")]
            self.assertEqual(len(platform), 1, level)
            self.assertEqual(self.scene["materials"][platform[0]]["color"][:3], colours["platformColours"][level - 1])

    def test_the_sheet_holds_pictures_only(self):
        allowed = {"MeshRenderer", "Camera", "RectTransform", "Text"}
        for top in self.scene["objects"]:
            for node in walk(top):
                for c in node["components"]:
                    self.assertIn(c["type"], allowed, node["name"])


@unittest.skipUnless(GAME, "no game binary given")
class SheetPicture(unittest.TestCase):
    def test_the_game_draws_the_sheet_at_its_size(self):
        with tempfile.TemporaryDirectory() as folder:
            out = os.path.join(folder, "sheet.png")
            done = subprocess.run([sys.executable, os.path.join(ROOT, "tools", "make_contact_sheet.py"),
                                   "--game", GAME, "--out", out], capture_output=True, text=True)
            self.assertEqual(done.returncode, 0, done.stderr)
            with open(out, "rb") as f:
                head = f.read(24)
            self.assertEqual(head[:8], b"\x89PNG\r\n\x1a\n")
            self.assertEqual(struct.unpack(">II", head[16:24]), (sheet.WIDTH, sheet.HEIGHT))


if __name__ == "__main__":
    unittest.main()
