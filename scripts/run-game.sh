#!/usr/bin/env bash
# Sets up, builds and runs the game on the bundled content.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${KV_SKIP_SETUP:-0}" = 1 ] || bash scripts/setup.sh
bash scripts/build.sh normal
exec build/app/velmarch "$@"
