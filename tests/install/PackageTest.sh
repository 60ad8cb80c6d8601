#!/usr/bin/env bash
# The Debian package, unpacked into a scratch folder (dpkg-deb -x) as a user without root would:
# it holds the programs, the skin sheets, the desktop entry, the icons and the metainfo; it
# depends on run-time packages only; and the panel started from there by the host beside it
# finds its pictures and shows its window (offscreen).
#
#   PackageTest.sh BUILD_DIR
set -euo pipefail
build=$1
scratch=$(mktemp -d)
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$scratch"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$scratch/package" >"$scratch/cpack.log" 2>&1) || { cat "$scratch/cpack.log"; fail "cpack"; }
deb=$(ls "$scratch"/package/blockdock_*.deb)
dpkg-deb -x "$deb" "$scratch/root"
usr=$scratch/root/usr

for file in bin/blockdock bin/tinydraft-host bin/blockdock-server \
    share/blockdock/BlockdockSkin/images_{1,2,3,4}.png \
    share/applications/blockdock.desktop share/metainfo/blockdock.metainfo.xml \
    share/icons/hicolor/{16x16,24x24,32x32,48x48,64x64,128x128,256x256}/apps/blockdock.png; do
  [ -s "$usr/$file" ] || fail "the package lacks $file"
done
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libpugixml1v5 libcurl4 libminizip1 qt6-qpa-plugins fonts-wqy-microhei qt6-translations-l10n; do
  [[ "$depends" == *"$package"* ]] || fail "Depends lacks $package: $depends"
done
[[ "$depends" != *-dev* ]] || fail "Depends names a build package: $depends"
"$usr/bin/blockdock" --version | grep -qx "blockdock [0-9][0-9.]*" || fail "blockdock --version"
[ -f "$usr/lib/libblockdock-host.so.1" ] || fail "the package lacks the host library"

# The LibreCAD plugin's package, when this build has the plugin: the plugin in the folder Debian's
# LibreCAD loads plugins from, finding the host library of the main package; its probe outside it.
if grep -q '^BLOCKDOCK_LIBRECAD:BOOL=ON' "$build/CMakeCache.txt"; then
  plugin_deb=$(ls "$scratch"/package/blockdock-librecad_*.deb)
  dpkg-deb -x "$plugin_deb" "$scratch/root"
  [ -s "$usr/lib/librecad/libblockdock-librecad.so" ] || fail "the plugin package lacks the plugin"
  [ -x "$usr/libexec/blockdock/blockdock-librecad-probe" ] || fail "the plugin package lacks the probe"
  [ "$(ls "$usr/lib/librecad")" = libblockdock-librecad.so ] || fail "more than the plugin in LibreCAD's plugin folder"
  ! ldd "$usr/lib/librecad/libblockdock-librecad.so" | grep -q "not found" || fail "the plugin misses a library"
  plugin_depends=$(dpkg-deb -f "$plugin_deb" Depends)
  for package in librecad blockdock libqt5widgets5; do
    [[ "$plugin_depends" == *"$package "* ]] || fail "the plugin's Depends lacks $package: $plugin_depends"
  done
fi

# A scratch home whose server root refuses at once, so the chooser comes up without a catalogue.
home=$scratch/home
mkdir -p "$home/Documents" "$home/.config/Tinydraft" "$home/run"
chmod 700 "$home/run"
printf '[options]\nServerRoot=http://127.0.0.1:9\n' >"$home/.config/Tinydraft/blockdock.ini"
mkfifo "$scratch/commands"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_RUNTIME_DIR=$home/run QT_QPA_PLATFORM=offscreen \
  "$usr/bin/tinydraft-host" --exit-with-panel <"$scratch/commands" >"$scratch/host.log" 2>&1 &
pids+=($!)
exec 3>"$scratch/commands"
for _ in $(seq 300); do
  grep -q '"event":"panel-window"' "$scratch/host.log" && break
  sleep 0.1
done
echo end >&3
wait "${pids[0]}" || true
cat "$scratch/host.log"
grep -q "\"panel\":\"$usr/bin/blockdock\"" "$scratch/host.log" || fail "the host did not start the panel beside it"
grep -q '"event":"panel-window"' "$scratch/host.log" || fail "the panel showed no window"
! grep -q 'cannot read the skin pictures' "$scratch/host.log" || fail "the panel did not find its pictures"
echo "ok: $(basename "$deb")"
