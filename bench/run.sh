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
# Comparisons with other programs print "NAME: why; skipped" and succeed when what they need is
# missing; the last line names each one that was skipped, so that none drops out unseen.
skipped=()
output=$(mktemp)
trap 'rm -f "$output"' EXIT
note_skipped() {
  local name
  while IFS= read -r name; do
    skipped+=("$name")
  done < <(grep '; skipped$' "$output" | sed 's/:.*//')
}

# Free Pascal's parser, for the benchmarks that measure it beside ours.
status=0
peer=$(bash "$(dirname "$0")/passrc-program.sh" "$build") || status=$?
if [[ $status -eq 0 ]]; then
  export QB_PASSRC_PROGRAM=$peer
elif [[ $status -ne 3 ]]; then
  echo "$0: Free Pascal's parser benchmark program did not build" >&2
  failed=1
fi

for p in "${programs[@]}"; do
  echo "== $(basename "$p")"
  if ! "$p" "$@" | tee "$output"; then
    echo "$0: $(basename "$p") failed" >&2
    failed=1
  fi
  note_skipped
  echo
done
echo "== parser against fcl-passrc"
if bash "$(dirname "$0")/compare-passrc.sh" "$build" | tee "$output"; then
  note_skipped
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
