#!/usr/bin/env bash
# Configures and builds one of the three builds, whole or only the targets named after it. The
# README's two commands share the optimised one, configured the same way: the run command builds
# the game's target (kv_game: the game, its content and what they need), the test command
# everything, so running one after the other builds nothing twice.
#   scripts/build.sh normal [TARGET...]   build/       optimised (RelWithDebInfo)
#   scripts/build.sh asan     build-asan/  AddressSanitizer + UndefinedBehaviorSanitizer
#   scripts/build.sh fuzz     build-fuzz/  the libFuzzer targets, with clang
set -euo pipefail
cd "$(dirname "$0")/.."
case "${1:-normal}" in
  normal) dir=build opts=(-DCMAKE_BUILD_TYPE=RelWithDebInfo) ;;
  asan) dir=build-asan opts=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_FLAGS_DEBUG="-g -O1"
                             -DKV_SANITIZE=ON -DKV_BENCH=OFF) ;;
  fuzz) dir=build-fuzz opts=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" -DCMAKE_C_COMPILER=clang
                             -DCMAKE_CXX_COMPILER=clang++ -DKV_FUZZ=ON -DKV_TESTS=OFF -DKV_BENCH=OFF) ;;
  *) echo "usage: scripts/build.sh normal|asan|fuzz [TARGET...]" >&2; exit 2 ;;
esac
shift || true
targets=()
[ "$#" = 0 ] || targets=(--target "$@")
cmake -S . -B "$dir" -G Ninja -DKV_WERROR=ON "${opts[@]}" >/dev/null
# -k 0: a failing step does not hide the others, so one build reports every tool's errors.
cmake --build "$dir" -j"${KV_JOBS:-$(nproc)}" "${targets[@]}" -- -k 0
