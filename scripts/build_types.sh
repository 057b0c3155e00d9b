#!/usr/bin/env bash
# Builds the suite, tests and benchmarks included, in each build type with
# warnings as errors, each in its own folder (build/type-release,
# build/type-relwithdebinfo, build/type-debug), and runs nothing. The
# optimisers of the three types warn about different things, so a change
# that builds in one may not build in another. Not part of scripts/test.sh,
# whose builds CI's time is spent on.
#
# Usage: scripts/build_types.sh [TYPE...]   (default: Release RelWithDebInfo Debug)
#        VEXIL_JOBS=N sets the parallel jobs (default: every processor).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${VEXIL_JOBS:-$(nproc 2>/dev/null || echo 2)}
types=("$@")
[ ${#types[@]} -eq 0 ] && types=(Release RelWithDebInfo Debug)

mkdir -p "$root/build"
failed=()
for type in "${types[@]}"; do
  dir=$root/build/type-${type,,}
  echo "== $type in ${dir#"$root"/}"
  if ! cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" -DVEXIL_WERROR=ON >"$dir.configure.log" 2>&1; then
    cat "$dir.configure.log"
    failed+=("$type")
    continue
  fi
  cmake --build "$dir" -j "$jobs" || failed+=("$type")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "failed to build: ${failed[*]}"
  exit 1
fi
echo "built: ${types[*]}"
