#!/usr/bin/env bash
# Builds the Debian package of the desktop game: build/package/crossboard_VERSION_ARCH.deb.
# Install it with: sudo apt install ./build/package/crossboard_*.deb
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"
bash scripts/install-deps.sh package
cmake --preset package -S "$ROOT" >/dev/null
cmake --build --preset package -j "$JOBS" --target crossboard
rm -f build/package/crossboard_*.deb
(cd build/package && cpack -G DEB >/dev/null)
deb="$(ls build/package/crossboard_*.deb)"
echo "$deb"
