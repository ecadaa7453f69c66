#!/usr/bin/env bash
# Builds Free Pascal's parser benchmark program (fcl-passrc, syntax tree only) into
# BUILD_DIR/passrc when its source is newer, and prints the program's path. Without fpc or the
# program's source it prints what is missing and exits with 3, so that callers can name the
# comparison as skipped; a failed build exits with 1.
#   bench/passrc-program.sh BUILD_DIR
set -euo pipefail

build=$1
repo=$(cd "$(dirname "$0")/.." && pwd)
peer_source=${QB_PASSRC_SOURCE:-$repo/../shared/bench/passrc/passrcbench.pas}

if ! command -v fpc >/dev/null 2>&1 || [[ ! -f "$peer_source" ]]; then
  echo "needs fpc and $peer_source"
  exit 3
fi
mkdir -p "$build/passrc"
work=$(cd "$build/passrc" && pwd)
if [[ ! -x "$work/passrcbench" || "$peer_source" -nt "$work/passrcbench" ]]; then
  if ! fpc -O2 -v0 "$peer_source" -o"$work/passrcbench" -FE"$work" >"$work/fpc.log" 2>&1; then
    cat "$work/fpc.log" >&2
    exit 1
  fi
fi
echo "$work/passrcbench"
