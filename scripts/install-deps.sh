#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Ruvuvov1 needs.
# As root it runs apt-get itself; as another user it prints the one line to run.
set -eu

packages=(
  build-essential cmake pkg-config
  libicu-dev libxlsxwriter-dev qt6-base-dev qt6-tools-dev qt6-l10n-tools
  googletest libgtest-dev
  clang libclang-rt-14-dev
  python3 python3-openpyxl
  locales strace bibutils
  fonts-arphic-ukai
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Some packages are missing. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
