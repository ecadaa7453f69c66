#!/usr/bin/env bash
# Runs every benchmark program of a build and prints its results.
#   bench/run.sh BUILD_DIR [BENCHMARK_OPTIONS...]
# Options after the build folder go to every program (e.g. --benchmark_filter=Lex).
set -euo pipefail

if [[ $# -lt 1 ]]; then
  echo "usage: $0 BUILD_DIR [BENCHMARK_OPTIONS...]" >&2
  exit 2
fi
build=$1
shift

dir="$build/bench"
if [[ ! -d "$dir" ]]; then
  echo "$0: no benchmarks in $dir (build the project first)" >&2
  exit 1
fi

programs=()
for f in "$dir"/*; do
  if [[ -f "$f" && -x "$f" ]]; then
    programs+=("$f")
  fi
done
if [[ ${#programs[@]} -eq 0 ]]; then
  echo "$0: no benchmark programs in $dir" >&2
  exit 1
fi

failed=0
for p in "${programs[@]}"; do
  echo "== $(basename "$p")"
  if ! "$p" "$@"; then
    echo "$0: $(basename "$p") failed" >&2
    failed=1
  fi
  echo
done
# Comparisons with other programs say "...; skipped" and succeed when what they need is missing;
# the last line names each one that was skipped, so that none drops out unseen.
skipped=()
output=$(mktemp)
trap 'rm -f "$output"' EXIT
echo "== parser against fcl-passrc"
if bash "$(dirname "$0")/compare-passrc.sh" "$build" | tee "$output"; then
  if grep -q '; skipped$' "$output"; then
    skipped+=(compare-passrc)
  fi
else
  echo "$0: compare-passrc failed" >&2
  failed=1
fi
echo
if [[ ${#skipped[@]} -eq 0 ]]; then
  echo "bench: every comparison ran"
else
  echo "bench: comparisons skipped: ${skipped[*]}"
fi
exit $failed
