#!/usr/bin/env bash
# Builds the Debian package and checks it: its file list, lintian (no errors or warnings), its
# control fields, its links, the desktop entry and the AppStream metainfo. Prints the package's
# path last.
# Usage: scripts/package.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh package
(cd build/package && cpack -G DEB >/dev/null)
deb=$(ls -t build/package/eggspire_*.deb | head -1)
dpkg-deb -c "$deb"
# Warnings too: the one deliberate departure is overridden in packaging/eggspire.lintian-overrides.
lintian --fail-on error,warning --tag-display-limit 0 "$deb"
# A ';' with no space after it is a CMake list joined into a field, not punctuation.
if dpkg-deb -f "$deb" | grep -n ';[^ ]'; then
  echo "$deb: a control field holds a joined CMake list" >&2
  exit 1
fi
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"
# Links into other packages (the font) must land on a file here, where the package was built.
while read -r link; do
  target=$(readlink "$root/$link")
  case "$target" in /*) resolved=$target ;; *) resolved=$(realpath -m "/$(dirname "$link")/$target") ;; esac
  [ -e "$root$resolved" ] || [ -e "$resolved" ] || { echo "$deb: $link points at $target, which is nowhere" >&2; exit 1; }
done < <(cd "$root" && find . -type l -printf '%P\n')
desktop-file-validate "$root"/usr/share/applications/*.desktop
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
echo "$deb"
