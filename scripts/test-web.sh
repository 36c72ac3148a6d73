#!/usr/bin/env bash
# The browser stage of the tests: installs chromium, emscripten and playwright-core (from the
# committed lock file), builds the browser version and runs the page in chromium; then replays
# the same scripts natively and in WebAssembly and compares them (node --test).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

bash scripts/install-deps.sh web
# playwright-core only: it drives the chromium on PATH and downloads no browser.
(cd web/test && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
bash scripts/web.sh --build-only
NODE_PATH=/usr/share/nodejs cmake --build build/web --target crossboard_headless -j "$JOBS"
# The native program to compare with (the release build of the main test stage, when it ran).
cmake --preset release -S "$ROOT" >/dev/null
cmake --build --preset release --target crossboard -j "$JOBS"
cd web/test
node --test page.test.mjs app.test.mjs replay.test.mjs
