#!/usr/bin/env bash
# Builds the suite and runs every test: a release build, a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets
# (clang, libFuzzer) over their seed corpora. Installs what is missing first.
# Ends with CTest's summary of the sanitizer build; exits non-zero when any
# build or test failed.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1

"$root/scripts/deps.sh" test || exit 1

jobs=${VEXIL_JOBS:-$(nproc 2>/dev/null || echo 2)}
export CTEST_OUTPUT_ON_FAILURE=1
# The sanitizer build carries its own runtime defaults (cmake/sanitizer_defaults.cpp).

# build DIR [--target T --] CMAKE-OPTIONS...
build() {
  local dir=$1 target=()
  shift
  if [ "${1:-}" = --target ]; then
    target=(--target "$2")
    shift 3
  fi
  cmake -S "$root" -B "$dir" -G Ninja "$@" >"$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; return 1; }
  cmake --build "$dir" -j "$jobs" "${target[@]}"
}

mkdir -p build
status=0
build build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo || exit 1
build build/asan -DCMAKE_BUILD_TYPE=Debug -DVEXIL_SANITIZE=ON -DVEXIL_BENCHMARKS=OFF || exit 1
CC=clang CXX=clang++ build build/fuzz --target fuzzers -- -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXIL_FUZZ=ON -DVEXIL_WERROR=OFF \
  -DVEXIL_BENCHMARKS=OFF || exit 1

echo "== fuzz targets (short runs over the seed corpora)"
ctest --test-dir build/fuzz -j "$jobs" || status=1
echo "== release build"
ctest --test-dir build/release -j "$jobs" || status=1
echo "== sanitizer build (AddressSanitizer, UndefinedBehaviorSanitizer)"
ctest --test-dir build/asan -j "$jobs" || status=1
exit $status
