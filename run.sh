#!/usr/bin/env bash
# Installs what is missing, builds the Release configuration and starts the editor.
# On a machine without a display the editor runs under Xvfb.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNEX_TESTS=OFF -DVARNEX_BENCH=OFF
cmake --build build -j "$(nproc)"
editor=build/bin/Varnex
if [ ! -x "$editor" ]; then
  echo "Everything that exists is built; the editor (Varnex) is not built yet."
  exit 0
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$editor" "$@"
fi
exec "$editor" "$@"
