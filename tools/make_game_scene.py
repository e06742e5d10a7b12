#!/usr/bin/env python3
"""Writes assets/scenes/game.json: the tower pieces are computed here, everything else comes from
the fragments in tools/scene/*.json, merged in file-name order.

A fragment holds any of "templates", "animators", "materials" and "objects". An object with
"into": "Path/To/Parent" is added as a child of that object instead of as a root; one with
"drawLast": true is moved behind its siblings once every fragment is in (UI drawn over the rest,
such as the screen transition). "pieceExtras": {"pieceName": [objects]} adds children to tower
piece templates (hazards, say), from any fragment. "look": K on an object dresses it as
character K is dressed in a run (see dress_looks).
Run it after changing a fragment or the tower below, and commit both. --output FILE writes
elsewhere (the build's check that the shipped scene is current).
"""
import argparse
import glob
import json
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# The egg stands in front of the tower at radius EGG_RADIUS on +z; angle 0 is +z.
EGG_RADIUS = 4.0
CORE_RADIUS = 2.5
OUTER_RADIUS = 5.5
PIECE_HEIGHT = 5.0
SEGMENT_DEG = 15.0
# A platform's mesh turns this much from one vertex to the next: its outer edge strays about a
# pixel from the circle at the nearest platforms, and a CPU rasterizer shades every 4x4 block each
# of its long thin triangles touches, so fewer, wider ones cost less.
LEDGE_STEP_DEG = 7.5
# The cores of the stacked pieces are open tubes (nobody sees their ends, and a CPU rasterizer
# would shade the ends hidden in the stack), each reaching a little into its neighbours: pieces
# spawned a frame's movement apart leave no slit.
CORE_HEIGHT = PIECE_HEIGHT + 0.2
# The core's 24 flat sides stand this far from the axis: what it hides is judged from there.
CORE_INNER_RADIUS = math.floor(CORE_RADIUS * math.cos(math.pi / 24) * 1000) / 1000.0


def ledge_segments(sweep_deg):
    """Steps of LEDGE_STEP_DEG along a platform, an even number so the middle is a vertex."""
    n = int(math.ceil(sweep_deg / LEDGE_STEP_DEG))
    return max(2, n + n % 2)


def arc(name, start_deg, sweep_deg, height, material="Platform"):
    """A platform arc: one mesh (without the inner face, against the core), and box colliders
    every SEGMENT_DEG along it."""
    centre = start_deg + sweep_deg / 2.0
    children = []
    n = max(1, int(round(sweep_deg / SEGMENT_DEG)))
    width = 2 * math.tan(math.radians(sweep_deg / n / 2.0)) * EGG_RADIUS + 0.05
    for i in range(n):
        a = start_deg + (i + 0.5) * sweep_deg / n - centre
        r = math.radians(a)
        mid = (CORE_RADIUS + OUTER_RADIUS) / 2.0
        children.append({"name": "Segment%d" % (i + 1),
                         "position": [round(mid * math.sin(r), 4), 0, round(mid * math.cos(r), 4)],
                         "rotation": [0, round(a, 4), 0],
                         "components": [{"type": "BoxCollider",
                                         "size": [round(width, 4), 0.3, OUTER_RADIUS - CORE_RADIUS]}]})
    return {"name": name, "position": [0, height, 0], "rotation": [0, round(centre, 4), 0],
            "components": [{"type": "MeshRenderer",
                            "mesh": "ledge %g %g %g 0.3" % (CORE_RADIUS, OUTER_RADIUS, sweep_deg),
                            "segments": ledge_segments(sweep_deg), "material": material}],
            "children": children}


# The route. The tower turns the egg towards negative local angles, so route angle u sits at local
# angle -u. Every piece has the same five slots: slot k ends at u = SLOT_ENDS[k] at height
# SLOT_HEIGHTS[k], and a narrower arc in a slot gives up its start, never its end. Slot 0 runs from
# just before u = 0, under the egg at the start, to 63: it carries a standing egg for a second and
# a half after the go sign (at 40 degrees a second); the other slots end 67.5 degrees apart. From
# the end of one slot the next is 3 higher, a jump that lands about 50 degrees on, or 2 lower,
# where an egg that rides off the end comes down near the next arc's start. A round of five slots
# climbs three pieces, 15 units, in 9 s while the tower sinks 11.7. Because every piece uses the
# same slots at the same heights, whatever the stack an arc has nothing over it closer than its own
# slot one piece up (PIECE_HEIGHT): a jump clears that only once the arc's end has gone by, so the
# jump to take is the one at the edge. A hazard stands on a wide arc, 26 degrees after the end of
# the slot before, where a jump from that edge flies over it near the top of its climb: the rhythm
# of jumping at the edge is never punished (tools/scene/55_hazards.json places them so).
SLOT_ENDS = [63.0, 130.5, 198.0, 265.5, 333.0]
SLOT_HEIGHTS = [0.0, 3.0, 1.0, 4.0, 2.0]
START_SWEEP = 71.0     # slot 0, from -8 to 63 under the egg at the start orientation
EGG_HALF_DEG = math.degrees(math.asin(0.5 / EGG_RADIUS))
MIN_GAP = 2 * EGG_HALF_DEG + 4  # wide enough for the egg to drop through
PICKUP_CLEAR = 25.0    # nothing to pick up this close to u = 0: a placed egg drops straight down there
STAND = 0.85           # the egg's centre over the top of the arc it stands on
JUMP_TOP = 5.3         # the egg's centre over that, 18 degrees after a jump from the arc's edge
JUMP_TURN = 50.0       # degrees the tower turns while a jump climbs 3 at 40 degrees a second
TOUCH_DEG = 13.0       # an egg and a coin touch this far apart along the route


def on_route(u, y):
    a = math.radians(-u)
    return [round(EGG_RADIUS * math.sin(a), 4), round(y, 4), round(EGG_RADIUS * math.cos(a), 4)]


def piece(sweeps, coins=(), big=(), bad=()):
    """sweeps: {slot: degrees} for slots 1 to 4; slot 0, over angle 0 at height 0, is always there,
    so an egg placed at the start orientation always lands on something.
    coins: slots with a row of coins along the part the egg runs before its next jump.
    big: slots followed by a big coin where a jump from the arc's edge nears its top.
    bad: slots with a bad coin at their start, where an egg that rode off the slot before, one
    piece up, comes down; a jump from the slot before lands well past it."""
    children = [{"name": "Core", "position": [0, PIECE_HEIGHT / 2.0, 0],
                 "components": [{"type": "MeshRenderer", "mesh": "tube %g %g" % (CORE_RADIUS, CORE_HEIGHT),
                                 "material": "Tower"},
                                {"type": "Occluder", "radius": CORE_INNER_RADIUS, "height": CORE_HEIGHT}]}]
    slots = {0: START_SWEEP}
    for k, sweep in sweeps.items():
        room = SLOT_ENDS[k] - SLOT_ENDS[k - 1] - MIN_GAP if 1 <= k < len(SLOT_ENDS) else -1
        if not 21 <= sweep <= room:
            raise SystemExit("slot %d: no such slot, or sweep %g is too short to land on from an edge or "
                             "leaves no gap to drop through" % (k, sweep))
        slots[k] = sweep
    for i, k in enumerate(sorted(slots)):
        children.append(arc("Platform%d" % (i + 1), -SLOT_ENDS[k], slots[k], SLOT_HEIGHTS[k]))

    counts = {}

    def add(template, u, y):
        if abs((u + 180.0) % 360.0 - 180.0) < PICKUP_CLEAR:
            raise SystemExit("%s at u %g: too close to the start angle" % (template, u))
        counts[template] = counts.get(template, 0) + 1
        children.append({"template": template, "name": "%s%d" % (template[0].upper() + template[1:], counts[template]),
                         "position": on_route(u, y), "rotation": [0, round(-u, 4), 0]})

    def need(k, why):
        if k not in slots:
            raise SystemExit("%s on slot %d, which this piece does not have" % (why, k))

    for k in coins:
        need(k, "coins")
        for back in (18, 11, 4):
            add("coin", SLOT_ENDS[k] - back, SLOT_HEIGHTS[k] + STAND)
    for k in big:
        need(k, "a big coin")
        add("bigCoin", SLOT_ENDS[k] + 18, SLOT_HEIGHTS[k] + STAND + JUMP_TOP)
    for k in bad:
        need(k, "a bad coin")
        need(k - 1, "a bad coin")
        start = SLOT_ENDS[k] - slots[k]
        # A jump from the edge of the slot before touches down this far into the slot.
        landing = SLOT_ENDS[k - 1] + JUMP_TURN - start
        if landing < 4 + TOUCH_DEG + 3:
            raise SystemExit("bad coin on slot %d: a jump from the edge of slot %d would land on it" % (k, k - 1))
        add("badCoin", start + 4, SLOT_HEIGHTS[k] + STAND)
    return {"name": "TowerPiece", "components": [{"type": "TowerMovement", "moveSpeed": 1.3}],
            "children": children}


WIDE, MID, NARROW, THIN = 48.0, 42.0, 36.0, 30.0
PIECES = {
    "pieceSteps": piece({1: WIDE, 2: WIDE, 3: WIDE, 4: WIDE}, coins=[1, 2, 3, 4]),
    "pieceRing": piece({1: WIDE, 2: WIDE, 3: WIDE, 4: WIDE}, coins=[1, 3], big=[2]),
    "pieceGap": piece({1: WIDE, 2: MID, 3: WIDE, 4: WIDE}, coins=[2, 4], big=[1], bad=[3]),
    "pieceSpiral": piece({1: WIDE, 2: WIDE, 3: MID, 4: WIDE}, coins=[1, 2], big=[3], bad=[2]),
    "pieceZigzag": piece({1: WIDE, 2: MID, 3: MID, 4: WIDE}, coins=[1, 3], big=[2], bad=[2, 4]),
    "pieceNarrow": piece({1: WIDE, 2: NARROW, 3: WIDE, 4: NARROW}, coins=[2], big=[3]),
    "pieceSparse": piece({1: WIDE, 3: NARROW, 4: THIN}, coins=[3], big=[1]),
    "pieceLedges": piece({1: MID, 2: WIDE, 3: NARROW, 4: WIDE}, coins=[1, 3], big=[1], bad=[4]),
    "pieceLast": piece({1: NARROW, 2: MID, 4: WIDE}, big=[2], bad=[2]),
}

# Each level brings at most one kind of hazard a player has not met: the door and the wall spike
# in level 1, the eye monster in 2, the bomb and the wall fire (on pieces of their own) in 3, the
# breaking platform in 4 and the ghost in 5; platforms narrow as the levels rise.
LEVELS = {
    "towerPiecesLevel01": ["pieceSteps", "pieceRing", "pieceGap", "pieceSpiral"] * 3 + ["pieceRing", "pieceSteps"],
    "towerPiecesLevel02": ["pieceRing", "pieceSpiral", "pieceGap", "pieceZigzag"],
    "towerPiecesLevel03": ["pieceGap", "pieceZigzag", "pieceLedges", "pieceNarrow"],
    "towerPiecesLevel04": ["pieceZigzag", "pieceNarrow", "pieceLedges", "pieceSparse"],
    "towerPiecesLevel05": ["pieceNarrow", "pieceSparse", "pieceLast", "pieceLedges"],
}

# Each level's colours, so that a player sees the level change: the platforms, the tower core and
# the sky (fog fades into it). Kept clear of the hazards' and pickups' colours (gold coins, purple
# bad coins and monster, orange fire, red danger, brown doors and cracks).
PALETTES = [
    # platform,           tower core,           sky
    ([0.36, 0.62, 0.86], [0.93, 0.86, 0.72], [0.19, 0.30, 0.47]),  # blue on a clear day
    ([0.40, 0.74, 0.38], [0.86, 0.90, 0.76], [0.16, 0.38, 0.36]),  # green under a teal dusk
    ([0.92, 0.58, 0.70], [0.96, 0.82, 0.74], [0.44, 0.22, 0.36]),  # rose against a plum sunset
    ([0.62, 0.86, 0.92], [0.74, 0.78, 0.90], [0.12, 0.14, 0.34]),  # ice under indigo
    ([0.72, 0.88, 0.32], [0.52, 0.50, 0.60], [0.08, 0.06, 0.16]),  # lime on slate at night
]


def level_colours():
    if len(PALETTES) != len(LEVELS):
        raise SystemExit("%d palettes for %d levels" % (len(PALETTES), len(LEVELS)))
    return {"name": "LevelColours",
            "components": [{"type": "LevelColours",
                            "levelManager": {"ref": "LevelManager", "component": "LevelManager"},
                            "camera": {"ref": "FollowCamera", "component": "Camera"},
                            "platformColours": [p[0] for p in PALETTES],
                            "towerColours": [p[1] for p in PALETTES],
                            "skyColours": [p[2] for p in PALETTES],
                            "blendSeconds": 1.2}]}


def find(objects, path):
    names = path.split("/")
    cur = next((o for o in objects if o["name"] == names[0]), None)
    for n in names[1:]:
        if cur is None:
            break
        cur = next((c for c in cur.get("children", []) if c["name"] == n), None)
    if cur is None:
        raise SystemExit("no object at '%s' to add children to" % path)
    return cur


# The egg's accessory fields and the character wearing each.
ACCESSORY_OF = {"alienCharacterAntenna": 2, "crazyCharacterHat": 4, "robotCharacterAntenna": 5,
                "devilCharacterHorns": 6, "mariachiCharacterHat": 10, "swagCharacterHat": 11,
                "clownAccessories": 12, "swimCharacterFloater": 13}


def dress_looks(scene):
    """An object with "look": K (the shop's models) wears what the egg wears in a run as character
    K: the body's mesh and material and a copy of K's accessory. Its renderers are switched off,
    for the canvas draws them (UiModel), and each accessory part follows the tint of the
    accessory's main part, which the shop tints."""
    egg = find(scene["objects"], "Egg")
    ctrl = next(c for c in egg["components"] if c["type"] == "CharController")
    body = next(c for c in find(scene["objects"], ctrl["characterModel"]["ref"])["components"]
                if c["type"] == "MeshRenderer")
    accessories = {k: find(scene["objects"], ctrl[f]["ref"]) for f, k in ACCESSORY_OF.items()}

    def switch_off(obj, main):
        for c in obj.get("components", []):
            if c["type"] == "MeshRenderer":
                c["enabled"] = False
        if not main and any(c["type"] == "MeshRenderer" for c in obj.get("components", [])):
            mat = next(c for c in obj["components"] if c["type"] == "MeshRenderer")["material"]
            colour = scene["materials"].get(mat, {}).get("color", [1, 1, 1, 1])
            obj["components"].append({"type": "MaterialTintFollow", "baseColor": colour})
        for child in obj.get("children", []):
            switch_off(child, False)

    def visit(obj):
        k = obj.pop("look", None)
        if k is not None:
            kept = [c for c in obj.get("components", []) if c["type"] in ("RectTransform", "Animator")]
            obj["components"] = kept[:1] + [
                {"type": "UiModel", "height": obj.pop("lookHeight", 1.6)},
                {"type": "MeshRenderer", "enabled": False, "mesh": body["mesh"],
                 "material": ctrl["normalMaterial"][k - 1]}] + kept[1:]
            obj["children"] = []
            if k in accessories:
                worn = json.loads(json.dumps(accessories[k]))
                worn.pop("active", None)
                switch_off(worn, True)
                obj["children"].append(worn)
        for child in obj.get("children", []):
            visit(child)

    for obj in scene["objects"]:
        visit(obj)


def main():
    parser = argparse.ArgumentParser(description="Builds the game scene from tools/scene/*.json.")
    parser.add_argument("--output", default=os.path.join(ROOT, "assets", "scenes", "game.json"),
                        help="file to write (default: assets/scenes/game.json)")
    args = parser.parse_args()
    scene = {"comment": "Generated by tools/make_game_scene.py from tools/scene/*.json; edit those, not this.",
             "materials": {}, "animators": {}, "templates": dict(PIECES), "objects": []}
    for path in sorted(glob.glob(os.path.join(ROOT, "tools", "scene", "*.json"))):
        with open(path) as f:
            frag = json.load(f)
        for piece_name, extras in frag.get("pieceExtras", {}).items():
            if piece_name not in scene["templates"]:
                raise SystemExit("%s: pieceExtras names no piece '%s'" % (path, piece_name))
            scene["templates"][piece_name].setdefault("children", []).extend(extras)
        for key in ("materials", "animators", "templates"):
            for name, value in frag.get(key, {}).items():
                if name in scene[key]:
                    raise SystemExit("%s: %s '%s' is defined twice" % (path, key, name))
                scene[key][name] = value
        for obj in frag.get("objects", []):
            into = obj.pop("into", None)
            if into:
                find(scene["objects"], into).setdefault("children", []).append(obj)
            else:
                scene["objects"].append(obj)
    scene["objects"].append(level_colours())

    def draw_last(objs):
        last = [o for o in objs if o.pop("drawLast", False)]
        objs[:] = [o for o in objs if o not in last] + last
        for o in objs:
            draw_last(o.get("children", []))
    draw_last(scene["objects"])
    dress_looks(scene)
    lm = find(scene["objects"], "LevelManager")["components"][0]
    for field, names in LEVELS.items():
        lm[field] = [{"template": n} for n in names]
    for k in range(12):
        lm["TowerPiece%02dPos" % (k + 1)] = [0, -25 + PIECE_HEIGHT * k, 0]
    with open(args.output, "w") as f:
        json.dump(scene, f, indent=1)
        f.write("\n")


if __name__ == "__main__":
    main()
