#!/usr/bin/env python3
"""Fails where a folder of the program includes a folder above it.

The folders, from the bottom up, as docs/architecture.md draws them: each
may include those before it in the list, never one after it.
"""
import pathlib
import re
import sys

ORDER = ['text', 'platform', 'ei', 'wos', 'pairing', 'excel', 'export', 'app']
INCLUDE = re.compile(r'\s*#\s*include\s+"([a-z0-9_]+)/')

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else '.')
wrong = []
for folder in ORDER:
    for path in sorted((root / folder).rglob('*')):
        if path.suffix not in ('.h', '.cpp', '.inc'):
            continue
        for number, line in enumerate(path.read_text(encoding='utf-8').splitlines(), 1):
            match = INCLUDE.match(line)
            if match and match.group(1) in ORDER and ORDER.index(match.group(1)) > ORDER.index(folder):
                wrong.append(f'{path.relative_to(root)}:{number}: {folder}/ includes {match.group(1)}/, a folder above it')
print('\n'.join(wrong) if wrong else 'each folder includes only the folders below it')
sys.exit(1 if wrong else 0)
