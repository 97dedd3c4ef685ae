#!/usr/bin/env bash
# Installs what is needed, builds the player and plays the sample demo in demo/. Without a
# display it plays headless, under xvfb-run, in batch mode.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build
cd demo
if [ -n "${DISPLAY:-}" ]; then
  ../build/k-vale "$@"
else
  xvfb-run -a -s "-screen 0 1024x768x24" ../build/k-vale --batch
fi
