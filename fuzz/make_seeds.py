#!/usr/bin/env python3
"""Writes the fuzz targets' seed inputs made from the project's own files into OUT/<target>/.

The seeds kept in fuzz/corpus/ are copied as they are; scenes and animation controllers are cut
from the shipped scene files, so the seeds follow the game's data as it changes.
Usage: make_seeds.py SOURCE_ROOT OUT
"""
import hashlib
import json
import shutil
import sys
from pathlib import Path

MAX_SEED = 16 * 1024  # the scene target's -max_len in scripts/fuzz.sh


def write(folder: Path, data: bytes) -> None:
    if len(data) > MAX_SEED:
        return
    folder.mkdir(parents=True, exist_ok=True)
    (folder / hashlib.sha1(data).hexdigest()).write_bytes(data)


def templates_used(node, out: set) -> None:
    if isinstance(node, dict):
        name = node.get("template")
        if isinstance(name, str):
            out.add(name)
        for value in node.values():
            templates_used(value, out)
    elif isinstance(node, list):
        for value in node:
            templates_used(value, out)


def scene_with(game: dict, objects: list) -> bytes:
    # The templates the objects name, and those they name in turn.
    wanted, todo = set(), set()
    templates_used(objects, todo)
    while todo:
        name = todo.pop()
        if name in wanted or name not in game.get("templates", {}):
            continue
        wanted.add(name)
        templates_used(game["templates"][name], todo)
    scene = {"objects": objects}
    if wanted:
        scene["templates"] = {name: game["templates"][name] for name in sorted(wanted)}
    # Materials only where they fit: most seeds are better small.
    text = json.dumps(scene, indent=None).encode()
    with_materials = dict(scene, materials=game.get("materials", {}))
    full = json.dumps(with_materials).encode()
    return full if len(full) <= MAX_SEED else text


def main() -> None:
    root, out = Path(sys.argv[1]), Path(sys.argv[2])
    kept = root / "fuzz" / "corpus"
    for target in kept.iterdir():
        for seed in target.iterdir():
            write(out / target.name, seed.read_bytes())

    scenes = sorted((root / "assets" / "scenes").glob("*.json"))
    for path in scenes:
        text = path.read_bytes()
        write(out / "scene", text)
        write(out / "json_helper", b"objects\0" + text)
        write(out / "json_helper", b"name\0" + text)
        game = json.loads(text)
        for name, controller in game.get("animators", {}).items():
            data = json.dumps(controller).encode()
            write(out / "anim", data)
            write(out / "json_helper", b"states\0" + data)
            write(out / "scene", json.dumps({"animators": {name: controller}, "objects": []}).encode())
        for name in game.get("templates", {}):
            write(out / "scene", scene_with(game, [{"name": "Copy", "template": name}]))
        for obj in game.get("objects", []):
            write(out / "scene", scene_with(game, [obj]))

    for settings in (out / "settings").glob("*"):
        write(out / "json_helper", b"probeHost\0" + settings.read_bytes())


if __name__ == "__main__":
    main()
