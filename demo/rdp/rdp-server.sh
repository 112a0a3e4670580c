#!/usr/bin/env bash
# A local RDP server for the demo and the tests: a private virtual display
# (Xvfb) showing the demo screen, shared by FreeRDP's shadow server on
# 127.0.0.1 only, with NLA against a SAM file.
#
#   rdp-server.sh --port N --sam FILE --state DIR --screen PROGRAM [--size WxH] [--lifetime S]
#
#   --sam       NTLM SAM file, one line per user (winpr-hash -u USER -p PASSWORD -f sam)
#   --state     folder where the server keeps its certificate between runs
#               (clients trust it on first use and refuse a changed one)
#   --screen    the program that draws the demo screen (vqts-demo-screen)
#   --size      size of the virtual display (default 1024x768)
#   --lifetime  stop by itself after S seconds (default: run until stopped)
#
# Prints "listening on 127.0.0.1:N" once clients can connect. Everything it
# started stops when the server ends, or when this script gets TERM, INT or HUP.
set -euo pipefail

port="" sam="" state="" screen="" size="1024x768" lifetime=0
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=$2 ;;
    --sam) sam=$2 ;;
    --state) state=$2 ;;
    --screen) screen=$2 ;;
    --size) size=$2 ;;
    --lifetime) lifetime=$2 ;;
    *) echo "rdp-server.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
if [ -z "$port" ] || [ -z "$sam" ] || [ -z "$state" ] || [ -z "$screen" ]; then
  echo "usage: rdp-server.sh --port N --sam FILE --state DIR --screen PROGRAM [--size WxH] [--lifetime S]" >&2
  exit 2
fi
sam=$(realpath "$sam")
mkdir -p "$state"

work=$(mktemp -d)
pids=()

stop_all() {
  trap - EXIT
  local pid
  for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for _ in $(seq 30); do
    local alive=0
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
    [ $alive -eq 0 ] && break
    sleep 0.1
  done
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap stop_all EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

fail() {
  echo "rdp-server.sh: $1" >&2
  [ -f "$work/$2" ] && tail -n 20 "$work/$2" >&2
  exit 1
}

# -displayfd picks a free display and writes its number once it is ready.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${size}x24" 3>"$work/display" >"$work/xvfb.log" 2>&1 &
pids+=("$!")
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || fail "the virtual display did not start" xvfb.log
display=":$(head -n 1 "$work/display")"

DISPLAY=$display QT_QPA_PLATFORM=xcb "$screen" >"$work/screen.log" 2>&1 &
pids+=("$!")

# The server's log tells when it listens (INFO level, line-buffered).
(
  cd "$state"
  export HOME=$state XDG_CONFIG_HOME=$state/.config DISPLAY=$display WLOG_LEVEL=INFO
  limit=()
  [ "$lifetime" -gt 0 ] && limit=(timeout "$lifetime")
  exec "${limit[@]}" stdbuf -oL freerdp-shadow-cli /bind-address:127.0.0.1 "/port:$port" /sec:nla "/sam-file:$sam"
) >"$work/shadow.log" 2>&1 &
shadow=$!
pids+=("$shadow")
for _ in $(seq 100); do
  grep -q "Listening on" "$work/shadow.log" && break
  kill -0 "$shadow" 2>/dev/null || fail "the RDP server ended at start" shadow.log
  sleep 0.1
done
grep -q "Listening on" "$work/shadow.log" || fail "the RDP server does not listen" shadow.log
echo "listening on 127.0.0.1:$port"

wait "$shadow"
