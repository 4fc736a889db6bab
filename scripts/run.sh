#!/usr/bin/env bash
# Builds Orvandel and starts it. Extra arguments go to the program
# (for example: scripts/run.sh --archive ~/disks.mdb).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh run
cmake --preset dev >/dev/null
cmake --build --preset dev -j"$(nproc)" --target orvandel

program=build/dev/bin/orvandel
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$program" "$@"
fi
echo "No display found: starting under a virtual X server (xvfb-run)."
exec xvfb-run -a -s "-screen 0 1280x800x24" "$program" "$@"
