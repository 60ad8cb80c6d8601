#!/usr/bin/env bash
# Installs what is missing, builds, starts the reference library server with the sample
# libraries, and runs the panel through the reference host. Without a display the panel runs
# under Xvfb in a scratch home, where scripts/demo.sh picks libraries, downloads one, inserts a
# block and saves pictures of the chooser and the panel.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/utf8-locale.sh
./scripts/install-deps.sh
# Only what runs here: the panel, the host and the server (which writes the sample data).
BUILD_TARGETS=blockdock_programs ./scripts/build.sh
build=$(realpath "${BUILD_DIR:-build}")
server="$build/tools/server/blockdock-server"
host="$build/tools/host/tinydraft-host"
listen=127.0.0.1:47615

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap cleanup EXIT

# The reference server with the sample libraries, unless one already answers there.
if ! curl -s -o /dev/null --max-time 2 "http://$listen/oss/selpageinfo"; then
  [ -d "$build/sample/libraries" ] || "$server" --make-sample "$build/sample"
  "$server" --data "$build/sample" --listen "$listen" >"$build/server.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do curl -s -o /dev/null --max-time 1 "http://$listen/oss/selpageinfo" && break; sleep 0.1; done
  echo "blockdock-server: http://$listen (data $build/sample, log $build/server.log)"
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the panel through tinydraft-host; type 'help' for the host's commands."
  "$host" "$@"
  exit 0
fi

echo "No display: the panel runs under Xvfb, driven by xdotool as a user would drive it."
./scripts/demo.sh "http://$listen" "$build"
