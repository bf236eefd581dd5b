#!/usr/bin/env bash
# Builds everything and starts the game from build/, so that data/ resolves.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORLIX_TESTS=OFF -DVORLIX_BENCH=OFF
cmake --build build
cd build && exec ./vorlix
