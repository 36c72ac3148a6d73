#!/usr/bin/env bash
# Replaces the README's screenshots in docs/ with fresh ones: the window's (menu, board, pass,
# completed) from the end-to-end window test under a virtual display, the page's (web-*.png) from
# the browser test in chromium. Test runs write their screenshots under build/ and leave docs/
# alone; this is the command that changes the committed ones. A failing test changes nothing.
# Usage: refresh-docs.sh [--web | --window]   (default: both)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

web=1
window=1
case "${1:-}" in
  "") ;;
  --web) window=0 ;;
  --window) web=0 ;;
  -h|--help) sed -n '2,6p' "$0" | sed 's/^# //'; exit 0 ;;
  *) echo "refresh-docs.sh: unknown option '$1' (expected --web or --window)" >&2; exit 2 ;;
esac

bash scripts/install-deps.sh all
if [ $window -eq 1 ]; then
  ensure_display
  build_preset release
  stage "window screenshots" env CROSSBOARD_UPDATE_DOCS=1 ctest --preset release -R '^EndToEnd\.' --output-on-failure
fi

if [ $web -eq 1 ]; then
  (cd web/test && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
  bash scripts/web.sh --build-only
  shots="$ROOT/build/web-shots"
  rm -rf "$shots"
  (cd web/test && stage "page screenshots" env CROSSBOARD_SHOTS_DIR="$shots" node --test page.test.mjs)
  cp "$shots"/web-*.png docs/
  echo "docs/: $(cd "$shots" && ls web-*.png | tr '\n' ' ')"
fi
