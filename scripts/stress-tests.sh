#!/usr/bin/env bash
# Runs the whole test suite several times in one build tree, optionally with
# every core of the machine kept busy beside it, and prints each test that
# failed at least once (with how often).
#
#   scripts/stress-tests.sh [-n RUNS] [-j JOBS] [-c CORES] [-l] [-t] [-b BUILD] [-- CTEST ARGS...]
#   scripts/stress-tests.sh -g [-b BUILD]
#     -n RUNS   how many runs of the suite (default 3)
#     -j JOBS   ctest's parallel jobs (default: the cores it may use)
#     -c CORES  pin the tests to these cores, as taskset's list (for example 0,1)
#     -l        keep every core of the machine busy while the runs last
#     -t        only the timing-sensitive entries listed in timing-sensitive-tests.txt
#               beside this script, 20 runs (unless -n says otherwise), with -l
#     -g        write timing-sensitive-tests.txt anew from BUILD's entries: each entry
#               whose test class's source starts a child process, waits for a job
#               or cancels one (see the file's head), and nothing else
#     -b BUILD  the build tree (default build-test, as ./test.sh makes it)
# Extra arguments after "--" go to ctest (for example -R '^image\.').
set -euo pipefail
cd "$(dirname "$0")/.."
runs="" jobs="" cores="" load=0 timing=0 generate=0 build=build-test
while getopts "n:j:c:ltgb:" option; do
  case "$option" in
    n) runs=$OPTARG ;;
    j) jobs=$OPTARG ;;
    c) cores=$OPTARG ;;
    l) load=1 ;;
    t) timing=1 load=1 ;;
    g) generate=1 ;;
    b) build=$OPTARG ;;
    *) sed -n '2,19p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ "${1:-}" = "--" ] && shift
[ -f "$build/CTestTestfile.cmake" ] || { echo "no test build in $build (run ./test.sh first)" >&2; exit 2; }

list=scripts/timing-sensitive-tests.txt
# What makes an entry timing-sensitive: its class's source starts a child
# process, waits for a job (a future, the pool, a thread, a process) or
# cancels one.
sensitive='QProcess|\bfork\(|posix_spawn|\bexec[lv]p?\(|waitFor|WaitFor|QFuture|QtConcurrent|QThreadPool|QThread::create|Cancel\(|[^A-Za-z]cancel\('
if [ "$generate" = 1 ]; then
  {
    echo "# The timing-sensitive ctest entries: those whose test class's source"
    echo "# (<deliverable>/tests/.../<class>.cpp, the class being the entry's last"
    echo "# argument) matches grep -E '$sensitive'."
    echo "# Written by scripts/stress-tests.sh -g; run by scripts/stress-tests.sh -t."
    (cd "$build" && ctest -N --show-only=json-v1) | SENSITIVE="$sensitive" python3 -c '
import glob, json, os, re, sys
sensitive = re.compile(os.environ["SENSITIVE"])
sources = glob.glob("*/tests/**/*.cpp", recursive=True)
for test in sorted(json.load(sys.stdin)["tests"], key=lambda test: test["name"]):
    name, source = test["name"], test["command"][-1] + ".cpp"
    # The sources below the deliverable of the entry first (a plug-in file test lives in core).
    found = sorted(sources, key=lambda path: not path.startswith(name.split(".")[0] + "/"))
    found = [path for path in found if os.path.basename(path) == source]
    if found and sensitive.search(open(found[0], errors="replace").read()):
        print(name)
'
  } >"$list"
  echo "$(grep -vc '^#' "$list") entries in $list"
  exit 0
fi
if [ "$timing" = 1 ]; then
  [ -f "$list" ] || { echo "no $list (write it with -g)" >&2; exit 2; }
  [ -n "$runs" ] || runs=20
  # One anchored alternative per listed entry, the dots taken literally.
  set -- -R "^($(grep -v '^#' "$list" | sed 's/\./\\./g' | paste -sd'|'))\$" "$@"
fi
[ -n "$runs" ] || runs=3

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
