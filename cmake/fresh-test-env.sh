#!/bin/sh
# Runs one test entry in empty folders of its own: whatever an earlier run or
# another entry left (settings, presets, swap files, sockets) is gone before the
# test starts, so a second run in the same build tree sees what the first saw.
#   fresh-test-env.sh HOME_FOLDER PROGRAM [ARGUMENTS...]
set -eu
home=$1
shift
rm -rf "$home"
mkdir -p "$home/data" "$home/config" "$home/cache" "$home/tmp" "$home/runtime"
# An entry's temporary folder may lie deeper down in its own.
mkdir -p "${TMPDIR:-$home/tmp}"
chmod 700 "$home/runtime"
exec "$@"
