#!/usr/bin/env bash
# Makes the downloads in dist/ from built programs: the Windows zip (both
# programs, the Chinese instructions, the licence, the notices of every
# library linked into them, and the source of the MPL-2.0 code the Windows
# build changed) and the Debian package (with CPack). The libraries' licences
# come from the source packages the Windows libraries are built from, and
# from Debian's own copyright files of the packages that hold the toolchain's
# runtime, not retyped; every licence text they refer to is appended, so that
# the notices stand on their own on a PC without Debian's shared licences.
# The web page, one file, goes beside them as it is.
# Usage: make-dist.sh BUILD WINDOWS_BUILD WEB_BUILD
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
windows=${2:-$top/build-windows}
web=${3:-$top/build-web}
version=$(sed -n 's/^project(Ruvuvov1 VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
contact=$(sed -n 's/^RUVUVOV1_CONTACT:STRING=//p' "$build/CMakeCache.txt")
dist=$top/dist
rm -rf "$dist" && mkdir -p "$dist"
sources=$(bash "$top/scripts/fetch-sources.sh")

# The static libraries the Windows programs link, each with the Debian package that holds it.
runtime=$(for library in libz.a libwinpthread.a libmingwex.a crt2.o libgcc.a libgcc_eh.a libstdc++.a; do
  path=$(x86_64-w64-mingw32-g++-posix -static -print-file-name="$library")
  echo "$library $(realpath "$path") $(dpkg -S "$(realpath "$path")" 2>/dev/null | cut -d: -f1 | head -n 1)"
done)

python3 - "$top" "$windows/bin" "$sources" "$dist" "$version" "$contact" "$runtime" <<'PYTHON'
import glob, os, re, subprocess, sys, tarfile, zipfile
top, bin, sources, dist, version, contact, runtime = sys.argv[1:]
common = "/usr/share/common-licenses/"

def windows_text(text):
    """UTF-8 with a byte-order mark and CR LF, as Notepad shows it on every Windows."""
    return b"\xef\xbb\xbf" + text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")

def upstream_tarball(package):
    tarball = [t for t in sorted(glob.glob(os.path.join(sources, package + "_*.orig.tar.*"))) if not t.endswith(".asc")][0]
    return tarball, os.path.basename(tarball).split("_")[1].split(".orig")[0]

def licence_from_source(package, names):
    """The shallowest licence file of the package's upstream tarball, and its version."""
    tarball, upstream = upstream_tarball(package)
    with tarfile.open(tarball) as archive:
        members = [m for m in archive.getmembers() if m.isfile() and m.name.split("/")[-1] in names]
        member = min(members, key=lambda m: m.name.count("/"))
        return upstream, archive.extractfile(member).read().decode("utf-8")

def changed_tmpfileplus():
    """tmpfileplus as the Windows build compiles it: libxlsxwriter's, with the patch applied."""
    tarball, _ = upstream_tarball("libxlsxwriter")
    work = os.path.join(dist, ".tmpfileplus")
    with tarfile.open(tarball) as archive:
        members = [m for m in archive.getmembers() if "/third_party/tmpfileplus/" in m.name and m.isfile()]
        root = members[0].name.split("/")[0]
        archive.extractall(work, members=members)
    whole = open(os.path.join(top, "scripts", "libxlsxwriter-windows.patch"), encoding="utf-8").read()
    patch = "".join(d for d in re.split(r"(?m)^(?=diff )", whole) if d.startswith("diff ") and "/third_party/tmpfileplus/" in d.split("\n")[0])
    subprocess.run(["patch", "-s", "-p1", "-d", os.path.join(work, root)], input=patch, text=True, check=True)
    folder = os.path.join(work, root, "third_party", "tmpfileplus")
    files = {name: open(os.path.join(folder, name), encoding="utf-8").read() for name in sorted(os.listdir(folder))
             if name.endswith((".c", ".h"))}
    subprocess.run(["rm", "-rf", work], check=True)
    return files, patch

def debian_copyright(package):
    version = subprocess.run(["dpkg-query", "-W", "-f=${Version}", package], capture_output=True, text=True).stdout
    return version, open(f"/usr/share/doc/{package}/copyright", encoding="utf-8").read()

sections = []
for package, title in [("icu", "ICU, International Components for Unicode"),
                       ("libxlsxwriter", "libxlsxwriter, and the code it carries (FreeBSD's queue.h and tree.h, "
                                         "zlib's minizip, tmpfileplus, md5, dtoa)"),
                       ("expat", "Expat")]:
    upstream, text = licence_from_source(package, ("LICENSE", "License.txt", "COPYING"))
    sections.append((f"{title} {upstream} (from Debian's source package {package})", text))

tmpfileplus, tmpfileplus_patch = changed_tmpfileplus()
sections.append(("tmpfileplus, changed for Windows (Mozilla Public License 2.0)",
                 "libxlsxwriter carries tmpfileplus by David Ireland, under the Mozilla Public License 2.0, whose\n"
                 "text is in the appendix. The Windows build changes it (wide-character file names), so its\n"
                 "source as these programs were built from it is in this download:\n"
                 "  source\\tmpfileplus\\              the changed files\n"
                 "  source\\tmpfileplus-windows.patch  the change, against libxlsxwriter's own copy\n"
                 "The original is in libxlsxwriter's source, https://github.com/jmcnamara/libxlsxwriter\n"
                 "(third_party/tmpfileplus), and in Debian's source package libxlsxwriter."))

# The runtime's libraries by the package that holds them, one section a copyright file.
titles = {"zlib": "zlib", "mingw": "The MinGW-w64 runtime and winpthreads",
          "gcc": "GCC's runtime libraries (libgcc, libstdc++), under the GCC Runtime Library Exception"}
holders = {}
for line in runtime.splitlines():
    library, path, package = line.split(" ", 2)
    if not package:
        sys.exit(f"no Debian package holds {path}, which the Windows programs link")
    holders.setdefault(package, []).append(library)
by_text = {}
for package, libraries in holders.items():
    packaged, text = debian_copyright(package)
    by_text.setdefault(text, []).append((package, packaged, libraries))
for text, packages in by_text.items():
    libraries = [l for _, _, ls in packages for l in ls]
    kind = "zlib" if "libz.a" in libraries else "gcc" if "libgcc.a" in libraries or "libstdc++.a" in libraries else "mingw"
    named = "; ".join(f"{p} {v}: {', '.join(ls)}" for p, v, ls in packages)
    sections.append((f"{titles[kind]} (Debian's copyright file of {named})", text))

# Every shared licence a notice refers to, and the MPL that tmpfileplus is under.
referred = {"MPL-2.0"}
for _, text in sections:
    referred.update(name.rstrip(".") for name in re.findall(re.escape(common) + r"([A-Za-z0-9.+-]+)", text))
appendix = {}
for name in sorted(referred):
    path = os.path.realpath(common + name)
    if not os.path.isfile(path):
        sys.exit(f"the notices refer to {common}{name}, which this machine does not have")
    appendix.setdefault(path, []).append(name)

rule = "=" * 78
notices = ("Ruvuvov1.exe and ruvuvov1-convert.exe are linked statically with the libraries below.\n"
           "Each one's licence follows as its source package gives it. Where a notice refers to a file\n"
           f"in {common} (Debian's shared licence texts, on the machine these programs\n"
           "were built on), that licence's full text is in the appendix at the end of this file.\n")
for title, text in sections:
    notices += f"\n{rule}\n{title}\n{rule}\n\n{text.rstrip()}\n"
notices += f"\n{rule}\nAppendix: the licence texts referred to above\n{rule}\n"
for path, names in appendix.items():
    notices += f"\n{'-' * 78}\n{', '.join(common + n for n in names)}\n{'-' * 78}\n\n"
    notices += open(path, encoding="utf-8").read().rstrip() + "\n"

guide = open(os.path.join(top, "packaging", "使用说明.txt"), encoding="utf-8").read()
# Where to report a problem: the release's own place, or no such part where it names none.
guide, _, report = guide.partition("@REPORT@\n")
if contact:
    guide += report.replace("@CONTACT@", contact)

name = f"Ruvuvov1-{version}-windows-x64"
with zipfile.ZipFile(os.path.join(dist, name + ".zip"), "w", zipfile.ZIP_DEFLATED) as archive:
    for program in ("Ruvuvov1.exe", "ruvuvov1-convert.exe"):
        archive.write(os.path.join(bin, program), f"{name}/{program}")
    archive.writestr(f"{name}/使用说明.txt", windows_text(guide))
    archive.writestr(f"{name}/LICENSE.txt", windows_text(open(os.path.join(top, "LICENSE"), encoding="utf-8").read()))
    archive.writestr(f"{name}/THIRD-PARTY-NOTICES.txt", windows_text(notices))
    for file, text in tmpfileplus.items():
        archive.writestr(f"{name}/source/tmpfileplus/{file}", text.encode("utf-8"))
    archive.writestr(f"{name}/source/tmpfileplus-windows.patch", tmpfileplus_patch.encode("utf-8"))
PYTHON

cp "$web/bin/Ruvuvov1.html" "$dist/Ruvuvov1.html"
(cd "$build" && cpack -G DEB -B "$dist" >"$dist/cpack.log" 2>&1) || { cat "$dist/cpack.log"; exit 1; }
rm -rf "$dist/_CPack_Packages" "$dist/cpack.log"
ls -1 "$dist"
