#!/usr/bin/env bash
# Times the Windows tool under Wine beside the Linux tool on the same folder
# of generated exports, on one core and on all, each export in turn: the
# best of ROUNDS runs, the runs of one export's commands taken in turns so
# that a slow spell of the machine falls on each alike. Wine's own start-up
# (the Windows tool's --help, timed among them) is subtracted from its figures.
# The folder is in memory (/dev/shm where there is one), so that the disk's
# flushes of EI.txt are not what is timed.
# Usage: windows-beside-linux.sh BUILD BUILD-WINDOWS [RECORDS] [ROUNDS]
set -euo pipefail
build=$(cd "${1:?the Linux build folder}" && pwd)
windows=$(cd "${2:?the Windows build folder}" && pwd)
records=${3:-20000}
rounds=${4:-11}
linux=$build/bin/ruvuvov1-convert
exe=$windows/bin/ruvuvov1-convert.exe
command -v wine >/dev/null || { echo "no Wine here: the Windows tool is not timed"; exit 0; }
[[ -x $linux && -f $exe ]] || { echo "build both tools first (make build windows)"; exit 1; }

export WINEPREFIX=$windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
memory=/dev/shm
[[ -d $memory && -w $memory ]] || memory=${TMPDIR:-/tmp}
folder=$(mktemp -d "$memory/ruvuvov1-bench.XXXXXX")
trap 'rm -rf "$folder"; wineserver -k 2>/dev/null || true' EXIT
"$build/bin/ruvuvov1-bench" --generate "$folder" "$records" >/dev/null
all=$(nproc)

# What earlier benchmarks left to write back to the disk is written first, not during the runs.
sync
# The Wine server stays up between the runs, as it does on a desktop where
# something else already started it.
wineserver -k 2>/dev/null || true
wineserver -w
wineserver -p
wine_folder=$(winepath -w "$folder" 2>/dev/null)
wine "$exe" --help >/dev/null 2>&1

run() {  # export (wos or xlsx, or "start" for Wine's start-up), tool, cores
    local pin=(); [[ $3 == 1 ]] && pin=(taskset -c 0)
    case $1-$2 in
    start-wine) "${pin[@]}" wine "$exe" --help ;;
    *-wine)     "${pin[@]}" wine "$exe" "$1" "$wine_folder" ;;
    *-linux)    "${pin[@]}" "$linux" "$1" "$folder" ;;
    esac
}
# Each export's rounds by themselves, with Wine's start-up timed among
# them: a workbook run heats the machine up for the text runs after it.
declare -A best
for export in wos xlsx; do
    for ((round = 0; round < rounds; ++round)); do
        for run in start-wine-all start-wine-1 $export-wine-1 $export-wine-all $export-linux-1 $export-linux-all; do
            IFS=- read -r what tool cores <<<"$run"
            begin=$(date +%s%N)
            run "$what" "$tool" "$cores" >/dev/null 2>"$folder/error.log" ||
                { echo "$run failed: $(cat "$folder/error.log")"; exit 1; }
            ms=$(( ($(date +%s%N) - begin) / 1000000 ))
            key=$run; [[ $what == start ]] && key=$export-$run
            (( ms < ${best[$key]:-999999999} )) && best[$key]=$ms
        done
    done
done

# The figures are of the same work: both tools write the same EI.txt and the same sheet.
wine "$exe" wos "$wine_folder" >/dev/null 2>&1 && mv "$folder/EI.txt" "$folder/EI-wine.txt"
wine "$exe" xlsx "$wine_folder" >/dev/null 2>&1 && mv "$folder/EI.xlsx" "$folder/EI-wine.xlsx"
"$linux" wos "$folder" >/dev/null && "$linux" xlsx "$folder" >/dev/null
sheet() { python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read("xl/worksheets/sheet1.xml"))' "$1"; }
cmp -s "$folder/EI.txt" "$folder/EI-wine.txt" || { echo "the two tools wrote different EI.txt files"; exit 1; }
cmp -s <(sheet "$folder/EI.xlsx") <(sheet "$folder/EI-wine.xlsx") || { echo "the two tools wrote different sheets"; exit 1; }

echo "$records generated records, best of $rounds, Wine's start-up (--help, timed among each export's runs) subtracted"
echo "both tools wrote the same EI.txt and the same sheet"
printf '%-8s %-9s %14s %12s %8s\n' export cores "Wine (Windows)" Linux ratio
for export in wos xlsx; do
    for cores in 1 all; do
        wine_ms=$(( best[$export-wine-$cores] - best[$export-start-wine-$cores] ))
        linux_ms=${best[$export-linux-$cores]}
        label=$cores; [[ $cores == all ]] && label=$all
        name=text; [[ $export == xlsx ]] && name=workbook
        printf '%-8s %-9s %11d ms %9d ms %8s\n' "$name" "$label" "$wine_ms" "$linux_ms" \
            "$(awk -v w="$wine_ms" -v l="$linux_ms" 'BEGIN { printf "%.2f", w / l }')"
    done
done
echo "Wine's start-up: $(( best[wos-start-wine-all] )) ms beside the text runs, $(( best[xlsx-start-wine-all] )) ms beside the workbook's"
