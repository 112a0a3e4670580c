#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test, package and
# run the demo, and nothing else. Packages already present are left as they
# are; with nothing missing, the package manager is not run at all.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkgconf
  qt6-base-dev qt6-base-dev-tools
  unixodbc-dev libsqlite3-dev sqlite3
  # remembered passwords in the desktop's secret store
  qtkeychain-qt6-dev
  # tests: the ODBC engine's tests run on SQLite's ODBC driver; the
  # end-to-end tests on private X displays with a window manager
  libsqliteodbc
  libx11-dev xvfb xauth xdotool x11-utils openbox
  # the secret store's test: gnome-keyring's secret service on a private bus
  gnome-keyring dbus-daemon
  # fuzzing (tools/fuzz.sh)
  clang libclang-rt-14-dev
  # packaging checks (tools/package.sh)
  dpkg-dev desktop-file-utils appstream lintian
  # Qt's own texts in Spanish (buttons, context menus), loaded by the programs
  qt6-translations-l10n
  # the session: the RDP client, and the demo's RDP server
  freerdp2-x11 freerdp2-shadow-x11 winpr-utils openssl
  # a real xrdp server for the end-to-end tests (tools/xrdp-lab.sh); fuse
  # brings the setuid fusermount that xrdp-chansrv, run as the session's
  # user, needs to mount ~/thinclient_drives (xrdp only recommends it);
  # xclip reads and sets the session's clipboard
  xrdp xorgxrdp fuse iproute2 xclip
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup.sh: all ${#packages[@]} packages are installed"
  exit 0
fi

echo "setup.sh: installing ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
