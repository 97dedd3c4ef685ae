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

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# Huge allocations must fail like they do without the sanitizer, so "Out of memory!" can be tested.
export ASAN_OPTIONS=${ASAN_OPTIONS:-allocator_may_return_null=1:detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
bash scripts/check-layers.sh
run_tests build
run_tests build-sanitize -DKVALE_SANITIZE=ON

# The sources follow .clang-format.
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror
