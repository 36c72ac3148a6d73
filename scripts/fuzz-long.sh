#!/usr/bin/env bash
# A long fuzzing run of both targets side by side, each in libFuzzer's fork mode, with half the
# cores each: for hours rather than CI's minute. The corpus grows in build/fuzz-long/ from run to
# run; crash inputs land there too. Prints the inputs tried and the crashes of each target.
# Usage: fuzz-long.sh SECONDS [--jobs N] [--only scene|script]   (N: cores to use, default all)
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"

seconds="${1:-}"
case "$seconds" in ''|*[!0-9]*) echo "usage: fuzz-long.sh SECONDS [--jobs N]" >&2; exit 2 ;; esac
shift
cores="$JOBS"
targets=(scene script)
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) [ $# -ge 2 ] || { echo "fuzz-long.sh: --jobs needs a number" >&2; exit 2; }; cores="$2"; shift 2 ;;
    --only)
      case "${2:-}" in scene|script) targets=("$2") ;; *) echo "fuzz-long.sh: --only scene or script" >&2; exit 2 ;; esac
      shift 2 ;;
    *) echo "fuzz-long.sh: unknown option '$1' (expected --jobs N, --only scene|script)" >&2; exit 2 ;;
  esac
done
case "$cores" in ''|*[!0-9]*|0) echo "fuzz-long.sh: --jobs '$cores': expected a positive number" >&2; exit 2 ;; esac
per_target=$(( cores / ${#targets[@]} > 0 ? cores / ${#targets[@]} : 1 ))

# A build of its own, so that rebuilding build/fuzz does not swap the binaries under a run.
FUZZ_DIR="$ROOT/build/fuzz-long/build"
OUT="$ROOT/build/fuzz-long"
mkdir -p "$OUT"
build_fuzz >/dev/null || { echo "fuzz-long.sh: the fuzz build failed" >&2; exit 1; }
# The inputs run on a copy of the assets as they were built with: a checkout that changes under a
# long run would otherwise turn every input into a finding.
rm -rf "$OUT/assets"
cp -r "$ROOT/assets" "$OUT/assets"
export CROSSBOARD_ASSETS="$OUT/assets"

commit="$(git -C "$ROOT" rev-parse --short HEAD 2>/dev/null || echo unknown)"
echo "fuzz-long: ${targets[*]} for $seconds s, $per_target processes each, commit $commit, $(date -u '+%Y-%m-%d %H:%M UTC')"

pids=()
stop() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
}
trap 'stop; exit 130' INT TERM
for name in "${targets[@]}"; do
  mkdir -p "$OUT/corpus-$name" "$OUT/crashes-$name"
  extra=()
  [ "$name" = script ] && extra=(-max_len=2048 "-dict=$ROOT/fuzz/script.dict")
  # Fork mode runs the inputs in child processes and goes on after a crash, so one run counts
  # every crash it met; the first folder takes what is new.
  "$FUZZ_DIR/fuzz/fuzz_$name" -fork="$per_target" -ignore_crashes=1 -max_total_time="$seconds" \
    -timeout=30 -artifact_prefix="$OUT/crashes-$name/" "${extra[@]}" \
    "$OUT/corpus-$name" "$ROOT/fuzz/corpus/$name" "$ROOT/fuzz/regressions/$name" \
    >"$OUT/$name.log" 2>&1 &
  pids+=($!)
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
pids=()

for name in "${targets[@]}"; do
  # Fork mode's progress lines: "#EXECS: cov: ... oom/timeout/crash: A/B/C time: Ss ...".
  last="$(grep -E '^#[0-9]+: cov:' "$OUT/$name.log" | tail -n 1)"
  execs="$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$last")"
  rate="$(awk -v n="${execs:-0}" -v s="$seconds" 'BEGIN {printf "%d", n / s}')"
  faults="$(sed -n 's/.*oom\/timeout\/crash: \([0-9\/]*\).*/\1/p' <<<"$last")"
  crashes="$(find "$OUT/crashes-$name" -type f | wc -l)"
  echo "fuzz $name: ${execs:-0} inputs in $seconds s (${rate:-?} a second), oom/timeout/crash ${faults:-?}, $crashes crash inputs in $OUT/crashes-$name"
  [ "$crashes" -eq 0 ] || status=1
done
exit $status
