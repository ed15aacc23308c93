# shellcheck shell=bash disable=SC2034  # xvfb_pid and xvfb_display are for the caller
# Starts a virtual X server on a display it picks itself and waits until it takes clients.
# Sourced by the scripts that need one; it defines:
#
#   start_xvfb <log file> [Xvfb options...]
#
# which starts Xvfb in its own session (so that it outlives the script's process group), with
# its output in the log file, and sets xvfb_pid and xvfb_display (":N"). It returns 1, with the
# reason and the log on standard error, when Xvfb ends or gives no display number within 60 s.

start_xvfb() {
  local log=$1
  shift
  local fifo_dir fifo number="" status=0
  fifo_dir=$(mktemp -d)
  fifo="$fifo_dir/displayfd"
  mkfifo "$fifo"
  # -displayfd: Xvfb takes the first free display and writes its number, once it accepts
  # clients, to fd 3, a FIFO read here. The read ends with the number, or at once with nothing
  # when Xvfb ends before writing it (the last writer is gone). A shell without job control
  # (as every script is) leaves the background child outside the process group leader's
  # place, so setsid makes it a session leader without forking and $! is Xvfb's own pid.
  setsid Xvfb -displayfd 3 "$@" 3>"$fifo" >"$log" 2>&1 </dev/null &
  xvfb_pid=$!
  exec 4<"$fifo"
  IFS= read -r -t 60 -u 4 number || status=$?
  exec 4<&-
  rm -rf "$fifo_dir"
  number=${number//[!0-9]/}
  if [ -n "$number" ] && kill -0 "$xvfb_pid" 2>/dev/null; then
    xvfb_display=":$number"
    return 0
  fi
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    local code=0
    wait "$xvfb_pid" 2>/dev/null || code=$?
    echo "Xvfb ended (exit status $code) before it took clients; its log ($log):" >&2
  elif [ "$status" -gt 128 ]; then
    echo "Xvfb gave no display number within 60 s; its log ($log):" >&2
    kill "$xvfb_pid" 2>/dev/null || true
  else
    echo "Xvfb closed its display descriptor without a display number; its log ($log):" >&2
    kill "$xvfb_pid" 2>/dev/null || true
  fi
  sed 's/^/  | /' "$log" >&2
  return 1
}
