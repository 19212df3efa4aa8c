#!/usr/bin/env python3
"""Writes expected.txt: for each document in docs/, the elements, attributes
and non-blank text that Python's xml.etree reads, one event per line, in the
form the XML parser tests build from the pull reader."""
import os
import xml.etree.ElementTree as ET

HERE = os.path.dirname(os.path.abspath(__file__))


def esc(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def walk(elem, out):
    attrs = "".join(" %s=%s" % (esc(k), esc(v)) for k, v in elem.attrib.items())
    out.append("S " + elem.tag + attrs)
    if elem.text and elem.text.strip():
        out.append("T " + esc(elem.text))
    for child in elem:
        walk(child, out)
        if child.tail and child.tail.strip():
            out.append("T " + esc(child.tail))
    out.append("E " + elem.tag)


def main():
    lines = []
    for name in sorted(os.listdir(os.path.join(HERE, "docs"))):
        events = []
        walk(ET.parse(os.path.join(HERE, "docs", name)).getroot(), events)
        lines.append("# " + name)
        lines.extend(events)
    with open(os.path.join(HERE, "expected.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


main()
