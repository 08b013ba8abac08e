#!/usr/bin/env bash
# Sets up, builds the game and its content (no test program or benchmark: the test command
# builds those) and runs it.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "${KV_SKIP_SETUP:-0}" = 1 ] || bash scripts/setup.sh
bash scripts/build.sh normal kv_game
exec build/app/velmarch "$@"
