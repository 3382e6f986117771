#!/usr/bin/env bash
# Builds the system, lays out a complete installation tree under build/install and starts the
# demo broker for it with its message bus (nats-server and DemoBus; state, keys, demo users and the
# bus configuration stay in build/demo/state). They run until Ctrl-C; with --offscreen they are
# stopped again as soon as they are ready.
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

# nats-server runs the configuration --init wrote (127.0.0.1, a port it picks and logs), then the
# bus services, then the broker; all three stop by pid in reverse order on exit.
nats="$(command -v nats-server || echo /usr/sbin/nats-server)"
natslog="$state/nats-server.log"
ready="$(mktemp)"
busready="$(mktemp)"
pids=()
stop_all() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -f "$ready" "$busready"
}
trap stop_all EXIT
# wait_for FILE PATTERN PID WHAT
wait_for() {
  for _ in $(seq 1 100); do
    grep -q "$2" "$1" 2>/dev/null && return 0
    kill -0 "$3" 2>/dev/null || { echo "$4 did not start" >&2; exit 1; }
    sleep 0.1
  done
  echo "$4 is not ready" >&2
  exit 1
}
rm -f "$natslog"
"$nats" -c "$state/nats-server.conf" &
pids+=($!)
wait_for "$natslog" 'Listening for client connections on 127.0.0.1:' "${pids[-1]}" "nats-server"
busport="$(grep -o 'Listening for client connections on 127.0.0.1:[0-9]*' "$natslog" | head -1 | sed 's/.*://')"
"$PWD/build/Bin/DemoBus" --state "$state" --bus-port "$busport" >"$busready" &
pids+=($!)
wait_for "$busready" '^DemoBus ready' "${pids[-1]}" "DemoBus"
"$broker" --state "$state" --install "$root" --bus-port "$busport" >"$ready" &
pid=$!
pids+=($pid)
wait_for "$ready" '^DemoBroker ready' "$pid" "the demo broker"
grep '^DemoBroker ready' "$ready"
echo "message bus: nats://127.0.0.1:$busport"
echo "servers written to build/install/Data/PelionData.xml, key fingerprints to build/install/Config/ZelCrypto.ini"
echo "demo users and passwords: $state/demo-credentials.ini"
if [ "$offscreen" = 1 ]; then
  exit 0
fi
echo "press Ctrl-C to stop the demo broker, its bus services and nats-server"
wait "$pid"
