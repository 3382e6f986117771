#!/usr/bin/env bash
# Builds the system, lays out a complete installation tree under build/install and starts the
# demo broker for it (its state, keys and demo users stay in build/demo/state). The broker runs
# until Ctrl-C; with --offscreen it is stopped again as soon as it is ready.
set -euo pipefail
cd "$(dirname "$0")"
offscreen=0
[ "${1:-}" = "--offscreen" ] && offscreen=1
scripts/bootstrap
cmake -S . -B build -G Ninja -DCMAKE_INSTALL_PREFIX="$PWD/build/install" >/dev/null
cmake --build build --parallel "$(nproc)"
cmake --install build >/dev/null
echo "installed to build/install"

root="$PWD/build/install"
state="$PWD/build/demo/state"
broker="$PWD/build/Bin/DemoBroker"
# Keys, users and the served tree are made once and kept; the fingerprints are pinned again
# because an install lays out a fresh Config/ZelCrypto.ini.
"$broker" --init --state "$state" --install "$root"

ready="$(mktemp)"
"$broker" --state "$state" --install "$root" >"$ready" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -f "$ready"' EXIT
for _ in $(seq 1 100); do
  grep -q '^DemoBroker ready' "$ready" && break
  kill -0 "$pid" 2>/dev/null || { echo "the demo broker did not start" >&2; exit 1; }
  sleep 0.1
done
grep '^DemoBroker ready' "$ready" || { echo "the demo broker is not ready" >&2; exit 1; }
echo "servers written to build/install/Data/PelionData.xml, key fingerprints to build/install/Config/ZelCrypto.ini"
echo "demo users and passwords: $state/demo-credentials.ini"
if [ "$offscreen" = 1 ]; then
  exit 0
fi
echo "press Ctrl-C to stop the demo broker"
wait "$pid"
