#!/usr/bin/env bash
# The web page in real browsers: Debian's Chromium (headless) and WebKit's
# MiniBrowser (under Xvfb), each driven through its WebDriver by the npm
# registry's selenium-webdriver, installed here by its lock file. Each case's
# files go to the page as a user gives them, both buttons are pressed, and
# what the page hands over must be the Linux tool's bytes: EI.txt whole,
# EI.xlsx every part but its dates; its end box the tool's message.
# Usage: test-web.sh WEB-BUILD LINUX-BUILD
set -euo pipefail
web=$(cd "$1" && pwd)
linux=$(cd "$2" && pwd)
top=$(cd "$(dirname "$0")/.." && pwd)
page=$web/bin/Ruvuvov1.html
runner=$top/tests/web
bash "$runner/install.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cases=$work/cases
mkdir -p "$cases"
given() { mkdir -p "$cases/$1/given"; echo "$cases/$1/given"; }
cp "$top"/examples/*.txt "$(given a-examples)"
"$linux/bin/ruvuvov1-bench" --generate "$(given b-beside-wos)" 1000 >/dev/null
"$linux/bin/ruvuvov1-bench" --generate-wos "$cases/b-beside-wos/given/savedrecs.txt" 1000 >/dev/null
echo "my notes on the search" >"$(given c-no-export)/notes.txt"
head -c 200000 /dev/urandom >"$(given d-binary)/random.txt"
# One export of more than a gigabyte (a search's records three times over):
# what comes back of it is its size and SHA-256.
"$linux/bin/ruvuvov1-bench" --generate "$work/generated" 110000 >/dev/null
large=$(given e-gigabyte-large)/export.txt
for _ in 1 2 3; do cat "$work"/generated/export-*.txt; done >"$large"
rm -rf "$work/generated"
cp "$top"/examples/*.txt "$(given f-usable-after-them)"
# Names as Chinese users' downloads have them, one a second copy, which the end message names.
cp "$top/examples/ei-export-1.txt" "$(given g-chinese-names)/检索结果 1.txt"
cp "$top/examples/ei-export-2.txt" "$cases/g-chinese-names/given/检索结果（2）.txt"
cp "$top/examples/ei-export-2.txt" "$cases/g-chinese-names/given/检索结果（2）副本.txt"

# The Linux tool's bytes and messages, in English, as the page's in an English browser.
for folder in "$cases"/*; do
  mkdir -p "$folder/linux"
  for command in wos xlsx; do
    cp -l "$folder"/given/* "$folder/linux/"
    output=EI.txt; [ "$command" = xlsx ] && output=EI.xlsx
    LANG=C.UTF-8 LC_ALL=C.UTF-8 "$linux/bin/ruvuvov1-convert" "$command" "$folder/linux" \
      >"$folder/linux/$output.message" 2>&1 || true
    sed -i "s|$folder/linux|/EI|g" "$folder/linux/$output.message"
  done
done

same_workbook() {
  python3 - "$1" "$2" <<'PY'
import sys, zipfile
a, b = (zipfile.ZipFile(p) for p in sys.argv[1:3])
names = lambda z: sorted(n for n in z.namelist() if n != "docProps/core.xml")
sys.exit(0 if names(a) == names(b) and all(a.read(n) == b.read(n) for n in names(a)) else 1)
PY
}

status=0
for browser in chromium webkit; do
  echo "== $browser"
  wrap=""
  [ "$browser" = webkit ] && wrap="xvfb-run -a"
  if ! (cd "$runner" && $wrap node page_test.mjs "$browser" "$page" "$cases" "$web/screenshots"); then
    status=1
    continue
  fi
  for folder in "$cases"/*; do
    name=$(basename "$folder")
    for output in EI.txt EI.xlsx; do
      got=$folder/$browser/$output want=$folder/linux/$output
      if [ -f "$want" ] && [[ $name == *-large ]]; then
        # Its size and SHA-256 (where the browser has it); the workbook's parts hold its dates.
        ok=$(python3 - "$got.digest" "$want" "$output" <<'PY'
import hashlib, json, os, sys
try:
    got = json.load(open(sys.argv[1]))
except OSError:
    sys.exit(print(0))
want = sys.argv[2]
if sys.argv[3] == "EI.xlsx":
    print(1 if got["size"] > 0 else 0)
elif got["size"] != os.path.getsize(want):
    print(0)
else:
    with open(want, "rb") as f:
        if "sha256" not in got:
            print("  (its size alone: this browser has no SHA-256 for a page opened from the disk)", file=sys.stderr)
        print(1 if "sha256" not in got or got["sha256"] == hashlib.file_digest(f, "sha256").hexdigest() else 0)
PY
)
      elif [ -f "$want" ]; then
        if [ ! -f "$got" ]; then ok=0
        elif [ "$output" = EI.txt ]; then cmp -s "$got" "$want" && ok=1 || ok=0
        else same_workbook "$got" "$want" && ok=1 || ok=0
        fi
      else
        [ ! -f "$got" ] && [ ! -f "$got.digest" ] && ok=1 || ok=0
      fi
      # The end box says every line the tool says, in its order (the page adds the CiteSpace line, as the window does).
      if ! python3 - "$want.message" "$got.message" <<'PY'
import sys
lines = lambda p: [l for l in open(p, encoding="utf-8").read().replace("\r", "").split("\n") if l.strip()]
want, got = lines(sys.argv[1]), iter(lines(sys.argv[2]))
sys.exit(0 if all(any(l == g for g in got) for l in want) else 1)
PY
      then ok=0; fi
      if [ $ok = 1 ]; then echo "$browser, $name, $output: the Linux tool's"
      else
        echo "$browser, $name, $output: differs from the Linux tool's"
        echo "  the page said: $(head -c 400 "$got.message")"
        echo "  the tool said: $(head -c 400 "$want.message")"
        status=1
      fi
    done
  done
done
echo "screenshots in $web/screenshots"
exit $status
