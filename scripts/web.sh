#!/usr/bin/env bash
# Builds the browser version into build/web/ (its libraries come from scripts/web_deps.sh, built
# once into a cache outside the clone). --serve then serves it on 127.0.0.1.
# Usage: scripts/web.sh [--serve [PORT]]     (default port 8080; EGGSPIRE_WEB_HOST overrides the address)
set -euo pipefail
cd "$(dirname "$0")/.."
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

scripts/web_deps.sh
cmake --preset web >/dev/null
cmake --build --preset web -j"${EGGSPIRE_WEB_JOBS:-4}"
ln -sf eggspire.html build/web/index.html
echo "built: build/web/eggspire.html"

if [ "${1:-}" = --serve ]; then
  port=${2:-8080}
  host=${EGGSPIRE_WEB_HOST:-127.0.0.1}
  echo "serving on http://$host:$port/ (Ctrl-C stops)"
  exec python3 -m http.server "$port" --bind "$host" --directory build/web
fi
