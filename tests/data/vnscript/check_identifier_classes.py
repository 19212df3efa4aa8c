#!/usr/bin/env python3
"""Compares the script tokenizer's identifier classes (ranges written by the
test: "S first last" for start, "C first last" for continue) with
str.isidentifier. A difference is accepted only for a code point that
python's Unicode database leaves unassigned (a newer character); the others
are printed and fail the check, except the four characters that Unicode
15.1 added to XID_Continue (the zero-width joiners and the two katakana
middle dots), which an older database does not yet list."""
import sys
import unicodedata

start, cont = set(), set()
for line in open(sys.argv[1]):
    kind, first, last = line.split()
    (start if kind == "S" else cont).update(range(int(first), int(last) + 1))

CONTINUE_SINCE_15_1 = {0x200C, 0x200D, 0x30FB, 0xFF65}

bad = []
newer = 0
for c in range(0x110000):
    if 0xD800 <= c <= 0xDFFF:
        continue
    ch = chr(c)
    py_start = ch.isidentifier()
    py_cont = ("a" + ch).isidentifier()
    if (c in start) != py_start or (c in cont) != py_cont:
        if unicodedata.category(ch) == "Cn" or (c in CONTINUE_SINCE_15_1 and c in cont and not py_cont and (c in start) == py_start):
            newer += 1
        else:
            bad.append("U+%04X start %s/%s continue %s/%s" % (c, c in start, py_start, c in cont, py_cont))
print("python Unicode %s: %d differences on code points it does not assign" % (unicodedata.unidata_version, newer))
for line in bad[:50]:
    print(line)
sys.exit(1 if bad else 0)
