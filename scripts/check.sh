#!/usr/bin/env bash
# The checks CI runs beside the tests: the layout of the code, a release
# build and a Clang build with warnings as errors, and clang-tidy's checks.
# Each build has a folder of its own under build/, so a rerun is quick.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/deps.sh
jobs=$(nproc)

echo "== clang-format"
git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror

echo "== include layers"
cmake -DROOT="$PWD" -P cmake/include_layers.cmake

echo "== GCC release build, warnings as errors"
cmake -S . -B build/ci-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DQBX_TESTS=OFF \
  -DCMAKE_CXX_FLAGS=-Werror >/dev/null
cmake --build build/ci-release -- -j "$jobs"

echo "== Clang build with the tests, warnings as errors"
CC=clang CXX=clang++ cmake -S . -B build/ci-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS=-Werror >/dev/null
cmake --build build/ci-clang -- -j "$jobs"

echo "== clang-tidy (.clang-tidy)"
run-clang-tidy -p build/ci-clang -j "$jobs" -quiet \
  "$PWD/(platform|common|isam|chime|addressbook|firmbook|homebook|reminder|alarm|calendar|quillbox|phonebook|tools|bench)/.*\.cpp$" \
  >build/ci-tidy.log 2>&1 || { grep -E 'warning:|error:' build/ci-tidy.log; exit 1; }
echo "clang-tidy: no findings"
