#!/usr/bin/env bash
# Builds the browser version and plays it in headless Chromium emulating a phone
# (tests/web/phone_test.mjs). Screenshots of each step go to build/web/phone-test/; with the
# desktop build there, the menu, the game-over panel, the menu after its reset and the shop (before
# and after a purchase) are compared with its pictures.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh web
scripts/web.sh
(cd tests/web && npm install --no-audit --no-fund --silent)
desktop=()
[ ! -x build/release/eggspire ] || desktop=(build/release/eggspire)
node tests/web/phone_test.mjs build/web build/web/phone-test "${desktop[@]}"
