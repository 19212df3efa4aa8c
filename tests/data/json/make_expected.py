#!/usr/bin/env python3
"""Writes expected.txt: for each document in docs/, the tree Python's json
module reads, in the canonical form the JSON tests build from our parser,
or "error" when Python rejects the text."""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def canon(v):
    if v is None:
        return "n"
    if v is True:
        return "t"
    if v is False:
        return "f"
    if isinstance(v, (int, float)):
        return "d" + ("%.17g" % float(v))
    if isinstance(v, str):
        return "s" + ".".join("%x" % ord(c) for c in v)
    if isinstance(v, list):
        return "[" + ",".join(canon(e) for e in v) + "]"
    return "{" + ",".join(canon(k) + ":" + canon(e) for k, e in v.items()) + "}"


def main():
    lines = []
    for name in sorted(os.listdir(os.path.join(HERE, "docs"))):
        with open(os.path.join(HERE, "docs", name), encoding="utf-8") as f:
            text = f.read()
        try:
            result = canon(json.loads(text))
        except ValueError:
            result = "error"
        lines.append(name + "\t" + result)
    with open(os.path.join(HERE, "expected.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


main()
