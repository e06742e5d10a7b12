#!/usr/bin/env python3
"""Plays seeded headless runs with the bot and reports how the tower treats it.

Each run starts from the menu's play button, lets the bot play for --seconds and follows the egg
through the trace: every landing on a new tower piece, the level it happened in, and the end of
the run with its cause (the game's DeathCause). Prints, and with --markdown writes, the survival
times, the levels reached, the causes of death, and per level and per piece how often the bot
lands on a piece, passes it (lands on another one afterwards) and dies on it, and of what. --svg
writes a plot of the survival curve and of the pass rate of every piece.

    python3 tools/balance_report.py --seeds 1-60 --markdown docs/balance.md --svg docs/balance.svg
"""
import argparse
import collections
import concurrent.futures
import json
import math
import os
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FIELDS = ["LevelManager.gamePlaying", "LevelManager.playerInLevel", "DeathCause.landings", "DeathCause.piece",
          "DeathCause.cause"]
PASS_TARGET = 0.9


def parse_seeds(text):
    seeds = []
    for part in text.split(","):
        lo, dash, hi = part.partition("-")
        try:
            a, b = int(lo), int(hi if dash else lo)
        except ValueError:
            raise SystemExit("--seeds: '%s' is not a seed or a range like 1-60" % part)
        if a > b:
            raise SystemExit("--seeds: range '%s' runs backwards" % part)
        seeds.extend(range(a, b + 1))
    return seeds


def play(binary, seed, seconds, extra):
    """One run; returns what the trace says about it."""
    folder = tempfile.mkdtemp(prefix="eggspire-balance-")
    try:
        trace = os.path.join(folder, "trace.jsonl")
        cmd = [binary, "--headless", "--data-dir", os.path.join(folder, "data"), "--seconds", str(seconds),
               "--seed", str(seed), "--bot", "--trace", trace, ",".join(FIELDS)] + extra
        done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        if done.returncode != 0:
            raise RuntimeError("seed %d: %s exited with %d: %s" % (seed, binary, done.returncode,
                                                                 done.stderr.strip()[-500:]))
        return follow(trace, seed, seconds)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def follow(path, seed, seconds):
    run = {"seed": seed, "go": None, "end": None, "cause": None, "level": 1, "landings": [], "deathPiece": None}
    last_landings = 0  # the count starts at 0 when the scene loads
    with open(path) as f:
        for line in f:
            row = json.loads(line)
            playing = row["LevelManager.gamePlaying"]
            if run["go"] is None:
                if not playing:
                    last_landings = row["DeathCause.landings"]
                    continue
                run["go"] = row["t"]
            level = row["LevelManager.playerInLevel"] or 1
            run["level"] = max(run["level"], level)
            landings = row["DeathCause.landings"]
            if landings != last_landings and playing:
                run["landings"].append({"piece": row["DeathCause.piece"], "level": level, "t": row["t"]})
            last_landings = landings
            if not playing:
                run["end"] = row["t"]
                run["cause"] = row["DeathCause.cause"] or "unknown"
                run["deathPiece"] = row["DeathCause.piece"]
                break
    if run["go"] is None:
        raise RuntimeError("seed %d: the run never started (no frame of play in the trace)" % seed)
    run["survived"] = (run["end"] if run["end"] is not None else seconds) - run["go"]
    return run


def percentile(values, p):
    s = sorted(values)
    if not s:
        return float("nan")
    k = (len(s) - 1) * p
    lo, hi = math.floor(k), math.ceil(k)
    return s[lo] + (s[hi] - s[lo]) * (k - lo)


def tally(runs):
    pieces = collections.defaultdict(lambda: {"lands": 0, "passes": 0, "deaths": collections.Counter()})
    by_level = collections.defaultdict(lambda: {"runs": 0, "lands": 0, "deaths": collections.Counter()})
    for run in runs:
        for level in range(1, run["level"] + 1):
            by_level[level]["runs"] += 1
        landings = run["landings"]
        for i, landing in enumerate(landings):
            key = (landing["level"], landing["piece"])
            pieces[key]["lands"] += 1
            by_level[landing["level"]]["lands"] += 1
            if i + 1 < len(landings):
                pieces[key]["passes"] += 1
            elif run["end"] is not None:
                # The death is charged to the piece the egg was playing, the last it landed on.
                pieces[key]["deaths"][run["cause"]] += 1
                by_level[landing["level"]]["deaths"][run["cause"]] += 1
        if run["end"] is not None and not landings:
            pieces[(1, run["deathPiece"] or "start")]["deaths"][run["cause"]] += 1
            by_level[1]["deaths"][run["cause"]] += 1
    return pieces, by_level


def pass_rate(p):
    tried = p["passes"] + sum(p["deaths"].values())
    return p["passes"] / tried if tried else float("nan")


def causes_text(counter):
    return ", ".join("%s %d" % (c, n) for c, n in counter.most_common()) or "-"


def summary(runs, seconds):
    times = [r["survived"] for r in runs]
    levels = collections.Counter(r["level"] for r in runs)
    causes = collections.Counter(r["cause"] for r in runs if r["end"] is not None)
    return {
        "runs": len(runs),
        "median": statistics.median(times),
        "p10": percentile(times, 0.1),
        "p90": percentile(times, 0.9),
        "min": min(times),
        "alive": sum(1 for r in runs if r["end"] is None),
        "levels": {lv: levels.get(lv, 0) for lv in range(1, 6)},
        "reached5": sum(1 for r in runs if r["level"] >= 5),
        "causes": causes,
    }


def markdown(runs, seconds, command):
    s = summary(runs, seconds)
    pieces, by_level = tally(runs)
    out = ["# Balance report", "",
           "Written by `tools/balance_report.py`: %d seeded runs of %g s, the bot playing (`%s`)." %
           (s["runs"], seconds, command), "",
           "![survival and pass rates](balance.svg)", "",
           "## Survival", "",
           "| runs | median | p10 | p90 | shortest | alive at the end | reached level 5 |",
           "|---|---|---|---|---|---|---|",
           "| %d | %.1f s | %.1f s | %.1f s | %.1f s | %d | %d |" % (s["runs"], s["median"], s["p10"], s["p90"], s["min"],
                                                             s["alive"], s["reached5"]),
           "", "Highest level reached: " + ", ".join("level %d: %d" % (lv, n) for lv, n in s["levels"].items()) + ".",
           "", "Causes of death: " + causes_text(s["causes"]) + ".", "",
           "## Per level", "",
           "| level | runs that reached it | landings | deaths | of what |", "|---|---|---|---|---|"]
    for level in sorted(by_level):
        b = by_level[level]
        out.append("| %d | %d | %d | %d | %s |" % (level, b["runs"], b["lands"], sum(b["deaths"].values()),
                                                   causes_text(b["deaths"])))
    out += ["", "## Per piece and level", "",
            "A landing is the first touch of a piece the egg did not stand on before; a piece is passed "
            "when the egg lands on another one afterwards. The pass rate counts passes and deaths; "
            "runs that ended alive on a piece count for neither. Rates under %d%% are marked." % (PASS_TARGET * 100), "",
            "| level | piece | landings | passed | died | pass rate | deaths of what |", "|---|---|---|---|---|---|---|"]
    for (level, name) in sorted(pieces):
        p = pieces[(level, name)]
        rate = pass_rate(p)
        mark = " **(low)**" if rate == rate and rate < PASS_TARGET else ""
        out.append("| %d | %s | %d | %d | %d | %s%s | %s |" % (
            level, name, p["lands"], p["passes"], sum(p["deaths"].values()),
            "-" if rate != rate else "%.0f%%" % (rate * 100), mark, causes_text(p["deaths"])))
    out += ["", "## Runs", "", "| seed | survived | level | cause | on |", "|---|---|---|---|---|"]
    for r in sorted(runs, key=lambda r: r["seed"]):
        out.append("| %d | %.1f s | %d | %s | %s |" % (r["seed"], r["survived"], r["level"],
                                                     r["cause"] or "alive", r["deathPiece"] or "-"))
    return "\n".join(out) + "\n"


def svg(runs, seconds):
    pieces, _ = tally(runs)
    width, height = 900, 760
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" font-family="sans-serif" '
             'font-size="13">' % (width, height), '<rect width="100%" height="100%" fill="white"/>']

    def text(x, y, s, anchor="start", size=13, weight="normal"):
        s = s.replace("&", "&amp;").replace("<", "&lt;")
        parts.append('<text x="%.1f" y="%.1f" text-anchor="%s" font-size="%d" font-weight="%s">%s</text>' %
                     (x, y, anchor, size, weight, s))

    # Survival curve: the share of runs still alive after t seconds of play.
    x0, y0, w, h = 70, 50, 780, 230
    text(x0, 30, "Runs still alive after t seconds of play (%d runs)" % len(runs), size=15, weight="bold")
    parts.append('<rect x="%d" y="%d" width="%d" height="%d" fill="none" stroke="#444"/>' % (x0, y0, w, h))
    for i in range(0, 11, 2):
        y = y0 + h - h * i / 10
        parts.append('<line x1="%d" y1="%.1f" x2="%d" y2="%.1f" stroke="#ddd"/>' % (x0, y, x0 + w, y))
        text(x0 - 8, y + 4, "%d%%" % (i * 10), "end")
    for i in range(0, 7):
        t = seconds * i / 6
        x = x0 + w * i / 6
        text(x, y0 + h + 18, "%.0f s" % t, "middle")
    times = sorted(r["survived"] for r in runs)
    points = ["%.1f,%.1f" % (x0, y0)]
    alive = len(times)
    for t in times:
        x = x0 + w * min(t, seconds) / seconds
        points.append("%.1f,%.1f" % (x, y0 + h - h * alive / len(times)))
        alive -= 1
        points.append("%.1f,%.1f" % (x, y0 + h - h * alive / len(times)))
    points.append("%.1f,%.1f" % (x0 + w, y0 + h - h * alive / len(times)))
    parts.append('<polyline points="%s" fill="none" stroke="#c0392b" stroke-width="2"/>' % " ".join(points))
    med = statistics.median(times)
    xm = x0 + w * min(med, seconds) / seconds
    parts.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%d" stroke="#c0392b" stroke-dasharray="4 3"/>' %
                 (xm, y0, xm, y0 + h))
    text(xm + 4, y0 + 14, "median %.0f s" % med)

    # Pass rate per piece and level.
    keys = [k for k in sorted(pieces) if pieces[k]["passes"] + sum(pieces[k]["deaths"].values()) > 0]
    bx, by, bw = 70, 340, 780
    text(bx, by - 20, "Pass rate per piece and level (landings in brackets; the line is %d%%)" % (PASS_TARGET * 100),
         size=15, weight="bold")
    row = min(22, (height - by - 20) / max(1, len(keys)))
    label_w = 230
    for i, key in enumerate(keys):
        p = pieces[key]
        rate = pass_rate(p)
        y = by + i * row
        text(bx + label_w - 8, y + row * 0.7, "L%d %s (%d)" % (key[0], key[1], p["lands"]), "end", size=12)
        colour = "#27ae60" if rate >= PASS_TARGET else "#e67e22"
        parts.append('<rect x="%d" y="%.1f" width="%.1f" height="%.1f" fill="%s"/>' %
                     (bx + label_w, y + 2, (bw - label_w) * rate, row - 4, colour))
        text(bx + label_w + (bw - label_w) * rate + 4, y + row * 0.7, "%.0f%%" % (rate * 100), size=12)
    xl = bx + label_w + (bw - label_w) * PASS_TARGET
    parts.append('<line x1="%.1f" y1="%d" x2="%.1f" y2="%.1f" stroke="#333" stroke-dasharray="4 3"/>' %
                 (xl, by, xl, by + row * len(keys)))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


def main():
    parser = argparse.ArgumentParser(description="Plays seeded bot runs and reports survival per piece and level.")
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "eggspire"))
    parser.add_argument("--seeds", default="1-60", help="seeds, e.g. 1-60 or 1,5,9-12 (default 1-60)")
    parser.add_argument("--seconds", type=float, default=300.0, help="length of each run (default 300)")
    parser.add_argument("--jobs", type=int, default=4, help="runs at once (default 4)")
    parser.add_argument("--start", default="--click 0.5:Canvas/PlayButton",
                        help="flags that start the run (default: a click on the play button at 0.5 s)")
    parser.add_argument("--markdown", help="write the report to this file")
    parser.add_argument("--svg", help="write the plot to this file")
    parser.add_argument("--json", help="write the runs to this file")
    args = parser.parse_args()
    if not os.access(args.binary, os.X_OK):
        raise SystemExit("%s: no game binary there; build it first (cmake --build --preset release)" % args.binary)
    if args.jobs < 1:
        raise SystemExit("--jobs: at least 1")
    seeds = parse_seeds(args.seeds)
    extra = args.start.split()
    runs = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        futures = [pool.submit(play, args.binary, s, args.seconds, extra) for s in seeds]
        for f in concurrent.futures.as_completed(futures):
            try:
                runs.append(f.result())
            except RuntimeError as e:
                raise SystemExit(str(e))
    runs.sort(key=lambda r: r["seed"])
    command = "--bot " + args.start
    report = markdown(runs, args.seconds, command)
    s = summary(runs, args.seconds)
    print("runs %d: median %.1f s, p10 %.1f s, p90 %.1f s, alive %d, reached level 5: %d" %
          (s["runs"], s["median"], s["p10"], s["p90"], s["alive"], s["reached5"]))
    print("levels reached: " + ", ".join("%d: %d" % kv for kv in s["levels"].items()))
    print("causes: " + causes_text(s["causes"]))
    pieces, _ = tally(runs)
    low = [(k, pass_rate(p)) for k, p in sorted(pieces.items()) if pass_rate(p) == pass_rate(p) and pass_rate(p) < PASS_TARGET]
    for (level, name), rate in low:
        p = pieces[(level, name)]
        print("  low: L%d %s pass %.0f%% of %d (%s)" % (level, name, rate * 100, p["lands"], causes_text(p["deaths"])))
    if args.markdown:
        with open(args.markdown, "w") as f:
            f.write(report)
    if args.svg:
        with open(args.svg, "w") as f:
            f.write(svg(runs, args.seconds))
    if args.json:
        with open(args.json, "w") as f:
            json.dump(runs, f, indent=1)


if __name__ == "__main__":
    sys.exit(main())
