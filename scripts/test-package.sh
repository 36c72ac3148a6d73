#!/usr/bin/env bash
# The desktop package's tests: it builds, passes lintian, desktop-file-validate and appstreamcli;
# unpacked into a scratch root, the installed program plays a script to the build's own dump,
# opens its window (a screenshot of the menu), tells the package's version, and a copy of it
# with no assets beside it says so and exits 1. `cmake --install` lays out bin/ and share/.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

fail() { echo "test-package: $*" >&2; exit 1; }
deb="$(bash scripts/package.sh | tail -n 1)"
[ -f "$deb" ] || fail "no package was made"
scratch="$(mktemp -d /tmp/crossboard-package-XXXXXX)"
trap 'rm -rf "$scratch"; stop_display' EXIT

echo "-- lintian"
lintian --fail-on error,warning "$deb"
echo "-- the package's dependencies resolve here"
apt-get install -s -q "./$deb" >"$scratch/apt.txt" || { cat "$scratch/apt.txt"; fail "apt cannot install $deb"; }
dpkg-deb -f "$deb" Depends | grep -q libglfw3 || fail "Depends lacks the linked GLFW: $(dpkg-deb -f "$deb" Depends)"

root="$scratch/root"
dpkg-deb -x "$deb" "$root"
echo "-- desktop-file-validate, appstreamcli validate"
desktop-file-validate "$root/usr/share/applications/crossboard.desktop"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
exec_line="$(sed -n 's/^Exec=//p' "$root/usr/share/applications/crossboard.desktop")"
installed="$root/usr/games/$exec_line"
[ -x "$installed" ] || fail "the menu entry runs '$exec_line', not in the package's /usr/games"

echo "-- --version is the package's version"
version="$(dpkg-deb -f "$deb" Version)"
got="$("$installed" --version)"
[ "$got" = "crossboard $version" ] || fail "--version says '$got', the package is $version"
grep -q "\"version\": \"$version\"" "$root/usr/share/crossboard/scenes/main-menu.json" ||
  fail "the menu's about line does not say version $version"
grep -q "release version=\"$version\"" "$root"/usr/share/metainfo/*.metainfo.xml ||
  fail "the AppStream metadata does not name release $version"

echo "-- the installed program, run from elsewhere, plays to the build's dump"
script='press three_player
dice 6 4 6 3 2 5
press DiceRoll
wait 1
press redPlayerI_UI
settle
press DiceRoll
wait 1
press redPlayerI_UI
settle
press DiceRoll
wait 1
settle
dump
'
(cd / && printf '%s' "$script" | "$installed" --headless --script - --seed 5) >"$scratch/installed.json"
printf '%s' "$script" | build/package/crossboard --headless --script - --seed 5 >"$scratch/build.json"
cmp -s "$scratch/installed.json" "$scratch/build.json" ||
  fail "the installed program's dump differs from the build's ($scratch kept)"
[ -s "$scratch/installed.json" ] || fail "no dump"

echo "-- the installed program speaks the languages it carries"
for lang in de zh-Hans ar; do
  said="$(cd / && printf 'dump\n' | "$installed" --headless --script - --lang "$lang")"
  want="$(python3 -c 'import sys, re
po = open(sys.argv[1], encoding="utf-8").read()
m = re.search(r"\nmsgid \"Version \{version\}\"\nmsgstr \"(.*)\"\n", po)
print(m.group(1).replace("{version}", sys.argv[2]))' "po/$lang.po" "$version")"
  case "$said" in *"$want"*) ;; *) fail "--lang $lang: the menu does not say '$want'" ;; esac
done

echo "-- its window opens: a screenshot of the menu"
ensure_display || fail "no display for the window test"
printf 'wait 0.5\nscreenshot %s\n' "$scratch/menu.png" >"$scratch/shot.txt"
(cd / && "$installed" --script "$scratch/shot.txt" --mute --window 540x960)
python3 - "$scratch/menu.png" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
w, h = struct.unpack(">II", data[16:24])
idat, at = b"", 8
while at < len(data):
    n, kind = struct.unpack(">I4s", data[at:at + 8])
    if kind == b"IDAT":
        idat += data[at + 8:at + 8 + n]
    at += 12 + n
raw = zlib.decompress(idat)
assert (w, h) == (540, 960), (w, h)
# The menu draws its title, tokens and buttons: far more than the background's one colour.
colours = len(set(raw[i:i + 3] for i in range(1, len(raw) - 3, 97)))
assert colours > 8, "the window shows %d colours: nothing drawn" % colours
print("menu screenshot: %dx%d, %d colours sampled" % (w, h, colours))
PY

echo "-- a copy of the program with no assets says so and exits 1"
mkdir "$scratch/alone"
cp "$installed" "$scratch/alone/crossboard"
set +e
(cd "$scratch/alone" && ./crossboard --headless --script - </dev/null) 2>"$scratch/alone.txt"
status=$?
set -e
[ $status -eq 1 ] || fail "a program with no assets exited $status, not 1"
grep -q "no game assets" "$scratch/alone.txt" || fail "no message: $(cat "$scratch/alone.txt")"

echo "-- cmake --install lays out bin/ and share/crossboard/"
if [ -x build/release/crossboard ]; then
  cmake --install build/release --prefix "$scratch/prefix" >/dev/null
  [ -x "$scratch/prefix/bin/crossboard" ] || fail "cmake --install put no bin/crossboard"
  (cd / && printf '%s' "$script" | "$scratch/prefix/bin/crossboard" --headless --script - --seed 5) >"$scratch/prefix.json"
  cmp -s "$scratch/prefix.json" "$scratch/build.json" || fail "the bin/ program's dump differs"
else
  echo "   (no release build here: build it first to check the bin/ layout)"
fi
echo "package tests passed: $deb"
