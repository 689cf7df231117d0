#!/usr/bin/env bash
# Builds, once, the libraries the Windows programs link statically: ICU and
# libxlsxwriter from Debian's own source packages, GoogleTest from Debian's
# sources. ICU's data is trimmed to the code-page converters, the only data
# the program reads (case mapping and normalisation are built into ICU's code).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
deps=${1:-$top/build-windows/deps}
jobs=${JOBS:-$(nproc 2>/dev/null || echo 2)}
toolchain=$top/cmake/mingw-w64-x86_64.cmake
prefix=$deps/prefix
mkdir -p "$deps/src" "$prefix/bin" "$prefix/lib" "$prefix/include"

source_of() {  # the unpacked Debian source of a package, downloaded once
  local package=$1 dir
  dir=$(find "$deps/src" -maxdepth 1 -type d -name "$package-*" | head -n 1)
  if [ -z "$dir" ]; then
    (cd "$deps/src" && apt-get source --download-only -qq "$package" >/dev/null 2>&1)
    (cd "$deps/src" && dpkg-source -x --no-check ./"$package"_*.dsc >/dev/null)
    dir=$(find "$deps/src" -maxdepth 1 -type d -name "$package-*" | head -n 1)
  fi
  echo "$dir"
}

if [ ! -f "$prefix/lib/libsicuuc.a" ]; then
  icu=$(source_of icu)/source
  echo "== ICU: the host's tools, the trimmed data, then the Windows libraries"
  mkdir -p "$deps/icu-native" "$deps/icu-windows"
  (cd "$deps/icu-native" && "$icu/configure" -q --disable-tests --disable-samples --disable-extras --disable-icuio \
     --disable-layoutex --enable-static --disable-shared >/dev/null && make -s -j "$jobs" >"$deps/icu-native.log" 2>&1)
  data=$icu/data/in/icudt72l.dat
  if [ ! -f "$data.full" ]; then
    cp "$data" "$data.full"
    # Kept: the converters and their aliases, less the EBCDIC tables for
    # Chinese, Japanese and Korean mainframes and the Taiwanese EUC ones,
    # which no EI export comes in.
    LD_LIBRARY_PATH=$deps/icu-native/lib "$deps/icu-native/bin/icupkg" -l "$data" |
      grep -vE '\.cnv$|^cnvalias\.icu$' >"$deps/icu-removed.txt"
    LD_LIBRARY_PATH=$deps/icu-native/lib "$deps/icu-native/bin/icupkg" -l "$data" |
      grep -E '^(ibm-(930|933|935|937|939|1364|1371|1388|1390|1399|16684|964)_|euc-tw-|cns-11643-)' \
      >>"$deps/icu-removed.txt"
    LD_LIBRARY_PATH=$deps/icu-native/lib "$deps/icu-native/bin/icupkg" -r "$deps/icu-removed.txt" "$data"
  fi
  (cd "$deps/icu-windows" &&
   CC=x86_64-w64-mingw32-gcc-posix CXX=x86_64-w64-mingw32-g++-posix "$icu/configure" -q \
     --host=x86_64-w64-mingw32 --with-cross-build="$deps/icu-native" --disable-tests --disable-samples \
     --disable-extras --disable-icuio --disable-layoutex --disable-tools --enable-static --disable-shared \
     --with-data-packaging=static --prefix="$prefix" CPPFLAGS=-DU_STATIC_IMPLEMENTATION >/dev/null &&
   make -s -j "$jobs" >"$deps/icu-windows.log" 2>&1 && make -s install >>"$deps/icu-windows.log" 2>&1)
  # ICU installs its static data beside the programs; the linker looks in lib.
  cp "$prefix/bin/sicudt.a" "$prefix/lib/libsicudt.a"
fi

if [ ! -f "$prefix/lib/libxlsxwriter.a" ]; then
  lxw=$(source_of libxlsxwriter)
  echo "== libxlsxwriter, with its Windows (wide-character) file handling"
  # MinGW is not MSVC, and the library then opens files through the ANSI code
  # page; the program passes UTF-8 paths, so its Windows file code is wanted.
  sed -i '/#ifdef __MINGW32__/,/#endif/d' "$lxw/src/utility.c" "$lxw/src/packager.c"
  sed -i 's/^    if(MSVC)$/    if(MSVC OR MINGW)/' "$lxw/CMakeLists.txt"
  cmake -S "$lxw" -B "$deps/xlsxwriter" -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DRUVUVOV1_WINDOWS_DEPS="$prefix" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF >/dev/null
  cmake --build "$deps/xlsxwriter" -j "$jobs" >/dev/null
  cmake --install "$deps/xlsxwriter" >/dev/null
fi

if [ ! -f "$prefix/lib/libgtest.a" ]; then
  echo "== GoogleTest"
  cmake -S /usr/src/googletest -B "$deps/googletest" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DRUVUVOV1_WINDOWS_DEPS="$prefix" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_GMOCK=OFF -Dgtest_disable_pthreads=OFF >/dev/null
  cmake --build "$deps/googletest" -j "$jobs" >/dev/null
  cmake --install "$deps/googletest" >/dev/null
fi
