#!/usr/bin/env bash
# Fetches Debian's own source packages of HarfBuzz and FriBiDi (for the page's shaping module,
# compiled with emscripten) into build/shaping-src, once.
# apt-get source needs a deb-src entry: one is written beside the machine's own bookworm entry,
# with the same archive address and key, so no other source is ever named here.
# Usage: fetch-shaping-src.sh [DIR]   (default build/shaping-src); prints the two source folders.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
dest="${1:-$ROOT/build/shaping-src}"
mkdir -p "$dest"

have() { compgen -G "$dest/$1-[0-9]*/" >/dev/null; }
if ! have harfbuzz || ! have fribidi; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  list=/etc/apt/sources.list.d/crossboard-src.sources
  if ! apt-get indextargets --format '$(CREATED_BY)' 2>/dev/null | grep -qx Sources; then
    # The first deb entry for bookworm's main, in either of apt's two formats.
    uri=""
    key=""
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      block=$(awk -v RS= '/(^|\n)Types:[^\n]*deb/ && /Suites:[^\n]*bookworm([ \n]|$)/ && /Components:[^\n]*main/ {print; exit}' "$f")
      [ -n "$block" ] || continue
      uri=$(printf '%s\n' "$block" | sed -n 's/^URIs:[[:space:]]*\([^[:space:]]*\).*/\1/p' | head -1)
      key=$(printf '%s\n' "$block" | sed -n 's/^Signed-By:[[:space:]]*//p' | head -1)
      [ -n "$uri" ] && break
    done
    if [ -z "$uri" ]; then
      for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        uri=$(awk '$1 == "deb" && $0 ~ / bookworm / && $0 ~ / main/ { for (i = 2; i <= NF; ++i) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' "$f")
        [ -n "$uri" ] && break
      done
    fi
    [ -n "$uri" ] || { echo "fetch-shaping-src.sh: no deb entry for bookworm main in /etc/apt to copy into a deb-src entry" >&2; exit 1; }
    {
      echo "Types: deb-src"
      echo "URIs: $uri"
      echo "Suites: bookworm"
      echo "Components: main"
      [ -z "$key" ] || echo "Signed-By: $key"
    } | $SUDO tee "$list" >/dev/null
    $SUDO apt-get update -q >/dev/null
  fi
  # dpkg-source unpacks and patches what apt-get source fetches.
  command -v dpkg-source >/dev/null || $SUDO apt-get install -y -q --no-install-recommends dpkg-dev
  (cd "$dest" && apt-get source -q --only-source harfbuzz fribidi >/dev/null)
fi
for p in harfbuzz fribidi; do
  d=$(compgen -G "$dest/$p-[0-9]*/" | sort | tail -1)
  [ -n "$d" ] || { echo "fetch-shaping-src.sh: apt-get source $p left no folder in $dest" >&2; exit 1; }
  echo "${d%/}"
done
