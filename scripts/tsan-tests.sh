#!/usr/bin/env bash
# Builds the document, history and image tests with ThreadSanitizer in a build
# folder of their own (build-tsan) and runs them. ThreadSanitizer cannot share
# a build with the address sanitizer of the regular test run, and it is slow:
# this is run by hand, not on every change. JOBS sets the parallel jobs (3).
# The test programs see Qt's locks, semaphores, futures, pool starts, posted
# events and thread ends through cmake/TsanQtSync.cpp; the end of a thread with
# a run of its own (QThread::create's), the end of a QtConcurrent map and a
# queued signal still hand over unseen, so a report across one of those is not
# by itself a race.
set -euo pipefail
cd "$(dirname "$0")/.."
export CCACHE_BASEDIR="$PWD"
jobs="${JOBS:-3}"
cmake -S . -B build-tsan -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
  -DVARNEX_SANITIZE=thread -DVARNEX_TESTS=ON -DVARNEX_BENCH=OFF
nice cmake --build build-tsan -j "$jobs" --target document_tests history_tests image_tests
cd build-tsan
export QT_QPA_PLATFORM=offscreen
nice ctest -R '^(document|history|image)\.' -j "$jobs" --output-on-failure
