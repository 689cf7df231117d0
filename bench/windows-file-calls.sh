#!/usr/bin/env bash
# Counts the file-system calls that ruvuvov1-convert.exe makes under Wine for
# a folder of many small exports: the system calls (Nt…File) per export
# file, for each of the two exports.
# Usage: windows-file-calls.sh BUILD-WINDOWS [FILES]
set -euo pipefail
windows=$(cd "${1:?the Windows build folder}" && pwd)
files=${2:-6000}
export WINEPREFIX=$windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
calls='NtCreateFile;NtOpenFile;NtReadFile;NtWriteFile;NtQueryInformationFile;NtQueryAttributesFile;NtQueryFullAttributesFile;NtQueryDirectoryFile;NtQueryVolumeInformationFile;NtSetInformationFile;NtFlushBuffersFile;NtFsControlFile;NtDeviceIoControlFile'
wine reg add 'HKCU\Software\Wine\Debug' /v RelayInclude /t REG_SZ /d "$(echo "$calls" | sed 's/\([A-Za-z]*\)/ntdll.\1/g')" /f >/dev/null 2>&1
folder=$(mktemp -d)
trap 'rm -rf "$folder"; wine reg delete "HKCU\Software\Wine\Debug" /v RelayInclude /f >/dev/null 2>&1' EXIT
for i in $(seq "$files"); do
  printf '<RECORD 1>\r\nAccession number:%d\r\nTitle:Record %d\r\n' "$i" "$i" >"$folder/export-$i.txt"
done
for command in wos xlsx; do
  count=$(WINEDEBUG=+relay wine "$windows/bin/ruvuvov1-convert.exe" "$command" --encoding UTF-8 "$(winepath -w "$folder")" 2>&1 >/dev/null |
          grep -cE ':Call ntdll\.Nt' || true)
  echo "$command: $count file-system calls for $files export files, $(( count / files )) per file"
done
