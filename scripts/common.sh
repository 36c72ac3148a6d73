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

# A process this script started, by its id; nothing when there is none.
stop_process() {
  [ -n "$1" ] || return 0
  kill "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  return 0
}

# Up to 5 s while process $1 runs, until the command after it succeeds.
await_ready() {
  local pid="$1"
  shift
  for _ in $(seq 100); do
    "$@" && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# A virtual display for window tests when there is no real one: an Xvfb of this run's own, on a
# display number it picks itself (-displayfd), stopped by its process id when the script exits.
# Nothing of another run's display is looked for or reused.
XVFB_PID=""
stop_display() {
  stop_process "$XVFB_PID"
  XVFB_PID=""
}
ensure_display() {
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  command -v Xvfb >/dev/null || { echo "Xvfb is missing: scripts/install-deps.sh window installs it"; return 1; }
  local named
  named="$(mktemp /tmp/crossboard-display-XXXXXX)"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$named" >"$named.log" 2>&1 &
  XVFB_PID=$!
  trap stop_display EXIT
  # Xvfb writes its display number once it takes connections.
  await_ready "$XVFB_PID" test -s "$named"
  local n
  n="$(head -n 1 "$named" | tr -dc 0-9)"
  rm -f "$named" "$named.log"
  if [ -z "$n" ]; then
    stop_display
    echo "Xvfb did not start; the window tests will report no display"
    return 1
  fi
  export DISPLAY=":$n"
}

# A PulseAudio server of this run's own with one null sink, for browsers that run no audio
# context without an output device (Firefox; chromium and WebKitGTK play into nothing without
# one). Its socket is in a folder of its own; stopped by its process id when the script exits.
SINK_PID=""
SINK_DIR=""
stop_silent_sink() {
  stop_process "$SINK_PID"
  SINK_PID=""
  if [ -n "$SINK_DIR" ]; then rm -rf "$SINK_DIR"; SINK_DIR=""; fi
}
ensure_silent_sink() {
  command -v pulseaudio >/dev/null || { echo "pulseaudio is missing: scripts/install-deps.sh web installs it"; return 1; }
  SINK_DIR="$(mktemp -d /tmp/crossboard-sink-XXXXXX)"
  HOME="$SINK_DIR" PULSE_RUNTIME_PATH="$SINK_DIR" pulseaudio -n --daemonize=no --exit-idle-time=-1 \
    --use-pid-file=no -L module-null-sink \
    -L "module-native-protocol-unix socket=$SINK_DIR/socket auth-anonymous=1" >"$SINK_DIR/log" 2>&1 &
  SINK_PID=$!
  trap 'stop_silent_sink; stop_display' EXIT
  if ! await_ready "$SINK_PID" test -S "$SINK_DIR/socket"; then
    echo "the silent audio sink did not start:"
    cat "$SINK_DIR/log"
    stop_silent_sink
    return 1
  fi
  export PULSE_SERVER="unix:$SINK_DIR/socket"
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

# A script of TURNS turns from the menu's MENU button: each turn rolls, taps the board's middle,
# tries every token, settles and dumps. Shared by the determinism stage and tools/compare_runs.sh.
match_script() {
  local menu="$1" turns="$2" t c n
  echo "press $menu"
  for ((t = 0; t < turns; t++)); do
    echo "press DiceRoll"
    echo "wait 1"
    echo "tap 360 640"
    for c in red green blue yellow; do
      for n in I II III IV; do echo "press ${c}Player${n}_UI"; done
    done
    echo "settle"
    echo "dump"
  done
}
