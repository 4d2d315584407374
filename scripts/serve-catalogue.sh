#!/usr/bin/env bash
# Serves a catalogue folder below "/download/" with nginx on a loopback port,
# for the demo and the download benchmark. nginx runs as one background
# process (no master) with its configuration, logs, pid file and temporary
# folders in the state folder; byte ranges are answered with 206.
#
#   serve-catalogue.sh start <folder> <statedir> [port]   prints the port
#   serve-catalogue.sh stop <statedir>
#
# Without a port a free one is chosen. The host to use is 127.0.0.1:<port>.
set -euo pipefail

usage() {
  echo "usage: $0 start <folder> <statedir> [port] | stop <statedir>" >&2
  exit 2
}

nginx_binary() {
  if [ -x /usr/sbin/nginx ]; then echo /usr/sbin/nginx; return; fi
  command -v nginx || { echo "serve-catalogue: nginx is not installed (scripts/install-deps.sh)" >&2; exit 1; }
}

port_answers() {
  (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null
}

start() {
  local folder state port nginx
  [ -d "$1" ] || { echo "serve-catalogue: no folder $1" >&2; exit 1; }
  folder=$(realpath "$1")
  # The folder lands in a quoted configuration string.
  case "$folder" in
    *[\"\\\$\;\{\}]*) echo "serve-catalogue: unusable folder name $folder" >&2; exit 1 ;;
  esac
  mkdir -p "$2"
  state=$(realpath "$2")
  if [ -f "$state/nginx.pid" ] && kill -0 "$(cat "$state/nginx.pid")" 2>/dev/null; then
    echo "serve-catalogue: already running from $state (port $(cat "$state/port"))" >&2
    exit 1
  fi
  nginx=$(nginx_binary)
  # Temporary paths only for the modules this build has.
  local configure temps="" kind
  configure=$("$nginx" -V 2>&1)
  for kind in client-body proxy fastcgi uwsgi scgi; do
    case "$configure" in
      *"--http-$kind-temp-path"*) temps+="    ${kind/-/_}_temp_path $state/temp-$kind;"$'\n' ;;
    esac
  done

  local attempt
  for attempt in 1 2 3 4 5; do
    if [ $# -ge 3 ]; then
      port=$3
    else
      port=$(( 20000 + (RANDOM * 32768 + RANDOM) % 40000 ))
      port_answers "$port" && continue
    fi
    cat >"$state/nginx.conf" <<CONF
daemon on;
master_process off;
worker_processes 1;
pid $state/nginx.pid;
error_log $state/error.log warn;
events { worker_connections 256; }
http {
    access_log $state/access.log;
$temps    default_type application/octet-stream;
    sendfile on;
    tcp_nopush on;
    server_tokens off;
    server {
        listen 127.0.0.1:$port;
        server_name localhost;
        location /download/ { alias "$folder/"; }
        location / { return 404; }
    }
}
CONF
    # The listening socket is bound before nginx goes to the background, so
    # a zero exit means the port is ours.
    if "$nginx" -p "$state/" -e "$state/error.log" -c "$state/nginx.conf" >"$state/stderr.txt" 2>&1; then
      local i
      for i in $(seq 1 200); do
        if port_answers "$port"; then
          echo "$port" >"$state/port"
          echo "$port"
          return 0
        fi
        sleep 0.05
      done
      stop "$state"
    fi
    [ $# -ge 3 ] && break
  done
  echo "serve-catalogue: nginx did not start; see $state/error.log" >&2
  cat "$state/stderr.txt" >&2 || true
  exit 1
}

stop() {
  local state=$1 pid i
  [ -f "$state/nginx.pid" ] || return 0
  pid=$(cat "$state/nginx.pid")
  if kill -TERM "$pid" 2>/dev/null; then
    # nginx removes its pid file as it ends; the process itself may linger
    # as a zombie until whoever adopted it reaps it.
    for i in $(seq 1 200); do
      [ -f "$state/nginx.pid" ] && kill -0 "$pid" 2>/dev/null || break
      sleep 0.02
    done
    [ -f "$state/nginx.pid" ] && kill -KILL "$pid" 2>/dev/null
  fi
  rm -f "$state/nginx.pid" "$state/port"
}

[ $# -ge 1 ] || usage
case "$1" in
  start) [ $# -ge 3 ] && [ $# -le 4 ] || usage; shift; start "$@" ;;
  stop) [ $# -eq 2 ] || usage; stop "$2" ;;
  *) usage ;;
esac
