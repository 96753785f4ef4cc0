#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs one of them by name, or all of them.
#   ./bench.sh            every benchmark
#   ./bench.sh tiles      bench/bench_tiles only
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD"
cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVARNEX_TESTS=OFF -DVARNEX_BENCH=ON
cmake --build build-bench -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
if [ $# -gt 0 ]; then
  exec "build-bench/bench/bench_$1" "${@:2}"
fi
for b in build-bench/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  echo "== $(basename "$b")"
  "$b"
done
