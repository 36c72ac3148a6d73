#!/usr/bin/env bash
# Installs what the game needs, builds it and starts it in a window. Options go to the game
# (--window WxH, --fullscreen, --mute, --seed N, --record FILE); --web builds the browser version
# and serves it instead (--host ADDR, --port N).
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"
if [ "${1:-}" = "--web" ]; then
  shift
  exec bash scripts/web.sh "$@"
fi
bash scripts/install-deps.sh window
build_preset release >/dev/null
exec "$ROOT/build/release/crossboard" "$@"
