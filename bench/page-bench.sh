#!/usr/bin/env bash
# The web page beside the native tool: the text and workbook exports of the
# bench's 15,000 records in headless Chromium (from the button to the file
# handed over, the files' reading included) against the Linux tool on one
# core; a 100,000-record folder converted in the page; the page's size.
# Usage: page-bench.sh WEB-BUILD LINUX-BUILD
set -euo pipefail
web=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
page=$web/bin/Ruvuvov1.html
runner=$top/tests/web
bash "$runner/install.sh" >&2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$linux/bin/ruvuvov1-bench" --generate "$work/15000" 15000 >/dev/null
"$linux/bin/ruvuvov1-bench" --generate "$work/100000" 100000 >/dev/null

best_native() {  # command folder: the best of five, on one core
  local best=999
  for _ in 1 2 3 4 5; do
    rm -f "$2/EI.txt" "$2/EI.xlsx"
    local start end
    start=$(date +%s.%N)
    taskset -c 0 "$linux/bin/ruvuvov1-convert" "$1" "$2" >/dev/null
    end=$(date +%s.%N)
    best=$(python3 -c "print(min($best, $end - $start))")
  done
  rm -f "$2/EI.txt" "$2/EI.xlsx"
  echo "$best"
}
native_text=$(best_native wos "$work/15000")
native_book=$(best_native xlsx "$work/15000")

echo
echo "The web page in headless Chromium against the native tool on one core (15,000 records; best of 5)"
echo "  the page: $(stat -c %s "$page" | awk '{printf "%.1f MB", $1 / 1048576}') ($page)"
results=$(cd "$runner" && node page_bench.mjs "$page" 5 "$work/15000")
while read -r folder output seconds rest; do
  native=$native_text; [ "$output" = EI.xlsx ] && native=$native_book
  printf "  %-8s page %7.3f s  native %7.3f s  %5.2fx  (%s)\n" "$output" "$seconds" "$native" \
    "$(python3 -c "print($seconds / $native)")" "$rest"
done <<<"$results"
echo "  100,000 records (332 MB) in the page:"
(cd "$runner" && node page_bench.mjs "$page" 1 "$work/100000") | while read -r folder output seconds rest; do
  printf "  %-8s page %7.3f s  (%s)\n" "$output" "$seconds" "$rest"
done
