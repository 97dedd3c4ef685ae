#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test twice: a normal build, and a build
# with AddressSanitizer and UndefinedBehaviorSanitizer. GL tests need an X server: without one,
# the tests run under xvfb-run with a 24-bit screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

run_tests() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir"
  if [ -n "${DISPLAY:-}" ]; then
    ctest --test-dir "$dir" --output-on-failure -j2
  else
    xvfb-run -a -s "-screen 0 1024x768x24" ctest --test-dir "$dir" --output-on-failure -j2
  fi
}

bash scripts/check-layers.sh
run_tests build
run_tests build-sanitize -DKVALE_SANITIZE=ON

# The sources follow .clang-format.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
