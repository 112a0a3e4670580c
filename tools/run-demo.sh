#!/usr/bin/env bash
# Sets up the machine, builds the project and runs the launcher on the demo data.
# With a display, it also runs the demo's remote desktop server on 127.0.0.1
# (demo/rdp/), so that "&CONECTAR" opens a real session; the server stops
# when the launcher ends.
set -euo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh
cmake -S . -B build -G Ninja
cmake --build build -j "$(nproc)"

export VQTS_APP_DIR="$PWD/build/demo/app"

if [ -z "${DISPLAY:-}" ]; then
  echo "run-demo.sh: no display (DISPLAY is not set); the launcher needs one." >&2
  exec build/bin/vqts
fi

# The demo server's settings: port, user, password, screen size.
# shellcheck source=demo/rdp/servidor-demo.conf
source demo/rdp/servidor-demo.conf
state="$PWD/build/demo/rdp-server"   # keeps the server's certificate from one run to the next
mkdir -p "$state"

# The demo user, and the login name that the launcher proposes, with the demo password.
login=$(id -un)
{
  winpr-hash -u "$VQTS_DEMO_RDP_USER" -p "$VQTS_DEMO_RDP_PASSWORD" -f sam
  [ "$login" = "$VQTS_DEMO_RDP_USER" ] || winpr-hash -u "$login" -p "$VQTS_DEMO_RDP_PASSWORD" -f sam
} >"$state/sam"

bash demo/rdp/rdp-server.sh --port "$VQTS_DEMO_RDP_PORT" --sam "$state/sam" --state "$state/server" \
  --screen build/bin/vqts-demo-screen --size "$VQTS_DEMO_RDP_SIZE" >"$state/server.log" 2>&1 &
server=$!
trap 'kill -TERM "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT

for _ in $(seq 300); do
  grep -q "^listening on" "$state/server.log" && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done

if grep -q "^listening on" "$state/server.log"; then
  # The demo company whose remote PC is the demo server.
  company=$(iconv -f WINDOWS-1252 -t UTF-8 demo/launcher/BASES.TXT | grep -m1 '"PC-DEMO/' | cut -d'"' -f2 || true)
  cat <<EOF

Servidor de escritorio remoto de demostración: 127.0.0.1:$VQTS_DEMO_RDP_PORT
  Empresa:    ${company:-la de la PC remota PC-DEMO}
  Usuario:    $VQTS_DEMO_RDP_USER (o el propio, $login)
  Contraseña: $VQTS_DEMO_RDP_PASSWORD

EOF
else
  echo "run-demo.sh: the demo RDP server did not start (log: $state/server.log):" >&2
  tail -n 5 "$state/server.log" >&2 || true
fi

build/bin/vqts
