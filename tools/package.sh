#!/usr/bin/env bash
# Checks the project as it is delivered, from an existing build folder:
#   1. the desktop entry and the AppStream metainfo pass their validators;
#   2. `cmake --install` into a scratch prefix;
#   3. the example caller (examples/lookup-caller) builds against that
#      installed package with CMake, and against the .deb's files with
#      pkg-config, and runs a lookup on the demo database under Xvfb;
#   4. CPack builds the .deb, whose dependencies this machine satisfies;
#   5. the .deb unpacked into a scratch root: its vqts-consulta answers
#      --version and --help without a display, refuses to open a window
#      without one, and runs a lookup on the installed demo database.
# Usage: tools/package.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."

build=$(realpath "${1:-build}")
work=$(mktemp -d "${TMPDIR:-/tmp}/vqts-package.XXXXXX")
trap 'rm -rf "$work"' EXIT
export QT_LOGGING_RULES="${QT_LOGGING_RULES:-qt.qpa.*=false}"
export XDG_RUNTIME_DIR="${XDG_RUNTIME_DIR:-$work/runtime}"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"

step() { printf '\n== package: %s\n' "$*"; }
fail() { printf 'package: FAILED: %s\n' "$*" >&2; exit 1; }

# A lookup run by `$@` under its own Xvfb: the Return key accepts the first
# row of the dialog titled "Consulta...", typed as a person would.
lookup_under_xvfb() {
  xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$@" >"$0/out" 2>"$0/err" &
    program=$!
    timeout 30 xdotool search --sync --limit 1 --name "^Consulta" windowfocus --sync \
      key --delay 200 Return >/dev/null 2>&1 || true
    for _ in $(seq 300); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    kill "$program" 2>/dev/null || true
    wait "$program"' "$work" "$@"
}

step "validating the desktop entry and the AppStream metainfo"
desktop-file-validate packaging/org.vqts.vqts.desktop
appstreamcli validate --no-net --pedantic packaging/org.vqts.vqts.metainfo.xml

step "installing into a scratch prefix ($work/prefix)"
cmake --install "$build" --prefix "$work/prefix" >"$work/install.log"
for program in vqts vqts-consulta vqts-mascaras; do
  [ -x "$work/prefix/bin/$program" ] || fail "cmake --install did not put $program in bin/"
done

step "building the example caller against the installed package (CMake)"
cmake -S examples/lookup-caller -B "$work/example" -G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" \
  -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >"$work/example-configure.log" \
  || { cat "$work/example-configure.log"; fail "the example does not configure against the installed package"; }
cmake --build "$work/example"

step "running the example caller: a lookup on the installed demo database"
status=0
lookup_under_xvfb "$work/example/lookup-caller" || status=$?
cat "$work/err" >&2
[ "$status" -eq 0 ] || fail "the example caller ended with status $status"
[ -n "$(cat "$work/out")" ] || fail "the example caller printed no value"
echo "chosen value: $(cat "$work/out")"

step "building the .deb (CPack)"
(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
deb=$(ls "$work"/deb/vqts_*.deb)
mkdir -p "$build/package" && cp "$deb" "$build/package/"
dpkg-deb -f "$deb" Package Version Architecture Depends Recommends
dpkg-deb -f "$deb" Depends | grep -q 'libqt6widgets6' || fail "Depends lacks the Qt 6 libraries"
dpkg-deb -f "$deb" Depends | grep -q 'libodbc2' || fail "Depends lacks unixODBC"
dpkg-deb -f "$deb" Depends | grep -q 'freerdp2-x11' || fail "Depends lacks FreeRDP's X11 client"
if [ "$(id -u)" -eq 0 ]; then
  # dpkg checks the dependencies against this machine without installing.
  dpkg --dry-run --install "$deb" >"$work/dry-run.log" 2>&1 \
    || { cat "$work/dry-run.log"; fail "the .deb's dependencies are not met here"; }
fi

step "unpacking the .deb into a scratch root ($work/root)"
dpkg -x "$deb" "$work/root"
consulta="$work/root/usr/bin/vqts-consulta"
[ -x "$consulta" ] || fail "the .deb has no /usr/bin/vqts-consulta"

step "running the installed vqts-consulta: --version, --help, no display"
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$consulta" --version
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$consulta" --help >"$work/help" \
  || fail "vqts-consulta --help failed without a display"
grep -q -- '--tabla' "$work/help" || fail "vqts-consulta --help did not list its options"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$consulta" --tabla V_MA_ARTICULOS 2>"$work/err" || status=$?
[ "$status" -eq 2 ] && grep -q 'no hay pantalla' "$work/err" \
  || { cat "$work/err"; fail "without a display vqts-consulta ended with $status, not 2 and its message"; }
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/root/usr/bin/vqts" --version

step "running the installed vqts-consulta: a lookup on the installed demo database"
status=0
(unset VQTS_DB; lookup_under_xvfb "$consulta" --tabla V_MA_ARTICULOS --campos CODIGO,DESCRIPCION) || status=$?
cat "$work/err" >&2
[ "$status" -eq 0 ] || fail "the lookup ended with status $status"
grep -q '"Valores":\["' "$work/out" || fail "the lookup printed no values: $(cat "$work/out")"
echo "chosen: $(cat "$work/out")"

step "building the example caller against the .deb's files (pkg-config)"
export PKG_CONFIG_PATH="$work/root/usr/lib/pkgconfig"
pkg-config --exists --print-errors vqts-lookup
# shellcheck disable=SC2046
g++ -std=c++20 -fPIC -Wall -Wextra -Werror examples/lookup-caller/main.cpp -o "$work/lookup-caller-pc" \
  -DVQTS_DEMO_DATABASE="\"$(pkg-config --variable=datadir vqts-lookup)/demo/vqts-demo.sqlite\"" \
  $(pkg-config --cflags --libs vqts-lookup)
LD_LIBRARY_PATH="$work/root/usr/lib" QT_QPA_PLATFORM=offscreen "$work/lookup-caller-pc" /no/such/base.sqlite \
  2>"$work/err" && fail "the example opened a database that does not exist"
grep -q 'no/such/base.sqlite' "$work/err" || { cat "$work/err"; fail "the example did not say which database failed"; }

printf '\npackage: all steps passed (the .deb is in %s)\n' "$build/package"
