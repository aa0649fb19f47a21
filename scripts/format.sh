#!/usr/bin/env bash
# Formats every C++ file of the tree with the committed .clang-format.
#   scripts/format.sh           rewrites the files that differ
#   scripts/format.sh --check   changes nothing; lists the files that differ and fails if any do
# HV_SKIP_FORMAT_CHECK=1 turns --check into a no-op that says so.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-}
clang_format=${CLANG_FORMAT:-clang-format}
if ! command -v "$clang_format" >/dev/null; then
  echo "format: $clang_format not found (make deps installs clang-format)" >&2
  exit 1
fi
if [ "$mode" = "--check" ] && [ "${HV_SKIP_FORMAT_CHECK:-0}" = "1" ]; then
  echo "format: check skipped (HV_SKIP_FORMAT_CHECK=1)"
  exit 0
fi

mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
  'devservice/*.cpp' 'devservice/*.h' 'tools/*.cpp' 'tools/*.h')

if [ "$mode" = "--check" ]; then
  # One clang-format run over all files; each difference is reported as "<file>:<line>:...".
  mapfile -t differ < <(printf '%s\0' "${files[@]}" |
    xargs -0 -r "$clang_format" --style=file --dry-run 2>&1 | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning:.*-Wclang-format-violations.*/\1/p' | sort -u)
  if ((${#differ[@]})); then
    printf 'format: %s differs from .clang-format\n' "${differ[@]}" >&2
    echo "format: ${#differ[@]} file(s) differ; run scripts/format.sh" >&2
    exit 1
  fi
  echo "format: ${#files[@]} files follow .clang-format"
elif [ -z "$mode" ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -r -n 50 "$clang_format" --style=file -i
  echo "format: formatted ${#files[@]} files"
else
  echo "usage: scripts/format.sh [--check]" >&2
  exit 2
fi
