#!/usr/bin/env bash
# Makes the downloads in dist/: the Windows zip (both programs, the Chinese
# instructions, the licence and the notices of every library linked into
# them) and the Debian package (with CPack). The libraries' licences come
# from the source packages the Windows libraries are built from, and from
# Debian's own copyright files of the toolchain's runtime, not retyped.
# Usage: make-dist.sh BUILD WINDOWS_BUILD
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
windows=${2:-$top/build-windows}
version=$(sed -n 's/^project(Ruvuvov1 VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
dist=$top/dist
rm -rf "$dist" && mkdir -p "$dist"

# The source packages' licence files, fetched once per machine and version.
cacheRoot=${XDG_CACHE_HOME:-$HOME/.cache}/ruvuvov1
key=$(apt-get source --print-uris -qq icu libxlsxwriter expat | awk '{print $2}' | sha256sum | cut -c1-16)
sources=$cacheRoot/licence-sources-$key
if [ ! -f "$sources/.complete" ]; then
  rm -rf "$sources" && mkdir -p "$sources"
  (cd "$sources" && apt-get source --download-only -qq icu libxlsxwriter expat >/dev/null 2>&1)
  touch "$sources/.complete"
fi

python3 - "$top" "$windows/bin" "$sources" "$dist" "$version" <<'PYTHON'
import glob, os, subprocess, sys, tarfile, zipfile
top, bin, sources, dist, version = sys.argv[1:]

def windows_text(text):
    """UTF-8 with a byte-order mark and CR LF, as Notepad shows it on every Windows."""
    return b"\xef\xbb\xbf" + text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")

def licence_from_source(package, names):
    """The shallowest licence file of the package's upstream tarball, and its version."""
    tarball = sorted(glob.glob(os.path.join(sources, package + "_*.orig.tar.*")))
    tarball = [t for t in tarball if not t.endswith(".asc")][0]
    upstream = os.path.basename(tarball).split("_")[1].split(".orig")[0]
    with tarfile.open(tarball) as archive:
        members = [m for m in archive.getmembers() if m.isfile() and m.name.split("/")[-1] in names]
        member = min(members, key=lambda m: m.name.count("/"))
        return upstream, archive.extractfile(member).read().decode("utf-8")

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
for package, title in [("libz-mingw-w64-dev", "zlib"),
                       ("mingw-w64-x86-64-dev", "The MinGW-w64 runtime and winpthreads"),
                       ("gcc-mingw-w64-x86-64-posix-runtime", "GCC's runtime libraries, under the GCC Runtime Library Exception")]:
    packaged, text = debian_copyright(package)
    sections.append((f"{title} (Debian package {package} {packaged}, its copyright file)", text))

notices = ("Ruvuvov1.exe and ruvuvov1-convert.exe are linked statically with the libraries below.\n"
           "Each one's licence follows as its source package gives it.\n")
for title, text in sections:
    notices += "\n" + "=" * 78 + "\n" + title + "\n" + "=" * 78 + "\n\n" + text.rstrip() + "\n"

name = f"Ruvuvov1-{version}-windows-x64"
with zipfile.ZipFile(os.path.join(dist, name + ".zip"), "w", zipfile.ZIP_DEFLATED) as archive:
    for program in ("Ruvuvov1.exe", "ruvuvov1-convert.exe"):
        archive.write(os.path.join(bin, program), f"{name}/{program}")
    archive.writestr(f"{name}/使用说明.txt", windows_text(open(os.path.join(top, "packaging", "使用说明.txt"), encoding="utf-8").read()))
    archive.writestr(f"{name}/LICENSE", windows_text(open(os.path.join(top, "LICENSE"), encoding="utf-8").read()))
    archive.writestr(f"{name}/THIRD-PARTY-NOTICES.txt", windows_text(notices))
PYTHON

(cd "$build" && cpack -G DEB -B "$dist" >"$dist/cpack.log" 2>&1) || { cat "$dist/cpack.log"; exit 1; }
rm -rf "$dist/_CPack_Packages" "$dist/cpack.log"
ls -1 "$dist"
