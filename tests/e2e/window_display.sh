# Sourced by the window tests. window_display: a display of its own under $work; Xvfb picks a
# free number and writes it once it takes clients. Sets xpid and display; exits 1 with Xvfb's
# log when it does not start within 60 s.
window_display() {
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xpid=$!
  local deadline=$((SECONDS + 60))
  until [ -s "$work/display" ]; do
    if ! kill -0 "$xpid" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
      echo "Xvfb did not start:"
      cat "$work/xvfb.log"
      exit 1
    fi
    sleep 0.1
  done
  display=:$(head -n 1 "$work/display")
}
