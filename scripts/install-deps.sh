#!/usr/bin/env bash
# Installs every Debian package that building, running and testing K-Vale needs.
set -euo pipefail

packages=(
  # toolchain and test frameworks
  build-essential cmake ninja-build pkg-config clang-format python3
  # clang with the libFuzzer runtime, for scripts/fuzz.sh
  clang libclang-rt-14-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # libraries the engine links
  libsdl2-dev libmpg123-dev zlib1g-dev libpng-dev libdeflate-dev libjpeg62-turbo-dev
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri libimgui-dev
  # the glTF parser, compiled from its header with its JSON library
  libtinygltf-dev nlohmann-json3-dev
  # headless display, sound and image tools used by the tests and the sample demo
  xvfb xauth x11-utils xdotool mesa-utils imagemagick lame mpg123 sox time
  # a window manager, so that the player is also tested as it runs on a desktop
  openbox
  # the video encoder the player pipes its frames and sound into (--video)
  ffmpeg
  # real LightWave and 3D Studio files the loader tests read; the assimp tool counts what the
  # 3D Studio files hold, and its library is the load benchmark's yardstick
  assimp-testmodels assimp-utils libassimp-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ "${#missing[@]}" -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
