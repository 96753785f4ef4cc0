#!/bin/sh
# Runs one test program on an X server of its own with a fixed screen size.
#   xvfb-test.sh SCREEN PROGRAM [ARGUMENTS...]     (SCREEN as 1280x1024x24)
# The program takes this script's place (exec), so it is the process that
# ctest started and that a time-out kills. The server is the program's child
# and gets SIGTERM when the program ends, however it ends; the program gets
# SIGTERM in turn when ctest itself goes. The server picks a free display and
# names it once it takes connections (-displayfd), so parallel entries never
# race for a display number, and it lets in only holders of this run's cookie.
set -eu
screen=$1
shift
folder=$(mktemp -d "${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}}/xvfb-test.XXXXXX")
mkfifo "$folder/display"
: >"$folder/auth"
cookie=$(mcookie)
# The server reads every cookie of its file; clients look theirs up by display.
xauth -q -f "$folder/auth" add :0 . "$cookie"
setpriv --pdeathsig TERM Xvfb -displayfd 3 -auth "$folder/auth" -nolisten tcp -screen 0 "$screen" \
  3>"$folder/display" </dev/null >"$folder/xvfb.log" 2>&1 &
display=
read -r display <"$folder/display" || true
rm -f "$folder/display"
if [ -z "$display" ]; then
  echo "Xvfb did not start:" >&2
  cat "$folder/xvfb.log" >&2
  exit 1
fi
xauth -q -f "$folder/auth" add ":$display" . "$cookie"
export DISPLAY=":$display" XAUTHORITY="$folder/auth"
exec setpriv --pdeathsig TERM "$@"
