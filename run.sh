#!/usr/bin/env bash
# Builds the suite, makes a demo installation in demo/ and runs a program in
# it: ./run.sh [reminder|alarm|calendar|chimebox|chimeset|demo] [args...]
# Without a program it runs the screen demo.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh

build=build/release
echo "Building the suite in $build ..."
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQBX_TESTS=OFF -DQBX_BENCH=OFF >/dev/null
if ! log=$(cmake --build "$build" 2>&1); then
  echo "$log" >&2
  exit 1
fi

program=${1:-demo}
[ $# -gt 0 ] && shift
[ "$program" = demo ] && program=qbxdemo
exec scripts/demo-suite.sh "$build" "$program" "$@"
