#!/usr/bin/env bash
# Installs what the tests need, builds, and runs every test: release, sanitizers, window, browser.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
cd "$ROOT"
start=$SECONDS
fail=0
run() { stage "$@" || fail=1; }

stage "install dependencies" bash scripts/install-deps.sh all || exit 1
ensure_display
format_check() { git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format --dry-run --Werror; }
run "format check (clang-format)" format_check
run "build (release)" build_preset release
run "tests (release)" ctest --preset release -j "$JOBS" --timeout 900
run "build (AddressSanitizer + UBSan)" build_preset asan
run "tests (AddressSanitizer + UBSan)" env ASAN_OPTIONS=detect_leaks=1 ctest --preset asan -j "$JOBS" --timeout 1800 -LE window
# Mesa's GL driver keeps allocations past exit (unloaded, so no module to suppress by name):
# the window tests run under the sanitizers with leak reports off.
run "window tests (AddressSanitizer + UBSan)" env ASAN_OPTIONS=detect_leaks=0 ctest --preset asan -j "$JOBS" --timeout 1800 -L window
run "desktop package (build, lint, install, run)" bash scripts/test-package.sh
if [ -f scripts/test-web.sh ]; then run "browser build and tests" bash scripts/test-web.sh; fi
if [ -f scripts/test-reliability.sh ]; then run "reliability: fuzzing, storms and soak" bash scripts/test-reliability.sh; fi

echo "==> all stages: $((SECONDS - start)) s"
if [ $fail -ne 0 ]; then
  echo "FAILED: a stage above failed"
  exit 1
fi
echo "all stages passed"
