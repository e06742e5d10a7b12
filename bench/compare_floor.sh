#!/usr/bin/env bash
# The windowed game against the floor of its stack (bench/floor/floor_triangle.cpp: SDL2 + GLES 3,
# one triangle, the game's window size) and, when it is installed, a peer game (neverball), all
# under one Xvfb, each held to 30 frames a second where it can be. For each it prints: first
# frame, first interactive frame, peak resident memory, cores busy, fragments shaded a frame and
# heap allocations a frame; then the game's ratios to the others. The stack floor
# (bench/floor/stack_floor.cpp) adds every library the game starts and its shader programs, so
# the game's memory over it is what its own code and data take.
#   bench/compare_floor.sh [SECONDS] [DISPLAY]   defaults: 20-second runs on :117
# BUILD_DIR names another build's folder (its eggspire, eggspire_floor and heap counter), so a
# previous build can be measured in the same session. FLOOR_HALVES="4 5" adds rows floor4, floor5:
# the floor program drawing that many half-view triangles a frame, the fragments of a busy picture
# at the cheapest shading.
# Cores busy are CPU seconds over wall seconds; a program that cannot be held to 30 fps is also
# shown scaled to 30 (its cores times 30 over its frame rate). Allocations a frame come from two
# runs of different lengths, so start-up falls out: (count(long) - count(short)) / frames between.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
display=${2:-:117}
short=$((seconds / 2))
build=${BUILD_DIR:-build/release}
work=$(mktemp -d)
xvfb_pid=
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
for f in "$build/eggspire" "$build/eggspire_floor" "$build/libeggspire_heap_count.so"; do
  [ -e "$f" ] || { echo "missing $f: build the release preset first" >&2; exit 2; }
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
sleep 1
export DISPLAY=$display SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy
# Mesa keeps compiled shaders on disk; a run that compiles afresh allocates tens of thousands of
# blocks more than one that finds them, which would land between the short and the long run. Each
# script run has a cache of its own, filled by three untimed runs of each program before its two
# measured ones (a run exits before the cache has written all it compiled: the game's second and
# third runs still compile some), so every figure is that of a launch that finds its shaders,
# whatever the machine's cache held.
export MESA_SHADER_CACHE_DIR=$work/mesa-cache
# An absolute BUILD_DIR too: the preload needs the full path.
preload=$(cd "$build" && pwd)/libeggspire_heap_count.so
screen=$((540 * 960))

# The command line of each program for a run of SECS seconds (no argument holds a space); each
# run of the game starts as a first launch, with a data folder of its own.
command_for() {
  local name=$1 secs=$2 label=${3:-}
  case $name in
    game) echo "$build/eggspire --fps-cap 30 --data-dir $work/data-${label:+$label-}$secs --seconds $secs" \
      "--call 0.4:LevelManager.GameReady --call 0.5:LevelManager.GameStart" ;;
    floor) echo "$build/eggspire_floor $secs 30 540 960" ;;
    stack) echo "$build/eggspire_stack_floor $secs 30 540 960" ;;
    floor*) echo "$build/eggspire_floor $secs 30 540 960 ${name#floor}" ;;
    neverball) echo "$peer" ;;
  esac
}

# run NAME SECS [LABEL]: one run, its figures left in $work/NAME-SECS.* (LABEL-NAME-SECS.* with a label)
run() {
  local name=$1 secs=$2
  local out=$work/${3:+$3-}$name-$secs
  mkdir -p "$out.hud" "$out.home/.neverball"
  # The peer's window at the game's size, windowed.
  printf 'fullscreen 0\nwidth 540\nheight 960\n' >"$out.home/.neverball/neverballrc"
  # shellcheck disable=SC2046
  HOME=$out.home /usr/bin/time -f '%e %U %S %M' -o "$out.time" timeout -s TERM $((secs + 2)) \
    env GALLIUM_HUD=ps-invocations,primitives-generated,fps GALLIUM_HUD_DUMP_DIR="$out.hud" GALLIUM_HUD_VISIBLE=false \
    GALLIUM_HUD_PERIOD=1 HEAP_COUNT_FILE="$out.heap" LD_PRELOAD="$preload" $(command_for "$name" "$secs" "${3:-}") \
    >"$out.log" 2>&1 || true
}
# The median of the HUD's samples (one a second), the first two (start-up) left out.
hud() { tail -n +3 "$1" 2>/dev/null | sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]; else print "nan"}'; }

measure() {
  local name=$1
  run "$name" "$short" warm1
  run "$name" "$short" warm2
  run "$name" "$short" warm3
  run "$name" "$short"
  run "$name" "$seconds"
  local long=$work/$name-$seconds s=$work/$name-$short
  local wall user sys rss swall fps frags prims first inter heapLong heapShort
  # time(1) puts a line before its figures when the program was stopped by the time-out.
  read -r wall user sys rss < <(tail -n 1 "$long.time")
  read -r swall _ < <(tail -n 1 "$s.time")
  fps=$(hud "$long.hud/fps")
  frags=$(hud "$long.hud/ps_invocations")
  prims=$(hud "$long.hud/primitives_generated")
  first=$(grep -o 'first frame shown [0-9]* ms' "$long.log" | grep -o '[0-9]*' || echo nan)
  inter=$(grep -o "scene 'game' first shown [0-9]* ms" "$long.log" | grep -o '[0-9]* ms' | grep -o '[0-9]*' || true)
  [ -n "$inter" ] || inter=$first
  heapLong=$(cat "$long.heap" 2>/dev/null || echo nan)
  heapShort=$(cat "$s.heap" 2>/dev/null || echo nan)
  awk -v n="$name" -v wall="$wall" -v user="$user" -v sys="$sys" -v rss="$rss" -v fps="$fps" -v frags="$frags" \
    -v prims="$prims" -v first="$first" -v inter="$inter" -v hl="$heapLong" -v hs="$heapShort" -v sw="$swall" \
    -v screen="$screen" 'BEGIN {
      cores = (user + sys) / wall
      at30 = fps > 0 ? cores * 30 / fps : "nan"
      perFrame = (hl != "nan" && hs != "nan" && fps > 0) ? (hl - hs) / ((wall - sw) * fps) : "nan"
      printf "%s %s %s %.1f %.3f %.3f %.1f %.0f %.2f %.0f %.1f\n", n, first, inter, rss / 1024, cores, at30, fps, frags,
        frags / screen, prims, perFrame
    }' >>"$work/table"
}

peer=$(PATH=$PATH:/usr/games command -v neverball || true)
names="game floor"
# A previous build may have no stack floor.
[ -x "$build/eggspire_stack_floor" ] && names="$names stack"
for h in ${FLOOR_HALVES:-}; do names="$names floor$h"; done
[ -n "$peer" ] && names="$names neverball"
: >"$work/table"
for name in $names; do measure "$name"; done

echo "runs of $seconds s (and $short s for allocations) under Xvfb $display, 540x960, Mesa's software rasterizer"
printf '%-10s %9s %11s %9s %7s %9s %6s %11s %8s %8s %11s\n' program "first ms" "interact ms" "peak MiB" cores \
  "cores@30" fps "fragments" "/screen" prims "allocs/fr"
while read -r n first inter rss cores at30 fps frags ratio prims allocs; do
  printf '%-10s %9s %11s %9s %7s %9s %6s %11s %8s %8s %11s\n' "$n" "$first" "$inter" "$rss" "$cores" "$at30" "$fps" \
    "$frags" "$ratio" "$prims" "$allocs"
done <"$work/table"
echo
echo "ratios of the game (first frame, interactive, peak memory, cores at 30 fps, fragments, allocations):"
awk 'NR == FNR && $1 == "game" {for (i = 2; i <= NF; ++i) g[i] = $i; next}
     NR != FNR && $1 != "game" {
       r = "game/" $1 ":"
       split("2 3 4 6 8 11", cols, " ")
       for (k = 1; k <= 6; ++k) { c = cols[k]; r = r sprintf(" %s", ($c + 0 > 0) ? sprintf("%.2fx", g[c] / $c) : "n/a") }
       print r
     }' "$work/table" "$work/table"
echo "game's own memory over the floor: $(awk '$1 == "game" {g = $4} $1 == "floor" {f = $4} END {printf "%.1f MiB", g - f}' "$work/table")"
if grep -q '^stack ' "$work/table"; then
  echo "game's own memory over the stack floor: $(awk '$1 == "game" {g = $4} $1 == "stack" {f = $4} END {printf "%.1f MiB", g - f}' "$work/table")"
  echo "the stack's over the floor: $(awk '$1 == "stack" {g = $4} $1 == "floor" {f = $4} END {printf "%.1f MiB", g - f}' "$work/table")"
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
