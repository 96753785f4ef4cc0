#!/usr/bin/env bash
# Installs what is missing, builds the test configuration (Debug with
# AddressSanitizer and UndefinedBehaviorSanitizer) and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
./scripts/install-deps.sh
export CCACHE_BASEDIR="$PWD"
jobs=$(nproc)
cmake -S . -B build-test -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
  -DVARNEX_SANITIZE=ON -DVARNEX_TESTS=ON -DVARNEX_BENCH=OFF
cmake --build build-test -j "$jobs"
cd build-test
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j "$jobs"
