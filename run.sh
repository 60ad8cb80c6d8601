#!/usr/bin/env bash
# Installs what is missing, builds, starts the reference library server with the sample
# libraries, and runs the panel through the reference host. Without a display the panel runs
# under Xvfb: the script says so, saves a screenshot, names it, and ends the panel.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
./scripts/build.sh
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
  "$server" --data "$build/sample" --listen "$listen" 2>"$build/server.log" &
  pids+=($!)
  for _ in $(seq 100); do curl -s -o /dev/null --max-time 1 "http://$listen/oss/selpageinfo" && break; sleep 0.1; done
  echo "blockdock-server: http://$listen (data $build/sample, log $build/server.log)"
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting the panel through tinydraft-host; type 'help' for the host's commands."
  "$host" "$@"
  exit 0
fi

echo "No display: running the panel under Xvfb."
display=:$(( 90 + RANDOM % 100 ))
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

screenshot="$build/blockdock-screenshot.png"
coproc HOST { "$host" --exit-with-panel "$@"; }
pids+=($HOST_PID)
for _ in $(seq 200); do xdotool search --onlyvisible --name '^Plinthos-Casa$' >/dev/null 2>&1 && break; sleep 0.05; done
sleep 1  # let the first paint settle
import -window root "$screenshot"
echo "Screenshot of the panel: $screenshot"
echo end >&"${HOST[1]}"
wait "$HOST_PID" || true
