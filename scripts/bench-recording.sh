#!/usr/bin/env bash
# Times recording the sample demo at 1024 x 768 and 60 frames a second, side by side for one or
# more players (say, the one before a change and the one after):
#   scripts/bench-recording.sh BUILD_DIR [PLAYER...]
# BUILD_DIR holds the zar tool (and the player, when no PLAYER is named). For each player: how
# long --capture takes against the demo's length, and how long --video takes against ffmpeg alone
# encoding the same raw frames with the same settings. Needs an idle machine to mean anything.
set -euo pipefail
build=$(realpath "$1")
shift
players=()
for player in "$@"; do players+=("$(realpath "$player")"); done
[ ${#players[@]} -gt 0 ] || players=("$build/k-vale")
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash scripts/pack-demo.sh "$build" "$work/k-vale.zar"
mkdir -p "$work/config"

seconds() { # runs the command, prints how long it took
  local start end
  start=$(date +%s.%N)
  "$@" >/dev/null 2>&1
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
record() { # PLAYER ARGUMENTS...: the player on a 1024 x 768 screen of its own, in $work
  (cd "$work" && XDG_CONFIG_HOME="$work/config" SDL_AUDIODRIVER=dummy \
    xvfb-run -a -s "-screen 0 1024x768x24" "$@")
}

for player in "${players[@]}"; do
  rm -rf "$work/out" "$work/out.mp4"
  capture=$(seconds record "$player" --capture out --fps 60)
  frames=$(ls "$work/out" | grep -c '\.png$')
  megabytes=$(du -sm "$work/out" | cut -f1)
  video=$(seconds record "$player" --video out.mp4 --fps 60)
  # ffmpeg alone: the captured frames as raw RGB (not timed), encoded as the player has them.
  ffmpeg -v error -y -framerate 60 -i "$work/out/%06d.png" -f rawvideo -pix_fmt rgb24 \
    "$work/frames.rgb"
  size=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x \
    "$work/out/000000.png")
  alone=$(seconds ffmpeg -v error -y -f rawvideo -pix_fmt rgb24 -video_size "$size" -framerate 60 \
    -i "$work/frames.rgb" -pix_fmt yuv420p "$work/alone.mp4")
  rm -f "$work/frames.rgb"
  awk -v player="$player" -v frames="$frames" -v size="$size" -v capture="$capture" \
    -v mb="$megabytes" -v video="$video" -v alone="$alone" 'BEGIN {
      length_ = frames / 60
      printf "%s\n  demo %.1f s (%d frames of %s)\n", player, length_, frames, size
      printf "  --capture %.1f s: %.2fx real time, %d MB\n", capture, length_ / capture, mb
      printf "  --video %.1f s, ffmpeg alone %.1f s: %.2fx ffmpeg alone\n", video, alone, video / alone
    }'
done
