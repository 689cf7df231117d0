#!/usr/bin/env bash
# Fails unless each Windows program carries its version information (product
# name, description, the project's version, copyright, in an English and a
# Chinese block) and an icon with
# images of 16, 24, 32, 48 and 256 pixels: file properties show them, and
# Windows treats a program without them with more suspicion.
# Usage: check-windows-resources.sh PROGRAM.exe...
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
version=$(sed -n 's/^project(Ruvuvov1 VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
for program in "$@"; do
  name=$(basename "$program")
  wrestool -x --raw --type=16 "$program" >"$scratch/version" 2>/dev/null || true
  if ! python3 - "$scratch/version" "$version" "$name" <<'PY'
import sys
data = open(sys.argv[1], "rb").read().decode("utf-16-le", "replace")
words = [w for w in data.split("\0") if w]
def value(key):
    for i, w in enumerate(words[:-1]):
        if w.endswith(key):
            return words[i + 1]
    return None
wanted = {"ProductName": "Ruvuvov1", "FileVersion": sys.argv[2], "ProductVersion": sys.argv[2],
          "OriginalFilename": sys.argv[3]}
wrong = [f"{k} is {value(k)!r}, not {v!r}" for k, v in wanted.items() if value(k) != v]
wrong += [f"no {k}" for k in ("FileDescription", "LegalCopyright") if not value(k)]
# A Chinese block beside the English one, its description in Chinese.
if "080404b0" not in data:
    wrong.append("no Chinese (080404b0) block")
elif not any("\u8f6c\u6362" in w for w in words):  # 转换
    wrong.append("no Chinese description")
if wrong:
    print("; ".join(wrong))
    sys.exit(1)
PY
  then
    echo "$name: its version information is wrong"
    status=1
  fi
  wrestool -x --type=14 "$program" >"$scratch/icon.ico" 2>/dev/null || true
  sizes=$(icotool -l "$scratch/icon.ico" 2>/dev/null | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | tr '\n' ' ')
  if [ "$sizes" != "16 24 32 48 256 " ]; then
    echo "$name: its icon has images of ${sizes:-no} pixels, not 16 24 32 48 256"
    status=1
  fi
  [ $status -eq 0 ] && echo "$name: version $version, icon of 16, 24, 32, 48 and 256 pixels"
done
exit $status
