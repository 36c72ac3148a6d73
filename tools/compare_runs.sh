#!/usr/bin/env bash
# Runs two builds of crossboard through the same headless work and says whether every output is
# the same byte for byte: each script of the fuzz corpus and regressions, long matches of 2, 3
# and 4 players, and simulator and storm summaries, all with fixed seeds. Used to show that a
# change of structure changed nothing a run can see.
#
#   tools/compare_runs.sh BASE_BIN NEW_BIN [--assets-base DIR] [--assets-new DIR] [--turns N]
#                         [--keep DIR]
#
# Each binary reads the assets named for it (default: this repository's assets/); --turns is a
# long match's turns a player (150); --keep DIR keeps every output there. Exit status 0 when
# identical, 1 on the first difference (shown), 2 for a bad command line.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../scripts/common.sh"  # ROOT, match_script

usage() {
  echo "usage: $0 BASE_BIN NEW_BIN [--assets-base DIR] [--assets-new DIR] [--turns N] [--keep DIR]" >&2
  exit 2
}
[ $# -ge 2 ] || usage
BASE="$1"
NEW="$2"
shift 2
ASSETS_BASE="$ROOT/assets"
ASSETS_NEW="$ROOT/assets"
TURNS=150
KEEP=""
while [ $# -gt 0 ]; do
  case "$1" in
    --assets-base) [ $# -ge 2 ] || usage; ASSETS_BASE="$2"; shift 2 ;;
    --assets-new) [ $# -ge 2 ] || usage; ASSETS_NEW="$2"; shift 2 ;;
    --turns) [ $# -ge 2 ] || usage; TURNS="$2"; shift 2 ;;
    --keep) [ $# -ge 2 ] || usage; KEEP="$2"; shift 2 ;;
    *) usage ;;
  esac
done
for b in "$BASE" "$NEW"; do
  [ -x "$b" ] || { echo "$0: not an executable: $b" >&2; exit 2; }
done
for a in "$ASSETS_BASE" "$ASSETS_NEW"; do
  [ -d "$a/scenes" ] || { echo "$0: no scenes/ in assets folder: $a" >&2; exit 2; }
done
case "$TURNS" in '' | *[!0-9]*) usage ;; esac

if [ -n "$KEEP" ]; then
  OUT="$KEEP"
  rm -rf "$OUT/base" "$OUT/new" "$OUT/scripts"
else
  OUT="$(mktemp -d)"
  trap 'rm -rf "$OUT"' EXIT
fi
mkdir -p "$OUT/base" "$OUT/new" "$OUT/scripts"

# A long match: every turn rolls, taps the middle of the screen and tries each token, then dumps.
# More players take more turns to reach the end: TURNS a player, enough for the game-over screen.
match_script two_player $((TURNS * 2)) >"$OUT/scripts/long-2.txt"
match_script three_player $((TURNS * 3)) >"$OUT/scripts/long-3.txt"
match_script four_player $((TURNS * 4)) >"$OUT/scripts/long-4.txt"

# name|arguments (after the binary and --assets); {S} is a script's path.
declare -a RUNS=()
for f in "$ROOT"/fuzz/corpus/script/* "$ROOT"/fuzz/regressions/script/*; do
  case "$f" in *.expect | *.md) continue ;; esac
  [ -f "$f" ] || continue
  rel="${f#"$ROOT"/fuzz/}"
  for seed in 1 77; do
    RUNS+=("script ${rel} seed $seed|--headless --seed $seed --script $f")
  done
done
for p in 2 3 4; do
  RUNS+=("long match, $p players|--headless --seed $((1000 + p)) --script $OUT/scripts/long-$p.txt")
  RUNS+=("simulate, $p players|--simulate 40 --players $p --seed $((2000 + p))")
  RUNS+=("storm, $p players|--simulate 6 --storm --players $p --seed $((3000 + p))")
done

# Writes one run's stdout, stderr and exit status to DIR/N.{out,err,rc}. The summaries' rate
# depends on the machine, so it is left out.
run_one() {
  local bin="$1" assets="$2" dir="$3" i="$4" args="$5"
  # shellcheck disable=SC2086
  "$bin" --assets "$assets" $args </dev/null >"$dir/$i.raw" 2>"$dir/$i.rawerr"
  echo $? >"$dir/$i.rc"
  sed -E 's/, matches a second [0-9.]+//' "$dir/$i.raw" >"$dir/$i.out"
  # A failure's script goes to a file of its own whose name the system makes up.
  sed -E 's/(failure-[0-9]+)-[A-Za-z0-9]+\.txt/\1-XXXXXX.txt/' "$dir/$i.rawerr" >"$dir/$i.err"
  rm -f "$dir/$i.raw" "$dir/$i.rawerr"
}

status=0
for i in "${!RUNS[@]}"; do
  name="${RUNS[$i]%%|*}"
  args="${RUNS[$i]#*|}"
  run_one "$BASE" "$ASSETS_BASE" "$OUT/base" "$i" "$args" &
  run_one "$NEW" "$ASSETS_NEW" "$OUT/new" "$i" "$args" &
  wait
  for kind in rc out err; do
    if ! cmp -s "$OUT/base/$i.$kind" "$OUT/new/$i.$kind"; then
      echo "DIFFERENT: $name ($kind): $args"
      diff "$OUT/base/$i.$kind" "$OUT/new/$i.$kind" | head -n 20
      status=1
      break 2
    fi
  done
done
if [ $status -eq 0 ]; then
  bytes=$(cat "$OUT"/base/*.out "$OUT"/base/*.err | wc -c)
  echo "identical: ${#RUNS[@]} runs ($bytes bytes of output, exit statuses too)"
fi
exit $status
