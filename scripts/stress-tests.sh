#!/usr/bin/env bash
# Runs the whole test suite several times in one build tree, optionally with
# every core of the machine kept busy beside it, and prints each test that
# failed at least once (with how often).
#
#   scripts/stress-tests.sh [-n RUNS] [-j JOBS] [-c CORES] [-l] [-b BUILD] [-- CTEST ARGS...]
#     -n RUNS   how many runs of the suite (default 3)
#     -j JOBS   ctest's parallel jobs (default: the cores it may use)
#     -c CORES  pin the tests to these cores, as taskset's list (for example 0,1)
#     -l        keep every core of the machine busy while the runs last
#     -b BUILD  the build tree (default build-test, as ./test.sh makes it)
# Extra arguments after "--" go to ctest (for example -R '^image\.').
set -euo pipefail
cd "$(dirname "$0")/.."
runs=3 jobs="" cores="" load=0 build=build-test
while getopts "n:j:c:lb:" option; do
  case "$option" in
    n) runs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    c) cores=$OPTARG ;;
    l) load=1 ;;
    b) build=$OPTARG ;;
    *) sed -n '2,13p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "${1:-}" = "--" ] && shift
[ -f "$build/CTestTestfile.cmake" ] || { echo "no test build in $build (run ./test.sh first)" >&2; exit 2; }

pin=()
if [ -n "$cores" ]; then
  pin=(taskset -c "$cores")
  [ -n "$jobs" ] || jobs=$(taskset -c "$cores" nproc)
fi
[ -n "$jobs" ] || jobs=$(nproc)

loaders=()
stop_load() { for pid in "${loaders[@]}"; do kill "$pid" 2>/dev/null || true; done; }
trap stop_load EXIT
if [ "$load" = 1 ]; then
  if command -v stress-ng >/dev/null; then
    stress-ng --cpu "$(nproc)" --quiet & loaders+=($!)
  else
    for _ in $(seq "$(nproc)"); do (while :; do :; done) & loaders+=($!); done
  fi
fi

results="$(mktemp -d "${TMPDIR:-/tmp}/varnex-stress.XXXXXX")"
export QT_QPA_PLATFORM=offscreen
for run in $(seq "$runs"); do
  start=$(date +%s)
  (cd "$build" && "${pin[@]}" ctest -j "$jobs" --output-on-failure "$@") >"$results/run$run.log" 2>&1 || true
  failed=$(sed -n 's/^[[:space:]]*[0-9]\+ - \([^ ]*\) .*/\1/p' "$results/run$run.log")
  printf '%s\n' $failed >"$results/failed$run.txt"
  echo "run $run: $(grep -m1 'tests passed' "$results/run$run.log" || echo 'no summary'), $(( $(date +%s) - start )) s"
done

echo "tests that failed at least once (runs failed, test):"
cat "$results"/failed*.txt | sed '/^$/d' | sort | uniq -c | sort -rn || true
echo "logs: $results"
if cat "$results"/failed*.txt | grep -q .; then exit 1; fi
