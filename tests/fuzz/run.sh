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
for target in export_file primitives authors workbook wos_file; do
  corpus="$here/corpus/$target"
  mkdir -p "$corpus" "$scratch/$target"
  echo "== fuzz_$target: replaying $(ls "$corpus" | wc -l) inputs, then fuzzing for ${seconds}s"
  # Author texts are fuzzed at a megabyte with a short timeout: every step on them must be linear.
  limits="-timeout=20 -max_len=65536"
  [ "$target" = authors ] || [ "$target" = wos_file ] && limits="-timeout=5 -max_len=1048576"
  if ! "$bin/fuzz_$target" -runs=0 "$corpus" >"$scratch/$target.log" 2>&1 ||
     ! "$bin/fuzz_$target" -max_total_time="$seconds" $limits -rss_limit_mb=4096 \
         -artifact_prefix="$corpus/" "$scratch/$target" "$corpus" >>"$scratch/$target.log" 2>&1; then
    tail -n 40 "$scratch/$target.log"
    status=1
  else
    grep -E "^(#[0-9]+ *DONE|Done [0-9]+ runs)" "$scratch/$target.log" | tail -n 1 || true
  fi
done
exit $status
