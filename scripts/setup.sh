#!/usr/bin/env bash
# Installs, with apt-get, whatever the build, the tests and the content tools need and is missing.
# Safe to run again: it installs nothing that is already there.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build ccache pkg-config git clang locales
  libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # graphics: Mesa EGL + GLES 1.1, X11, a virtual X server and its helpers
  libegl-dev libgles-dev libegl-mesa0 libgl1-mesa-dri libx11-dev xvfb xdotool x11-utils
  # audio
  libopenal-dev libopenal1
  # network
  libcurl4-openssl-dev openssl libssl-dev iproute2
  # images and Ogg Vorbis (stb), fonts, content sources
  libstb-dev libfreetype-dev fonts-dejavu-core libvorbis-dev libogg-dev libyaml-cpp-dev
  librsvg2-dev
  # benchmark-only JSON references
  rapidjson-dev nlohmann-json3-dev
  # stand-in servers and helpers
  python3
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
echo "installing: ${missing[*]}"
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
