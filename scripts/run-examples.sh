#!/usr/bin/env bash
# Puts the program beside copies of the bundled examples and starts it there,
# as a user would after copying it into a folder of EI exports.
set -eu
build=${1:-build}
top=$(cd "$(dirname "$0")/.." && pwd)
here="$top/$build/run"
rm -rf "$here"
mkdir -p "$here"
cp "$top"/examples/*.txt "$here"/
cp "$top/$build/bin/Ruvuvov1" "$top/$build/bin/ruvuvov1-convert" "$here"/

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "Starting $here/Ruvuvov1 (the examples are beside it)"
  exec "$here/Ruvuvov1"
fi

echo "There is no display here, so the window cannot open."
echo "Converting the examples in $here with ruvuvov1-convert instead:"
cd "$here"
./ruvuvov1-convert wos
./ruvuvov1-convert xlsx
echo
echo "The first record of EI.txt:"
sed -n '1,/^ER/p' EI.txt | tr -d '\r'
