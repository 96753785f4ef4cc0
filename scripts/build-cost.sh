#!/usr/bin/env bash
# Measures what a clean test build costs: configures and builds the test
# configuration (as ./test.sh does) in a temporary folder with ccache disabled,
# then prints CPU-seconds, wall time, source lines, CPU-seconds per 1,000 lines and
# the split of the build steps by kind from Ninja's log.
#
#   scripts/build-cost.sh [JOBS]     (default: every core; "taskset -c 0,1" pins it)
set -euo pipefail
cd "$(dirname "$0")/.."
src="$PWD"
jobs="${1:-$(nproc)}"
build="$(mktemp -d "${TMPDIR:-/tmp}/varnex-build-cost.XXXXXX")"
trap 'rm -rf "$build"' EXIT
export CCACHE_DISABLE=1


cmake -S "$src" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g1 -O1" \
  -DVARNEX_SANITIZE=ON -DVARNEX_TESTS=ON -DVARNEX_BENCH=OFF >/dev/null
/usr/bin/time -o "$build/time.txt" -f '%U %S %e' cmake --build "$build" -j "$jobs" >"$build/build.log" || {
  tail -n 30 "$build/build.log"; exit 1; }
read -r user sys wall <"$build/time.txt"

lines=$(git ls-files -- '*.cpp' '*.h' '*.hpp' '*/include/*' | grep -v '^\.' | sort -u \
        | xargs cat | wc -l)

awk -v user="$user" -v sys="$sys" -v wall="$wall" -v lines="$lines" '
  # A step with several outputs (moc, uic, rcc) has a line per output with
  # the same start and command hash: count it once.
  NR > 1 && !seen[$1 " " $5]++ {
    d = ($2 - $1) / 1000.0; out = $4
    if (out ~ /_autogen\/mocs_compilation[^\/]*\.o$/ || out ~ /\/moc_[^\/]*\.o$/) kind = "moc compile"
    else if (out ~ /_autogen\// || out ~ /_autogen$/ || out ~ /autogen/) kind = "moc/uic/rcc"
    else if (out ~ /cmake_pch/) kind = "precompiled headers"
    else if (out ~ /\.o$/) kind = "compile"
    else if (out ~ /\.(so|a)$/ || out ~ /\/bin\// || out ~ /\/tests\//) kind = "link"
    else kind = "other"
    t[kind] += d; n[kind]++
  }
  END {
    cpu = user + sys
    printf "clean test build: %.0f CPU-seconds (user %.0f + system %.0f), wall %.0f s\n", cpu, user, sys, wall
    printf "source lines: %d\n", lines
    printf "CPU-seconds per 1,000 lines: %.1f\n", cpu / (lines / 1000.0)
    printf "build steps by kind (step-seconds from the ninja log):\n"
    for (k in t) printf "  %-20s %7.0f s in %4d steps\n", k, t[k], n[k]
  }' "$build/.ninja_log"
