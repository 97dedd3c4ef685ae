#!/usr/bin/env bash
# Installs what is needed, builds the player and the zar tool, packs the sample demo into
# demo/k-vale.zar (scripts/pack-demo.sh), keeping the content folder it packs in demo/content,
# and plays it with the arguments given (--dev content plays the folder in the author's
# window). Without a display it plays headless, under xvfb-run, in batch mode, with the silent
# sound driver unless SDL_AUDIODRIVER says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build

bash scripts/pack-demo.sh build demo/k-vale.zar demo/content

cd demo
if [ -n "${DISPLAY:-}" ]; then
  ../build/k-vale "$@"
else
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
    xvfb-run -a -s "-screen 0 1024x768x24" ../build/k-vale --batch
fi
