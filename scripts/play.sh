#!/usr/bin/env bash
# Installs, builds and starts the game. Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
if [ $# -eq 0 ]; then
  # No window yet: play a run headless and show its report.
  set -- --headless --seconds 30 --call 0.5:LevelManager.GameStart
fi
exec build/release/eggspire "$@"
