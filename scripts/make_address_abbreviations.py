#!/usr/bin/env python3
"""Writes wos/address_abbreviation_table.h from data/wos-address-abbreviations.tsv:
each word of an address as a paper writes it and the form Web of Science
writes in its addresses (empty: the word is left out). The file's country
forms are not taken: the country table spells countries.
Usage: make_address_abbreviations.py data/wos-address-abbreviations.tsv wos/address_abbreviation_table.h"""
import sys


def main():
    source, target = sys.argv[1], sys.argv[2]
    words = {}
    for line in open(source, encoding="utf-8"):
        line = line.rstrip("\r\n")
        if not line or line.startswith("#"):
            continue
        word, _, form = line.partition("\t")
        if " " in word or "," in word or " " in form:  # a country's form, not a word's
            continue
        words.setdefault(word.lower(), (word, form))
    rows = sorted(words.items())
    with open(target, "w", encoding="utf-8", newline="\n") as out:
        out.write("// Made by scripts/make_address_abbreviations.py from data/wos-address-abbreviations.tsv: do not edit.\n")
        out.write("// The words of addresses as Web of Science writes them, by the word in lower case.\n")
        out.write("#pragma once\n\n#include \"text/primitives.h\"\n\n#include <array>\n\n")
        out.write("namespace ruvuvov1::WosStyle {\n\n")
        out.write("struct AddressAbbreviation {\n    TextView word;  // in lower case\n"
                  "    TextView form;  // empty: left out\n};\n\n")
        out.write(f"inline constexpr std::array<AddressAbbreviation, {len(rows)}> kAddressAbbreviations{{{{\n")
        for key, (_, form) in rows:
            out.write(f'    {{u"{key}", u"{form}"}},\n')
        out.write("}};\n\n}  // namespace ruvuvov1::WosStyle\n")


if __name__ == "__main__":
    main()
