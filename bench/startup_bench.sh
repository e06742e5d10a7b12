#!/usr/bin/env bash
# The windowed game under Xvfb: time from process start to the first frame shown (median of a
# few launches, as the game logs it, and the launch's whole wall time up to its exit), and the
# peak resident memory of a windowed run.
#   bench/startup_bench.sh [RUNS] [SECONDS]   defaults: 7 launches, a 60-second run
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
seconds=${2:-60}
game=build/release/eggspire
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

firsts=()
walls=()
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  line=$(xvfb-run -a "$game" --seconds 0 --data-dir "$data" 2>&1 | grep -o 'first frame shown [0-9]* ms' || true)
  end=$(date +%s%N)
  firsts+=("$(echo "$line" | grep -o '[0-9]*')")
  walls+=($(((end - start) / 1000000)))
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "first frame shown after start: median $(median "${firsts[@]}") ms (runs: ${firsts[*]})"
echo "launch to exit incl. Xvfb start: median $(median "${walls[@]}") ms"

# A run that plays: the follow camera on, the tower turning and sinking the whole time.
xvfb-run -a /usr/bin/time -v -o "$data/time.txt" "$game" --seconds "$seconds" --data-dir "$data" \
  --call 0.4:LevelManager.GameReady --call 0.5:LevelManager.GameStart 2>&1 | grep -E 'frames in' || true
peak=$(grep 'Maximum resident' "$data/time.txt" | grep -o '[0-9]*')
# time -v counts kibibytes; the target is in megabytes (10^6 bytes).
echo "peak resident memory of a ${seconds} s windowed run: $((peak / 1024)) MiB = $((peak * 1024 / 1000000)) MB (target: under 100 MB)"
# Other work on the machine stretches every figure: say how busy it was.
echo "load average after the launches: $(cut -d' ' -f1-3 /proc/loadavg)"
