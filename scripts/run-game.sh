#!/usr/bin/env bash
# Sets up, builds and runs the game on the bundled content.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${KV_SKIP_SETUP:-0}" = 1 ] || bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)"
if [ ! -x build/app/velmarch ]; then
  echo "The game itself is not built yet: this tree has the framework's foundation only."
  echo "Run 'bash scripts/test.sh' to build and test what exists."
  exit 1
fi
exec build/app/velmarch "$@"
