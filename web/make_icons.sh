#!/usr/bin/env bash
# Draws the page's PNG icons (home screens that take no SVG) from web/icon.svg with chromium:
# 192 and 512 px as drawn, and a 512 px maskable one whose board sits inside the middle 80 %
# that every launcher's mask keeps; and the desktop's sizes for the installed game
# (packaging/icons, the SVG itself is the scalable one); pngquant then keeps them small, and
# zopflipng packs the page's smaller still (the same pixels), as every byte of them is downloaded.
# Commit the PNGs.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
bash "$here/../scripts/install-deps.sh" web
cd "$here"
sandbox=()
[ "$(id -u)" -ne 0 ] || sandbox=(--no-sandbox)
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# draw NAME SIZE BOARD_SCALE: the icon drawn at SIZE px, its art at BOARD_SCALE of the square on
# the game's background (1: as drawn, with its own rounded corners).
draw() {
  local name="$1" size="$2" scale="$3" art=$(( $2 * $3 / 100 ))
  local pad=$(( (size - art) / 2 )) bg=transparent
  [ "$scale" -eq 100 ] || bg='#1e1e28'
  printf '<!doctype html><style>html,body{margin:0;background:%s}img{display:block;margin:%spx}</style><img src="%s" width="%s" height="%s">' \
    "$bg" "$pad" "file://$PWD/icon.svg" "$art" "$art" >"$tmp/$name.html"
  chromium --headless "${sandbox[@]}" --disable-gpu --hide-scrollbars --default-background-color=00000000 \
    --window-size="$size,$size" --screenshot="$tmp/$name.png" "file://$tmp/$name.html" >/dev/null 2>&1
  pngquant --force --strip --speed 1 --output "$tmp/$name-q.png" 32 "$tmp/$name.png"
  zopflipng -y -m "$tmp/$name-q.png" "$name.png" >/dev/null
  echo "$name.png: $(stat -c%s "$name.png") bytes"
}
desktop() {
  local size="$1" out="../packaging/icons/crossboard-$1.png"
  mkdir -p ../packaging/icons
  printf '<!doctype html><style>html,body{margin:0;background:transparent}img{display:block}</style><img src="%s" width="%s" height="%s">' \
    "file://$PWD/icon.svg" "$size" "$size" >"$tmp/d$size.html"
  chromium --headless "${sandbox[@]}" --disable-gpu --hide-scrollbars --default-background-color=00000000 \
    --window-size="$size,$size" --screenshot="$tmp/d$size.png" "file://$tmp/d$size.html" >/dev/null 2>&1
  pngquant --force --strip --speed 1 --output "$out" 64 "$tmp/d$size.png"
  echo "$out: $(stat -c%s "$out") bytes"
}
draw icon-192 192 100
draw icon-512 512 100
# The mask keeps a circle of 40 % radius: the board's corners at 68 % reach just inside it.
draw icon-maskable-512 512 68
for size in 16 24 32 48 64 128 256 512; do desktop "$size"; done
