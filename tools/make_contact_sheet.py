#!/usr/bin/env python3
"""Draws the contact sheet with the game's own renderer: the thirteen eggs as the shop sells
them, every pickup and hazard as the tower spawns them, and a piece of each level's tower.

It builds a still scene from the shipped assets/scenes/game.json (the pictures only: meshes and
their materials, no behaviour), puts it in a temporary asset folder and asks the game for one
headless screenshot of it.

usage: tools/make_contact_sheet.py [--game build/release/eggspire] [--out docs/contact_sheet.png]
"""
import argparse
import copy
import json
import os
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WIDTH, HEIGHT = 900, 1600  # the canvas's 9:16, so the labels keep their shape
VIEW_HALF_HEIGHT = 16.0  # world units from the middle to the top of the picture
CANVAS_PER_UNIT = 1920.0 / (2 * VIEW_HALF_HEIGHT)

# Which accessory each egg wears, by the number the shop gives it.
ACCESSORIES = {2: "AlienAntenna", 4: "CrazyHat", 5: "RobotAntenna", 6: "DevilHorns", 10: "MariachiHat",
               11: "SwagHat", 12: "ClownAccessories", 13: "SwimFloater"}
PICKUPS = [("coin", "COIN"), ("bigCoin", "BIG COIN"), ("badCoin", "BAD COIN")]
HAZARDS = [("bomb", "BOMB"), ("door", "DOOR"), ("ghost", "GHOST"), ("wallSpike", "WALL SPIKE"),
           ("eyeMonster", "EYE MONSTER"), ("wallFire", "WALL FIRE"), ("breakingPlatform", "BREAKING PLATFORM")]
# Seen from its edge a door would be a post; seen end on, a spike or a fire would be a dot.
TURNED = {"door": [0, 60, 0], "wallSpike": [0, 90, 0], "wallFire": [0, 70, 0]}
# Hung from its hinge and tall as the tower's storey: smaller, and shifted onto its label.
SIZED = {"door": (0.55, -1.0, -0.6), "wallSpike": (1.0, 1.6, 0.0)}
# Shown as the egg meets them near: the wall fire burning.
SHOWN_ACTIVE = {"wallFire": ["Flames"]}
LEVELS = 5


def pictures_only(node):
    """A copy of an object tree keeping its transforms, meshes and active flags."""
    out = {k: copy.deepcopy(v) for k, v in node.items() if k in ("name", "position", "rotation", "scale", "active")}
    out["components"] = [copy.deepcopy(c) for c in node.get("components", []) if c.get("type") == "MeshRenderer"]
    out["children"] = [pictures_only(c) for c in node.get("children", [])]
    return out


def placed(node, name, position, scale=1.0):
    obj = pictures_only(node)
    obj["name"] = name
    # The camera looks down -z from the front, so the world's +x is the picture's left.
    obj["position"] = [-position[0], position[1], position[2]]
    obj.pop("rotation", None)
    if scale != 1.0:
        obj["scale"] = [scale * s for s in node.get("scale", [1, 1, 1])]
    return obj


def label(name, text, x, y, size=34, width=360):
    return {"name": name, "components": [
        {"type": "RectTransform", "anchoredPosition": [x * CANVAS_PER_UNIT, y * CANVAS_PER_UNIT],
         "size": [width, size * 1.6]},
        {"type": "Text", "text": text, "fontSize": size}]}


def row_x(count, spacing):
    return [(i - (count - 1) / 2) * spacing for i in range(count)]


def level_colours(game):
    """The game's LevelColours component: each level's platform, tower and sky colours."""
    obj = next(o for o in game["objects"] if any(c.get("type") == "LevelColours" for c in o.get("components", [])))
    return next(c for c in obj["components"] if c["type"] == "LevelColours")


def wear_level_colours(node, level, colours, materials):
    """The piece in the colours the game gives its level: its own copies of the level's materials."""
    own = {}
    for key, field in (("platformMaterial", "platformColours"), ("towerMaterial", "towerColours")):
        name = colours.get(key, {"platformMaterial": "Platform", "towerMaterial": "Tower"}[key])
        copy_name = "%s_Level%d" % (name, level)
        materials[copy_name] = dict(copy.deepcopy(materials[name]), color=colours[field][level - 1] + [1])
        own[name] = copy_name
    for n in [node] + [c for c in walk(node)]:
        for c in n["components"]:
            if c.get("material") in own:
                c["material"] = own[c["material"]]


def walk(node):
    for child in node.get("children", []):
        yield child
        yield from walk(child)


def egg_model(game):
    egg = next(o for o in game["objects"] if o["name"] == "Egg")
    return next(c for c in egg["children"] if c["name"] == "characterModel")


def build(game):
    templates = game["templates"]
    model = egg_model(game)
    objects, texts = [], []

    texts.append(label("EggsTitle", "THE THIRTEEN EGGS", 0, 14.2, 44, 900))
    for k in range(1, 14):
        row, col = (0, k - 1) if k <= 7 else (1, k - 8)
        xs = row_x(7 if row == 0 else 6, 2.4)
        y = 11.0 - row * 4.0
        egg = placed(model, "Egg%02d" % k, (xs[col], y, 0), 1.2)
        egg["rotation"] = [0, 160, 0]  # a little turned, so an accessory at the back shows
        egg["components"][0]["material"] = "Egg%02d" % k
        for child in egg["children"]:
            child["active"] = ACCESSORIES.get(k) == child["name"]
        objects.append(egg)
        texts.append(label("EggLabel%02d" % k, str(k), xs[col], y - 1.45, 30, 120))

    texts.append(label("PickupsTitle", "PICKUPS", 0, 3.2, 44, 900))
    for x, (template, text) in zip(row_x(len(PICKUPS), 4.5), PICKUPS):
        objects.append(placed(templates[template], "Pickup_" + template, (x, 1.2, 0), 1.6))
        texts.append(label("PickupLabel_" + template, text, x, -0.2, 30))

    texts.append(label("HazardsTitle", "HAZARDS", 0, -1.6, 44, 900))
    for i, (template, text) in enumerate(HAZARDS):
        top = i < 4
        xs = row_x(4 if top else 3, 4.4)
        x, y = xs[i if top else i - 4], (-4.2 if top else -8.2)
        scale, dx, dy = SIZED.get(template, (1.3, 0.0, 0.0))
        hazard = placed(templates[template], "Hazard_" + template, (x + dx, y + dy, 0), scale)
        if template in TURNED:
            hazard["rotation"] = TURNED[template]
        for child in hazard["children"]:
            if child["name"] in SHOWN_ACTIVE.get(template, []):
                child["active"] = True
        objects.append(hazard)
        texts.append(label("HazardLabel_" + template, text, x, y - 1.9, 28))

    texts.append(label("LevelsTitle", "LEVELS", 0, -11.6, 44, 900))
    manager = next(o for o in game["objects"] if o["name"] == "LevelManager")["components"][0]
    materials = copy.deepcopy(game["materials"])
    for level, x in zip(range(1, LEVELS + 1), row_x(LEVELS, 3.5)):
        piece = manager["towerPiecesLevel%02d" % level][0]["template"]
        shown = placed(templates[piece], "Level%d" % level, (x, -14.0, 0), 0.3)
        wear_level_colours(shown, level, level_colours(game), materials)
        objects.append(shown)
        texts.append(label("LevelLabel%d" % level, str(level), x, -15.2, 30, 120))

    camera = {"name": "SheetCamera", "position": [0, 4.5, 30], "rotation": [8, 180, 0], "components": [
        {"type": "Camera", "orthographic": True, "orthographicSize": VIEW_HALF_HEIGHT,
         "backgroundColor": [0.19, 0.3, 0.47, 1]}]}
    canvas = {"name": "Canvas", "components": [], "children": texts}
    return {"materials": materials, "objects": [camera] + objects + [canvas]}


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--game", default=os.path.join(ROOT, "build", "release", "eggspire"))
    parser.add_argument("--out", default=os.path.join(ROOT, "docs", "contact_sheet.png"))
    args = parser.parse_args()
    with open(os.path.join(ROOT, "assets", "scenes", "game.json"), encoding="utf-8") as f:
        game = json.load(f)
    sheet = build(game)
    with tempfile.TemporaryDirectory() as folder:
        os.makedirs(os.path.join(folder, "scenes"))
        os.symlink(os.path.join(ROOT, "assets", "lang"), os.path.join(folder, "lang"))
        with open(os.path.join(folder, "scenes", "contact_sheet.json"), "w", encoding="utf-8") as f:
            json.dump(sheet, f, indent=1)
        data = os.path.join(folder, "data")
        command = [args.game, "--headless", "--assets", folder, "--scene", "contact_sheet", "--data-dir", data,
                   "--seconds", "0.1", "--screenshot", args.out, "--window", "%dx%d" % (WIDTH, HEIGHT)]
        done = subprocess.run(command, capture_output=True, text=True)
        if done.returncode != 0 or not os.path.exists(args.out):
            sys.stderr.write("the game drew no sheet (exit %d):\n%s%s" % (done.returncode, done.stdout[-2000:],
                                                                       done.stderr[-2000:]))
            return 1
    print("wrote " + os.path.relpath(args.out, os.getcwd()))
    return 0


if __name__ == "__main__":
    sys.exit(main())
