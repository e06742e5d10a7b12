#!/usr/bin/env bash
# Installs the Debian packages the game needs, then configures and builds it.
# Usage: scripts/setup.sh [release|sanitize|fuzz|package|web]...   (default: release; fuzz only
# installs clang and its fuzzer runtime, scripts/fuzz.sh builds with them; package also installs
# the Debian packaging tools and checkers: scripts/package.sh uses them; web installs emscripten,
# Chromium and what builds the browser's libraries, scripts/web.sh builds with them)
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(build-essential cmake ninja-build pkg-config ccache python3 clang-format
  libsdl2-dev libx11-dev libgl-dev libegl-dev libgles-dev xvfb xauth libstb-dev fonts-dejavu-core
  libbullet-dev libsqlite3-dev libcurl4-openssl-dev nlohmann-json3-dev libglm-dev libpcre2-dev
  libgtest-dev libgmock-dev libbenchmark-dev)

for preset in "$@"; do
  [ "$preset" != fuzz ] || packages+=(clang libclang-rt-14-dev)
  [ "$preset" != package ] || packages+=(dpkg-dev fakeroot file lintian desktop-file-utils appstream)
  [ "$preset" != web ] || packages+=(emscripten chromium dpkg-dev tcl)
  # The browser test's puppeteer-core comes from npm: Debian's npm where no other is installed.
  [ "$preset" != web ] || command -v npm >/dev/null || packages+=(npm)
done

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(sudo)
  "${as_root[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(release)
for preset in "${presets[@]}"; do
  [ "$preset" != fuzz ] && [ "$preset" != web ] || continue
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
