#!/usr/bin/env python3
"""Where the floor of the world's fragments lies in played frames.

For each frame (a time into the bot's run, as `eggspire --headless --bot` plays it; the level is
the one the bot has climbed to), eggspire_fragment_floor counts the game's own frame and its
canvas alone (llvmpipe's fragment shader invocations, as GALLIUM_HUD counts them) and writes an
ID picture naming the triangle that owns each visible pixel. From it:

  visible   the world's visible pixels (the nearest opaque surface; each blended mesh, blob
            shadow and particle system where it passes the depth test), by kind of mesh
  bound A   (4x4 block, triangle) pairs where the triangle owns a visible pixel of the block,
            times 16: what llvmpipe would count with every hidden part of every triangle cut
            away exactly and nothing else changed (it shades whole 4x4 blocks)
  bound B   (4x4 block, object) pairs where the object owns a visible pixel, times 16: the
            count for any triangulation of each object at all
  blocks    4x4 blocks with any visible pixel of the world, times 16: each shaded once, as if
            the whole world were one object

With --display the same frames are drawn in a window of the game's own context under that X
display, GALLIUM_HUD counting, to check the offscreen count against it.

  bench/fragment_floor.py [--build DIR] [--at 8,20,40,...] [--seed N] [--display :N] [--keep DIR]
  bench/fragment_floor.py --analyse DIR... [--picture]   (folders the tool wrote)

--picture writes each frame's opaque ID layer as ids.png beside the frame's own frame.png.
"""
import argparse
import json
import os
import shutil
import statistics
import subprocess
import struct
import sys
import tempfile
import zlib
from array import array

GROUPS = ("core", "platforms", "arcs", "coins", "rest")
GROUP_OF_KIND = {"tube": "core", "ledge": "platforms", "arc": "arcs", "disc": "coins"}
BLOCK = 4
GOAL = 1.3  # of the screen
# Seed 1's bot: level 1 until 49 s, level 3 from 95 s, 4 from 141 s, 5 from 187 s; its run ends
# at 350 s.
DEFAULT_TIMES = "8,20,40,110,125,140,160,180,240,280,320"


def group_of(kind):
    return GROUP_OF_KIND.get(kind, "rest")


def read_layers(path, width, height, layers):
    """The ID pictures the tool wrote: one array of width * height IDs per layer, rows from the bottom."""
    ids = array("I")
    with open(path, "rb") as f:
        ids.fromfile(f, width * height * layers)
    if sys.byteorder != "little":
        ids.byteswap()
    n = width * height
    return [ids[i * n:(i + 1) * n] for i in range(layers)]


def owners(objects):
    """ID -> (object index, group) for every triangle the objects name."""
    out = {}
    for index, o in enumerate(objects):
        group = group_of(o["kind"])
        for t in range(o["triangles"]):
            out[o["first"] + t] = (index, group)
    return out


def analyse(layers, width, height, objects):
    """Visible pixels, bound A and bound B (in fragments), each by group and in all."""
    owner = owners(objects)
    blocks_across = (width + BLOCK - 1) // BLOCK
    visible = dict.fromkeys(GROUPS, 0)
    triangle_blocks = set()
    object_blocks = set()
    blocks = set()
    sky = 0
    for number, layer in enumerate(layers):
        for i, tid in enumerate(layer):
            if tid == 0:
                sky += number == 0
                continue
            if tid not in owner:
                raise ValueError(f"ID {tid} at pixel {i} of layer {number} names no object's triangle")
            index, group = owner[tid]
            visible[group] += 1
            y, x = divmod(i, width)
            block = (y // BLOCK) * blocks_across + x // BLOCK
            triangle_blocks.add((block, tid))
            object_blocks.add((block, index))
            blocks.add(block)
    fragments = BLOCK * BLOCK
    bound_a = dict.fromkeys(GROUPS, 0)
    for _, tid in triangle_blocks:
        bound_a[owner[tid][1]] += fragments
    bound_b = dict.fromkeys(GROUPS, 0)
    for _, index in object_blocks:
        bound_b[group_of(objects[index]["kind"])] += fragments
    return {
        "visible": visible,
        "visible_all": sum(visible.values()),
        "sky": sky,
        "a": bound_a,
        "a_all": len(triangle_blocks) * fragments,
        "b": bound_b,
        "b_all": len(object_blocks) * fragments,
        "blocks_all": len(blocks) * fragments,
    }


def analyse_folder(folder, picture=False):
    with open(os.path.join(folder, "frame.json"), encoding="utf-8") as f:
        frame = json.load(f)
    layers = read_layers(os.path.join(folder, "ids.u32"), frame["width"], frame["height"], frame["layers"])
    frame["floor"] = analyse(layers, frame["width"], frame["height"], frame["objects"])
    if picture:
        write_picture(frame, layers, os.path.join(folder, "ids.png"))
    window = os.path.join(folder, "window.json")
    if os.path.exists(window):
        with open(window, encoding="utf-8") as f:
            frame["window_invocations"] = json.load(f)["invocations"]
    return frame


GROUP_COLOURS = {"core": (200, 70, 60), "platforms": (70, 190, 70), "arcs": (70, 90, 220), "coins": (235, 200, 40),
                 "rest": (200, 70, 200)}


def write_picture(frame, layers, path):
    """The opaque layer as a PNG, each group in its colour and each triangle a shade of it, top row
    first: to hold beside the frame's own picture (frame.png)."""
    owner = owners(frame["objects"])
    width, height = frame["width"], frame["height"]
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray(b"\0")
        for tid in layers[0][y * width:(y + 1) * width]:
            if tid == 0:
                row += b"\0\0\0"
            else:
                shade = tid * 37 % 48
                row += bytes(min(255, c + shade) for c in GROUP_COLOURS[owner[tid][1]])
        rows.append(bytes(row))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))


def cell(value, screen):
    return f"{value / 1e6:.3f} {value / screen:5.2f}x"


def report(frames, out=sys.stdout):
    """Every figure in M fragments and as a ratio to the screen: the counts and bounds of each
    frame, then the visible pixels and the bounds by kind of mesh."""
    head = ("frame", "drawn", "window", "canvas", "visible", "bound A", "bound B", "blocks", "A+canvas", "B+canvas")
    print("".join(f"{h:<14}" for h in head), file=out)
    for f in frames:
        screen = f["width"] * f["height"]
        fl, canvas = f["floor"], f["canvas_invocations"]
        window = cell(f["window_invocations"], screen) if "window_invocations" in f else "-"
        cells = (f"L{f['level']} {f['at']:g}s", cell(f["frame_invocations"], screen), window, cell(canvas, screen),
                 cell(fl["visible_all"], screen), cell(fl["a_all"], screen), cell(fl["b_all"], screen),
                 cell(fl["blocks_all"], screen), cell(fl["a_all"] + canvas, screen), cell(fl["b_all"] + canvas, screen))
        print("".join(f"{c:<14}" for c in cells), file=out)
    print(file=out)
    print(f"{'frame':<10}{'kind':<11}{'visible':<14}{'bound A':<14}{'bound B':<14}", file=out)
    for f in frames:
        screen = f["width"] * f["height"]
        fl = f["floor"]
        for g in GROUPS:
            cells = (f"L{f['level']} {f['at']:g}s", g, cell(fl["visible"][g], screen), cell(fl["a"][g], screen),
                     cell(fl["b"][g], screen))
            print(f"{cells[0]:<10}{cells[1]:<11}" + "".join(f"{c:<14}" for c in cells[2:]), file=out)
    worst_a = max((f["floor"]["a_all"] + f["canvas_invocations"]) / (f["width"] * f["height"]) for f in frames)
    worst_b = max((f["floor"]["b_all"] + f["canvas_invocations"]) / (f["width"] * f["height"]) for f in frames)
    print(f"\nmost of any frame: A + canvas {worst_a:.3f}x, B + canvas {worst_b:.3f}x the screen "
          f"(goal {GOAL}x; the canvas as counted)", file=out)


def hud_median(path):
    """The median sample of a GALLIUM_HUD dump, the first (start-up) left out."""
    with open(path, encoding="utf-8") as f:
        samples = [float(line.split()[0]) for line in f if line.strip()][1:]
    return statistics.median(samples) if samples else float("nan")


def main(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--analyse", nargs="+", metavar="DIR", help="analyse folders the tool wrote")
    p.add_argument("--build", default="build/release", help="the build folder (default build/release)")
    p.add_argument("--at", default=DEFAULT_TIMES,
                   help=f"seconds into the run, comma-separated (default {DEFAULT_TIMES})")
    p.add_argument("--seed", default="1")
    p.add_argument("--display", help="also count each frame in a window on this X display")
    p.add_argument("--keep", help="leave each frame's files in this folder")
    p.add_argument("--picture", action="store_true", help="with --keep or --analyse: write each frame's ids.png")
    a = p.parse_args(argv)
    if a.analyse:
        report([analyse_folder(d, a.picture) for d in a.analyse])
        return 0
    tool = os.path.join(a.build, "eggspire_fragment_floor")
    if not os.access(tool, os.X_OK):
        print(f"fragment_floor.py: no {tool}: build the release preset first", file=sys.stderr)
        return 1
    work = a.keep or tempfile.mkdtemp(prefix="fragment_floor.")
    frames = []
    try:
        for at in a.at.split(","):
            try:
                float(at)
            except ValueError:
                print(f"fragment_floor.py: --at takes seconds, not '{at}'", file=sys.stderr)
                return 2
            folder = os.path.join(work, f"at{at}s")
            os.makedirs(folder, exist_ok=True)
            common = ["--at", at, "--seed", a.seed]
            if subprocess.run([tool, folder, *common]).returncode != 0:
                print(f"fragment_floor.py: {tool} failed at {at} s", file=sys.stderr)
                return 1
            if a.display:
                hud = os.path.join(folder, "hud")
                os.makedirs(hud, exist_ok=True)
                env = dict(os.environ, DISPLAY=a.display, GALLIUM_HUD="ps-invocations", GALLIUM_HUD_DUMP_DIR=hud,
                           GALLIUM_HUD_VISIBLE="false", GALLIUM_HUD_PERIOD="0.25")
                dump = os.path.join(hud, "ps_invocations")
                if subprocess.run([tool, "--window", "2", *common], env=env, stdout=subprocess.DEVNULL).returncode:
                    print(f"fragment_floor.py: {tool} --window failed at {at} s on {a.display}", file=sys.stderr)
                    return 1
                if not os.path.exists(dump):
                    print(f"fragment_floor.py: no GALLIUM_HUD dump {dump}: is the driver Mesa's?", file=sys.stderr)
                    return 1
                with open(os.path.join(folder, "window.json"), "w", encoding="utf-8") as f:
                    json.dump({"invocations": hud_median(dump)}, f)
            frames.append(analyse_folder(folder, a.picture and a.keep))
    finally:
        if not a.keep:
            shutil.rmtree(work, ignore_errors=True)
    report(frames)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
