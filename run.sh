#!/usr/bin/env bash
# Builds the system and lays out a complete installation tree under build/install.
set -euo pipefail
cd "$(dirname "$0")"
scripts/bootstrap
cmake -S . -B build -G Ninja -DCMAKE_INSTALL_PREFIX="$PWD/build/install" >/dev/null
cmake --build build --parallel "$(nproc)"
cmake --install build >/dev/null
echo "installed to build/install"
