#!/usr/bin/env bash
# Downloads Debian's source packages of the libraries the Windows programs
# and the web page carry (ICU, libxlsxwriter, expat, zlib) once per machine and version, into a
# cache outside the clone, and prints the folder that holds them: the Windows
# build compiles them, and the download's notices take their licences from them.
# Usage: fetch-sources.sh
set -euo pipefail
cacheRoot=${XDG_CACHE_HOME:-$HOME/.cache}/ruvuvov1
packages=(icu libxlsxwriter expat zlib)
key=$(apt-get source --print-uris -qq "${packages[@]}" | awk '{print $2}' | sha256sum | cut -c1-16)
sources=$cacheRoot/sources-$key
mkdir -p "$cacheRoot"
exec 8>"$cacheRoot/sources.lock"
flock 8
if [ ! -f "$sources/.complete" ]; then
  rm -rf "$sources" && mkdir -p "$sources"
  (cd "$sources" && apt-get source --download-only -qq "${packages[@]}" >"$sources/.download.log" 2>&1) ||
    { cat "$sources/.download.log" >&2; exit 1; }
  touch "$sources/.complete"
fi
echo "$sources"
