#!/usr/bin/env bash
# Draws the README's screenshots with the game's own renderer, headless and seeded, so they can
# be made again after any change to the look. Usage: tools/make_screenshots.sh [BINARY [OUTDIR]]
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/eggspire}
out=${2:-docs/screenshots}
mkdir -p "$out"
shot() {
  local name=$1 at=$2
  shift 2
  local data
  data=$(mktemp -d)
  "$bin" --headless --data-dir "$data" --seed 7 --seconds "$(echo "$at + 0.5" | bc)" \
    --screenshot "$out/$name.png" --at "$at" "$@" >/dev/null
  rm -rf "$data"
  echo "$out/$name.png"
}
shot menu 2.0
shot first_run 3.0 --click 0.5:Canvas/PlayButton
# No taps: the egg rides off the start platform and the panel is up a few seconds later.
shot gameover 12.0 --click 0.5:Canvas/PlayButton
shot shop 3.0 --click 0.5:Canvas/ShopButton
