#!/usr/bin/env bash
# Builds the libraries the web page's WebAssembly links: ICU, libxlsxwriter,
# expat and zlib from Debian's own source packages, compiled with Debian's
# Emscripten, and ICU's data trimmed to what the page reads (the code pages
# of EI's exports and of the systems they are saved on; case mapping and
# normalisation are built into ICU's code), as a file the page loads.
#
# Built once per machine, into the cache of scripts/deps-cache.sh, keyed by
# the source packages' versions, Emscripten's and the scripts' own text;
# DEPS/prefix links to the cached libraries.
# Usage: build-web-deps.sh DEPS
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
link=${1:-$top/build-web/deps}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
source "$top/scripts/deps-cache.sh"
# Debian's Emscripten finds its JavaScript modules (acorn) in Debian's node path.
export NODE_PATH=${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs

key=$({
  cat "$top/scripts/build-web-deps.sh" "$top/scripts/deps-cache.sh"
  apt-get source --print-uris -qq icu libxlsxwriter expat zlib | awk '{print $2, $4}'
  emcc --version | head -n 1
} | sha256sum | cut -c1-16)

if deps_cache_needs_building web "$key"; then
  echo "== building the web page's libraries into $cached (once per machine)"
  mkdir -p "$prefix/lib" "$prefix/include" "$prefix/share"
  flags="-O2"

  zlib=$(source_of zlib)
  echo "== zlib"
  quietly zlib bash -c "cd '$zlib' && CFLAGS='$flags' emconfigure ./configure --static --prefix='$prefix' && emmake make -j $jobs libz.a && emmake make install"

  expat=$(source_of expat)
  echo "== expat"
  quietly expat emcmake cmake -S "$expat/expat" -B "$deps/expat" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
    -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF
  # Debian's security fixes test "XML_DTD == 1", as its own (autotools) build defines it; CMake defines it empty.
  sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$deps/expat/expat_config.h"
  quietly expat cmake --build "$deps/expat" -j "$jobs"
  quietly expat cmake --install "$deps/expat"

  lxw=$(source_of libxlsxwriter)
  echo "== libxlsxwriter, silent on stderr"
  quietly xlsxwriter emcmake cmake -S "$lxw" -B "$deps/xlsxwriter" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS="-DLXW_QUIET $flags" \
    -DZLIB_INCLUDE_DIR="$prefix/include" -DZLIB_LIBRARY="$prefix/lib/libz.a"
  quietly xlsxwriter cmake --build "$deps/xlsxwriter" -j "$jobs"
  quietly xlsxwriter cmake --install "$deps/xlsxwriter"

  icu=$(source_of icu)/source
  echo "== ICU: the host's tools, the WebAssembly libraries, then the trimmed data"
  mkdir -p "$deps/icu-native" "$deps/icu-web"
  icu_native() (
    cd "$deps/icu-native" && "$icu/configure" -q --disable-tests --disable-samples --disable-extras --disable-icuio \
      --disable-layoutex --enable-static --disable-shared && make -s -j "$jobs"
  )
  icu_web() (
    cd "$deps/icu-web" &&
    CFLAGS="$flags" CXXFLAGS="$flags" emconfigure "$icu/configure" -q --host=wasm32-unknown-linux \
      --with-cross-build="$deps/icu-native" --disable-tests --disable-samples --disable-extras --disable-icuio \
      --disable-layoutex --disable-tools --enable-static --disable-shared --with-data-packaging=archive \
      --prefix="$prefix" &&
    emmake make -s -j "$jobs" && emmake make -s install
  )
  quietly icu-native icu_native
  quietly icu-web icu_web
  data=$icu/data/in/icudt72l.dat
  # Kept: the converters of the code pages an export comes in or is
  # re-saved in (Unicode is built in), their aliases, and the English region names.
  LD_LIBRARY_PATH=$deps/icu-native/lib "$deps/icu-native/bin/icupkg" -l "$data" |
    grep -vE '^cnvalias\.icu$|^region/(en|root|pool|res_index)\.res$' |
    grep -vE '^(windows-(874|932|936|949|950)-2000|ibm-(5346|5347|5348|5349|5350|5351|5352|5353|5354|943|1373|1386|970|33722|912|913|914|915|916|920|921|923|9005|9447|9448|9449)_[A-Za-z0-9_-]*|gb18030|ibm-1383_P110-1999|ibm-1375_P100-2008|ibm-5471_P100-2006|ibm-1363_P11B-1998|ibm-954_P101-2007|ibm-874_P100-1995|ibm-838_P100-1995|ibm-942_P12A-1999|ibm-1051_P100-1995|ibm-1383_P110-1999|macos-[0-9]+_[0-9]+-[0-9]+)\.cnv$' \
    >"$deps/icu-removed.txt"
  cp "$data" "$deps/icudt72l.dat"
  quietly icu-data env LD_LIBRARY_PATH="$deps/icu-native/lib" "$deps/icu-native/bin/icupkg" -r "$deps/icu-removed.txt" \
    "$deps/icudt72l.dat"
  cp "$deps/icudt72l.dat" "$prefix/share/icudt72l.dat"
fi
deps_cache_done "$link"
