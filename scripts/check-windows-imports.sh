#!/usr/bin/env bash
# Fails when a Windows program imports a DLL that Windows itself does not
# ship: a PC has only its own DLLs, and Wine would hide a missing one.
# Usage: check-windows-imports.sh PROGRAM.exe...
set -euo pipefail
system='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|uxtheme|shcore|version|msvcrt|bcrypt|ws2_32|shlwapi)\.dll$'
status=0
for program in "$@"; do
  imports=$(x86_64-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ {print $3}')
  foreign=$(printf '%s\n' "$imports" | tr 'A-Z' 'a-z' | grep -vE "$system" || true)
  if [ -n "$foreign" ]; then
    echo "$(basename "$program") imports DLLs that Windows does not have: $(echo $foreign)"
    status=1
  else
    echo "$(basename "$program") imports only Windows' own DLLs: $(echo $imports)"
  fi
done
exit $status
