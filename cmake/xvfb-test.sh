#!/bin/sh
# Runs one test program on an X server of its own with a fixed screen size.
#   xvfb-test.sh [--openbox] SCREEN PROGRAM [ARGUMENTS...]   (SCREEN as 1280x1024x24)
# The program takes this script's place (exec), so it is the process that
# ctest started and that a time-out kills. The server is the program's child
# and gets SIGTERM when the program ends, however it ends; the program gets
# SIGTERM in turn when ctest itself goes. The server picks a free display and
# names it once it takes connections (-displayfd), so parallel entries never
# race for a display number, and it lets in only holders of this run's cookie.
# With --openbox the openbox window manager runs on the server too, and the
# program starts once openbox has taken the screen; it finds
# VARNEX_TEST_WINDOW_MANAGER=openbox in its environment.
set -eu
manager=
if [ "${1:-}" = --openbox ]; then
  manager=openbox
  shift
fi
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
# The widgets paint without OpenGL; Mesa's GLX driver, which Qt would load for
# every window only to pick a visual, keeps a block that the leak check reports
# once it has unloaded the driver and can no longer name it.
export QT_XCB_GL_INTEGRATION=none
if [ -n "$manager" ]; then
  # openbox runs its start-up command once it manages the screen; the command
  # writes a line into the pipe. openbox itself holds the pipe's writing end,
  # so a manager that ends before that leaves the reader at the end of file
  # instead of waiting forever. Its own configuration and session folders
  # stay inside this run's folder.
  mkfifo "$folder/manager"
  XDG_CONFIG_HOME="$folder/config" XDG_CACHE_HOME="$folder/cache" XDG_DATA_HOME="$folder/data" \
    setpriv --pdeathsig TERM openbox --sm-disable --startup "sh -c 'echo up >\"$folder/manager\"'" \
    3>"$folder/manager" </dev/null >"$folder/openbox.log" 2>&1 &
  state=
  read -r state <"$folder/manager" || true
  rm -f "$folder/manager"
  if [ "$state" != up ]; then
    echo "openbox did not take the screen:" >&2
    cat "$folder/openbox.log" >&2
    exit 1
  fi
  export VARNEX_TEST_WINDOW_MANAGER=openbox
fi
exec setpriv --pdeathsig TERM "$@"
