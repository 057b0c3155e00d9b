#!/usr/bin/env bash
# Formats the tracked C++ sources with the project's .clang-format, or, with
# --check, changes nothing and lists the files that formatting would change.
# The reference formatter is Debian 12's clang-format 14; another version may
# lay some lines out differently.
#
# Usage: scripts/format.sh [--check] [FILE...]
#   (no FILE: every tracked .h and .cpp of the tree; exit 1 when --check finds
#   a file to change, 77 when the formatter is not version 14)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"

check=false
if [ "${1:-}" = --check ]; then
  check=true
  shift
fi
formatter=${CLANG_FORMAT:-$(command -v clang-format-14 || command -v clang-format || true)}
if [ -z "$formatter" ]; then
  echo "clang-format not found (scripts/deps.sh test installs it)" >&2
  exit 2
fi

if [ $# -gt 0 ]; then
  files=("$@")
elif git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.h' '*.cpp')
else  # an unpacked source tree: every source but the build folders
  mapfile -t files < <(find . -path ./build -prune -o -path './.*' -prune -o -type f \( -name '*.h' -o -name '*.cpp' \) \
    -printf '%P\n' | sort)
fi

if ! $check; then
  printf '%s\0' "${files[@]}" | xargs -0 -r -n 50 "$formatter" -i --style=file
  exit 0
fi

# Another version lays some constructs out differently: a check with it would
# fail on files that are formatted as the project keeps them.
version=$("$formatter" --version | grep -o 'version [0-9]*' | grep -o '[0-9]*$' || true)
if [ "$version" != 14 ]; then
  echo "skipped: $formatter is version ${version:-unknown}, the reference is clang-format 14" >&2
  exit 77
fi

# One run over every file; each place it would change is reported as
# "FILE:LINE:COL: error: ...", so the names are what comes before the first colon.
report=$(printf '%s\0' "${files[@]}" | xargs -0 -r "$formatter" --dry-run --Werror --style=file 2>&1) && status=0 || status=$?
if [ $status -ne 0 ]; then
  changed=$(grep -E '^[^ :]+:[0-9]+:[0-9]+: error:' <<<"$report" | cut -d: -f1 | sort -u || true)
  if [ -z "$changed" ]; then
    echo "$report" >&2
    exit 2
  fi
  echo "$changed"
  echo "$(wc -l <<<"$changed") file(s) differ from .clang-format: scripts/format.sh formats them" >&2
  exit 1
fi
echo "formatting holds (${#files[@]} files)"
