#!/usr/bin/env bash
# Checks the project as it is delivered, from an existing build folder:
#   1. the desktop entry and the AppStream metainfo pass their validators;
#   2. `cmake --install` into a scratch prefix;
#   3. the example caller (examples/lookup-caller, C++17) builds against that
#      installed package, and against the -dev package's files with CMake and
#      with pkg-config, and runs a lookup on the demo database under Xvfb;
#      the library exports its public interface alone;
#   4. CPack builds the four packages (vqts, libvqts-lookup0,
#      libvqts-lookup-dev, vqts-demo), whose dependencies this machine
#      satisfies, and lintian passes each with no error and no warning;
#   5. the packages unpacked into a scratch root, run by a user who is not
#      root (nobody, when the script runs as root): the programs answer
#      --version and --help without a display, vqts-consulta refuses to open
#      a window without one and runs a lookup on the installed demo
#      database, the menu entry's command finds BASES.TXT in the user's XDG
#      folder, and the installed demo connects to its own server.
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

# A lookup run by `$@` under its own Xvfb, started by `${runner[@]}`: the
# Return key accepts the first row of the dialog titled "Consulta...", typed
# as a person would. Its output goes to "$out"/out and "$out"/err.
runner=()
out=$work
lookup_under_xvfb() {
  "${runner[@]}" xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    "$@" >"$0/out" 2>"$0/err" &
    program=$!
    timeout 30 xdotool search --sync --limit 1 --name "^Consulta" windowfocus --sync \
      key --delay 200 Return >/dev/null 2>&1 || true
    for _ in $(seq 300); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    kill "$program" 2>/dev/null || true
    wait "$program"' "$out" "$@"
}

# The launcher started by the command `$1` under its own Xvfb, as the user:
# the first company of its list is chosen as a person would, and succeeds
# once the alias store `$2` holds its remote PC's alias. With a file `$3`,
# "&CONECTAR" is pressed next, and it succeeds once `$3` holds the text `$4`.
# A minute at most for each; the launcher is ended afterwards.
launcher_under_xvfb() {
  as_user xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    $0 >"$4/launcher.log" 2>&1 &
    id=$(timeout 60 xdotool search --sync --onlyvisible --limit 1 --name "^VQTS") || exit 1
    pid=$(xdotool getwindowpid "$id")
    xdotool mousemove --window "$id" 320 18 click 1 && xdotool key --delay 300 Down Return
    waitFor() { for _ in $(seq 600); do grep -qs -- "$2" "$1" && return 0; sleep 0.1; done; return 1; }
    status=0
    waitFor "$1" DBMSSOCN || status=1
    if [ $status -eq 0 ] && [ -n "$2" ]; then
      xdotool windowfocus --sync "$id" key alt+c
      # The launcher asks the password before it connects.
      box=$(timeout 30 xdotool search --sync --onlyvisible --limit 1 --name "^VQTS\$") || status=1
      [ $status -ne 0 ] || xdotool windowfocus --sync "$box" type --delay 50 "$5"
      [ $status -ne 0 ] || xdotool key Return
      [ $status -ne 0 ] || waitFor "$2" "$3" || status=1
    fi
    kill "$pid"
    wait
    exit $status' "$1" "$2" "${3:-}" "${4:-}" "$user_home" "${5:-}"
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

step "building the packages (CPack)"
(cd "$build" && cpack -G DEB -B "$work/deb" >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack"; }
mkdir -p "$build/package" && rm -f "$build/package"/*.deb
debs=()
for name in vqts libvqts-lookup0 libvqts-lookup-dev vqts-demo; do
  deb=$(ls "$work"/deb/"${name}"_*.deb 2>/dev/null) || fail "cpack built no $name package"
  debs+=("$deb")
  cp "$deb" "$build/package/"
  dpkg-deb -f "$deb" Package Version Architecture Depends
  echo
done
depends() { dpkg-deb -f "$work/deb/$1"_*.deb Depends; }
for needed in libqt6widgets6 libodbc2 freerdp2-x11 qt6-translations-l10n libqt6keychain1; do
  depends vqts | grep -q "$needed" || fail "vqts does not depend on $needed"
done
depends libvqts-lookup-dev | grep -q 'libvqts-lookup0 (= ' || fail "the -dev package does not depend on its library"
depends libvqts-lookup-dev | grep -q 'qt6-base-dev' || fail "the -dev package does not depend on qt6-base-dev"
depends vqts-demo | grep -q 'freerdp2-shadow-x11' || fail "vqts-demo does not depend on the demo server"
dpkg-deb -I "$work"/deb/libvqts-lookup0_*.deb triggers | grep -qx 'activate-noawait ldconfig' \
  || fail "libvqts-lookup0 does not trigger ldconfig"
if [ "$(id -u)" -eq 0 ]; then
  # dpkg checks the dependencies against this machine without installing.
  dpkg --dry-run --install "${debs[@]}" >"$work/dry-run.log" 2>&1 \
    || { cat "$work/dry-run.log"; fail "the packages' dependencies are not met here"; }
fi

step "lintian: no error and no warning on any package"
# initial-upload-closes-no-bugs asks an upload to the Debian archive to close
# its "intent to package" bug, which a package built here has not got.
lintian --fail-on error,warning --tag-display-limit 0 --suppress-tags initial-upload-closes-no-bugs \
  "${debs[@]}" | tee "$work/lintian.log" || fail "lintian: $(grep -c '^[EW]:' "$work/lintian.log") errors and warnings"
grep -q '^[EW]:' "$work/lintian.log" && fail "lintian reported errors or warnings"
echo "lintian: no error and no warning on ${#debs[@]} packages"

step "unpacking the packages into a scratch root ($work/root)"
for deb in "${debs[@]}"; do dpkg -x "$deb" "$work/root"; done
consulta="$work/root/usr/bin/vqts-consulta"
[ -x "$consulta" ] || fail "the packages have no /usr/bin/vqts-consulta"

# The installed programs are run by a user who is not root, with a home and
# XDG folders of their own: as root, the user nobody.
user_home="$work/user"
mkdir -p "$user_home/runtime" && chmod 700 "$user_home/runtime"
user_prefix=()
if [ "$(id -u)" -eq 0 ]; then
  chmod 755 "$work"
  chown -R nobody "$user_home"
  user_prefix=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups --)
fi
user_env=(env -u XAUTHORITY HOME="$user_home" XDG_CONFIG_HOME="$user_home/.config"
  XDG_CONFIG_DIRS="$user_home/xdg" XDG_STATE_HOME="$user_home/.local/state"
  XDG_RUNTIME_DIR="$user_home/runtime" VQTS_APP_DIR= temp=)
as_user() { "${user_prefix[@]}" "${user_env[@]}" "$@"; }

step "running the installed vqts-consulta: --version, --help, no display"
as_user env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$consulta" --version
as_user env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$consulta" --help >"$work/help" \
  || fail "vqts-consulta --help failed without a display"
grep -q -- '--tabla' "$work/help" || fail "vqts-consulta --help did not list its options"
status=0
as_user env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$consulta" --tabla V_MA_ARTICULOS 2>"$work/err" || status=$?
[ "$status" -eq 2 ] && grep -q 'no hay pantalla' "$work/err" \
  || { cat "$work/err"; fail "without a display vqts-consulta ended with $status, not 2 and its message"; }
for program in vqts vqts-mascaras vqts-demo; do
  as_user env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/root/usr/bin/$program" --version \
    || fail "$program --version failed"
  as_user env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$work/root/usr/bin/$program" --help >/dev/null \
    || fail "$program --help failed"
done

step "running the installed vqts-consulta: a lookup on the installed demo database"
status=0
(unset VQTS_DB; runner=(as_user); out=$user_home; lookup_under_xvfb "$consulta" --tabla V_MA_ARTICULOS \
  --campos CODIGO,DESCRIPCION) || status=$?
cat "$user_home/err" >&2
[ "$status" -eq 0 ] || fail "the lookup ended with status $status"
grep -q '"Valores":\["' "$user_home/out" || fail "the lookup printed no values: $(cat "$user_home/out")"
echo "chosen: $(cat "$user_home/out")"

step "the menu entry's command, as a user, finds BASES.TXT in the user's XDG folder"
# The demo's companies and authorizer, copied as an office would copy its own.
folder="$user_home/.config/vqts"
mkdir -p "$folder"
cp "$work/root/usr/share/vqts/demo/app/"{BASES.TXT,VQAUTORIZAR.TXT} "$folder/"
ln -s "$work/root/usr/libexec/vqts/VQAUTORIZAR.EXE" "$folder/VQAUTORIZAR.EXE"
[ "$(id -u)" -eq 0 ] && chown -R nobody "$user_home"
command=$(sed -n 's/^Exec=//p' "$work/root/usr/share/applications/org.vqts.vqts.desktop")
# The first company's remote PC becomes an alias in the user's store, once
# the launcher has read BASES.TXT from the XDG folder and asked the authorizer.
launcher_under_xvfb "$work/root/usr/bin/$command" "$folder/registry.ini" \
  || { cat "$user_home/launcher.log" >&2; fail "the launcher did not use $folder/BASES.TXT"; }
echo "the launcher read $folder/BASES.TXT and recorded: $(grep DBMSSOCN "$folder/registry.ini")"
rm -rf "$folder"

step "the installed demo, as a user, connects to its own server"
state="$user_home/.local/state/vqts-demo"
demo_password=$(. demo/rdp/servidor-demo.conf && echo "$VQTS_DEMO_RDP_PASSWORD")
launcher_under_xvfb "$work/root/usr/bin/vqts-demo" "$state/config/vqts/registry.ini" \
  "$state/state/vqts/conexiones.log" "Local framebuffer format" "$demo_password" \
  || { cat "$user_home/launcher.log" "$state/server/server.log" "$state/state/vqts/conexiones.log" >&2
       fail "the installed demo did not connect"; }
echo "the demo's session came up, trusting its own server: $state/config/vqts/certificados"
[ ! -e "$user_home/.config/freerdp" ] || fail "the demo wrote the user's own FreeRDP folder"
[ ! -e "$user_home/.config/vqts/registry.ini" ] || fail "the demo wrote the user's own alias store"
[ ! -e "$user_home/.config/vqts/certificados" ] || fail "the demo wrote the user's own trusted certificates"

step "building the example caller against the -dev package's files (CMake, C++17)"
cmake -S examples/lookup-caller -B "$work/example-deb" -G Ninja -DCMAKE_PREFIX_PATH="$work/root/usr" \
  -DCMAKE_CXX_FLAGS="-Wall -Wextra -Werror" >"$work/example-deb-configure.log" \
  || { cat "$work/example-deb-configure.log"; fail "the example does not configure against the -dev package"; }
grep -q -- '-std=c++17\|-std=gnu++17' "$work/example-deb/build.ninja" || fail "the example is not built as C++17"
cmake --build "$work/example-deb"

step "building the example caller against the -dev package's files (pkg-config)"
libdir=$(cd "$work/root" && dirname "$(find usr/lib -name 'libvqts-lookup.so.0' | head -n 1)")
export PKG_CONFIG_PATH="$work/root/$libdir/pkgconfig"
pkg-config --exists --print-errors vqts-lookup
# As C++17: the public headers ask no more.
# shellcheck disable=SC2046
g++ -std=c++17 -fPIC -Wall -Wextra -Wpedantic -Werror examples/lookup-caller/main.cpp -o "$work/lookup-caller-pc" \
  -DVQTS_DEMO_DATABASE="\"$(pkg-config --variable=datadir vqts-lookup)/demo/vqts-demo.sqlite\"" \
  $(pkg-config --cflags --libs vqts-lookup)
LD_LIBRARY_PATH="$work/root/$libdir" QT_QPA_PLATFORM=offscreen "$work/lookup-caller-pc" /no/such/base.sqlite \
  2>"$work/err" && fail "the example opened a database that does not exist"
grep -q 'no/such/base.sqlite' "$work/err" || { cat "$work/err"; fail "the example did not say which database failed"; }

step "the library exports its public interface alone"
nm -D --defined-only "$work/root/$libdir/libvqts-lookup.so.0" | c++filt | awk '$2 != "A" { $1 = ""; print }' \
  >"$work/symbols"
cat "$work/symbols"
if grep -v -E '^ . vqts::(Lib_ClsCons3::|lookup::)' "$work/symbols"; then
  fail "libvqts-lookup.so.0 exports the symbols above, outside its public interface"
fi
echo "$(wc -l <"$work/symbols") symbols, all of vqts::Lib_ClsCons3 and vqts::lookup"
for header in "$work/root/usr/include/vqts/"*.h; do
  grep -h '#include "' "$header" | grep -v '"vqts/' && fail "$header includes a header that is not installed"
done
ls "$work/root/usr/include/vqts/"

printf '\npackage: all steps passed (the .deb is in %s)\n' "$build/package"
