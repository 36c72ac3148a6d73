#!/usr/bin/env bash
# Builds the browser version (emscripten, into web/dist) and serves it, printing the address.
# Usage: web.sh [--host ADDR] [--port N] [--build-only]   (default 127.0.0.1:8080)
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

host=127.0.0.1
port=8080
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --host) [ $# -ge 2 ] || { echo "web.sh: --host needs an address" >&2; exit 2; }; host="$2"; shift 2 ;;
    --port) [ $# -ge 2 ] || { echo "web.sh: --port needs a number" >&2; exit 2; }; port="$2"; shift 2 ;;
    --build-only) serve=0; shift ;;
    -h|--help) sed -n '2,3p' "$0" | sed 's/^# //'; exit 0 ;;
    *) echo "web.sh: unknown option '$1' (expected --host ADDR, --port N, --build-only)" >&2; exit 2 ;;
  esac
done
case "$port" in ''|*[!0-9]*) echo "web.sh: --port '$port': expected a number" >&2; exit 2 ;; esac

bash scripts/install-deps.sh web
# Debian's emscripten runs its JS optimizer on node and needs Debian's node-acorn.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
if [ ! -f build/web/build.ninja ]; then
  emcmake cmake -S web -B build/web -G Ninja -DCMAKE_BUILD_TYPE=MinSizeRel -DCROSSBOARD_WERROR=ON >/dev/null
fi
cmake --build build/web -j "$JOBS"

echo "Page files (gzip -9):"
total=0
for f in web/dist/*; do
  [ -f "$f" ] || continue
  n=$(gzip -9c "$f" | wc -c)
  case "$(basename "$f")" in
    awake.*) note=" (only without Wake Lock or https)" ;;  # not on the first load elsewhere
    *) note=""; total=$((total + n)) ;;
  esac
  printf '  %-28s %8d bytes raw %8d bytes gzip%s\n' "$(basename "$f")" "$(stat -c%s "$f")" "$n" "$note"
done
printf '  %-28s %26d bytes gzip (budget 204800)\n' "all together" "$total"

[ $serve -eq 1 ] || exit 0
exec python3 web/serve.py --dir web/dist --host "$host" --port "$port"
