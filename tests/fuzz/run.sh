#!/usr/bin/env bash
# Replays each fuzz target's corpus, then fuzzes it for the given seconds.
# New inputs go to a scratch folder; an input that crashes is written into the
# target's corpus, where it stays as a regression case once the fault is mended.
set -euo pipefail
bin=$1
seconds=${2:-5}
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for target in export_file primitives authors workbook; do
  corpus="$here/corpus/$target"
  mkdir -p "$corpus" "$scratch/$target"
  echo "== fuzz_$target: replaying $(ls "$corpus" | wc -l) inputs, then fuzzing for ${seconds}s"
  if ! "$bin/fuzz_$target" -runs=0 "$corpus" >"$scratch/$target.log" 2>&1 ||
     ! "$bin/fuzz_$target" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -max_len=65536 \
         -artifact_prefix="$corpus/" "$scratch/$target" "$corpus" >>"$scratch/$target.log" 2>&1; then
    tail -n 40 "$scratch/$target.log"
    status=1
  else
    grep -E "^(#[0-9]+ *DONE|Done [0-9]+ runs)" "$scratch/$target.log" | tail -n 1 || true
  fi
done
exit $status
