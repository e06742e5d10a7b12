#!/usr/bin/env bash
# Start-up of the windowed game under one Xvfb server (its own start-up is left out): from the
# launch to the first frame shown (the loading scene) and to the game scene in place behind it
# and to the first frame that shows it (the interactive menu: a click on it reaches the game
# scene), median of a few launches.
#   bench/startup_time.sh [RUNS]   default: 9 launches
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-9}
game=build/release/eggspire
data=$(mktemp -d)
display=:$((RANDOM % 400 + 300))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; rm -rf "$data"' EXIT
for _ in $(seq 50); do
  DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done

now_ms() { echo $(($(date +%s%N) / 1000000)); }
firsts=()
menus=()
shown=()
owns=()
ownsShown=()
for _ in $(seq "$runs"); do
  start=$(now_ms)
  first=""
  menu=""
  own=""
  menuShown=""
  ownShown=""
  # The game's log lines arrive as it writes them: stamp each one as it comes.
  while IFS= read -r line; do
    case "$line" in
      "first frame shown "*) first=$(($(now_ms) - start)) ;;
      "scene 'game' in place"*)
        menu=$(($(now_ms) - start))
        own=$(echo "$line" | grep -o 'in place [0-9]*' | grep -o '[0-9]*')
        ;;
      "scene 'game' first shown"*)
        menuShown=$(($(now_ms) - start))
        ownShown=$(echo "$line" | grep -o 'shown [0-9]*' | grep -o '[0-9]*')
        ;;
    esac
  done < <(DISPLAY=$display SDL_VIDEODRIVER=x11 "$game" --seconds 1.5 --data-dir "$data" 2>&1)
  firsts+=("${first:-0}")
  menus+=("${menu:-0}")
  shown+=("${menuShown:-0}")
  owns+=("${own:-0}")
  ownsShown+=("${ownShown:-0}")
done
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
echo "launch to first frame shown (loading scene): median $(median "${firsts[@]}") ms (runs: ${firsts[*]})"
echo "launch to game scene in place: median $(median "${menus[@]}") ms (runs: ${menus[*]})"
echo "launch to the first interactive menu frame shown: median $(median "${shown[@]}") ms (runs: ${shown[*]}; target: under 200 ms)"
echo "by the game's own clock (from its static set-up, after the dynamic linker): game scene in place median $(median "${owns[@]}") ms, first shown median $(median "${ownsShown[@]}") ms"
# Other work on the machine stretches every figure: say how busy it was.
echo "load average after the launches: $(cut -d' ' -f1-3 /proc/loadavg)"
