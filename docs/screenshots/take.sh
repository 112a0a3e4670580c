#!/usr/bin/env bash
# Takes the README's window screenshots from the real programs on a private
# Xvfb display with openbox: the launcher on the demo application folder with
# the first demo company chosen, and the lookup on the demo database.
# Needs a build (build/) and ImageMagick's `import` (package imagemagick).
# Usage: docs/screenshots/take.sh
set -euo pipefail
cd "$(dirname "$0")/../.."
out=docs/screenshots
bin=$PWD/build/bin

run() {
  xvfb-run -a -s "-screen 0 1280x900x24" bash -c "$1"
}

run "
  openbox >/dev/null 2>&1 &
  sleep 1
  VQTS_APP_DIR=$PWD/build/demo/app XDG_CONFIG_HOME=\$(mktemp -d) $bin/vqts &
  id=\$(xdotool search --sync --onlyvisible --limit 1 --name '^VQTS')
  sleep 1
  xdotool windowactivate --sync \$id mousemove --window \$id 320 18 click 1
  sleep 1
  xdotool key --delay 300 Down Return
  sleep 2
  import -frame -window \$id $out/vqts-launcher.png
  kill %2
"

run "
  openbox >/dev/null 2>&1 &
  sleep 1
  $bin/vqts-consulta --tabla V_MA_ARTICULOS_PEDIDO --mascaras $PWD/build/demo/MASCARAS.DAT \
    --checks --cantidades >/dev/null &
  id=\$(xdotool search --sync --onlyvisible --limit 1 --name '^Consulta')
  sleep 1
  xdotool windowactivate --sync \$id type --delay 150 'Ali'
  sleep 1
  import -frame -window \$id $out/vqts-consulta.png
  kill %2
"
