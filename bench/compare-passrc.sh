#!/usr/bin/env bash
# Parses the fpc-source corpus with pasparse (parse, syntax tree and XML) and with Free
# Pascal's own fcl-passrc (syntax tree only), one core each, and prints both times and
# their ratio.
#   bench/compare-passrc.sh BUILD_DIR
set -euo pipefail

build=$1
repo=$(cd "$(dirname "$0")/.." && pwd)
corpus=${QB_CORPUS:-$(ls -d /usr/share/fpcsrc/*/ 2>/dev/null | head -n 1)}
peer_source=${QB_PASSRC_SOURCE:-$repo/../shared/bench/passrc/passrcbench.pas}
work="$build/passrc"

if [[ -z "$corpus" || ! -d "$corpus" ]]; then
  echo "compare-passrc: no fpc-source corpus (install fpc-source or set QB_CORPUS); skipped"
  exit 0
fi
if ! command -v fpc >/dev/null 2>&1 || [[ ! -f "$peer_source" ]]; then
  echo "compare-passrc: needs fpc and $peer_source; skipped"
  exit 0
fi

mkdir -p "$work"
list="$work/files.txt"
find "$corpus/rtl" "$corpus/packages" -type f \( -name '*.pas' -o -name '*.pp' \) | sort > "$list"
if [[ ! -x "$work/passrcbench" || "$peer_source" -nt "$work/passrcbench" ]]; then
  fpc -O2 -v0 "$peer_source" -o"$work/passrcbench" -FE"$work" >/dev/null
fi

ours=$(taskset -c 0 "$build/tools/pasparse/pasparse" --summary --list "$list")
peer=$(taskset -c 0 "$work/passrcbench" "$list")
echo "quillborn (parse + tree + XML): $ours"
echo "fcl-passrc (parse + tree):      $peer"
ours_ms=${ours##*ms=}
peer_ms=${peer##*ms=}
awk -v a="$peer_ms" -v b="$ours_ms" \
  'BEGIN { if (b > 0) printf "fcl-passrc time / quillborn time = %.2f\n", a / b }'
