#!/usr/bin/env bash
# Installs, builds and starts the game in a window. Extra arguments go to the game (see --help).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh release
exec build/release/eggspire "$@"
