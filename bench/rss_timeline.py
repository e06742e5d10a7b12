#!/usr/bin/env python3
"""When a program's resident memory peaks: samples /proc/PID/status every few milliseconds over
one run and prints VmHWM, when it last rose, the anonymous and file-backed split at the highest
sample, and (with --every) the samples themselves beside the program's own log lines.

  bench/rss_timeline.py [--interval MS] [--every MS] -- COMMAND...
  e.g. DISPLAY=:93 bench/rss_timeline.py --every 100 -- build/release/eggspire --fps-cap 30 \\
         --data-dir /tmp/d --seconds 8 --call 0.5:LevelManager.GameStart
"""
import argparse
import re
import subprocess
import sys
import time

FIELDS = ("VmRSS", "RssAnon", "RssFile", "VmHWM", "Threads")


def sample(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            text = f.read()
    except OSError:
        return None
    values = {}
    for key in FIELDS:
        m = re.search(rf"^{key}:\s+(\d+)", text, re.M)
        values[key] = int(m.group(1)) if m else 0
    return values


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--interval", type=float, default=3.0, help="milliseconds between samples")
    parser.add_argument("--every", type=float, default=0.0, help="print a sample this often (ms)")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        parser.error("no command given")
    start = time.monotonic()
    program = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    samples = []
    while program.poll() is None:
        values = sample(program.pid)
        if values:
            samples.append(((time.monotonic() - start) * 1000.0, values))
        time.sleep(args.interval / 1000.0)
    log = program.stdout.read().decode(errors="replace")
    if not samples:
        sys.exit("no samples: the program ended at once")
    hwm, rose = 0, 0.0
    for t, v in samples:
        if v["VmHWM"] > hwm:
            hwm, rose = v["VmHWM"], t
    at, top = max(samples, key=lambda s: s[1]["VmRSS"])
    print(f"VmHWM {hwm} KiB, last rose {rose:.0f} ms after the start; highest sample {top['VmRSS']} KiB at "
          f"{at:.0f} ms: anonymous {top['RssAnon']}, file-backed {top['RssFile']}, {top['Threads']} threads")
    if args.every > 0:
        due = 0.0
        for t, v in samples:
            if t >= due:
                print(f"{t:8.0f} ms  rss {v['VmRSS']:7d}  anon {v['RssAnon']:7d}  file {v['RssFile']:7d}  "
                      f"hwm {v['VmHWM']:7d}  threads {v['Threads']}")
                due = t + args.every
        print(log, end="")
    sys.exit(program.returncode if program.returncode > 0 else 0)


if __name__ == "__main__":
    main()
