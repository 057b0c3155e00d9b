#!/usr/bin/env bash
# Runs every fuzz target for a while, and keeps what it found.
#
#   scripts/fuzz.sh [SECONDS]             every target for SECONDS (default 60),
#                                         as many at once as there are cores
#                                         ($VEXIL_JOBS to choose); the inputs
#                                         that reach new edges are merged into
#                                         the seed corpora in the source tree
#   scripts/fuzz.sh --coverage [SECONDS]  a build with source-based coverage:
#                                         every target runs over its corpus
#                                         (and SECONDS more, default 0), then
#                                         llvm-cov prints the line coverage of
#                                         each target's parser files
#
# The fuzz build is clang with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (build/fuzz, or build/fuzz-coverage). A target
# that crashes leaves its input in build/fuzz/artifacts; the script then ends
# non-zero. The test command runs every target briefly (CTest, label fuzz).
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root" || exit 1

coverage=0
if [ "${1:-}" = --coverage ]; then
  coverage=1
  shift
fi
seconds=${1:-$([ $coverage = 1 ] && echo 0 || echo 60)}
case $seconds in
  '' | *[!0-9]*) echo "usage: scripts/fuzz.sh [--coverage] [SECONDS]" >&2; exit 2 ;;
esac
jobs=${VEXIL_JOBS:-$(nproc 2>/dev/null || echo 2)}

"$root/scripts/deps.sh" test || exit 1

build=build/fuzz
options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXIL_FUZZ=ON -DVEXIL_WERROR=OFF -DVEXIL_BENCHMARKS=OFF)
if [ $coverage = 1 ]; then
  build=build/fuzz-coverage
  options+=(-DVEXIL_FUZZ_COVERAGE=ON)
fi
mkdir -p "$build"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >"$build.configure.log" 2>&1 ||
  { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$jobs" --target fuzzers || exit 1

manifest=$build/fuzzers.txt
work=$build/fuzz-run
artifacts=$build/artifacts
rm -rf "$work"
mkdir -p "$work" "$artifacts"

# run_one NAME BINARY CORPUS: one target for $seconds over a copy of its
# corpus; the summary line goes to $work/NAME.result.
run_one() {
  local name=$1 binary=$2 corpus=$3
  local found=$work/$name.found log=$work/$name.log
  mkdir -p "$found"
  local args=(-max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1
    -artifact_prefix="$artifacts/$name-" "$found" "$corpus")
  if [ "$seconds" -gt 0 ]; then args=(-max_total_time="$seconds" "${args[@]}"); else args=(-runs=0 "${args[@]}"); fi
  if [ $coverage = 1 ]; then
    LLVM_PROFILE_FILE="$work/$name.%p.profraw" "$binary" "${args[@]}" >"$log" 2>&1
  else
    "$binary" "${args[@]}" >"$log" 2>&1
  fi
  local status=$?
  local runs
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  local crashes
  crashes=$(find "$artifacts" -maxdepth 1 -name "$name-*" | wc -l)
  # The edges the run reached ("cov:" of libFuzzer's last status line).
  local edges
  edges=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  if [ $status -ne 0 ]; then
    printf '%-34s %12s runs  %6s edges  FAILED (exit %d; %s)\n' "$name" "${runs:-?}" "${edges:-?}" $status "$log" \
      >"$work/$name.result"
    return
  fi
  # Keep what reaches new code: merge into the seeds only the inputs that
  # reach an edge they do not (-use_counters=0: a new hit count of a known
  # edge is no reason to keep an input), so the corpora stay small.
  if [ $coverage = 0 ] && [ -n "$(ls -A "$found")" ]; then
    local before after
    before=$(find "$corpus" -type f | wc -l)
    "$binary" -merge=1 -use_counters=0 -max_len=4096 -timeout=10 "$corpus" "$found" >>"$log" 2>&1
    after=$(find "$corpus" -type f | wc -l)
    printf '%-34s %12s runs  %6s edges  %d crashes  corpus %d -> %d\n' "$name" "${runs:-?}" "${edges:-?}" \
      "$crashes" "$before" "$after" >"$work/$name.result"
  else
    printf '%-34s %12s runs  %6s edges  %d crashes\n' "$name" "${runs:-?}" "${edges:-?}" "$crashes" \
      >"$work/$name.result"
  fi
}

echo "== fuzzing every target for ${seconds} s, $jobs at a time"
while IFS=$'\t' read -r name binary corpus parses; do
  [ -n "$name" ] || continue
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n; done
  run_one "$name" "$binary" "$corpus" &
done <"$manifest"
wait

status=0
cat "$work"/*.result
grep -q 'FAILED' "$work"/*.result && status=1

if [ $coverage = 1 ]; then
  echo "== line coverage of each target's parser files (llvm-cov)"
  while IFS=$'\t' read -r name binary corpus parses; do
    [ -n "$name" ] || continue
    compgen -G "$work/$name.*.profraw" >/dev/null || { echo "$name: no profile written"; status=1; continue; }
    llvm-profdata-14 merge -sparse "$work/$name".*.profraw -o "$work/$name.profdata" || { status=1; continue; }
    echo "-- $name"
    # The build records source files under the tree's own relative names
    # (its prefix maps), which llvm-cov's file arguments never match: the
    # whole report is read and the parser's files picked out of it. A parser
    # file the target does not hold fails the report.
    llvm-cov-14 report "$binary" -instr-profile="$work/$name.profdata" |
      awk -v parses="$parses" '
        BEGIN { n = split(parses, list, " "); for (i = 1; i <= n; i++) want[list[i]] = 1 }
        $1 in want {
          seen[$1] = 1; lines += $8; missed += $9
          printf "   %-40s lines %6s of %6s  %s\n", $1, $8 - $9, $8, $10
        }
        END {
          for (i = 1; i <= n; i++)
            if (!(list[i] in seen)) { printf "   %-40s not in the target\n", list[i]; bad = 1 }
          if (lines > 0)
            printf "   %-40s lines %6d of %6d  %.2f%%\n", "(together)", lines - missed, lines, 100 * (lines - missed) / lines
          exit bad
        }' || status=1
  done <"$manifest"
fi
exit $status
