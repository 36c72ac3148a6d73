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

# The clang build of the libFuzzer targets (with the sanitizers), in $FUZZ_DIR.
build_fuzz() {
  if ! command -v clang++-14 >/dev/null; then
    echo "clang++-14 is missing: scripts/install-deps.sh all installs it"
    return 1
  fi
  cmake -S "$ROOT" -B "$FUZZ_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 -DCROSSBOARD_FUZZ=ON \
    -DCROSSBOARD_SANITIZE=ON -DCROSSBOARD_WINDOW=OFF -DCROSSBOARD_TESTS=OFF \
    -DCROSSBOARD_BENCH=OFF -DCROSSBOARD_WERROR=ON >/dev/null &&
    cmake --build "$FUZZ_DIR" -j "$JOBS" --target fuzz_scene fuzz_script crossboard
}
