#!/usr/bin/env bash
# The code-page judge's cost in instructions per record, which valgrind
# counts the same on every run: the text export of re-saved exports (accented
# names in UTF-8, Chinese names and places in GBK) under a GBK locale, where
# each file is judged, beside the same export with --encoding, where none is.
# Usage: bench/judge-instructions.sh BUILD [RECORDS]
set -euo pipefail
build=$1
records=${2:-2000}
command -v valgrind >/dev/null || { echo "valgrind is not installed: no instruction counts"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if ! localedef -i zh_CN -f GBK "$work/zh_CN.GBK" >/dev/null 2>&1; then
  echo "cannot make a GBK locale here: no instruction counts"
  exit 0
fi

instructions() {  # the instructions one run of the tool takes
  env LOCPATH="$work" LC_ALL=zh_CN.GBK valgrind --tool=callgrind --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : \([0-9]*\).*/\1/p'
}

echo "The code-page judge in instructions per record ($records records, counted by valgrind)"
for kind in accented:UTF-8 chinese:GBK; do
  folder="$work/${kind%%:*}"
  "$build/bin/ruvuvov1-bench" --generate "$folder" "$records" "${kind%%:*}" >/dev/null
  judged=$(instructions "$build/bin/ruvuvov1-convert" wos "$folder")
  rm -f "$folder/EI.txt"
  named=$(instructions "$build/bin/ruvuvov1-convert" wos --encoding "${kind#*:}" "$folder")
  echo "  ${kind#*:}: judged $((judged / records)), named $((named / records)), the judge $(((judged - named) / records)) a record"
done
