#!/usr/bin/env python3
"""Writes ei/html_entities.inc, the table of HTML's named character
references (the WHATWG list, as Python's html.entities.html5 holds it): each
name that ends in ";", without it, with its one or two code points, sorted by
name for a binary search. Run it again when that list changes."""
import html.entities
import os

here = os.path.dirname(os.path.abspath(__file__))
names = sorted((name[:-1], value) for name, value in html.entities.html5.items() if name.endswith(";"))
with open(os.path.join(here, "..", "ei", "html_entities.inc"), "w") as out:
    out.write("// Made by scripts/make_entities.py from Python's html.entities.html5, the WHATWG\n"
              "// list of HTML's named character references: name, then one or two code points.\n")
    for name, value in names:
        points = [ord(c) for c in value] + [0]
        out.write('{u"%s", 0x%04X, 0x%04X},\n' % (name, points[0], points[1]))
print(len(names), "names, the longest", max(len(n) for n, _ in names))
