#!/usr/bin/env bash
# Weighs the two ways the page could shape Hindi, Bengali and Arabic (gzip -9 bytes):
#   run time:   HarfBuzz + FriBiDi compiled with emscripten from Debian's sources (one module),
#               plus each language's font tables (cmap, GSUB, GPOS, hmtx: outlines dropped)
#   build time: the texts' words shaped natively (tools/shape_text) into the table the page
#               draws from (platform/backend/word_shaper.h), plus FriBiDi alone for the lines'
#               order at run time
# The glyph atlas and the catalogue cost both the same and are left out.
# Usage: bench/shaping_size.sh [PO_DIR]   (default po/: the languages of hi, bn, ar found there)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
cd "$ROOT"
po="${1:-po}"
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
mapfile -t src < <(bash scripts/fetch-shaping-src.sh)
out=build/shaping-size
emcmake cmake -S bench/shaping -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel \
  -DHARFBUZZ_SRC="${src[0]}" -DFRIBIDI_SRC="${src[1]}" >/dev/null 2>&1
cmake --build "$out" -j "$JOBS" >/dev/null
cmake --preset release >/dev/null
cmake --build --preset release --target shape_text -j "$JOBS" >/dev/null

gz() { gzip -9c "$1" | wc -c; }
echo "Modules (raw / gzip -9):"
for m in shaper bidi; do
  printf '  %-7s wasm %7d / %6d   js %6d / %5d\n' "$m" "$(stat -c%s "$out/$m.wasm")" \
    "$(gz "$out/$m.wasm")" "$(stat -c%s "$out/$m.js")" "$(gz "$out/$m.js")"
done
shaper=$(( $(gz "$out/shaper.wasm") + $(gz "$out/shaper.js") ))
bidi=$(( $(gz "$out/bidi.wasm") + $(gz "$out/bidi.js") ))

py=/usr/bin/python3
noto=/usr/share/fonts/truetype/noto
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
echo "Per language (gzip -9 bytes; atlas and catalogue left out):"
for pair in hi:Devanagari bn:Bengali ar:Arabic; do
  lang=${pair%%:*} script=${pair#*:}
  [ -f "$po/$lang.po" ] || { echo "  $lang: no $po/$lang.po"; continue; }
  # The fixed parts of every translation, split at its {arguments} and line breaks; the digits.
  "$py" - "$po/$lang.po" "$tmp/$lang.txt" <<'PY'
import json, re, sys
text = open(sys.argv[1], encoding="utf-8").read()
parts = []
for m in re.finditer(r'^msgstr(?:\[\d+\])? (".*")$', text, re.M):
    s = json.loads(m.group(1))
    if s and "Project-Id-Version" not in s:
        parts += [p for p in re.split(r"\{[A-Za-z_]+\}|\n", s) if p.strip()]
open(sys.argv[2], "w", encoding="utf-8").write("\n".join(parts + list("0123456789")) + "\n")
PY
  rtl=""
  [ "$lang" = ar ] && rtl=--rtl
  build/release/tools/shape_text --lang "$lang" $rtl --font "$noto/NotoSans$script-Bold.ttf" \
    --font "$noto/NotoSans-Bold.ttf" --lines "$tmp/$lang.txt" --glyph-ids "$tmp/$lang.ids" \
    --words "$tmp/$lang.words"
  glyphs=$(wc -l < "$tmp/$lang.ids")
  "$py" -m fontTools.subset "$noto/NotoSans$script-Bold.ttf" --text-file="$tmp/$lang.txt" \
    --layout-features='*' --no-hinting --desubroutinize --name-IDs='' \
    --drop-tables+=DSIG,gasp,name,post --output-file="$tmp/$lang.ttf" 2>/dev/null
  "$py" - "$tmp/$lang.ttf" <<'PY'
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._g_l_y_f import Glyph
f = TTFont(sys.argv[1])
for g in f.getGlyphOrder():
    f["glyf"].glyphs[g] = Glyph()  # shaping reads no outline
f.save(sys.argv[1])
PY
  table=$(gz "$tmp/$lang.words") tables=$(gz "$tmp/$lang.ttf")
  needsBidi=0
  [ "$lang" = ar ] && needsBidi=$bidi
  printf '  %s: %3d glyphs | run time: font tables %6d | build time: words %6d%s\n' "$lang" \
    "$glyphs" "$tables" "$table" "$([ "$needsBidi" -gt 0 ] && echo " + FriBiDi $bidi")"
done
printf 'Once for the first such language: run time %d (module); build time: none for hi/bn, %d for ar\n' \
  "$shaper" "$bidi"
