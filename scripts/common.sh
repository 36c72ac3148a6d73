# Shared by play.sh and test.sh: where things are, and a timed stage runner.
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
JOBS="$(nproc 2>/dev/null || echo 2)"

stage() {
  local name="$1"
  shift
  local t0=$SECONDS
  echo "==> ${name}"
  "$@"
  local rc=$?
  echo "==> ${name}: $((SECONDS - t0)) s (exit ${rc})"
  return $rc
}

build_preset() {
  local preset="$1"
  cmake --preset "$preset" -S "$ROOT" >/dev/null && cmake --build --preset "$preset" -j "$JOBS"
}

# A virtual display for window tests when there is no real one.
ensure_display() {
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  export DISPLAY=:97
  if ! pgrep -f "Xvfb :97" >/dev/null 2>&1; then
    Xvfb :97 -screen 0 1280x1024x24 -nolisten tcp >/tmp/crossboard-xvfb.log 2>&1 &
    for _ in $(seq 50); do
      [ -e /tmp/.X11-unix/X97 ] && break
      sleep 0.1
    done
  fi
}
