#!/usr/bin/env bash
# Builds what the system needs (target run_deps), lays out a complete installation tree under
# build/install, starts the demo broker for it with its message bus (nats-server and DemoBus;
# state, keys, demo users and the bus configuration stay in build/demo/state) and the certificate
# gateway (DemoCertGateway, its address in build/install/Config/Vantor.ini), then the installation's update launcher, which starts
# the communications program: its login window logs the default demo user in (the broker's
# credentials note is named in ZEL_DEMO_LOGIN), the version check runs, and the main client starts.
# Everything stops when the communications program ends, or on Ctrl-C, which also ends the main
# client and the communications program (they run detached from this shell). With --offscreen the
# chain runs headless: the main client saves its picture once its start screen is open and ends
# the chain, and the pictures of every window shown are left in build/screenshots. --user ID logs
# in as another demo user of the note (E123456784 meets the certificate confirmation).
# --designer instead installs the client with the form designer into build/designer (a designer's
# machine: Bin/ZelDesigner present, packet dumps on) and starts the designer on the demo forms;
# the plain run never installs the designer.
# ZEL_RUN_TREE names a prepared folder to run from in place of build (the tests' chain): its Bin
# holds the demo programs and tools, its install the laid-out installation; nothing is built or
# installed then.
set -euo pipefail
cd "$(dirname "$0")"
offscreen=0
designer=0
user=""
login=""
while [ $# -gt 0 ]; do
  case "$1" in
    --offscreen) offscreen=1 ;;
    --designer) designer=1 ;;
    --user) user="${2:-}"; shift ;;
    *) echo "usage: $0 [--offscreen] [--user ID] | --designer" >&2; exit 2 ;;
  esac
  shift
done
if [ -n "$user" ] && ! [[ "$user" =~ ^[A-Za-z0-9]{1,10}$ ]]; then
  echo "--user needs a demo user id (letters and digits)" >&2
  exit 2
fi
build="${ZEL_RUN_TREE:-$PWD/build}"
if [ -z "${ZEL_RUN_TREE:-}" ]; then
  echo "checking the Debian packages (scripts/bootstrap)"
  scripts/bootstrap
  # Only what the running system needs is built (target run_deps); ./test.sh builds the rest. The
  # build's own output goes to a log, whose end is shown when the build fails.
  mkdir -p build
  buildlog="$PWD/build/run-build.log"
  echo "building the client, the demo broker and their libraries (log: build/run-build.log)"
  # CMake runs only for a build folder that has no configuration yet or one made with other
  # settings than these; otherwise Ninja runs it itself when a CMakeLists.txt (or a folder of the
  # tree) changed.
  configured() {
    [ -f build/build.ninja ] && [ -f build/CMakeCache.txt ] || return 1
    grep -qxF "CMAKE_HOME_DIRECTORY:INTERNAL=$PWD" build/CMakeCache.txt &&
      grep -qxF "CMAKE_GENERATOR:INTERNAL=Ninja" build/CMakeCache.txt &&
      grep -qxF "CMAKE_INSTALL_PREFIX:PATH=$PWD/build/install" build/CMakeCache.txt
  }
  # The unity check fails the build when an edit made two files of one batch clash, and marks
  # the configuration out of date (its stamp file) so that the next build sorts them apart: a
  # build that failed so is run once more.
  regroup=build/CMakeFiles/zel_unity_regroup.stamp
  stamp_time() { stat -c %y "$regroup" 2>/dev/null || true; }
  build_deps() {
    local before
    before="$(stamp_time)"
    cmake --build build --parallel "$(nproc)" --target run_deps && return 0
    [ "$(stamp_time)" != "$before" ] || return 1
    echo "the unity batches were sorted again; building once more"
    cmake --build build --parallel "$(nproc)" --target run_deps
  }
  if ! { { configured || cmake -S . -B build -G Ninja -DCMAKE_INSTALL_PREFIX="$PWD/build/install"; } &&
    build_deps; } >"$buildlog" 2>&1; then
    tail -n 30 "$buildlog" >&2
    echo "the build failed; the whole output is in build/run-build.log" >&2
    exit 1
  fi
fi
if [ "$designer" = 1 ]; then
  designed="$PWD/build/designer"
  cmake --install build --prefix "$designed" >/dev/null
  cmake --install build --prefix "$designed" --component designer >/dev/null
  # The designer's machine keeps the packets it receives.
  sed -i '/^\[Log\]/a PacketDump=1' "$designed/Data/Connect.ini"
  echo "installed the client and the designer to build/designer"
  exec "$designed/Bin/ZelDesigner" "$designed/Form/1101.xml" "$designed/Form/2101.xml"
fi
if [ -z "${ZEL_RUN_TREE:-}" ]; then
  cmake --install build >/dev/null
  echo "installed to build/install"
fi

root="$build/install"
state="$build/demo/state"
broker="$build/Bin/DemoBroker"
# Keys and users are made once and kept; the served tree is built again from this installation,
# and the fingerprints are pinned again because an install lays out a fresh Config/ZelCrypto.ini.
"$broker" --init --state "$state" --install "$root"
# The certificate gateway's CAs, keys, profiles and certificates are made once and kept; its public
# files are written again into the fresh Config folder.
gateway="$build/Bin/DemoCertGateway"
"$gateway" --init --state "$state" --install "$root"

# nats-server runs the configuration --init wrote (127.0.0.1, a port it picks and logs), then the
# bus services, then the broker and the certificate gateway; all four stop by pid in reverse order
# on exit, and then whatever of them was started again by hand on the same state folder.
nats="$(command -v nats-server || echo /usr/sbin/nats-server)"
natslog="$state/nats-server.log"
ready="$(mktemp)"
busready="$(mktemp)"
gatewayready="$(mktemp)"
pids=()
# The installation's own programs, found by their executable's path: the update launcher starts
# them detached from this shell, so Ctrl-C does not reach them.
chain_pids() {
  # One pass over /proc (a fork per process would take seconds on a busy machine); the program's
  # path is compared whole, blanks and all.
  find /proc -mindepth 2 -maxdepth 2 -name exe -printf '%h %l\n' 2>/dev/null |
    awk -v want="$root/Bin/$1" '{ at = index($0, " ") } substr($0, at + 1) == want { print substr($0, 7, at - 7) }' ||
    true # a process that ends during the pass fails find, which must not end this script
}
# Every process below the given ones, as "pid:start" pairs (the start time tells a pid that was
# reused later).
descendants() {
  [ $# -gt 0 ] || return 0
  cat /proc/[0-9]*/stat 2>/dev/null | awk -v roots="$*" '
    # The fields after the program name, which may hold blanks: state, parent, ..., start time.
    { rest = $0; sub(/^.*\) /, "", rest); split(rest, f, " "); children[f[2]] = children[f[2]] " " $1; start[$1] = f[20] }
    END {
      n = split(roots, queue, " ")
      for (i = 1; i <= n; i++) {
        m = split(children[queue[i]], kids, " ")
        for (k = 1; k <= m; k++) { print kids[k] ":" start[kids[k]]; queue[++n] = kids[k] }
      }
    }' || true
}
# The pids of the pairs whose process still runs (one that ended and waits to be collected by its
# parent does not).
still_running() {
  local pair line fields
  for pair in "$@"; do
    { read -r line <"/proc/${pair%%:*}/stat"; } 2>/dev/null || continue
    read -r -a fields <<<"${line##*) }"
    [ "${fields[19]}" = "${pair#*:}" ] && [ "${fields[0]}" != Z ] && echo "${pair%%:*}"
  done
  return 0
}
now_us() { echo "${EPOCHREALTIME/./}"; }
# The main client first (with its communications program gone it would ask to reconnect), then
# the communications program, which ends the certificate manager it waits for, the certificate
# manager itself and the launcher. SIGTERM closes each as its user would, so their sockets in the
# runtime folder go with them. A program of the chain that starts while the chain stops (the
# communications program starts the main client when a login ends, a main client that lost its
# link starts the communications program again) is asked to close as well. What is still there
# 15 s after the first signal is killed; so are the certificate manager's web engine helpers (its
# child processes, taken while it runs).
chain_asked=" "
# Sends SIGTERM to each process of these programs not sent one yet as that program (a copy that a
# program has forked and not yet turned into another is that program still); false once none of
# them runs.
ask_chain() {
  local program pid running=1
  for program in "$@"; do
    for pid in $(chain_pids "$program"); do
      running=0
      [[ "$chain_asked" == *" $pid:$program "* ]] && continue
      kill -TERM "$pid" 2>/dev/null || true
      chain_asked+="$pid:$program "
    done
  done
  return $running
}
stop_chain() {
  local program left helpers deadline
  local -a chain=(Main Pelion Vantor UpdateLauncher)
  deadline=$(($(now_us) + 15000000))
  helpers="$(descendants $(chain_pids Vantor))"
  for program in "${chain[@]}"; do
    while ask_chain "$program" && [ "$(now_us)" -lt "$deadline" ]; do sleep 0.1; done
  done
  while ask_chain "${chain[@]}" && [ "$(now_us)" -lt "$deadline" ]; do sleep 0.1; done
  for program in "${chain[@]}"; do
    left="$(chain_pids "$program")"
    if [ -n "$left" ]; then
      echo "$program did not end; killed" >&2
      kill -KILL $left 2>/dev/null || true
    fi
  done
  # The web engine's helpers are of no use without their manager, and one ended by a signal
  # leaves them behind: they go now.
  left="$(still_running $helpers)"
  if [ -n "$left" ]; then kill -KILL $left 2>/dev/null || true; fi
}
# The demo servers of this state folder as "pid:start" pairs, those restarted by hand included
# (README gives their commands): a server is known by its executable's path and by the state
# folder it was started on (nats-server: by its configuration file), its argument taken from its
# own working folder. Another folder's servers (another tree's chain) are never listed.
state_servers() {
  local pid exe dir arg line fields i
  local -a args
  local -A wanted=()
  for exe in "$build/Bin/DemoCertGateway" "$build/Bin/DemoBroker" "$build/Bin/DemoBus" "$nats"; do
    exe="$(readlink -f "$exe")" && wanted["$exe"]=1
  done
  while read -r pid exe; do
    [ -n "$exe" ] && [ -n "${wanted["${exe% (deleted)}"]:-}" ] || continue
    { mapfile -d '' args <"/proc/$pid/cmdline" && dir="$(readlink "/proc/$pid/cwd")"; } 2>/dev/null || continue
    arg=""
    for ((i = 1; i < ${#args[@]}; i++)); do
      case "${args[i]}" in
        --state | -c | --c | -config | --config) arg="${args[i + 1]:-}"; break ;;
        --state=* | -c=* | --c=* | -config=* | --config=*) arg="${args[i]#*=}"; break ;;
      esac
    done
    [ -n "$arg" ] || continue
    [[ "$arg" == /* ]] || arg="$dir/$arg"
    arg="$(realpath -e "$arg" 2>/dev/null)" || continue
    [ "$arg" = "$(realpath "$state")" ] || [ "$arg" = "$(realpath "$state")/nats-server.conf" ] || continue
    { read -r line <"/proc/$pid/stat"; } 2>/dev/null || continue
    read -r -a fields <<<"${line##*) }"
    echo "$pid:${fields[19]}"
  done < <(find /proc -mindepth 2 -maxdepth 2 -name exe -printf '%h %l\n' 2>/dev/null | sed 's|^/proc/||' || true)
}
# Each server is asked to close (SIGTERM); what is still there 10 s later is killed. Only a pid that
# still has the start time it had when found is signalled.
stop_servers() {
  local servers left deadline
  servers="$(state_servers)"
  left="$(still_running $servers)"
  [ -n "$left" ] || return 0
  kill -TERM $left 2>/dev/null || true
  deadline=$(($(now_us) + 10000000))
  while [ -n "$(still_running $servers)" ] && [ "$(now_us)" -lt "$deadline" ]; do sleep 0.1; done
  left="$(still_running $servers)"
  if [ -n "$left" ]; then
    echo "a demo server did not end; killed" >&2
    kill -KILL $left 2>/dev/null || true
  fi
}
stop_all() {
  trap - INT TERM
  stop_chain
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  stop_servers
  rm -f "$ready" "$busready" "$gatewayready" ${login:+"$login"}
}
trap stop_all EXIT
trap 'exit 130' INT TERM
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
echo "starting the demo broker with its message bus"
"$nats" -c "$state/nats-server.conf" &
pids+=($!)
wait_for "$natslog" 'Listening for client connections on 127.0.0.1:' "${pids[-1]}" "nats-server"
busport="$(grep -o 'Listening for client connections on 127.0.0.1:[0-9]*' "$natslog" | head -1 | sed 's/.*://')"
"$build/Bin/DemoBus" --state "$state" --bus-port "$busport" >"$busready" &
pids+=($!)
wait_for "$busready" '^DemoBus ready' "${pids[-1]}" "DemoBus"
"$broker" --state "$state" --install "$root" --bus-port "$busport" >"$ready" &
pid=$!
pids+=($pid)
wait_for "$ready" '^DemoBroker ready' "$pid" "the demo broker"
grep '^DemoBroker ready' "$ready"
"$gateway" --state "$state" --install "$root" >"$gatewayready" &
pids+=($!)
wait_for "$gatewayready" '^DemoCertGateway ready' "${pids[-1]}" "the demo certificate gateway"
grep '^DemoCertGateway ready' "$gatewayready"
echo "certificate gateway written to build/install/Config/Vantor.ini"
echo "message bus: nats://127.0.0.1:$busport"
echo "servers written to build/install/Data/PelionData.xml, key fingerprints to build/install/Config/ZelCrypto.ini"
echo "demo users and passwords: $state/demo-credentials.ini"
# The ports stay in $state/ports.ini, so a broker restarted by hand is found by the running client.
echo "to restart the demo broker alone, stop it (kill $pid) and run:"
echo "  $broker --state $state --install $root --bus-port $busport"

zelwnd="$build/Bin/zelwnd"
shots="$build/screenshots"
export ZEL_DEMO_LOGIN="$state/demo-credentials.ini"
# The web engine refuses to start as root with its sandbox on: a root run (a container) turns it
# off for the whole chain, so that the certificate manager the communications program starts and
# the main client's web views open.
if [ "$(id -u)" = 0 ]; then export QTWEBENGINE_DISABLE_SANDBOX=1; fi
if [ -n "$user" ]; then
  # A private copy of the note whose [Login] names that user; it goes with the chain.
  login="$(mktemp "$state/login-XXXXXX.ini")"
  sed "/^\[Login\]/,/^\[/ s/^User=.*/User=$user/" "$state/demo-credentials.ini" >"$login"
  export ZEL_DEMO_LOGIN="$login"
fi
if [ "$offscreen" = 1 ]; then
  rm -rf "$shots"
  mkdir -p "$shots"
  # The pictures show a first start: no screens restored from an earlier run's session.
  rm -f "$root"/Data/UserDef/ZelRecoveryScreen*.xml
  # The main client's test channel lets this script open the trading screens and picture them.
  export QT_QPA_PLATFORM=offscreen ZEL_SCREENSHOT_DIR="$shots" ZEL_TEST_CHANNEL=1
fi
"$root/Bin/UpdateLauncher"

# wait_until SECONDS COMMAND...: polls the command every 0.2 s.
wait_until() {
  local limit=$(($1 * 5))
  shift
  for _ in $(seq 1 "$limit"); do
    "$@" && return 0
    sleep 0.2
  done
  return 1
}
pelion_gone() { ! "$zelwnd" "$root" find Zelta_PELION; }

if [ "$offscreen" = 1 ]; then
  # The main client saves its picture once the start screen is open; then the quote board, quote, order,
  # positions, chart and order-report screens are opened through its test channel and pictured once
  # their data is in, then the main window with them, and the client is told to quit, which ends
  # the communications program too.
  if ! wait_until 120 test -s "$shots/main-window.png"; then
    echo "the main client did not open its start screen within 120 s" >&2
    "$zelwnd" "$root" close Zelta_MAIN || true
    "$zelwnd" "$root" close Zelta_PELION || true
    exit 1
  fi
  echo "logged in; the main client opened its start screen"
  zelmain="$build/Bin/zelmain"
  has_data() { [ -n "$("$zelmain" "$root" var "$1" "$2" | sed 's/^ok *//')" ]; }
  for screen in "1001 190004_1.LAST" "1101 190001_1.NAME" "2101 EXFORMVAR.ACCOUNT" "3101 190003_1.CODE" "1201 190010_1.DATE" "2102 EXFORMVAR.ACCOUNTS"; do
    set -- $screen
    "$zelmain" "$root" open "$1" >/dev/null || echo "screen $1 did not open" >&2
    wait_until 20 has_data "$1" "$2" || echo "screen $1 shows no data" >&2
    "$zelmain" "$root" grab "$1" "screen-$1" >/dev/null || echo "no picture of screen $1" >&2
  done
  "$zelmain" "$root" grab main main-window-screens >/dev/null || echo "no picture of the main window" >&2
  "$zelmain" "$root" quit >/dev/null || true
  wait_until 30 pelion_gone || { echo "the communications program did not end" >&2; exit 1; }
  # The certificate manager as the communications program starts it: DEMO01's personal id and
  # password on its standard input; it pictures its logged-in page and closes itself. Its output
  # goes to build/vantor-run.log.
  password=$(sed -n '/^\[DEMO01\]/,/^\[/ s/^Password=//p' "$state/demo-credentials.ini" | head -n 1)
  vantorlog="$build/vantor-run.log"
  printf '%s %s' A123456789 "$password" | timeout 120 "$root/Bin/Vantor" >"$vantorlog" 2>&1 || true
  test -s "$shots/vantor.png" && echo "the certificate manager logged in" ||
    echo "no picture of the certificate manager (its output: build/vantor-run.log)" >&2
  echo "pictures: $(ls "$shots" | wc -l) in build/screenshots"
  exit 0
fi
echo "the chain runs until the communications program ends; Ctrl-C stops the demo broker too"
wait_until 30 "$zelwnd" "$root" find Zelta_PELION || { echo "the communications program did not start" >&2; exit 1; }
# Choosing to reconnect after a lost connection starts a new communications program through the
# update launcher: the chain goes on with it.
while :; do
  while ! pelion_gone; do sleep 1; done
  # A main client still asking, or a launcher and communications program on their way up.
  while pelion_gone && [ -n "$(chain_pids Main)$(chain_pids UpdateLauncher)$(chain_pids Pelion)" ]; do sleep 1; done
  if ! pelion_gone; then
    echo "the communications program was started again; the chain goes on"
    continue
  fi
  echo "the communications program ended; stopping the demo broker and its bus"
  break
done
