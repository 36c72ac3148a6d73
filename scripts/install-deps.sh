#!/usr/bin/env bash
# Installs the Debian packages that building, playing and testing need; shared by play.sh and test.sh.
# Usage: install-deps.sh [core|window|web|package|media|all]   (default: all; media is only for
# remaking web/awake.mp4, which is committed, so "all" leaves it out)
set -euo pipefail
what="${1:-all}"

core=(build-essential cmake ninja-build pkg-config nlohmann-json3-dev libstb-dev
      libgtest-dev libgmock-dev libbenchmark-dev python3 sox clang-format git
      libharfbuzz-dev libfribidi-dev gettext)
window=(libglfw3-dev libgles-dev libegl-dev libopenal-dev libopenal1 libgl1-mesa-dri
        xvfb xauth xdotool libx11-dev fonts-dejavu-core fonts-noto-core fonts-noto-cjk)
# The page is tested in chromium, Firefox ESR and WebKitGTK (its WebDriver drives MiniBrowser);
# Firefox runs audio only with an output device: pulseaudio gives it a null sink.
web=(emscripten chromium firefox-esr webkit2gtk-driver pulseaudio clang-14 libclang-rt-14-dev pngquant zopfli)
tests=(iproute2)  # ss: the page server's test reads its listen backlog
# The shaping test's references: HarfBuzz's and FriBiDi's own command-line tools, Noto's fonts.
tests+=(libharfbuzz-bin libfribidi-bin fonts-noto-core)
# The Debian package: dpkg-shlibdeps for its dependencies, and the checkers of what it installs.
package=(dpkg-dev file lintian desktop-file-utils appstream man-db)
media=(ffmpeg)  # web/make_awake_video.sh

pkgs=("${core[@]}")
# The machine image ships Node.js with npm bundled; Debian's nodejs is only a fallback.
command -v node >/dev/null 2>&1 || web+=(nodejs npm)
case "$what" in
  core) ;;
  window) pkgs+=("${window[@]}") ;;
  web) pkgs+=("${window[@]}" "${web[@]}") ;;
  package) pkgs+=("${window[@]}" "${package[@]}") ;;
  media) pkgs+=("${media[@]}") ;;
  all) pkgs+=("${window[@]}" "${web[@]}" "${tests[@]}" "${package[@]}") ;;
  *) echo "install-deps.sh: unknown set '$what' (expected core, window, web, package, media or all)" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
