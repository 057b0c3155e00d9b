#!/usr/bin/env bash
# Builds the suite and runs its main job on the embedded default. Until the
# Communications Manager can transmit, this builds everything and shows what
# the parts that exist do with the demonstration data.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/deps.sh" run
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S "$root" -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >build/release.configure.log 2>&1 \
  || { cat build/release.configure.log; exit 1; }
cmake --build build/release -j "$jobs"
bin=$root/build/release/bin
echo
echo "Built: $(cd "$bin" && ls | tr '\n' ' ')"
if [ -x "$bin/txhub" ]; then
  echo "Starting the Communications Manager on a fresh home folder..."
  home=$(mktemp -d)
  "$bin/txhub" --help
  echo "Home folder: $home"
else
  echo "The Communications Manager is not built yet; the libraries and their tests are:"
  echo "  ctest --test-dir build/release"
fi
