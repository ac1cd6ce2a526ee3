#!/usr/bin/env bash
# Builds everything with the address and undefined-behaviour sanitizers and
# runs every test through CTest.
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh

build=build/test
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQBX_SANITIZE=ON -DQBX_BENCH=ON >/dev/null
cmake --build "$build"
# The leak check is on for the unit tests and off for the end-to-end tests;
# CTest sets that per test (cmake/Quillbox.cmake).
export ASAN_OPTIONS=abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$build" --output-on-failure -j "$(nproc)" "$@"
