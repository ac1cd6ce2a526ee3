#!/usr/bin/env bash
# Runs a program of the suite in the demo installation demo/, creating it
# first when it is missing.
set -euo pipefail
build=$1
program=$2
shift 2
top=$(pwd)
bin="$top/$build/bin"

if [ ! -x "$bin/$program" ]; then
  echo "No program named '$program' has been built yet." >&2
  ls "$bin" >&2
  exit 1
fi
mkdir -p demo
cd demo
exec "$bin/$program" "$@"
