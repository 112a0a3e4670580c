#!/usr/bin/env bash
# Sets up the machine, builds the project and runs the launcher on the demo data.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"

export VQTS_APP_DIR="$PWD/build/demo/app"
exec build/bin/vqts
