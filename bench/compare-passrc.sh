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

# Each parser stops at its first error, so a file one of them rejects costs it less: the
# second pair of runs takes only the files that both parse.
ours=$(taskset -c 0 "$build/tools/pasparse/pasparse" --summary --failures --list "$list" 2>"$work/ours-failed.txt")
peer=$(taskset -c 0 "$work/passrcbench" "$list" -v 2>"$work/peer-failed.txt")
ratio() {
  awk -v a="${2##*ms=}" -v b="${1##*ms=}" 'BEGIN { if (b > 0) printf "%.2f", a / b }'
}
echo "every file:"
echo "  quillborn (parse + tree + XML): $ours"
echo "  fcl-passrc (parse + tree):      $peer"
echo "  fcl-passrc time / quillborn time = $(ratio "$ours" "$peer")"

common="$work/common.txt"
cat "$work/ours-failed.txt" "$work/peer-failed.txt" | sed 's/: .*//' | sort -u > "$work/any-failed.txt"
comm -23 "$list" "$work/any-failed.txt" > "$common"
ours=$(taskset -c 0 "$build/tools/pasparse/pasparse" --summary --list "$common")
peer=$(taskset -c 0 "$work/passrcbench" "$common")
echo "files both parse:"
echo "  quillborn (parse + tree + XML): $ours"
echo "  fcl-passrc (parse + tree):      $peer"
echo "  fcl-passrc time / quillborn time = $(ratio "$ours" "$peer")"
