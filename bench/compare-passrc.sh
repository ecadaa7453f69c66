#!/usr/bin/env bash
# Parses the fpc-source corpus with pasparse (parse, syntax tree and XML) and with Free
# Pascal's own fcl-passrc (syntax tree only), one core each, and prints both times and
# their ratio.
#   bench/compare-passrc.sh BUILD_DIR
set -euo pipefail

build=$1
repo=$(cd "$(dirname "$0")/.." && pwd)
corpus=${QB_CORPUS:-$(ls -d /usr/share/fpcsrc/*/ 2>/dev/null | head -n 1)}
work="$build/passrc"

if [[ -z "$corpus" || ! -d "$corpus" ]]; then
  echo "compare-passrc: no fpc-source corpus (install fpc-source or set QB_CORPUS); skipped"
  exit 0
fi
status=0
peer_program=$(bash "$repo/bench/passrc-program.sh" "$build") || status=$?
if [[ $status -eq 3 ]]; then
  echo "compare-passrc: $peer_program; skipped"
  exit 0
elif [[ $status -ne 0 ]]; then
  exit "$status"
fi

list="$work/files.txt"
find "$corpus/rtl" "$corpus/packages" -type f \( -name '*.pas' -o -name '*.pp' \) | sort > "$list"

# Each parser stops at its first error, so a file one of them rejects costs it less: the
# second pair of runs takes only the files that both parse.
ours=$(taskset -c 0 "$build/tools/pasparse/pasparse" --summary --failures --list "$list" 2>"$work/ours-failed.txt")
peer=$(taskset -c 0 "$peer_program" "$list" -v 2>"$work/peer-failed.txt")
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
peer=$(taskset -c 0 "$peer_program" "$common")
echo "files both parse:"
echo "  quillborn (parse + tree + XML): $ours"
echo "  fcl-passrc (parse + tree):      $peer"
echo "  fcl-passrc time / quillborn time = $(ratio "$ours" "$peer")"
