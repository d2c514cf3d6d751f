#!/usr/bin/env bash
# A throwaway production database for the tests and the demo: a MariaDB server run as the current
# user with everything (data, socket, log, pid) in one folder, reachable only on 127.0.0.1.
#
#   scripts/test_db.sh start DIR   creates DIR, starts the server, creates vor_data.trivane and
#                                  writes DIR/env (TRIVANE_TEST_DB_HOST, _PORT, _PASSWORD)
#   scripts/test_db.sh stop DIR    stops that server and waits for it; DIR stays as it is
#
# The root password is TRIVANE_TEST_DB_PASSWORD when set, else a random one (see DIR/env).
set -euo pipefail

readonly kStartTimeoutSeconds=60
readonly kStopTimeoutSeconds=30
readonly kPortAttempts=5

usage() {
  echo "usage: $0 start|stop DIR" >&2
  exit 1
}

# The table as the factory window records units. Widths: a serial is one year letter, a
# four-digit running number, a month letter, a day character and "X" (8; the window refuses
# running numbers above 9999); the MAC text is six hex pairs with dashes (17); "PL"; "KVAC";
# "M1Q"; "V4.1.2d" with a spare character. The index serves the "newest unit" query.
readonly kSchema="
CREATE DATABASE vor_data CHARACTER SET utf8mb4;
CREATE TABLE vor_data.trivane (
  serial         VARCHAR(8)  NOT NULL,
  data_produkcji DATETIME    NOT NULL,
  mac            VARCHAR(17) NOT NULL,
  lang           VARCHAR(2)  NOT NULL,
  realization    VARCHAR(4)  NOT NULL,
  subtype        VARCHAR(3)  NOT NULL,
  version        VARCHAR(8)  NOT NULL,
  UNIQUE KEY one_unit_per_serial (serial),
  UNIQUE KEY one_unit_per_mac (mac),
  KEY by_production_date (data_produkcji)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;"

find_program() {
  local name
  for name in "$@"; do
    if command -v "$name" >/dev/null 2>&1; then
      command -v "$name"
      return 0
    fi
    if [ -x "/usr/sbin/$name" ]; then
      echo "/usr/sbin/$name"
      return 0
    fi
  done
  echo "test_db: none of $* found (install mariadb-server)" >&2
  return 1
}

# A port nobody listens on; the server start is retried on another one if it is taken meanwhile.
pick_port() {
  local port
  while :; do
    port=$((20000 + RANDOM % 40000))
    if [ -z "$(ss -Hltn "sport = :$port" 2>/dev/null)" ]; then
      echo "$port"
      return 0
    fi
  done
}

# A process that has exited but was not reaped (its parent, our earlier shell, is gone and the
# container's first process may not reap) counts as stopped.
process_alive() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [ -n "$state" ] && [[ $state != Z* ]]
}

server_alive() {
  local pid
  pid=$(cat "$1/server.pid" 2>/dev/null) || return 1
  [ -n "$pid" ] && process_alive "$pid"
}

client() {
  local dir=$1
  shift
  "$mariadb" --no-defaults --protocol=socket --socket="$dir/mysqld.sock" -uroot "$@"
}

start() {
  local dir=$1
  if [ -e "$dir/data" ]; then
    echo "test_db: $dir already holds a database; stop it and remove $dir, or use another folder" >&2
    exit 1
  fi
  mkdir -p "$dir/tmp"
  dir=$(cd "$dir" && pwd)

  local mariadbd install_db mariadb_admin
  mariadbd=$(find_program mariadbd mysqld)
  install_db=$(find_program mariadb-install-db mysql_install_db)
  mariadb=$(find_program mariadb mysql)
  mariadb_admin=$(find_program mariadb-admin mysqladmin)

  local password=${TRIVANE_TEST_DB_PASSWORD:-}
  if [ -z "$password" ]; then
    password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  fi

  # Small and fast rather than durable: the data lives only as long as a test run or a demo.
  # The lax sql_mode is that of older servers, so the client's own strictness is what is tested.
  local -a options=(
    --user="$(id -un)"
    --datadir="$dir/data"
    --tmpdir="$dir/tmp"
    --socket="$dir/mysqld.sock"
    --pid-file="$dir/mysqld.pid"
    --log-error="$dir/error.log"
    --bind-address=127.0.0.1
    --skip-name-resolve
    --skip-log-bin
    --performance-schema=OFF
    --innodb-buffer-pool-size=16M
    --innodb-log-file-size=8M
    --innodb-flush-log-at-trx-commit=0
    --innodb-doublewrite=0
    --character-set-server=utf8mb4
    --sql-mode=NO_ENGINE_SUBSTITUTION
  )

  if ! "$install_db" --no-defaults "${options[@]}" --auth-root-authentication-method=normal \
    --skip-test-db >"$dir/install.log" 2>&1; then
    echo "test_db: creating the data folder failed; see $dir/install.log" >&2
    tail -n 20 "$dir/install.log" >&2
    exit 1
  fi

  local attempt port="" started=0
  for ((attempt = 1; attempt <= kPortAttempts && !started; attempt++)); do
    port=$(pick_port)
    nohup "$mariadbd" --no-defaults "${options[@]}" --port="$port" \
      >"$dir/server.out" 2>&1 </dev/null &
    echo $! >"$dir/server.pid"
    local deadline=$((SECONDS + kStartTimeoutSeconds))
    while ((SECONDS < deadline)); do
      if ! server_alive "$dir"; then
        break
      fi
      if "$mariadb_admin" --no-defaults --protocol=socket --socket="$dir/mysqld.sock" -uroot \
        --connect-timeout=2 ping >/dev/null 2>&1; then
        started=1
        break
      fi
      sleep 0.2
    done
    if ((!started)) && server_alive "$dir"; then
      echo "test_db: the server did not answer within ${kStartTimeoutSeconds} s" >&2
      stop "$dir"
      tail -n 20 "$dir/error.log" >&2 || true
      exit 1
    fi
  done
  if ((!started)); then
    echo "test_db: the server did not start; see $dir/error.log" >&2
    tail -n 20 "$dir/error.log" >&2 || true
    exit 1
  fi

  # The factory connects over TCP from 127.0.0.1, which is not the 'localhost' account; the
  # installer may or may not have created it.
  local quoted=${password//\\/\\\\}
  quoted=${quoted//\'/\\\'}
  if ! client "$dir" >"$dir/setup.log" 2>&1 <<EOF; then
ALTER USER 'root'@'localhost' IDENTIFIED BY '$quoted';
CREATE USER IF NOT EXISTS 'root'@'127.0.0.1';
ALTER USER 'root'@'127.0.0.1' IDENTIFIED BY '$quoted';
GRANT ALL PRIVILEGES ON *.* TO 'root'@'127.0.0.1' WITH GRANT OPTION;
DELETE FROM mysql.global_priv WHERE User = 'root' AND Host NOT IN ('localhost', '127.0.0.1');
FLUSH PRIVILEGES;
$kSchema
EOF
    echo "test_db: setting up the database failed; see $dir/setup.log" >&2
    cat "$dir/setup.log" >&2
    stop "$dir"
    exit 1
  fi

  # The value is quoted for the shell, so DIR/env can be sourced whatever the password holds.
  {
    echo "TRIVANE_TEST_DB_HOST=127.0.0.1"
    echo "TRIVANE_TEST_DB_PORT=$port"
    printf 'TRIVANE_TEST_DB_PASSWORD=%q\n' "$password"
  } >"$dir/env"
  echo "test_db: MariaDB on 127.0.0.1:$port, data in $dir (settings in $dir/env)"
}

stop() {
  local dir=$1
  local pid
  if ! server_alive "$dir"; then
    return 0
  fi
  pid=$(cat "$dir/server.pid")
  kill -TERM "$pid" 2>/dev/null || true
  local deadline=$((SECONDS + kStopTimeoutSeconds))
  while process_alive "$pid" && ((SECONDS < deadline)); do
    sleep 0.2
  done
  if process_alive "$pid"; then
    echo "test_db: the server did not stop within ${kStopTimeoutSeconds} s; killing it" >&2
    kill -KILL "$pid" 2>/dev/null || true
    while process_alive "$pid"; do sleep 0.1; done
  fi
}

[ $# -eq 2 ] || usage
case "$1" in
  start) start "$2" ;;
  stop) stop "$2" ;;
  *) usage ;;
esac
