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
  # The whole-file targets reach tens of thousands of features, whose
  # frequencies libFuzzer's entropic scheduling spends half its time on:
  # without it they run twice the inputs, and reach more of them.
  [ "$target" = export_file ] || [ "$target" = workbook ] && limits="$limits -entropic=0"
  if ! "$bin/fuzz_$target" -runs=0 "$corpus" >"$scratch/$target.log" 2>&1 ||
     ! "$bin/fuzz_$target" -max_total_time="$seconds" $limits -rss_limit_mb=4096 \
         -artifact_prefix="$corpus/" "$scratch/$target" "$corpus" >>"$scratch/$target.log" 2>&1; then
    tail -n 40 "$scratch/$target.log"
    status=1
  else
    # The speed of the fuzzing after the corpus is read, in inputs a second,
    # from libFuzzer's counts: inputs and their rate at INITED and at DONE.
    awk '/^#[0-9]+[ \t]+(INITED|DONE)/ { n = substr($1, 2) + 0; for (i = 1; i < NF; i++) if ($i == "exec/s:") r = $(i + 1);
                                          t = r > 0 ? n / r : 0;  # libFuzzer says 0 in its first second
                                          if ($2 == "INITED") { n0 = n; t0 = t } else { n1 = n; t1 = t } }
         END { if (n1 > n0 && t1 > t0) printf "fuzz_%s: %d inputs, %.0f inputs a second once the corpus is read\n", target, n1, (n1 - n0) / (t1 - t0) }' \
      target="$target" "$scratch/$target.log"
  fi
done
exit $status
