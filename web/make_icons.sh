#!/usr/bin/env bash
# Draws the page's PNG icons (for home screens that take no SVG) from web/icon.svg with chromium.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")"
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
for size in 192; do
  printf '<!doctype html><style>html,body{margin:0;background:transparent}</style><img src="%s" width="%s" height="%s">' \
    "file://$PWD/icon.svg" "$size" "$size" >"$tmp/icon.html"
  chromium --headless "${sandbox[@]}" --disable-gpu --hide-scrollbars --default-background-color=00000000 \
    --window-size="$size,$size" --screenshot="$tmp/icon-$size.png" "file://$tmp/icon.html" >/dev/null 2>&1
  cp "$tmp/icon-$size.png" "icon-$size.png"
  echo "icon-$size.png: $(stat -c%s "icon-$size.png") bytes"
done
