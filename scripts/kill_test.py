#!/usr/bin/env python3
"""Kills the headless game at random moments of scripted play and checks, at each restart, that
every value the stores reported on disk before the kill is still there.

Each launch plays on one data folder: the bot runs, and scripted calls add and spend coins and
golden eggs, buy and select characters, reset the wallet and the tower, and some launches wipe
every preference at their first frame; the end of the run saves playerInfo.dat and closes the
store. The game writes its commit log (--commit-log): a value counts as acknowledged once the
store itself says it is on disk ("committed"). A value handed to a store but not yet committed
when the kill came may be found either way. The next launch reports what its preference store
holds as it opens, and reads the save file back (SaveManager.Load at its first frame); anything
else than an acknowledged value (or one handed after it) is a lost value.

Usage: scripts/kill_test.py [--kills N] [--binary PATH] [--seed S] [--keep DIR]
Exit 0 when no value was lost, 1 otherwise (each loss printed), 2 when the game misbehaved.
"""
import argparse
import json
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ABSENT = "absent"

# Calls that change stored values; each names a class with one instance in the game scene.
CHANGES = (
    ["CoinCounter." + m for m in ("AddCoins", "AddTenCoins", "AddCoinsTest", "SpendCoins", "ResetCoins",
                                  "QuitCoins", "BuyCharacter")]
    + ["GoldeEggCounter." + m for m in ("AddEggs", "BuyEggs", "SpendEggs", "RewardEgg")]
    + ["CharacterSelection.UnlockCharacter%02d" % n for n in range(2, 14)]
    + ["CharacterSelection.SelectCharacter%02d" % n for n in range(1, 14)]
    + ["LevelManager.Reset"]
)


def value_key(value):
    """A stored value as a comparable token: ABSENT, or its JSON text."""
    return ABSENT if value is None else json.dumps(value, sort_keys=True)


class Model:
    """For every key (and the save file), the values it may hold on disk now."""

    def __init__(self):
        self.allowed = {}  # key -> set of tokens
        self.pending = {}  # key -> tokens handed since the key's last commit, in order
        self.checked = 0  # values compared with what the model allows
        self.acknowledged = 0  # of them, values some commit had reported on disk
        self.losses = []

    def _allowed(self, key):
        return self.allowed.setdefault(key, {ABSENT})

    def handed(self, key, token):
        self._allowed(key).add(token)
        self.pending.setdefault(key, []).append(token)

    def committed(self, key, token):
        # What was handed after this value may have followed it to disk before the kill.
        queue = self.pending.get(key, [])
        after = queue[queue.index(token) + 1:] if token in queue else queue
        self.pending[key] = after
        self.allowed[key] = {token} | set(after)

    def found(self, key, token, launch):
        allowed = self._allowed(key)
        self.checked += 1
        self.acknowledged += allowed != {ABSENT}
        if token not in allowed:
            self.losses.append("launch %d: %s holds %s; acknowledged: %s" % (launch, key, token, sorted(allowed)))
        self.allowed[key] = {token}
        self.pending[key] = []

    def keys(self):
        return list(self.allowed)


def read_log(path):
    events = []
    if not os.path.exists(path):
        return events
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if not line.endswith("\n"):
                break  # a line cut by the kill: never complete, so never an acknowledgement
            events.append(json.loads(line))
    return events


def apply(model, events, launch, prefs_path, save_path):
    """Feeds one launch's commit log to the model; returns what that launch got to."""
    seen = {"opened": False, "read": False, "saved": False, "saving": False}
    for e in events:
        kind, path = e["event"], e["file"]
        if path == prefs_path:
            if kind == "opened":
                if e.get("values") is None:
                    model.losses.append("launch %d: the store could not read its values: %s" % (launch, e.get("error")))
                    continue
                values = e["values"]
                for key in (set(model.keys()) | set(values)) - {save_path}:
                    model.found(key, value_key(values.get(key)), launch)
                seen["opened"] = True
            elif kind == "handed":
                if e.get("clear"):
                    for key in model.keys():
                        if key != save_path:
                            model.handed(key, ABSENT)
                for key, value in e.get("set", {}).items():
                    model.handed(key, value_key(value))
            elif kind == "committed":
                if e.get("clear"):
                    for key in model.keys():
                        if key != save_path and key not in e["set"]:
                            model.committed(key, ABSENT)
                for key, value in e["set"].items():
                    model.committed(key, value_key(value))
        elif path == save_path:
            record = e.get("record")
            if kind == "handed":
                model.handed(save_path, record)
                seen["saving"] = True
            elif kind == "committed":
                model.committed(save_path, record)
                seen["saved"] = True
            elif kind == "read":
                if record is None and e["result"] != "file does not exist":
                    model.losses.append("launch %d: the save file cannot be read: %s" % (launch, e["result"]))
                model.found(save_path, ABSENT if record is None else record, launch)
                seen["read"] = True
    return seen


def wipe_assets(work):
    """A copy of the scenes whose LevelManager deletes every preference at its first frame."""
    folder = os.path.join(work, "wipe-assets")
    scenes = os.path.join(folder, "scenes")
    os.makedirs(scenes, exist_ok=True)
    for name in os.listdir(os.path.join(ROOT, "assets", "scenes")):
        shutil.copy(os.path.join(ROOT, "assets", "scenes", name), scenes)
    path = os.path.join(scenes, "game.json")
    with open(path) as f:
        scene = json.load(f)

    def switch(objects):
        for o in objects:
            for c in o.get("components", []):
                if c.get("type") == "LevelManager":
                    c["resetPreferences"] = True
                    return True
            if switch(o.get("children", [])):
                return True
        return False

    if not switch(scene["objects"]):
        sys.exit("kill_test: no LevelManager in assets/scenes/game.json")
    with open(path, "w") as f:
        json.dump(scene, f)
    return folder


def command(binary, data, log, rng, wipe_folder, seconds):
    cmd = [binary, "--headless", "--data-dir", data, "--commit-log", log, "--seconds", "%.3f" % seconds,
           "--seed", str(rng.randrange(1 << 32)), "--bot", "--call", "0:SaveManager.Load",
           "--call", "0.2:LevelManager.GameStart"]
    for _ in range(rng.randrange(4, 40)):
        cmd += ["--call", "%.3f:%s" % (rng.uniform(0.05, seconds), rng.choice(CHANGES))]
    if wipe_folder and rng.random() < 0.15:
        cmd += ["--assets", wipe_folder]
    return cmd


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--kills", type=int, default=20)
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "eggspire"))
    parser.add_argument("--seed", type=int, default=int(time.time()))
    parser.add_argument("--keep", help="work in this folder and leave it (default: a temporary folder)")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    work = args.keep or tempfile.mkdtemp(prefix="eggspire-kill-")
    os.makedirs(work, exist_ok=True)
    data = os.path.join(work, "data")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    prefs_path, save_path = data + "/preferences.db", data + "/playerInfo.dat"
    wipe_folder = wipe_assets(work)
    model = Model()
    started = time.monotonic()
    stages = {"before the store opened": 0, "while playing": 0, "during the quit-time save": 0,
              "after the save file was written": 0}
    kills = launches = 0

    def wait_for_save(proc, log):
        """Waits until the game has handed the save file its record (or has ended); True if so."""
        offset, partial = 0, ""
        while proc.poll() is None:
            try:
                with open(log, encoding="utf-8", errors="replace") as f:
                    f.seek(offset)
                    chunk = f.read()
                    offset = f.tell()
            except FileNotFoundError:
                chunk = ""
            partial += chunk
            lines = partial.split("\n")
            partial = lines.pop()
            if any('"handed"' in line and save_path in line for line in lines):
                return True
            time.sleep(0.0002)
        return False

    def launch(kill_after, at_save=False):
        nonlocal launches
        launches += 1
        log = os.path.join(work, "commits-%d.jsonl" % launches)
        if os.path.exists(log):
            os.remove(log)
        seconds = rng.uniform(0.5, 4.0)
        cmd = command(args.binary, data, log, rng, wipe_folder, seconds)
        begun = time.monotonic()
        # A file, not a pipe: a full pipe would hold the game up while it waits to be killed.
        err_path = os.path.join(work, "stderr.txt")
        err_file = open(err_path, "wb")
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=err_file)
        killed = False
        if at_save:
            if wait_for_save(proc, log):
                time.sleep(kill_after)
                if proc.poll() is None:
                    proc.send_signal(signal.SIGKILL)
                    killed = True
        elif kill_after is not None:
            try:
                proc.wait(timeout=kill_after)
            except subprocess.TimeoutExpired:
                proc.send_signal(signal.SIGKILL)
                killed = True
        proc.wait(timeout=120)
        err_file.close()
        took = time.monotonic() - begun
        if not killed and proc.returncode != 0:
            with open(err_path, errors="replace") as f:
                sys.stderr.write(f.read()[-4000:])
            sys.exit("kill_test: launch %d ended with %d: %s" % (launches, proc.returncode, " ".join(cmd)))
        seen = apply(model, read_log(log), launches, prefs_path, save_path)
        if not killed:
            if not (seen["opened"] and seen["read"] and seen["saved"]):
                sys.exit("kill_test: launch %d ran to its end without opening, reading and saving: %s" %
                         (launches, seen))
            os.remove(log)
        return killed, seen, took

    # The first launch runs whole: it grants the first-play values and times a launch.
    _, _, full = launch(None)
    while kills < args.kills:
        # Mostly anywhere in the launch; one kill in five aimed at the quit-time save: a few
        # milliseconds after the game says it hands the save file its record.
        if rng.random() < 0.2:
            killed, seen, took = launch(rng.uniform(0.0, 0.004), at_save=True)
        else:
            killed, seen, took = launch(full * rng.uniform(0.0, 1.1))
        full = 0.8 * full + 0.2 * took if not killed else full
        if not killed:
            continue
        kills += 1
        if not seen["opened"]:
            stages["before the store opened"] += 1
        elif seen["saved"]:
            stages["after the save file was written"] += 1
        elif seen["saving"]:
            stages["during the quit-time save"] += 1
        else:
            stages["while playing"] += 1
    launch(None)  # the last restart checks the last kill

    print("kill_test: seed %d, %d kills in %d launches, %.1f s; %d stored values checked at restarts (%d of them "
          "acknowledged), %d lost" % (args.seed, kills, launches, time.monotonic() - started, model.checked,
                                      model.acknowledged, len(model.losses)))
    print("kills: " + ", ".join("%d %s" % (n, stage) for stage, n in stages.items()))
    for loss in model.losses:
        print("LOST " + loss)
    if not args.keep:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if model.losses else 0


if __name__ == "__main__":
    sys.exit(main())
