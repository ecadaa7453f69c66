#!/usr/bin/env bash
# Runs every fuzz target of a libFuzzer build (make fuzz) for the given seconds, two at a time,
# starting from its checked-in seeds and former failures, and prints per target its runs, its
# coverage and any failure with the input libFuzzer saved.
#   scripts/fuzz.sh BUILD_DIR [SECONDS [TARGET...]]
# With target names, only those run.
# New corpus inputs gather in BUILD_DIR/fuzz/corpus/TARGET, failing inputs in
# BUILD_DIR/fuzz/failures/TARGET; add a failing one to tests/fuzz/TARGET/failures once mended.
set -euo pipefail

if [[ $# -lt 1 ]]; then
  echo "usage: $0 BUILD_DIR [SECONDS [TARGET...]]" >&2
  exit 2
fi
build=$1
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
parallel=${QB_FUZZ_PARALLEL:-2}
repo=$(cd "$(dirname "$0")/.." && pwd)
inputs="$repo/tests/fuzz"
work="$build/fuzz"

targets=()
if [[ $# -gt 0 ]]; then
  for name in "$@"; do
    if [[ ! -x "$build/tests/fuzz/$name" ]]; then
      echo "$0: no fuzz target $name in $build/tests/fuzz" >&2
      exit 2
    fi
    targets+=("$build/tests/fuzz/$name")
  done
else
  for f in "$build"/tests/fuzz/*Fuzz; do
    if [[ -f "$f" && -x "$f" ]]; then
      targets+=("$f")
    fi
  done
fi
if [[ ${#targets[@]} -eq 0 ]]; then
  echo "$0: no fuzz targets in $build/tests/fuzz (build with make fuzz)" >&2
  exit 1
fi

run_target() {
  local target=$1 name
  name=$(basename "$target")
  mkdir -p "$work/corpus/$name" "$work/failures/$name"
  "$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=30 -rss_limit_mb=2048 \
    -artifact_prefix="$work/failures/$name/" \
    "$work/corpus/$name" "$inputs/$name/seeds" "$inputs/$name/failures" >"$work/$name.log" 2>&1
}

mkdir -p "$work"
echo "fuzzing ${#targets[@]} targets for ${seconds} s each, $parallel at a time"
pids=()
names=()
for t in "${targets[@]}"; do
  while [[ $(jobs -rp | wc -l) -ge $parallel ]]; do
    wait -n || true
  done
  run_target "$t" &
  pids+=($!)
  names+=("$(basename "$t")")
done

failed=0
for i in "${!pids[@]}"; do
  name=${names[$i]}
  log="$work/$name.log"
  status=0
  wait "${pids[$i]}" || status=$?
  runs=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$log" | tail -n 1 | awk '{print $2}' || true)
  cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1 || true)
  corpus=$(find "$work/corpus/$name" -type f | wc -l)
  if [[ $status -eq 0 ]]; then
    printf '%-16s ok      runs %-10s %-22s corpus %s\n' "$name" "${runs:-?}" "${cov:-cov: ?}" "$corpus"
  else
    failed=1
    printf '%-16s FAILED  runs %-10s %-22s (log %s)\n' "$name" "${runs:-?}" "${cov:-cov: ?}" "$log"
    grep -m 3 -E 'fuzz property failed|^SUMMARY|ERROR: (AddressSanitizer|UndefinedBehaviorSanitizer|libFuzzer)' "$log" |
      sed 's/^/    /' || true
    grep -o 'Test unit written to .*' "$log" | sed 's/^/    input saved: /;s/Test unit written to //' || true
  fi
done
exit $failed
