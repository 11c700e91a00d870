#!/bin/bash
# Configures (once) and builds into build/; the application folder is build/app/.
# Arguments go to cmake --build (scripts/package.sh builds only what it packs).
set -euo pipefail
cd "$(dirname "$0")/.."
launcher=()
if command -v ccache >/dev/null; then
  # Paths relative to the checkout, so that a second checkout reuses the cache.
  export CCACHE_BASEDIR="$PWD"
  # Debug information names the build folder; without this every checkout
  # (a worktree, CI's fresh clone) would miss the cache the others filled.
  export CCACHE_NOHASHDIR=1
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
fi
if [ ! -f build/CMakeCache.txt ]; then
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}"
fi
cmake --build build -j"$(nproc)" "$@"
