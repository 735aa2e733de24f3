#!/bin/sh
# Runs a command on a private X display: Xvfb picks a free display number
# (-displayfd), the command gets it with Qt's X11 platform.
set -u
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" 2>/dev/null &
server=$!
tries=0
while [ ! -s "$number_file" ]; do
  if ! kill -0 "$server" 2>/dev/null || [ "$tries" -gt 200 ]; then
    echo "xvfb_run: Xvfb did not start" >&2
    rm -f "$number_file"
    exit 1
  fi
  tries=$((tries + 1))
  sleep 0.05
done
display=":$(tr -d '\n' <"$number_file")"
rm -f "$number_file"
DISPLAY="$display" QT_QPA_PLATFORM=xcb "$@"
status=$?
kill "$server"
wait "$server" 2>/dev/null
exit "$status"
