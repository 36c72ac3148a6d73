#!/usr/bin/env bash
# Builds the Debian package of the desktop game: build/package/crossboard_VERSION_ARCH.deb.
# Install it with: sudo apt install ./build/package/crossboard_*.deb
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"
bash scripts/install-deps.sh package
# Debian's own flags for a package (hardening among them, bindnow and PIE too); given on every
# configure so that a kept build folder takes them as they are now.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"
cmake --preset package -S "$ROOT" -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build --preset package -j "$JOBS" --target crossboard
rm -f build/package/crossboard_*.deb
(cd build/package && cpack -G DEB >/dev/null)
deb="$(ls build/package/crossboard_*.deb)"
echo "$deb"
