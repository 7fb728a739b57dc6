#!/usr/bin/env bash
# Starts a throw-away MariaDB server on a free loopback port with its data in
# a temporary folder, makes a database and a user with a password, runs the
# given test program against it and shuts the server down again.
#
#   run_mariadb_test.sh TEST-PROGRAM [ARGS...]
#
# Exit 77 (skipped) only when no MariaDB server is installed.
set -uo pipefail

program=$1
shift

server=$(command -v mariadbd || true)
[ -n "$server" ] || [ ! -x /usr/sbin/mariadbd ] || server=/usr/sbin/mariadbd
if [ -z "$server" ]; then
  echo "SKIP: no MariaDB server (mariadbd) is installed"
  exit 77
fi
for tool in mariadb-install-db mariadb; do
  if ! command -v "$tool" >/dev/null; then
    echo "FAIL: the MariaDB server is installed but $tool is missing" >&2
    exit 1
  fi
done

work=$(mktemp -d /tmp/quorsql-mariadb.XXXXXX)
me=$(id -un)
pid=""

stop_server() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null
    for _ in $(seq 1 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -9 "$pid" 2>/dev/null || true
  fi
  pid=""
}
cleanup() {
  stop_server
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

if ! mariadb-install-db --no-defaults --user="$me" --datadir="$work/data" \
     --auth-root-authentication-method=normal --skip-test-db >"$work/install.log" 2>&1; then
  echo "FAIL: mariadb-install-db" >&2
  cat "$work/install.log" >&2
  exit 1
fi

# A port nobody listens on; should another process take it before the server
# binds, try the next one.
free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 40000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

socket="$work/mysqld.sock"
ready=0
for attempt in 1 2 3; do
  port=$(free_port) || { echo "FAIL: no free port" >&2; exit 1; }
  "$server" --no-defaults --user="$me" --datadir="$work/data" --socket="$socket" \
    --port="$port" --bind-address=127.0.0.1 --skip-name-resolve --skip-log-bin \
    --innodb-buffer-pool-size=16M --pid-file="$work/mysqld.pid" \
    --log-error="$work/server.log" >/dev/null 2>&1 &
  pid=$!
  for _ in $(seq 1 150); do
    if mariadb --no-defaults --socket="$socket" -uroot -e 'SELECT 1' >/dev/null 2>&1; then
      ready=1
      break
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  [ "$ready" = 1 ] && break
  echo "server attempt $attempt on port $port did not come up" >&2
  stop_server
done
if [ "$ready" != 1 ]; then
  echo "FAIL: the MariaDB server did not start" >&2
  cat "$work/server.log" >&2
  exit 1
fi

# A password with characters that must be braced in an ODBC connection text.
password='Pl4n;ner}=Secret'
mariadb --no-defaults --socket="$socket" -uroot <<SQL
CREATE DATABASE planner CHARACTER SET utf8mb4;
CREATE USER 'planner'@'127.0.0.1' IDENTIFIED BY '${password}';
GRANT ALL ON planner.* TO 'planner'@'127.0.0.1';
SQL

export QUORSQL_MARIADB_PORT=$port
export QUORSQL_MARIADB_USER=planner
export QUORSQL_MARIADB_PASSWORD=$password
export QUORSQL_MARIADB_DATABASE=planner
export CORVANE_HOME="$work/home"
mkdir -p "$CORVANE_HOME"
# Under the address sanitizer the driver stays loaded: the driver manager
# unloads it when the last connection closes, and the leak checker would then
# see the driver's own still-reachable globals as leaks it cannot name.
preload=()
driver=/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so
asan=$(ldd "$program" 2>/dev/null | awk '/libasan/ {print $3; exit}')
if [ -n "$asan" ] && [ -f "$driver" ]; then preload=(env "LD_PRELOAD=$asan $driver"); fi
"${preload[@]}" "$program" "$@"
status=$?
[ "$status" = 0 ] || tail -20 "$work/server.log" >&2
exit "$status"
