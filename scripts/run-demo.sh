#!/usr/bin/env bash
# Installs what is needed, builds the player and the zar tool, packs the sample demo (the
# sources in demo/data, the objects written by demo/objects/make-objects.py and a soundtrack
# synthesised by scripts/make-music.sh) into demo/k-vale.zar and plays it. Without a display it plays headless, under xvfb-run, in batch
# mode, with the silent sound driver unless SDL_AUDIODRIVER says otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build

music=build/demo-music.mp3
if [ ! -f "$music" ] || [ scripts/make-music.sh -nt "$music" ]; then
  bash scripts/make-music.sh "$music.tmp"
  mv "$music.tmp" "$music"
fi
rm -rf build/demo-pack
cp -r demo/data build/demo-pack
cp "$music" build/demo-pack/music.mp3
python3 demo/objects/make-objects.py build/demo-pack
build/zar c demo/k-vale.zar build/demo-pack

cd demo
if [ -n "${DISPLAY:-}" ]; then
  ../build/k-vale "$@"
else
  SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} \
    xvfb-run -a -s "-screen 0 1024x768x24" ../build/k-vale --batch
fi
