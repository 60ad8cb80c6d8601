#!/usr/bin/env bash
# Installs what is missing, builds, starts the reference library server with the sample
# libraries, and runs the panel through the reference host, which signs in the sample user 10001
# when the panel asks. Without a display the panel runs under Xvfb in a scratch home, where
# scripts/demo.sh picks libraries, downloads one, inserts a block, opens the favourites and saves
# pictures of the chooser and the panel.
#
# ./run.sh --librecad runs LibreCAD with the Blockdock plugin instead, beside the same server,
# whose libraries then include one of real drawings; without a display scripts/librecad-demo.py
# plays the user under Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/utf8-locale.sh
librecad=false
if [ "${1:-}" = --librecad ]; then
  librecad=true
  shift
fi
./scripts/install-deps.sh
# Only what runs here: the panel, the host and the server (which writes the sample data), and
# for LibreCAD the plugin.
targets=blockdock_programs
[ "$librecad" = true ] && targets="$targets blockdock_librecad_plugin"
BUILD_TARGETS=$targets ./scripts/build.sh
build=$(realpath "${BUILD_DIR:-build}")
server="$build/tools/server/blockdock-server"
host="$build/tools/host/tinydraft-host"
listen=127.0.0.1:47615
user=10001
token=sample-token-10001

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

# The reference server with the sample libraries, unless one already answers there.
if ! curl -s -o /dev/null --max-time 2 "http://$listen/oss/selpageinfo"; then
  [ -d "$build/sample/libraries" ] || "$server" --make-sample "$build/sample"
  [ "$librecad" = true ] && ./scripts/real-drawings.sh "$build/sample"
  "$server" --data "$build/sample" --listen "$listen" >"$build/server.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do curl -s -o /dev/null --max-time 1 "http://$listen/oss/selpageinfo" && break; sleep 0.1; done
  echo "blockdock-server: http://$listen (data $build/sample, log $build/server.log)"
fi

# The sample user starts with a favourites folder of a few sample blocks.
api="http://$listen/gallery"
if [ "$(curl -s -X POST "$api/get_u_collect?type=client&usertoken=$token&kind=dwg")" = empty ]; then
  folder=$(curl -s -X POST "$api/favorite?type=client&usertoken=$token&operate=add&favorites=%E5%AE%A2%E5%8E%85" |
    sed -n 's/.*favorites_id="\([0-9]*\)".*/\1/p' | head -1)
  blocks=("$build"/sample/libraries/客厅家具/*/*.dwg)
  for block in "${blocks[@]:0:8}"; do
    curl -s -o /dev/null -F parent_dir= -F "file=@$block" "$api/dwg_collectu?usertoken=$token&favorites_id=$folder&force=0"
  done
fi
echo "Signed in as user $user (token $token): the host answers the panel's sign-in with it."

if [ "$librecad" = true ]; then
  if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    # LibreCAD in a home of its own under build/, so the user's own LibreCAD set-up stays as it is.
    home="$build/librecad-home"
    mkdir -p "$home/.librecad/plugins" "$home/.config/Tinydraft" "$home/Documents"
    ln -sf "$build/integrations/librecad/libblockdock-librecad.so" "$home/.librecad/plugins/"
    [ -f "$home/.config/Tinydraft/blockdock.ini" ] ||
      printf '[options]\nServerRoot=http://%s\n[host]\nuser=%s\ntoken=%s\n' "$listen" "$user" "$token" \
        >"$home/.config/Tinydraft/blockdock.ini"
    echo "Starting LibreCAD (home $home): pick Plugins → Blockdock 图库, then double-click a block."
    HOME=$home XDG_CONFIG_HOME=$home/.config BLOCKDOCK_PANEL="$build/src/app/blockdock" librecad "$@"
    exit 0
  fi
  echo "No display: LibreCAD runs under Xvfb, driven by xdotool as a user would drive it."
  /usr/bin/python3 scripts/librecad-demo.py "http://$listen" "$build" "$user" "$token"
  exit
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the panel through tinydraft-host; type 'help' for the host's commands."
  "$host" --user "$user" --token "$token" "$@"
  exit 0
fi

echo "No display: the panel runs under Xvfb, driven by xdotool as a user would drive it."
./scripts/demo.sh "http://$listen" "$build" "$user" "$token"
