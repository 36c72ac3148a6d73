#!/usr/bin/env bash
# The browser stage of the tests: installs chromium, Firefox ESR, WebKitGTK's driver, emscripten
# and the npm clients (from the committed lock file), builds the browser version and runs the
# page in chromium, then the shared scenarios in all three engines under Xvfb; then replays the
# same scripts natively and in WebAssembly and compares them (node --test).
# CROSSBOARD_ENGINES=firefox (or webkit, chromium, a comma list) runs the shared scenarios in
# those engines alone, with chromium's own page tests only when chromium is named.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

bash scripts/install-deps.sh web
# playwright-core and puppeteer-core drive the browsers on PATH and download none.
(cd web/test && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
bash scripts/web.sh --build-only
NODE_PATH=/usr/share/nodejs cmake --build build/web --target crossboard_headless -j "$JOBS"
# The native program to compare with (the release build of the main test stage, when it ran).
cmake --preset release -S "$ROOT" >/dev/null
cmake --build --preset release --target crossboard -j "$JOBS"
ensure_display
ensure_silent_sink
cd web/test
case ",${CROSSBOARD_ENGINES:-chromium}," in
  *,chromium,*) node --test page.test.mjs app.test.mjs frames.test.mjs screen_reader.test.mjs replay.test.mjs languages.test.mjs engines.test.mjs ;;
  *) node --test engines.test.mjs ;;
esac
