#!/usr/bin/env bash
# Installs the browser tests' runner (selenium-webdriver, from the npm
# registry) by its lock file, where it is missing or older than the lock.
set -euo pipefail
runner=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$runner/node_modules/.package-lock.json" ] || [ "$runner/package-lock.json" -nt "$runner/node_modules/.package-lock.json" ]; then
  echo "== installing the browser tests' runner (selenium-webdriver, from the npm registry)"
  (cd "$runner" && npm ci --no-audit --no-fund --silent)
fi
