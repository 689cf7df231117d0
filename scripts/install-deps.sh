#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Ruvuvov1 needs.
# As root it runs apt-get itself; as another user it prints the one line to run.
set -eu

packages=(
  build-essential cmake pkg-config
  libicu-dev libxlsxwriter-dev libexpat1-dev qt6-base-dev qt6-translations-l10n
  googletest libgtest-dev
  clang libclang-rt-14-dev
  python3 python3-openpyxl
  locales strace bibutils help2man
  fonts-arphic-ukai
  g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev dpkg-dev
  wine wine64 xvfb matchbox-window-manager icoutils
  emscripten chromium chromium-driver webkit2gtk-driver
)
# The browser tests' runner comes from the npm registry (tests/web): npm
# itself where the machine has none (a Node.js from elsewhere brings its own).
command -v npm >/dev/null 2>&1 || packages+=(npm)

# The Windows build compiles ICU and libxlsxwriter from Debian's source
# packages, which need a deb-src entry for the mirror the machine uses.
needs_sources() {
  ! grep -rqsE '^(deb-src |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}
add_sources() {
  local mirror
  mirror=$(grep -hsE '^URIs:' /etc/apt/sources.list.d/*.sources | head -n 1 | awk '{print $2}')
  [ -n "$mirror" ] || mirror=$(grep -hsE '^deb ' /etc/apt/sources.list | head -n 1 | awk '{print $2}')
  [ -n "$mirror" ] || mirror=http://deb.debian.org/debian
  cat >/etc/apt/sources.list.d/ruvuvov1-src.sources <<SOURCES
Types: deb-src
URIs: $mirror
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SOURCES
}

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

sources=0
needs_sources && sources=1
[ ${#missing[@]} -eq 0 ] && [ $sources -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Some packages are missing. Install them with:" >&2
  [ $sources -eq 1 ] && echo "  (and add a deb-src line for your Debian mirror, for the Windows build)" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

[ $sources -eq 1 ] && add_sources
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
