#!/usr/bin/env bash
# The downloads as a user gets them: the Windows zip unpacked into a folder
# with a Chinese name, its tool converting the examples under Wine to the
# Linux build's bytes, and what it holds; the Debian package's files and Depends.
# Usage: test-dist.sh DIST BUILD WINDOWS_BUILD
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
dist=$1
linux=$2
windows=$3
version=$(sed -n 's/^project(Ruvuvov1 VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
export WINEPREFIX=$windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
status=0
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

echo "== the Windows zip"
zip=$dist/Ruvuvov1-$version-windows-x64.zip
contact=$(sed -n 's/^RUVUVOV1_CONTACT:STRING=//p' "$linux/CMakeCache.txt")
if ! python3 - "$zip" "$version" "$contact" <<'PYTHON'
import re, sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
name = f"Ruvuvov1-{sys.argv[2]}-windows-x64/"
wanted = {name + f for f in ("Ruvuvov1.exe", "ruvuvov1-convert.exe", "使用说明.txt", "LICENSE.txt", "THIRD-PARTY-NOTICES.txt",
                             "source/tmpfileplus/tmpfileplus.c", "source/tmpfileplus/tmpfileplus.h",
                             "source/tmpfileplus-windows.patch")}
found = set(archive.namelist())
wrong = []
if found != wanted:
    wrong.append(f"it holds {sorted(found)}")
guide = archive.read(name + "使用说明.txt")
text = guide.decode("utf-8-sig")
if not guide.startswith(b"\xef\xbb\xbf") or b"\r\n" not in guide or "导出txt" not in text:
    wrong.append("使用说明.txt is no UTF-8 with a byte-order mark and CR LF, or says nothing of 导出txt")
# Which files are read, the warning for an unsigned program, the Windows versions; no placeholder left.
for said in ("程序读取哪些文件", "仍要运行", "64位的Windows", "LICENSE.txt"):
    if said not in text:
        wrong.append(f"使用说明.txt says nothing of {said}")
if re.search(r"@[A-Z]+@", text):
    wrong.append("使用说明.txt keeps a placeholder")
# Where to report a problem: the release's contact, or no such part where the release names none.
contact = sys.argv[3]
if (contact and f"请反馈至：{contact}" not in text) or (not contact and "问题与建议" in text):
    wrong.append(f"使用说明.txt does not say where to report a problem as the release names it ({contact or 'nowhere'})")
notices = archive.read(name + "THIRD-PARTY-NOTICES.txt").decode("utf-8-sig").replace("\r\n", "\n")
for licence in ("ICU", "libxlsxwriter", "minizip", "Expat", "zlib", "winpthreads", "GCC RUNTIME LIBRARY EXCEPTION",
                "Mozilla Public License Version 2.0", "source\\tmpfileplus\\"):
    if licence not in notices:
        wrong.append(f"the notices lack {licence}")
# They stand on their own: each shared licence they refer to is in their appendix.
appendix = notices[notices.index("Appendix: the licence texts referred to above"):]
for referred in set(n.rstrip(".") for n in re.findall(r"/usr/share/common-licenses/([A-Za-z0-9.+-]+)", notices)):
    if not re.search(r"(?m)^(.*, )?/usr/share/common-licenses/" + re.escape(referred) + r"(,|$)", appendix):
        wrong.append(f"the notices refer to /usr/share/common-licenses/{referred} without its text")
# The runtime's notices name the packages its static libraries come from.
for package in ("g++-mingw-w64-x86-64-posix", "gcc-mingw-w64-x86-64-posix", "mingw-w64-x86-64-dev", "libz-mingw-w64-dev"):
    if package not in notices:
        wrong.append(f"the notices do not name {package}")
if "posix-runtime" in notices:
    wrong.append("the notices name the DLL package, whose libraries the programs do not carry")
changed = archive.read(name + "source/tmpfileplus/tmpfileplus.c").decode("utf-8")
patch = archive.read(name + "source/tmpfileplus-windows.patch").decode("utf-8")
added = [l[1:] for l in patch.splitlines() if l.startswith("+") and not l.startswith("+++") and l[1:].strip()]
if "Mozilla Public" not in changed or not added or any(l not in changed for l in added):
    wrong.append("source/tmpfileplus/tmpfileplus.c is not tmpfileplus as the patch changed it")
if b"MIT License" not in archive.read(name + "LICENSE.txt"):
    wrong.append("LICENSE.txt is not the MIT licence")
if wrong:
    sys.exit("; ".join(wrong))
PYTHON
then status=1; else echo "it holds the two programs, 使用说明.txt, LICENSE.txt, every library's licence with the texts they refer to, and the changed tmpfileplus"; fi

unpacked=$scratch/下载的程序
mkdir -p "$unpacked" "$scratch/examples" "$scratch/linux"
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])' "$zip" "$unpacked"
cp "$top"/examples/*.txt "$scratch/examples/" && cp "$top"/examples/*.txt "$scratch/linux/"
mkdir -p "$WINEPREFIX" && wineboot -i >/dev/null 2>&1 </dev/null
wine "$unpacked/Ruvuvov1-$version-windows-x64/ruvuvov1-convert.exe" wos "$(winepath -w "$scratch/examples")" >/dev/null
"$linux/bin/ruvuvov1-convert" wos "$scratch/linux" >/dev/null
if cmp "$scratch/examples/EI.txt" "$scratch/linux/EI.txt"; then
  echo "the unpacked tool, in a folder with a Chinese name, writes the Linux build's EI.txt"
else
  status=1
fi
wineserver -k >/dev/null 2>&1 || true

echo "== the Debian package"
deb=$dist/ruvuvov1_${version}_amd64.deb
files=$(dpkg-deb -c "$deb" | awk '{print $6}')
for wanted in ./usr/bin/Ruvuvov1 ./usr/bin/ruvuvov1-convert ./usr/share/applications/ruvuvov1.desktop \
              ./usr/share/icons/hicolor/48x48/apps/ruvuvov1.png ./usr/share/doc/ruvuvov1/copyright \
              ./usr/share/doc/ruvuvov1/changelog.gz ./usr/share/man/man1/ruvuvov1-convert.1.gz; do
  if ! grep -qx "$wanted" <<<"$files"; then echo "the package lacks $wanted"; status=1; fi
done
unpackedDeb=$scratch/deb
dpkg-deb -x "$deb" "$unpackedDeb"
# The menu entry takes what is dropped on it; the manual page and the changelog read as such.
if ! grep -qx 'Exec=Ruvuvov1 %F' "$unpackedDeb/usr/share/applications/ruvuvov1.desktop"; then
  echo "the menu entry takes no dropped files: $(grep '^Exec' "$unpackedDeb/usr/share/applications/ruvuvov1.desktop")"; status=1
fi
if ! zcat "$unpackedDeb/usr/share/man/man1/ruvuvov1-convert.1.gz" | grep -q 'output\\-encoding'; then
  echo "the manual page does not describe the tool's options"; status=1
fi
if ! zcat "$unpackedDeb/usr/share/doc/ruvuvov1/changelog.gz" | head -n 1 | grep -q "^ruvuvov1 ($version) "; then
  echo "the changelog does not begin with this version"; status=1
fi
if [ "$(dpkg-deb -f "$deb" Description | wc -l)" -lt 5 ]; then
  echo "the package has no long description"; status=1
fi
depends=$(dpkg-deb -f "$deb" Depends)
for library in libicu libqt6widgets6 libxlsxwriter; do
  if ! grep -q "$library" <<<"$depends"; then echo "its Depends lack $library: $depends"; status=1; fi
done
[ $status -eq 0 ] && echo "it holds the window, the tool, its manual page, the menu entry, the icon, the copyright file and the changelog, describes itself, and depends on $depends"
exit $status
