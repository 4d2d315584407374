#!/usr/bin/env bash
# Writes the demo catalogue into a work folder and serves it with nginx on a
# loopback port (scripts/serve-catalogue.sh); the addon list names that same
# host as the download server.
#
#   demo-catalogue.sh start <workdir> [--big-package MiB]   prints 127.0.0.1:<port>
#   demo-catalogue.sh stop <workdir>
#
# The tree is <workdir>/download, nginx's files <workdir>/nginx. tzcatalogue
# is taken from $TZCATALOGUE, else from the first build folder that has it.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")

usage() {
  echo "usage: $0 start <workdir> [--big-package MiB] | stop <workdir>" >&2
  exit 2
}

tzcatalogue() {
  if [ -n "${TZCATALOGUE:-}" ]; then echo "$TZCATALOGUE"; return; fi
  local candidate
  for candidate in "$root"/build/*/tools/tzcatalogue; do
    if [ -x "$candidate" ]; then echo "$candidate"; return; fi
  done
  echo "demo-catalogue: no tzcatalogue; build the project first or set TZCATALOGUE" >&2
  exit 1
}

[ $# -ge 2 ] || usage
work=$2
case "$1" in
  start)
    shift 2
    tool=$(tzcatalogue)
    mkdir -p "$work/download"
    # nginx first: the addon list must name the port it got. Files written
    # afterwards are served as they appear.
    port=$("$here/serve-catalogue.sh" start "$work/download" "$work/nginx")
    if ! "$tool" "$work/download" --server "127.0.0.1:$port" "$@" >/dev/null; then
      "$here/serve-catalogue.sh" stop "$work/nginx"
      exit 1
    fi
    echo "127.0.0.1:$port"
    ;;
  stop)
    [ $# -eq 2 ] || usage
    "$here/serve-catalogue.sh" stop "$work/nginx"
    ;;
  *) usage ;;
esac
