#!/usr/bin/env bash
# Packs the sample demo into an archive:
#   scripts/pack-demo.sh BUILD_DIR ARCHIVE [TREE]
# With TREE, the content folder it packs is also kept there (emptied first), for k-vale --dev TREE.
# The archive holds the sources in demo/data, the objects and scenes written by
# demo/objects/make-objects.py, demo/scenes/make-scenes.py, demo/scenes/make-tunnel.py,
# demo/scenes/make-studio-scene.py and demo/scenes/make-gltf-scene.py, and the soundtrack
# synthesised by scripts/make-music.sh (kept in BUILD_DIR between runs). BUILD_DIR holds the zar
# tool. The objects and pictures are written as a modeller writes them, so the archive is packed
# with --prepare, which makes them playable.
set -euo pipefail
build=$(realpath "$1")
archive=$(realpath -m "$2")
tree=${3:+$(realpath -m "$3")}
cd "$(dirname "$0")/.."

music=$build/demo-music.mp3
if [ ! -f "$music" ] || [ scripts/make-music.sh -nt "$music" ]; then
  bash scripts/make-music.sh "$music.tmp"
  mv "$music.tmp" "$music"
fi
pack=$(mktemp -d)
trap 'rm -rf "$pack"' EXIT
cp -r demo/data/. "$pack"
cp "$music" "$pack/music.mp3"
python3 demo/objects/make-objects.py "$pack"
python3 demo/scenes/make-scenes.py "$pack"
python3 demo/scenes/make-tunnel.py "$pack"
python3 demo/scenes/make-studio-scene.py "$pack"
python3 demo/scenes/make-gltf-scene.py "$pack"
"$build/zar" c --prepare "$archive" "$pack" >/dev/null
if [ -n "$tree" ]; then
  rm -rf "$tree"
  mkdir -p "$tree"
  cp -r "$pack/." "$tree"
fi
