#!/usr/bin/env bash
# Reliability stages: fuzzing (bounded), the soak of simulated matches, tap storms and determinism
# across runs and builds. QUICK=1 for a shorter local run; SEED=N repeats a run's seeds.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

QUICK="${QUICK:-0}"
if [ "$QUICK" = 1 ]; then
  FUZZ_SECONDS="${FUZZ_SECONDS:-15}"
  SOAK="${SOAK:-700}"            # matches per player count, release build
  SOAK_ASAN="${SOAK_ASAN:-10}"   # matches per player count, sanitizer build
  STORMS="${STORMS:-20}"         # storms per player count, release build
  STORMS_ASAN="${STORMS_ASAN:-3}"
  TURNS="${TURNS:-60}"           # turns of the determinism script
else
  FUZZ_SECONDS="${FUZZ_SECONDS:-60}"
  SOAK="${SOAK:-10000}"
  SOAK_ASAN="${SOAK_ASAN:-150}"
  STORMS="${STORMS:-350}"
  STORMS_ASAN="${STORMS_ASAN:-10}"
  TURNS="${TURNS:-300}"
fi
# Seeds change from run to run and are printed; SEED=N runs the same ones again.
SEED="${SEED:-$(($(date +%s) % 100000000))}"
# The shared preset builds, brought up to date here unless other binaries are named.
OWN_RELEASE="${RELEASE:-}"
OWN_ASAN="${ASAN:-}"
RELEASE="${RELEASE:-$ROOT/build/release/crossboard}"
ASAN="${ASAN:-$ROOT/build/asan/crossboard}"
FUZZ_DIR="$ROOT/build/fuzz"
LOGS="$ROOT/build/reliability-logs"
rm -rf "$LOGS"
mkdir -p "$LOGS"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

start=$SECONDS
fail=0
run() { stage "$@" || fail=1; }

# ---- builds: the shared presets (a no-op after test.sh built them) and the clang fuzz build ----
builds() {
  [ -n "$OWN_RELEASE" ] || build_preset release || return 1
  [ -n "$OWN_ASAN" ] || build_preset asan || return 1
  build_fuzz
}
run "build (release, sanitizers, clang fuzz targets)" builds
if [ $fail -ne 0 ]; then
  echo "FAILED: the builds"
  exit 1
fi

# Runs the queued commands, at most $JOBS at a time; each writes LOGS/<name>.out and .err, and
# the .out is shown unless the first argument is "quiet". Non-zero when any command failed.
declare -a QUEUE_NAMES=() QUEUE_CMDS=()
queue() { QUEUE_NAMES+=("$1"); shift; QUEUE_CMDS+=("$*"); }
drain() {
  local show="${1:-show}"
  local -a pids=()
  local i status=0
  for i in "${!QUEUE_NAMES[@]}"; do
    while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n; done
    bash -c "set -o pipefail; ${QUEUE_CMDS[$i]}" >"$LOGS/${QUEUE_NAMES[$i]}.out" 2>"$LOGS/${QUEUE_NAMES[$i]}.err" &
    pids[$i]=$!
  done
  for i in "${!pids[@]}"; do
    if ! wait "${pids[$i]}"; then
      status=1
      echo "FAILED: ${QUEUE_NAMES[$i]}: ${QUEUE_CMDS[$i]}"
      head -c 4000 "$LOGS/${QUEUE_NAMES[$i]}.err"
    fi
    [ "$show" = quiet ] || cat "$LOGS/${QUEUE_NAMES[$i]}.out"
  done
  QUEUE_NAMES=()
  QUEUE_CMDS=()
  return $status
}

# ---- fuzzing: each target for a bounded time, from the seed corpus and the regression inputs ----
fuzz() {
  local name status=0
  for name in scene script; do
    local work="$LOGS/corpus-$name"
    mkdir -p "$work"
    local extra=""
    [ "$name" = script ] && extra="-max_len=2048 -dict='$ROOT/fuzz/script.dict'"
    # New inputs go to the first folder; the committed ones are only read.
    queue "fuzz-$name" "'$FUZZ_DIR/fuzz/fuzz_$name' -max_total_time=$FUZZ_SECONDS -timeout=30 \
      -print_final_stats=1 -artifact_prefix='$LOGS/$name-' $extra '$work' \
      '$ROOT/fuzz/corpus/$name' '$ROOT/fuzz/regressions/$name' 2>&1 | tail -n 200 >&2; \
      exit \${PIPESTATUS[0]}"
  done
  drain || status=1
  for name in scene script; do
    local log="$LOGS/fuzz-$name.err"
    local execs added
    execs="$(awk '/stat::number_of_executed_units/ {print $2}' "$log")"
    added="$(awk '/stat::new_units_added/ {print $2}' "$log")"
    echo "fuzz $name: ${execs:-0} inputs tried in $FUZZ_SECONDS s ($(( ${execs:-0} / FUZZ_SECONDS )) a second), ${added:-0} new inputs kept in $LOGS/corpus-$name"
    if ls "$LOGS/$name-"* >/dev/null 2>&1; then
      echo "fuzz $name: crash inputs: $(ls "$LOGS/$name-"*)"
      status=1
    fi
  done
  return $status
}
run "fuzzing (${FUZZ_SECONDS} s a target)" fuzz

# ---- soak: whole simulated matches over the three player counts, release and sanitizers ----
soak() {
  local p
  for p in 2 3 4; do
    queue "soak-$p" "'$RELEASE' --simulate $SOAK --players $p --seed $((SEED + p * 100000000))"
    queue "soak-asan-$p" "'$ASAN' --simulate $SOAK_ASAN --players $p --seed $((SEED + p * 100000000 + 50000))"
  done
  drain
}
echo "seeds from $SEED (SEED=$SEED repeats them)"
run "soak ($SOAK matches a player count, $SOAK_ASAN more under the sanitizers)" soak

# ---- tap storms ----
storms() {
  local p
  for p in 2 3 4; do
    queue "storm-$p" "'$RELEASE' --simulate $STORMS --storm --players $p --seed $((SEED + (p + 3) * 100000000))"
    queue "storm-asan-$p" "'$ASAN' --simulate $STORMS_ASAN --storm --players $p --seed $((SEED + (p + 3) * 100000000 + 50000))"
    # The aid's own taps in the storm: its script must switch it on to replay them.
    queue "storm-auto-$p" "'$RELEASE' --simulate $STORMS --storm --auto-move --players $p --seed $((SEED + (p + 3) * 100000000 + 70000))"
  done
  drain
}
run "tap storms ($STORMS a player count and as many with --auto-move, $STORMS_ASAN more under the sanitizers)" storms

# ---- determinism: one seed and script, two runs and three builds, the same dumps byte for byte ----
determinism() {
  local script="$LOGS/determinism-script.txt" status=0 seed=$((SEED + 900000000))
  match_script four_player "$TURNS" >"$script"
  local -a builds=("release:$RELEASE" "release-again:$RELEASE" "asan:$ASAN")
  [ -x "$FUZZ_DIR/crossboard" ] && builds+=("clang-asan:$FUZZ_DIR/crossboard")
  local b name bin
  for b in "${builds[@]}"; do
    name="${b%%:*}"
    bin="${b#*:}"
    queue "dumps-$name" "'$bin' --headless --seed $seed --script '$script'"
    queue "storm-$name" "'$bin' --simulate 2 --storm --players 3 --seed $seed | sed 's/, matches a second [0-9.]*//'"
    queue "simulate-$name" "'$bin' --simulate 5 --players 4 --seed $seed | sed 's/, matches a second [0-9.]*//'"
  done
  drain quiet || status=1
  for b in "${builds[@]:1}"; do
    name="${b%%:*}"
    local kind
    for kind in dumps storm simulate; do
      if ! cmp -s "$LOGS/$kind-release.out" "$LOGS/$kind-$name.out"; then
        echo "FAILED: $kind differ between release and $name:"
        diff "$LOGS/$kind-release.out" "$LOGS/$kind-$name.out" | head -c 2000
        status=1
      fi
    done
  done
  local dumps
  dumps="$(grep -c '^{' "$LOGS/dumps-release.out")"
  echo "determinism: $TURNS turns, $dumps dumps ($(wc -c <"$LOGS/dumps-release.out") bytes), a storm and five matches the same across ${#builds[@]} runs (${builds[*]%%:*})"
  [ "$dumps" -eq "$TURNS" ] || { echo "FAILED: expected $TURNS dumps"; status=1; }
  return $status
}
run "determinism (runs and builds)" determinism

# ---- figures ----
sum() { cat "$LOGS"/$1.out 2>/dev/null | awk -v k="$2" '{for (i = 1; i < NF; i++) if ($i == k) s += $(i + 1)} END {print s + 0}'; }
matches="$(sum 'soak-*' matches)"
storms_run="$(sum 'storm-[0-9]*' matches)"
storms_asan="$(sum 'storm-asan-*' matches)"
storms_auto="$(sum 'storm-auto-*' matches)"
moves="$(sum 'soak-*' moves)"
fuzzed="$(awk '/number_of_executed_units/ {s += $2} END {print s + 0}' "$LOGS"/fuzz-*.err)"
echo "figures: matches played $matches ($moves moves), storms run $((storms_run + storms_asan + storms_auto))," \
  "fuzz inputs tried $fuzzed; logs in $LOGS"

echo "==> reliability: $((SECONDS - start)) s"
if [ $fail -ne 0 ]; then
  echo "FAILED: a reliability stage above failed"
  exit 1
fi
echo "reliability stages passed"
