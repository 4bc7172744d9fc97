#!/bin/sh
# The X server of the viewer suite, as a ctest fixture:
#   xvfb.sh start STATE_DIR      starts Xvfb on a display number it picks free itself
#                                (-displayfd) and writes STATE_DIR/display and STATE_DIR/pid
#   xvfb.sh stop STATE_DIR [WINEPREFIX]
#                                ends the Wine prefix's wineserver (its programs hold the
#                                display), then the server, by its pid
#   xvfb.sh run STATE_DIR CMD... runs CMD with DISPLAY set to the fixture's display
# The screen is 1279 x 1023: odd sizes, so that centring a 640 x 480 window shows whether the
# division truncates.
set -u
action=${1:?usage: xvfb.sh start|stop|run STATE_DIR ...}
state=${2:?usage: xvfb.sh start|stop|run STATE_DIR ...}
shift 2
case "$action" in
  start)
    mkdir -p "$state"
    if [ -f "$state/pid" ]; then kill "$(cat "$state/pid")" 2>/dev/null; fi
    rm -f "$state/display" "$state/pid"
    # The server's streams go to a log: ctest would otherwise wait for them to close.
    Xvfb -displayfd 3 -screen 0 1279x1023x24 -nolisten tcp -noreset \
      3>"$state/display.new" </dev/null >"$state/xvfb.log" 2>&1 &
    echo $! >"$state/pid"
    tries=0
    while [ ! -s "$state/display.new" ]; do
      tries=$((tries + 1))
      if [ $tries -gt 100 ] || ! kill -0 "$(cat "$state/pid")" 2>/dev/null; then
        echo "Xvfb did not start:"; cat "$state/xvfb.log"; exit 1
      fi
      sleep 0.1
    done
    mv "$state/display.new" "$state/display"
    echo "Xvfb on :$(cat "$state/display") (pid $(cat "$state/pid"))"
    ;;
  stop)
    if [ $# -ge 1 ] && [ -d "$1" ]; then WINEPREFIX=$1 wineserver -k 2>/dev/null; fi
    if [ -f "$state/pid" ]; then
      pid=$(cat "$state/pid")
      kill "$pid" 2>/dev/null
      rm -f "$state/pid" "$state/display"
      echo "Xvfb (pid $pid) stopped"
    fi
    ;;
  run)
    [ -s "$state/display" ] || { echo "no Xvfb display in $state"; exit 1; }
    DISPLAY=:$(tr -d '\n' <"$state/display")
    export DISPLAY
    exec "$@"
    ;;
  *) echo "usage: xvfb.sh start|stop|run STATE_DIR ..."; exit 2 ;;
esac
