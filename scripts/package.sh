#!/usr/bin/env bash
# Builds the Debian package and checks it: its file list, lintian (no errors), the desktop entry
# and the AppStream metainfo. Prints the package's path last.
# Usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package
(cd build/package && cpack -G DEB >/dev/null)
deb=$(ls -t build/package/eggspire_*.deb | head -1)
dpkg-deb -c "$deb"
lintian --fail-on error --tag-display-limit 0 "$deb"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
echo "$deb"
