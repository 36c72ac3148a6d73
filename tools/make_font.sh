#!/usr/bin/env bash
# Regenerates assets/fonts/DejaVuSans-Bold-Subset.ttf from Debian's fonts-dejavu-core (python3-fonttools),
# the source that tools/bake_font.cpp bakes into the atlas the game reads.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
src=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
out="$here/assets/fonts/DejaVuSans-Bold-Subset.ttf"
[ -f "$src" ] || { echo "make_font.sh: $src not found (apt-get install fonts-dejavu-core)" >&2; exit 1; }

# Debian's fonttools lives under the system Python, which may not be the first python3 on PATH.
py=""
for cand in python3 /usr/bin/python3; do
  if command -v "$cand" >/dev/null 2>&1 && "$cand" -c "import fontTools.subset" 2>/dev/null; then
    py="$cand"
    break
  fi
done
[ -n "$py" ] || { echo "make_font.sh: fontTools not found (apt-get install python3-fonttools)" >&2; exit 1; }

# Printable ASCII, plus a few symbols: middle dot, times, dashes, bullet, ellipsis, arrows, stars.
unicodes="U+0020-007E,U+00B7,U+00D7,U+2013,U+2014,U+2022,U+2026,U+2190-2193,U+2605,U+2606"
"$py" -m fontTools.subset "$src" --output-file="$out" --unicodes="$unicodes" \
  --layout-features='kern' --no-hinting --desubroutinize --name-IDs='0,1,2,3,4,5,6' \
  --drop-tables+=FFTM,GDEF,GSUB,MATH
cp /usr/share/doc/fonts-dejavu-core/copyright "$here/assets/fonts/LICENSE-DejaVu.txt"
echo "wrote $out ($(wc -c <"$out") bytes)"
echo "now bake the glyph atlas the game reads: cmake --build build/release --target font_atlas"
