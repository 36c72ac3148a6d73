#!/usr/bin/env bash
# The README's pictures of the game in other languages: the board mid-match, How to play and the
# game-completed screen, each taken in a real window on a phone-sized screen.
# Usage: tools/language_shots.sh [LANG...]   (default: de ru zh-Hans hi bn ar); writes docs/LANG-*.png
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"
cd "$ROOT"
game=build/release/crossboard
[ -x "$game" ] || { echo "build the game first: cmake --build --preset release" >&2; exit 1; }
ensure_display
langs=("$@")
[ ${#langs[@]} -gt 0 ] || langs=(de ru zh-Hans hi bn ar)
for lang in "${langs[@]}"; do
  script="$(mktemp)"
  cat >"$script" <<SCRIPT
language $lang
press showRules
wait 0.5
screenshot docs/$lang-rules.png
press closeRules
press four_player
wait 0.3
place redPlayerI 12
place redPlayerII 30
place greenPlayerI 8
place bluePlayerI 40
place yellowPlayerI 3
dice 6
press DiceRoll
wait 1
screenshot docs/$lang-board.png
load "Main Menu"
press two_player
wait 0.3
place greenPlayerI 23
set totalRedInHouse 3
place redPlayerII 57
place redPlayerIII 57
place redPlayerIV 57
place redPlayerI 56
dice 1
press DiceRoll
wait 1
press redPlayerI_UI
settle
wait 2
screenshot docs/$lang-completed.png
SCRIPT
  "$game" --script "$script" --mute --window 390x844 --lang "$lang"
  rm -f "$script"
  echo "docs/$lang-rules.png docs/$lang-board.png docs/$lang-completed.png"
done
