#!/usr/bin/env bash
# Runs the Windows programs under Wine: the core tests, once with the ANSI
# code page 1252 and once with 936 (a Chinese locale gives Wine 936); the
# command-line tool on the examples, whose EI.txt and workbook sheet must be
# byte for byte the Linux build's, and EI.txt UTF-8 in both code pages; and
# the window, driven from inside Wine on a virtual screen, whose EI.txt must
# be the same.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
windows=${1:-$top/build-windows}
linux=${2:-$top/build}
bin=$windows/bin
export WINEPREFIX=$windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

echo "== the programs import only Windows' own DLLs"
# Wine cannot show a missing DLL by itself: its own user32 needs its own
# zlib1.dll, so that one cannot be turned off. The import tables can.
status=0
bash "$top/scripts/check-windows-imports.sh" "$bin/Ruvuvov1.exe" "$bin/ruvuvov1-convert.exe" || status=1
echo "== their version information and icon"
bash "$top/scripts/check-windows-resources.sh" "$bin/Ruvuvov1.exe" "$bin/ruvuvov1-convert.exe" || status=1

# Wine's services inherit the output pipe, so they start with their output elsewhere.
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1 </dev/null || true
wineboot -i >/dev/null 2>&1 </dev/null
locales=$windows/locales
[ -d "$locales/zh_CN.UTF-8" ] || { mkdir -p "$locales" && localedef -i zh_CN -f UTF-8 "$locales/zh_CN.UTF-8"; }

run_in() {  # code page, then the command
  local codePage=$1
  shift
  if [ "$codePage" = 936 ]; then LOCPATH=$locales LANG=zh_CN.UTF-8 LC_ALL= "$@"; else LANG=C.UTF-8 LC_ALL= "$@"; fi
}

sheet() { python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read("xl/worksheets/sheet1.xml"))' "$1"; }

for codePage in 1252 936; do
  echo "== core tests under Wine, ANSI code page $codePage"
  if ! run_in "$codePage" wine "$bin/core_tests.exe" --gtest_brief=1 >"$windows/core_tests-$codePage.log" 2>&1; then
    tail -n 40 "$windows/core_tests-$codePage.log"
    status=1
  else
    grep -E "PASSED|tests ran" "$windows/core_tests-$codePage.log" | tail -n 1
  fi

  echo "== ruvuvov1-convert.exe on the examples, code page $codePage, against the Linux build"
  work=$windows/examples-$codePage
  rm -rf "$work" && mkdir -p "$work/windows" "$work/linux"
  cp "$top"/examples/*.txt "$work/windows/" && cp "$top"/examples/*.txt "$work/linux/"
  for command in wos xlsx; do
    run_in "$codePage" wine "$bin/ruvuvov1-convert.exe" "$command" "$(winepath -w "$work/windows")" >/dev/null
    "$linux/bin/ruvuvov1-convert" "$command" --encoding "windows-$codePage" "$work/linux" >/dev/null
  done
  if cmp "$work/windows/EI.txt" "$work/linux/EI.txt" && cmp <(sheet "$work/windows/EI.xlsx") <(sheet "$work/linux/EI.xlsx"); then
    echo "EI.txt and the workbook's sheet are the same on both"
  else
    status=1
  fi

  echo "== the same beside a Web of Science file that holds every other paper, code page $codePage"
  besideWos=$windows/beside-wos-$codePage
  rm -rf "$besideWos" && mkdir -p "$besideWos/windows" "$besideWos/linux"
  # WOS's own form of every other record of EI.txt: each under a UT of WOS's 15 digits.
  python3 - "$work/linux/EI.txt" "$besideWos/savedrecs.txt" <<'PYTHON'
import re, sys
text = open(sys.argv[1], encoding="utf-8-sig").read()
blocks = re.findall(r"^PT .*?^ER$", text, re.S | re.M)
kept = [re.sub(r"^UT .*$", "UT WOS:%015d" % (100000000000000 + n), block, flags=re.M)
        for n, block in enumerate(blocks) if n % 2 == 0]
open(sys.argv[2], "w", encoding="utf-8-sig", newline="\n").write(
    "FN Clarivate Analytics Web of Science\nVR 1.0\n" + "\n\n".join(kept) + "\n\nEF\n")
PYTHON
  for side in windows linux; do cp "$top"/examples/*.txt "$besideWos/savedrecs.txt" "$besideWos/$side/"; done
  for command in wos xlsx; do
    run_in "$codePage" wine "$bin/ruvuvov1-convert.exe" "$command" "$(winepath -w "$besideWos/windows")" >/dev/null
    "$linux/bin/ruvuvov1-convert" "$command" --encoding "windows-$codePage" "$besideWos/linux" >/dev/null
  done
  if cmp "$besideWos/windows/EI.txt" "$besideWos/linux/EI.txt" &&
     cmp <(sheet "$besideWos/windows/EI.xlsx") <(sheet "$besideWos/linux/EI.xlsx") &&
     [ "$(grep -c '^UT ' "$besideWos/linux/EI.txt")" -lt "$(grep -c '^UT ' "$work/linux/EI.txt")" ]; then
    echo "EI.txt, left without the file's papers and in its forms, and the workbook's sheet are the same on both"
  else
    status=1
  fi
  # Redirected to a file, the end message comes in the console's code page, as cmd's own output does.
  if [ "$codePage" = 936 ]; then
    if run_in 936 wine "$bin/ruvuvov1-convert.exe" wos "$(winepath -w "$work/windows")" >"$work/said.txt" 2>/dev/null &&
       python3 -c 'import sys; sys.exit(0 if "转换完毕" in open(sys.argv[1], "rb").read().decode("gbk") else 1)' "$work/said.txt"; then
      echo "its end message, redirected to a file, is in code page 936"
    else
      echo "its end message, redirected to a file, is not in code page 936"
      status=1
    fi
  fi
  # As WOS readers open it: UTF-8 with a byte-order mark, every accented name whole.
  if python3 - "$work/windows/EI.txt" <<'PYTHON'
import sys
raw = open(sys.argv[1], "rb").read()
text = open(sys.argv[1], encoding="utf-8-sig", newline="").read()  # fails on any byte that is not UTF-8
names = ["Nguyễn, Văn Thịnh", "Öztürk, Şebnem", "Bjørnstad, Åse", "Straßer, Jürgen", "Guðmundsdóttir, Sigrún",
         "Dvořák, Tomáš", "Yıldız, Ayşe"]
missing = [n for n in names if "\r\nAU " + n + "\r\n" not in text and "\r\n   " + n + "\r\n" not in text]
if not raw.startswith(b"\xef\xbb\xbfFN "):
    sys.exit("EI.txt does not begin with a UTF-8 byte-order mark")
if missing:
    sys.exit("EI.txt lacks " + ", ".join(missing))
PYTHON
  then
    echo "EI.txt reads as UTF-8 with its byte-order mark and holds every accented name"
  else
    status=1
  fi
done
echo "== ruvuvov1-convert.exe under Wine beside links and folders named like its scratch folders"
# A link made on the Linux side, which Wine 8 shows as a plain folder, and a
# user's own folder and files with the temporaries' names: every run leaves
# them, and what the link leads to, whole.
work=$windows/links
rm -rf "$work" && mkdir -p "$work/exports" "$work/elsewhere" "$work/exports/.EI.xlsx.scratch.backup"
cp "$top"/examples/*.txt "$work/exports/"
echo "a user's thesis" >"$work/elsewhere/thesis.docx"
echo "a user's notes" >"$work/exports/.EI.xlsx.scratch.backup/notes.docx"
echo "a user's backup" >"$work/exports/.EI.txt.backup"
ln -s "$work/elsewhere" "$work/exports/.EI.xlsx.scratch.linkkk"
for command in xlsx wos xlsx; do
  run_in 1252 wine "$bin/ruvuvov1-convert.exe" "$command" "$(winepath -w "$work/exports")" >/dev/null
done
if [ -f "$work/elsewhere/thesis.docx" ] && [ -f "$work/exports/.EI.xlsx.scratch.backup/notes.docx" ] &&
   [ -f "$work/exports/.EI.txt.backup" ] && [ -L "$work/exports/.EI.xlsx.scratch.linkkk" ] &&
   [ "$(ls -A "$work/exports" | grep -c '^\.')" = 3 ]; then
  echo "the link, what it leads to, and the user's folder and files are whole; the runs left nothing"
else
  ls -laR "$work"
  status=1
fi
echo "== Ruvuvov1.exe under Wine: 导出txt clicked, Enter on 导出xls, the boxes answered with OK"
xvfb= windowManager=
if [ -z "${DISPLAY:-}" ]; then  # no screen here: a virtual one, on a display no other server holds
  displayFile=$windows/xvfb-display
  rm -f "$displayFile"
  Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$displayFile" >/dev/null 2>&1 </dev/null &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$displayFile" ] && break; sleep 0.1; done
  [ -s "$displayFile" ] || { echo "Xvfb did not start"; exit 1; }
  export DISPLAY=:$(tr -d '[:space:]' <"$displayFile")
  # A window manager, as every desktop has: without one, Wine waits two
  # seconds for each window it hides to be confirmed as hidden.
  matchbox-window-manager -use_titlebar no >/dev/null 2>&1 </dev/null &
  windowManager=$!
fi
# A folder too long for the folder line, whose label and own (Chinese) name
# must show all the same; at 100% and at 150%, as Windows sets its scale.
work=$windows/window/Engineering_Village_exports_of_a_long_search_on_graphene_catalysts_2021-04-25/石墨烯催化剂
# Wine reads the scale when its processes start: they are ended, and the
# server started again as at first (a persistent server never ends by itself,
# so waiting for it to would wait for ever).
set_dpi() {
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  wineserver -p >/dev/null 2>&1 </dev/null || true
}
# A run that hangs (a box never answered) fails here instead of holding the whole test up.
smoke() { timeout -k 10 600 wine "$bin/window_smoke.exe" "$@"; }
for dpi in 144 96; do
  rm -rf "$windows/window" && mkdir -p "$work" && cp "$top"/examples/*.txt "$work/"
  set_dpi $dpi
  if LANG=C.UTF-8 LC_ALL= smoke "$(winepath -w "$bin/Ruvuvov1.exe")" "$(winepath -w "$work")" &&
     cmp "$work/EI.txt" "$windows/examples-1252/linux/EI.txt" &&
     cmp <(sheet "$work/EI.xlsx") <(sheet "$windows/examples-1252/linux/EI.xlsx"); then
    echo "at $dpi DPI the window wrote the same EI.txt and workbook sheet as the Linux build"
  else
    status=1
  fi
done
echo "== Ruvuvov1.exe under Wine: a long workbook export, Cancel in its progress window"
long=$windows/window-cancel
rm -rf "$long" && mkdir -p "$long"
# Abstracts of random words, so that the workbook takes seconds even on many cores.
python3 -c 'import random, sys
random.seed(1)  # the same words every run, so that a failure shows again on the same export
words = [bytes(random.choices(b"abcdefghijklmnopqrstuvwxyz", k=random.randint(2, 10))) for _ in range(3000)]
abstracts = [b" ".join(random.choices(words, k=250)) for _ in range(1000)]
sys.stdout.buffer.write(b"".join(b"<RECORD %d>\r\nTitle:Record %d\r\nAbstract:%s\r\n" % (i, i, abstracts[i % 1000])
                                 for i in range(1, 150001)))' >"$long/Engineering_Village_detailed_4-25-2021_12442390_graphene_catalysts_part_1.txt"
printf 'earlier workbook' >"$long/EI.xlsx"
# In English and in a Chinese locale: the export runs while the start box
# shows, the progress window keeps its size and shortens the file's long name
# in its middle, Cancel ends it, and the system's buttons speak the user's language.
# On one core, so that the export lasts long enough to be cancelled on a machine of any speed.
one_core_smoke() { timeout -k 10 600 taskset -c 0 wine "$bin/window_smoke.exe" "$@"; }
for language in en zh; do
  if [ $language = zh ]; then run="run_in 936"; else run="run_in 1252"; fi
  if $run one_core_smoke "$(winepath -w "$bin/Ruvuvov1.exe")" "$(winepath -w "$long")" cancel $language &&
     [ "$(cat "$long/EI.xlsx")" = "earlier workbook" ] && [ "$(ls -A "$long" | wc -l)" = 2 ]; then
    echo "cancelled ($language): the earlier workbook is as it was and nothing else is left"
  else
    status=1
  fi
done
wineserver -k >/dev/null 2>&1 || true
wineserver -w >/dev/null 2>&1 || true
[ -n "$xvfb" ] && kill "$windowManager" "$xvfb" 2>/dev/null
exit $status
