#!/usr/bin/env bash
# The checks CI runs beside the tests: the code's layout (clang-format, the
# include layers), a GCC release build with warnings as errors, and Clang
# over every source with warnings as errors and the checks of .clang-tidy.
# clang-tidy compiles each source with Clang, so it is the Clang build too;
# each step has a folder of its own under build/, so a rerun is quick.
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

echo "== Clang, warnings as errors, and clang-tidy"
CC=clang CXX=clang++ cmake -S . -B build/ci-clang -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS=-Werror >/dev/null
if ! run-clang-tidy -p build/ci-clang -j "$jobs" -quiet \
  "$PWD/(platform|common|isam|chime|addressbook|firmbook|homebook|reminder|alarm|calendar|quillbox|phonebook|tools|bench)/.*\.cpp$" \
  >build/ci-tidy.log 2>&1; then
  grep -E 'warning:|error:' build/ci-tidy.log | sed -E 's/\x1b\[[0-9;]*m//g' | sort -u
  echo "clang-tidy: findings above (build/ci-tidy.log)" >&2
  exit 1
fi
echo "clang-tidy: no findings"
