#!/usr/bin/env bash
# Whole-process figures against DESIGN.md's budgets and a bare GLFW window measured the same way
# in the same run. Takes about two minutes; not part of CI (CI runs the benchmarks' smoke mode).
# Usage: bench/measure.sh [BUILD_DIR]   (default build/perf; configure it with -DCMAKE_BUILD_TYPE=Release)
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="${1:-$ROOT/build/perf}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
GAME="$BUILD/crossboard"
BARE="$BUILD/bench/bare_window"
for f in "$GAME" "$BARE" "$BUILD/bench/board_bench" "$BUILD/bench/render_bench"; do
  [ -x "$f" ] || { echo "measure.sh: $f is missing; build $BUILD first (cmake --build $BUILD)" >&2; exit 2; }
done
for tool in Xvfb xdotool awk gzip strip taskset; do
  command -v "$tool" >/dev/null || { echo "measure.sh: needs $tool on PATH" >&2; exit 2; }
done

WORK="$(mktemp -d /tmp/crossboard-measure-XXXXXX)"
STARTED=()  # process ids this script started, ended on exit
cleanup() {
  for pid in "${STARTED[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${STARTED[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$WORK"
}
trap cleanup EXIT

TICK=$(getconf CLK_TCK)
CORE=$(( $(nproc) > 1 ? 1 : 0 ))  # headless runs pinned to one core
cpu_model=$(awk -F': ' '/^model name/ {print $2; exit}' /proc/cpuinfo)

echo "machine: $(nproc) cores, ${cpu_model:-unknown CPU}, $(uname -sr)"
echo "build:   $BUILD ($(awk -F= '/^CMAKE_BUILD_TYPE:/ {print $2}' "$BUILD/CMakeCache.txt"))"
echo

# ---- a private X server (Mesa's llvmpipe draws) ----
display=""
for n in $(seq 90 99); do
  if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then display=":$n"; break; fi
done
[ -n "$display" ] || { echo "measure.sh: no free X display number in :90-:99" >&2; exit 1; }
Xvfb "$display" -screen 0 1440x1440x24 -nolisten tcp >"$WORK/xvfb.log" 2>&1 &
STARTED+=($!)
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY="$display"
unset WAYLAND_DISPLAY

median() { sort -g | awk '{v[NR]=$1} END {if (NR % 2) print v[(NR+1)/2]; else print (v[NR/2]+v[NR/2+1])/2}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a / b; else print "n/a"}'; }
verdict() { awk -v v="$1" -v lim="$2" 'BEGIN {print (v <= lim) ? "met" : "NOT met"}'; }
SUMMARY=()
row() { SUMMARY+=("$(printf '%-44s %-24s %-14s %s' "$1" "$2" "$3" "$4")"); }

# ---- headless matches a second ----
echo "== headless matches through real taps (crossboard --simulate 200, one core, median of 3)"
for players in 2 3 4; do
  runs=()
  for _ in 1 2 3; do
    line=$(taskset -c "$CORE" "$GAME" --simulate 200 --players "$players" --seed 1)
    runs+=("$(sed -n 's/.*matches a second \([0-9.]*\).*/\1/p' <<<"$line")")
  done
  m=$(printf '%s\n' "${runs[@]}" | median)
  echo "  $players players: ${runs[*]} -> $m a second"
  [ "$players" = 4 ] && row "headless 4-player matches a second" "$m" ">= 200" \
    "$(awk -v v="$m" 'BEGIN {print (v >= 200) ? "met" : "NOT met"}') ($(ratio "$m" 200) x budget)"
  [ "$players" != 4 ] && row "headless $players-player matches a second" "$m" "-" "-"
done
echo

# ---- one animated frame: engine and renderer ----
echo "== one animated frame"
"$BUILD/bench/board_bench" --benchmark_filter='BoardFrame|BoardLoad' --benchmark_min_time=0.3 \
  --benchmark_format=csv 2>/dev/null >"$WORK/board.csv"
engine_ns=$(awk -F, '/BM_BoardFrameDuringMove/ {print $3}' "$WORK/board.csv")
load_us=$(awk -F, '/BM_BoardLoad/ {print $3}' "$WORK/board.csv")
echo "  engine step of the board during a move: $engine_ns ns; a board load: $load_us us"
"$BUILD/bench/render_bench" --benchmark_min_time=0.5 --benchmark_format=csv 2>/dev/null >"$WORK/render.csv" || true
finished_us=$(awk -F, '/BM_RenderFrameFinished/ {print $3}' "$WORK/render.csv")
finished_cpu_us=$(awk -F, '/BM_RenderFrameFinished/ {print $4}' "$WORK/render.csv")
submit_us=$(awk -F, '/BM_RenderFrameSubmit/ {print $4}' "$WORK/render.csv")
LP_NUM_THREADS=0 "$BUILD/bench/render_bench" --benchmark_filter=Finished --benchmark_min_time=0.5 \
  --benchmark_format=csv 2>/dev/null >"$WORK/render1.csv" || true
single_us=$(awk -F, '/BM_RenderFrameFinished/ {print $3}' "$WORK/render1.csv")
echo "  renderer, drawn and finished (llvmpipe threads): ${finished_us:-?} us real, ${finished_cpu_us:-?} us on the drawing thread"
echo "  renderer, submitted only: ${submit_us:-?} us CPU"
echo "  renderer, drawn and finished with llvmpipe on one thread (all of it CPU): ${single_us:-?} us"
frame_ms=$(awk -v e="$engine_ns" -v r="${submit_us:-0}" 'BEGIN {printf "%.3f", e / 1e6 + r / 1e3}')
row "CPU per animated frame (engine + GL submit)" "$frame_ms ms" "< 2 ms" "$(verdict "$frame_ms" 2)"
sw_ms=$(awk -v e="$engine_ns" -v r="${single_us:-0}" 'BEGIN {printf "%.3f", e / 1e6 + r / 1e3}')
row "  same, llvmpipe rasterising on one core" "$sw_ms ms" "< 2 ms" "$(verdict "$sw_ms" 2) (software GL)"
echo

# ---- start to first frame ----
# Both at the size the budget is measured at; nine rounds, each starting the game muted, the bare
# window and the game with audio one after another, so drift in the machine's load hits all alike.
SIZE=720x1280
echo "== start to first frame in the window ($SIZE, exec to exit with CROSSBOARD_EXIT_AFTER_FIRST_FRAME=1, median of 9 interleaved)"
start_ms() {
  local t0=$EPOCHREALTIME
  CROSSBOARD_EXIT_AFTER_FIRST_FRAME=1 "$@" >/dev/null 2>&1
  local t1=$EPOCHREALTIME
  awk -v a="$t0" -v b="$t1" 'BEGIN {printf "%.1f\n", (b - a) * 1000}'
}
start_ms "$GAME" --mute --window "$SIZE" >/dev/null  # a first start fills the disk caches
start_ms "$BARE" "$SIZE" >/dev/null
mute_runs=() bare_runs=() audio_runs=()
for _ in $(seq 9); do
  mute_runs+=("$(start_ms "$GAME" --mute --window "$SIZE")")
  bare_runs+=("$(start_ms "$BARE" "$SIZE")")
  audio_runs+=("$(start_ms "$GAME" --window "$SIZE")")
done
game_mute_ms=$(printf '%s\n' "${mute_runs[@]}" | median)
bare_ms=$(printf '%s\n' "${bare_runs[@]}" | median)
game_ms=$(printf '%s\n' "${audio_runs[@]}" | median)
echo "  game muted: ${mute_runs[*]} -> $game_mute_ms ms"
echo "  bare window: ${bare_runs[*]} -> $bare_ms ms"
echo "  game with audio (no device here): ${audio_runs[*]} -> $game_ms ms"
limit=$(awk -v b="$bare_ms" 'BEGIN {printf "%.1f", b * 1.2}')
row "start to first frame (muted)" "$game_mute_ms ms" "1.2 x bare = $limit ms" \
  "$(verdict "$game_mute_ms" "$limit") ($(ratio "$game_mute_ms" "$bare_ms") x bare window, $bare_ms ms)"
row "  the same with audio (no device)" "$game_ms ms" "-" "$(ratio "$game_ms" "$bare_ms") x bare window"
echo

# ---- a still board: CPU and memory for 10 s ----
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }
# Starts "$@" in the window, waits 3 s (with CLICK=X,Y set: clicks there in window coordinates,
# then waits 3 s more), then reports "cpu_percent rss_kb" over the next 10 s.
still() {
  "$@" >"$WORK/still.log" 2>&1 &
  local pid=$!
  STARTED+=("$pid")
  sleep 3
  kill -0 "$pid" 2>/dev/null || { echo "measure.sh: $1 ended early: $(head -c 300 "$WORK/still.log")" >&2; echo "n/a n/a"; return; }
  if [ -n "${CLICK:-}" ]; then
    local wid; wid=$(xdotool search --onlyvisible --pid "$pid" | head -1)
    xdotool mousemove --window "$wid" "${CLICK%,*}" "${CLICK#*,}" click 1
    sleep 3
  fi
  local a; a=$(ticks "$pid")
  sleep 10
  local b; b=$(ticks "$pid")
  local rss; rss=$(rss_kb "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  awk -v a="$a" -v b="$b" -v t="$TICK" -v r="$rss" 'BEGIN {printf "%.2f %d\n", (b - a) / t / 10 * 100, r}'
}
echo "== nothing moving for 10 s (the main menu; the board after a click on four players)"
read -r game_cpu game_rss < <(still "$GAME" --mute --window "$SIZE")
# The menu's four-player button, at (360, 840) of the 720 x 1280 screen and window.
read -r board_cpu board_rss < <(CLICK=360,840 still "$GAME" --mute --window "$SIZE" --record "$WORK/board.rec")
grep -q "press four_player" "$WORK/board.rec" || echo "  (the click did not reach the four-player button: the board figure is the menu's)"
read -r bare_cpu bare_rss < <(still "$BARE" "$SIZE")
echo "  game menu: $game_cpu% of a core, $((game_rss / 1024)) MB resident"
echo "  game board: $board_cpu% of a core, $((board_rss / 1024)) MB resident"
echo "  bare window: $bare_cpu% of a core, $((bare_rss / 1024)) MB resident"
row "CPU while nothing moves (board)" "$board_cpu %" "< 0.3 %" \
  "$(awk -v v="$board_cpu" 'BEGIN {print (v < 0.3) ? "met" : "NOT met"}') (bare window $bare_cpu %)"
echo

# ---- resident memory during a match in the window ----
echo "== resident memory while a scripted match plays in the window (red moves by sixes, ~25 s)"
{
  echo "press four_player"
  echo "dice 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6 6"
  for _ in 1 2 3 4 5 6 7 8; do printf 'press DiceRoll\nsettle\npress redPlayerI_UI\nsettle\n'; done
} >"$WORK/match.txt"
"$GAME" --script "$WORK/match.txt" --seed 1 --mute --window "$SIZE" >"$WORK/match.log" 2>&1 &
pid=$!
STARTED+=("$pid")
peak=0
t0=$EPOCHREALTIME
c0=$(ticks "$pid" 2>/dev/null || echo 0)
c1=$c0
while kill -0 "$pid" 2>/dev/null; do
  r=$(rss_kb "$pid" 2>/dev/null || echo 0)
  [ "${r:-0}" -gt "$peak" ] && peak=$r
  c=$(ticks "$pid" 2>/dev/null || echo "$c1")
  c1=$c
  sleep 0.2
  [ "$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN {print (b - a > 60)}')" = 1 ] && { kill "$pid"; break; }
done
wait "$pid" 2>/dev/null || true
secs=$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN {printf "%.1f", b - a}')
match_cpu=$(awk -v a="$c0" -v b="$c1" -v t="$TICK" -v s="$secs" 'BEGIN {printf "%.1f", (b - a) / t / s * 100}')
over=$(( (peak - bare_rss) / 1024 ))
echo "  peak $((peak / 1024)) MB resident over $secs s, $match_cpu% of a core (muted; llvmpipe's threads included)"
echo "  bare window: $((bare_rss / 1024)) MB; difference $over MB"
row "resident memory above a bare window (match)" "$over MB" "<= 20 MB" \
  "$(verdict "$over" 20) ($((peak / 1024)) MB vs $((bare_rss / 1024)) MB)"
# Headless peak: the kernel's high-water mark, read until the run ends.
"$GAME" --simulate 50 --players 4 >/dev/null &
pid=$!
STARTED+=("$pid")
headless_rss=0
while kill -0 "$pid" 2>/dev/null; do
  h=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  [ "${h:-0}" -gt "$headless_rss" ] && headless_rss=$h
  sleep 0.02
done
wait "$pid" 2>/dev/null || true
echo "  headless, 50 four-player matches: $((headless_rss / 1024)) MB peak resident"
echo

# ---- sizes ----
echo "== sizes"
strip -o "$WORK/crossboard.stripped" "$GAME"
strip -o "$WORK/bare.stripped" "$BARE"
bin=$(stat -c%s "$WORK/crossboard.stripped")
bare_bin=$(stat -c%s "$WORK/bare.stripped")
echo "  crossboard stripped: $bin bytes; bare window stripped: $bare_bin bytes (both link the system's shared libraries)"
row "native binary, stripped" "$((bin / 1024)) KB" "2048 KB" "$(verdict "$bin" 2097152)"
DIST="$ROOT/web/dist"
if compgen -G "$DIST/*" >/dev/null; then
  total=0
  for f in "$DIST"/*; do
    [ -f "$f" ] || continue
    n=$(gzip -9c "$f" | wc -c)
    total=$((total + n))
    printf '  %-24s %9d bytes, %8d gzip\n' "$(basename "$f")" "$(stat -c%s "$f")" "$n"
  done
  echo "  all files: $total bytes gzip ($(date -r "$DIST" '+built %Y-%m-%d %H:%M'))"
  row "browser build, all files, gzip" "$((total / 1024)) KB" "200 KB" "$(verdict "$total" 204800)"
  # The page's first frame in chromium, local and throttled (needs web/test's npm packages).
  if [ -d "$ROOT/web/test/node_modules/playwright-core" ] && command -v node >/dev/null; then
    node "$ROOT/bench/page_first_frame.mjs" 7 | tee "$WORK/page.txt" | sed 's/^/  /'
    for kind in local throttled; do
      ms=$(sed -n "s/.*$kind: median \([0-9]*\) ms.*/\1/p" "$WORK/page.txt")
      lim=$([ "$kind" = local ] && echo 1000 || echo 2000)
      row "page first frame, $kind" "${ms:-?} ms" "< $lim ms" "$(verdict "${ms:-99999}" "$lim")"
    done
  fi
else
  echo "  no browser build in web/dist (scripts/web.sh --build-only makes it)"
  row "browser build, all files, gzip" "not built" "300 KB" "not measured"
fi
echo

echo "== summary (figure, this run, budget, verdict)"
printf '%s\n' "${SUMMARY[@]}"
