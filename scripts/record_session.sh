#!/usr/bin/env bash
# Plays a scripted 3-minute session in a window and records its mix with SDL's disk audio driver:
# play with jumps and coins, deaths, continues, a pause and resume, resets, the shop with a swipe
# to the next egg, a purchase and its selection. Prints the mix's figures (tools/mix_stats.py).
# Needs a display (run it under `xvfb-run -a -s "-screen 0 1280x1024x24"`) and xdotool for the
# swipe. Usage: scripts/record_session.sh OUT.raw [BINARY [ASSETS]]
set -euo pipefail
cd "$(dirname "$0")/.."
out=$1
bin=${2:-build/release/eggspire}
assets=${3:-assets}
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

args=(--data-dir "$data" --assets "$assets" --seconds 180 --window 540x960)
args+=(--call 0.5:CoinCounter.AddCoinsTest)
# One run: play, four taps after the go sign, then none, so the egg dies; at go + 12 s (the
# game-over panel up, its continue timer still running) the given panel button.
run() {
  local go
  go=$(echo "$1 + 1.5" | bc)
  args+=(--click "$1:Canvas/PlayButton")
  for d in 0.3 1.0 1.7 2.4; do args+=(--tap "$(echo "$go + $d" | bc)"); done
  args+=(--click "$(echo "$go + 12" | bc):Canvas/GameOverPanel/$2")
}
run 1.5 ContinueButton
args+=(--click 22:Canvas/PlayButton --tap 23.8 --tap 24.5)
args+=(--click 25:Canvas/PauseButton --click 28:Canvas/PauseMenu/PauseMenuPanel/Window/ResumeButton)
args+=(--tap 30.3 --tap 31.0 --tap 31.7 --click 45:Canvas/GameOverPanel/ResetButton)
args+=(--click 53:Canvas/ShopButton)  # the swipe comes at 56 s
args+=(--click 59:Canvas/ShopPanel/CharacterSelectPanel/BuyButton)
args+=(--click 62:Canvas/ShopPanel/CharacterSelectPanel/SelectButton)
args+=(--click 65:Canvas/ShopPanel/CloseButton)
run 68 ContinueButton
for at in 88 110 133 156; do run "$at" ResetButton; done

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out" "$bin" "${args[@]}" >"$out.log" 2>&1 &
game=$!
sleep 56
# One egg to the left: a drag across the carousel, whose centre is 930 of 1920 canvas pixels up.
read -r x y w h < <(xdotool search --sync --name Eggspire getwindowgeometry --shell |
  awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}')
cx=$((x + w / 2))
cy=$((y + h - h * 930 / 1920))
xdotool mousemove "$cx" "$cy" mousedown 1
for i in $(seq 1 10); do
  sleep 0.03
  xdotool mousemove $((cx - i * w * 600 / 1080 / 10)) "$cy"
done
xdotool mouseup 1
wait "$game"
grep -h "missed" "$out.log" || true
python3 tools/mix_stats.py "$out"
