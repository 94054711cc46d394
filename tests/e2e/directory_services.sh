# Sourced by the directory window tests: a display of their own, the local account service
# and the server directory, each on a loopback port of its own. The caller defines fail and
# sets bin (the program), service (the account service) and work (the test's folder).

# until_line FILE PATTERN SECONDS: waits for a line of FILE matching PATTERN.
until_line() {
  local deadline=$((SECONDS + $3))
  until grep -q "$2" "$1" 2>/dev/null; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
}

# display_start: Xvfb picks a free display number and writes it once it takes clients; sets
# xpid and display.
display_start() {
  Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xpid=$!
  until_line "$work/display" . 60 || fail "Xvfb did not start:" "$work/xvfb.log"
  display=:$(head -n 1 "$work/display")
}

# account_service ACCOUNT...: the service with these accounts, each with the password
# "correct horse battery"; sets spid and url.
account_service() {
  local db="$work/accounts.db" account
  for account in "$@"; do
    printf 'correct horse battery\n' |
      "$service" create-account --db "$db" --username "$account" --iterations 1000 >/dev/null ||
      fail "the account $account was not created"
  done
  "$service" serve --db "$db" --challenge-seconds 600 >"$work/service.log" 2>&1 &
  spid=$!
  until_line "$work/service.log" '^ready port=' 30 || fail "no account service:" "$work/service.log"
  url="http://127.0.0.1:$(sed -n 's/^ready port=//p' "$work/service.log" | head -n 1)"
}

# directory_port: the first loopback port nothing answers on; sets port.
directory_port() {
  port=
  local p
  for p in $(seq 20000 20 40000 | shuf -n 50); do
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then port=$p; break; fi
  done
  [ -n "$port" ] || fail "no free loopback port"
  mkdir -p "$work/directory/data" "$work/directory/home"
  : >"$work/directory.log"
}

# directory_start [STARTS]: the directory on that port with its data under $work/directory;
# sets dpid. Its log is kept across starts, each adding one listening line, so it waits for
# the STARTS-th (default 1).
directory_start() {
  env -u QUORVANE_PRIVATE_DIRECTORY_HOST -u QUORVANE_GALAXY_NAME HOME="$work/directory/home" \
    QUORVANE_DEDICATED_HOST=1 QUORVANE_DIRECTORY_HOST=1 QUORVANE_LISTEN_PORT="$port" \
    QUORVANE_DATA_ROOT="$work/directory/data" QUORVANE_LOCAL_ACCOUNT_SERVICE="$url" \
    "$bin" >>"$work/directory.log" 2>&1 &
  dpid=$!
  local deadline=$((SECONDS + 60)) starts=${1:-1}
  until [ "$(grep -c 'QVNet state=1,' "$work/directory.log")" -ge "$starts" ]; do
    kill -0 "$dpid" 2>/dev/null || fail "the directory ended:" "$work/directory.log"
    [ $SECONDS -ge $deadline ] && fail "no directory:" "$work/directory.log"
    sleep 0.1
  done
}
