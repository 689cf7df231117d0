#!/usr/bin/env bash
# Builds the libraries the Windows programs link statically: ICU,
# libxlsxwriter and expat from Debian's own source packages, GoogleTest from
# Debian's sources. ICU's data is trimmed to what the program reads: the
# code-page converters and the English names of countries (case mapping and
# normalisation are built into ICU's code).
#
# They are built once per machine, into the cache of scripts/deps-cache.sh,
# keyed by the source packages' versions, the cross-compiler's and the
# scripts' own text; DEPS/prefix links to the cached libraries.
# Usage: build-windows-deps.sh DEPS
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
link=${1:-$top/build-windows/deps}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
toolchain=$top/cmake/mingw-w64-x86_64.cmake
patch=$top/scripts/libxlsxwriter-windows.patch
source "$top/scripts/deps-cache.sh"

key=$({
  cat "$top/scripts/build-windows-deps.sh" "$top/scripts/deps-cache.sh" "$patch" "$toolchain"
  apt-get source --print-uris -qq icu libxlsxwriter expat | awk '{print $2, $4}'
  dpkg-query -W -f='${Version}\n' googletest
  x86_64-w64-mingw32-g++-posix -dumpfullversion
} | sha256sum | cut -c1-16)

if deps_cache_needs_building windows "$key"; then
  echo "== building the Windows libraries into $cached (once per machine)"
  mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include"

  icu=$(source_of icu)/source
  echo "== ICU: the host's tools, the trimmed data, then the Windows libraries"
  mkdir -p "$deps/icu-native" "$deps/icu-windows"
  icu_native() (
    cd "$deps/icu-native" && "$icu/configure" -q --disable-tests --disable-samples --disable-extras --disable-icuio \
      --disable-layoutex --enable-static --disable-shared && make -s -j "$jobs"
  )
  icu_windows() (
    cd "$deps/icu-windows" &&
    CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix "$icu/configure" -q \
      --host=x86_64-w64-mingw32 --with-cross-build="$deps/icu-native" --disable-tests --disable-samples \
      --disable-extras --disable-icuio --disable-layoutex --disable-tools --enable-static --disable-shared \
      --with-data-packaging=static --prefix="$prefix" CPPFLAGS=-DU_STATIC_IMPLEMENTATION &&
    make -s -j "$jobs" && make -s install
  )
  quietly icu-native icu_native
  data=$icu/data/in/icudt72l.dat
  # Kept: the converters and their aliases, less the EBCDIC tables for
  # Chinese, Japanese and Korean mainframes and the Taiwanese EUC ones,
  # which no EI export comes in; and the English region names.
  LD_LIBRARY_PATH=$deps/icu-native/lib "$deps/icu-native/bin/icupkg" -l "$data" |
    grep -vE '\.cnv$|^cnvalias\.icu$|^region/(en|root|pool|res_index)\.res$' >"$deps/icu-removed.txt"
  LD_LIBRARY_PATH=$deps/icu-native/lib "$deps/icu-native/bin/icupkg" -l "$data" |
    grep -E '^(ibm-(930|933|935|937|939|1364|1371|1388|1390|1399|16684|964)_|euc-tw-|cns-11643-)' \
    >>"$deps/icu-removed.txt"
  quietly icu-data env LD_LIBRARY_PATH="$deps/icu-native/lib" "$deps/icu-native/bin/icupkg" -r "$deps/icu-removed.txt" "$data"
  quietly icu-windows icu_windows
  # ICU installs its static data beside the programs; the linker looks in lib.
  cp "$prefix/bin/sicudt.a" "$prefix/lib/libsicudt.a"

  lxw=$(source_of libxlsxwriter)
  echo "== libxlsxwriter, with its Windows (wide-character, long-path) file handling, silent on stderr"
  # MinGW is not MSVC: without the patch the library would open files through
  # the ANSI code page and MAX_PATH buffers, and print its errors to stderr.
  patch -s -d "$lxw" -p1 <"$patch"
  quietly xlsxwriter cmake -S "$lxw" -B "$deps/xlsxwriter" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DRUVUVOV1_WINDOWS_DEPS="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DCMAKE_C_FLAGS=-DLXW_QUIET
  quietly xlsxwriter cmake --build "$deps/xlsxwriter" -j "$jobs"
  quietly xlsxwriter cmake --install "$deps/xlsxwriter"

  expat=$(source_of expat)
  echo "== expat"
  quietly expat cmake -S "$expat/expat" -B "$deps/expat" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DRUVUVOV1_WINDOWS_DEPS="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF -DEXPAT_BUILD_TESTS=OFF \
    -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF
  # Debian's security fixes test "XML_DTD == 1", as its own (autotools) build defines it; CMake defines it empty.
  sed -i 's/^#define XML_DTD$/#define XML_DTD 1/' "$deps/expat/expat_config.h"
  quietly expat cmake --build "$deps/expat" -j "$jobs"
  quietly expat cmake --install "$deps/expat"

  echo "== GoogleTest"
  quietly googletest cmake -S /usr/src/googletest -B "$deps/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DRUVUVOV1_WINDOWS_DEPS="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF
  quietly googletest cmake --build "$deps/googletest" -j "$jobs"
  quietly googletest cmake --install "$deps/googletest"
fi
deps_cache_done "$link"
