#!/usr/bin/env python3
"""Writes core/config/engine_credits.gen.h: the credit, donor, component and
licence tables that Engine::get_author_info and its neighbours return.

The names and the component table are kept below. The licence texts are read
from the pinned upstream releases beside the checkout (../shared/third_party),
from Debian's common licences and from the licence paragraphs of installed
Debian copyright files; the few that none of those carry are kept below.

Run from the repository root:  python3 scripts/gen_engine_credits.py
The generated header is committed; the build never runs this script.
"""

import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
THIRD_PARTY = os.path.join(os.path.dirname(ROOT), "shared", "third_party")
OUT = os.path.join(ROOT, "core", "config", "engine_credits.gen.h")

AUTHORS = [
    ("lead_developers", ["Vantor Engine contributors"]),
    ("project_managers", []),
    ("founders", []),
    ("developers", []),
]

DONORS = [
    ("patrons", []),
    ("platinum_sponsors", []),
    ("gold_sponsors", []),
    ("silver_sponsors", []),
    ("diamond_members", []),
    ("titanium_members", []),
    ("platinum_members", []),
    ("gold_members", []),
]

# (component, [(licence expression, [file patterns], [copyright statements])]);
# the engine itself first.
COMPONENTS = [
    ("Vantor Engine", [
        ("Expat", ["*"], ["2025-2026, Vantor Engine contributors"]),
        ("Unicode", ["core/string/unicode_case_table.gen.h", "core/string/unicode_char_range.gen.h"], ["1991-2024, Unicode, Inc."]),
    ]),
    ("Brotli", [("Expat", ["third_party/brotli/"], ["2009, 2010, 2013-2016 by the Brotli Authors"])]),
    ("Clipper2", [("BSL-1.0", ["third_party/clipper2/"], ["2010-2024, Angus Johnson"])]),
    ("FastLZ", [("Expat", ["third_party/fastlz/"], ["2005-2020, Ariya Hidayat"])]),
    ("Mbed TLS", [("Apache-2.0", ["third_party/mbedtls/"], ["The Mbed TLS Contributors"])]),
    ("minizip", [("Zlib", ["third_party/minizip/"], ["1998-2010, Gilles Vollant", "2007-2008, Even Rouault", "2009-2010, Mathias Svensson"])]),
    ("PCRE2", [("BSD-3-clause", ["third_party/pcre2/"], ["1997-2024, University of Cambridge", "2009-2024, Zoltan Herczeg"])]),
    ("PolyPartition", [("Expat", ["third_party/polypartition/"], ["2011-2021, Ivan Fratric and contributors"])]),
    ("r128", [("Unlicense", ["third_party/r128/"], ["Alan Hickman"])]),
    ("zlib", [("Zlib", ["third_party/zlib/"], ["1995-2024, Jean-loup Gailly and Mark Adler"])]),
    ("Zstandard", [("BSD-3-clause", ["third_party/zstd/"], ["Meta Platforms, Inc. and affiliates"])]),
]

ENGINE_LICENSE = """Copyright (c) 2025-present Vantor Engine contributors.

Permission is hereby granted, free of charge, to any person obtaining
a copy of this software and associated documentation files (the
"Software"), to deal in the Software without restriction, including
without limitation the rights to use, copy, modify, merge, publish,
distribute, sublicense, and/or sell copies of the Software, and to
permit persons to whom the Software is furnished to do so, subject to
the following conditions:

The above copyright notice and this permission notice shall be
included in all copies or substantial portions of the Software.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND,
EXPRESS OR IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF
MERCHANTABILITY, FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT.
IN NO EVENT SHALL THE AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY
CLAIM, DAMAGES OR OTHER LIABILITY, WHETHER IN AN ACTION OF CONTRACT,
TORT OR OTHERWISE, ARISING FROM, OUT OF OR IN CONNECTION WITH THE
SOFTWARE OR THE USE OR OTHER DEALINGS IN THE SOFTWARE.
"""

KEPT_TEXTS = {
    "HarfBuzz": """Permission is hereby granted, without written agreement and without
license or royalty fees, to use, copy, modify, and distribute this
software and its documentation for any purpose, provided that the
above copyright notice and the following two paragraphs appear in
all copies of this software.

IN NO EVENT SHALL THE COPYRIGHT HOLDER BE LIABLE TO ANY PARTY FOR
DIRECT, INDIRECT, SPECIAL, INCIDENTAL, OR CONSEQUENTIAL DAMAGES
ARISING OUT OF THE USE OF THIS SOFTWARE AND ITS DOCUMENTATION, EVEN
IF THE COPYRIGHT HOLDER HAS BEEN ADVISED OF THE POSSIBILITY OF SUCH
DAMAGE.

THE COPYRIGHT HOLDER SPECIFICALLY DISCLAIMS ANY WARRANTIES, INCLUDING,
BUT NOT LIMITED TO, THE IMPLIED WARRANTIES OF MERCHANTABILITY AND
FITNESS FOR A PARTICULAR PURPOSE.  THE SOFTWARE PROVIDED HEREUNDER IS
ON AN "AS IS" BASIS, AND THE COPYRIGHT HOLDER HAS NO OBLIGATION TO
PROVIDE MAINTENANCE, SUPPORT, UPDATES, ENHANCEMENTS, OR MODIFICATIONS.
""",
    "MIT-0": """Permission is hereby granted, free of charge, to any person obtaining a copy
of this software and associated documentation files (the "Software"), to deal
in the Software without restriction, including without limitation the rights
to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
copies of the Software, and to permit persons to whom the Software is
furnished to do so.

THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
SOFTWARE.
""",
    "WOL": """The Wide Open License (WOL)

Permission to use, copy, modify, distribute and sell this software and its
documentation for any purpose is hereby granted without fee, provided that
the above copyright notice and this license appear in all source copies.
THIS SOFTWARE IS PROVIDED "AS IS" WITHOUT EXPRESS OR IMPLIED WARRANTY OF
ANY KIND.
""",
    "glslang": """glslang is made available under several licences, file by file: the
BSD 3-clause licence, the BSD 2-clause licence, the MIT (Expat) licence
and the Apache 2.0 licence, whose full texts are listed under
"BSD-3-clause", "BSD-2-clause", "Expat" and "Apache-2.0"; its generated
parser carries the GPL 3.0 or later with the Bison special exception,
which permits distributing the parser as part of a program under other
terms.
""",
}

# Where each licence text comes from, in table order: a file, a licence
# paragraph ("debian:ID@package"), or a kept text.
LICENSES = [
    ("Apache-2.0", "/usr/share/common-licenses/Apache-2.0"),
    ("BSD-2-clause", "debian:BSD-2-clause@ccache"),
    ("BSD-3-clause", "debian:BSD-3-clause@alsa-ucm-conf"),
    ("BSL-1.0", os.path.join(THIRD_PARTY, "clipper2-1.5.4", "LICENSE")),
    ("CC0-1.0", "/usr/share/common-licenses/CC0-1.0"),
    ("CC-BY-4.0", "debian:CC-BY-4.0@libuv1"),
    ("Expat", os.path.join(THIRD_PARTY, "fastlz-0.5.0", "LICENSE.MIT")),
    ("glslang", "kept"),
    ("FTL", "debian:FTL@libfreetype6"),
    ("HarfBuzz", "kept"),
    ("IJG", "debian:IJG@liblcms2-2"),
    ("MPL-2.0", "/usr/share/common-licenses/MPL-2.0"),
    ("MIT-0", "kept"),
    ("OFL-1.1", "debian:OFL-1.1@libharfbuzz0b"),
    ("Unicode", "debian:Unicode@libharfbuzz0b"),
    ("Unlicense", os.path.join(THIRD_PARTY, "r128-1.6.1", "LICENSE")),
    ("WOL", "kept"),
    ("X11", "debian:X11@curl"),
    ("Zlib", "debian:Zlib@cmake"),
]


def debian_paragraph(p_id, p_package):
    """The text of the stand-alone "License: ID" paragraph of a package's
    copyright file: the indented lines below it, " ." marking an empty line."""
    path = "/usr/share/doc/%s/copyright" % p_package
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for i, line in enumerate(lines):
        if line.rstrip() != "License: " + p_id:
            continue
        body = []
        for text in lines[i + 1:]:
            if not text.startswith((" ", "\t")):
                break
            text = text[1:]
            body.append("" if text.strip() == "." else text)
        if body:
            return "\n".join(body).strip("\n") + "\n"
    sys.exit("no licence paragraph %s in %s" % (p_id, path))


def licence_text(p_id, p_source):
    if p_source == "kept":
        return KEPT_TEXTS[p_id]
    if p_source.startswith("debian:"):
        lid, package = p_source[len("debian:"):].split("@")
        return debian_paragraph(lid, package)
    with open(p_source, encoding="utf-8") as f:
        return f.read().strip("\n") + "\n"


def c_string(p_text):
    """A C string literal, split at line ends, with non-ASCII bytes escaped
    so the header stays ASCII."""
    if not p_text:
        return '""'
    parts = []
    for line in p_text.encode("utf-8").split(b"\n"):
        parts.append(line + b"\n")
    parts[-1] = parts[-1][:-1]
    out = []
    for part in parts:
        if not part:
            continue
        s = ""
        prev_hex = False
        for b in part:
            c = chr(b)
            if b >= 0x80 or b < 0x20 and c != "\n" and c != "\t":
                s += "\\x%02x" % b
                prev_hex = True
                continue
            if prev_hex and c in "0123456789abcdefABCDEF":
                s += '""'  # a hex escape would swallow the digit
            prev_hex = False
            s += {"\\": "\\\\", '"': '\\"', "\n": "\\n", "\t": "\\t"}.get(c, c)
        out.append('"%s"' % s)
    return "\n\t\t".join(out)


def name_list(p_name, p_names):
    items = "".join("%s, " % c_string(n) for n in p_names)
    return "const char *const %s[] = { %snullptr };\n" % (p_name, items)


def main():
    out = []
    out.append("// Generated by scripts/gen_engine_credits.py; edit the script, not this file.\n")
    out.append("// Included once, by core/config/engine_credits.cpp.\n\n")
    out.append("namespace engine_credits {\n\n")
    for key, names in AUTHORS + DONORS:
        out.append(name_list("list_" + key, names))
    out.append("\n")
    out.append("const NameList author_lists[] = {\n")
    for key, _ in AUTHORS:
        out.append('\t{ "%s", list_%s },\n' % (key, key))
    out.append("};\n\nconst NameList donor_lists[] = {\n")
    for key, _ in DONORS:
        out.append('\t{ "%s", list_%s },\n' % (key, key))
    out.append("};\n\n")

    for ci, (name, parts) in enumerate(COMPONENTS):
        for pi, (lic, files, rights) in enumerate(parts):
            out.append("const char *const files_%d_%d[] = { %s };\n" % (ci, pi, ", ".join(c_string(f) for f in files)))
            out.append("const char *const copyright_%d_%d[] = { %s };\n" % (ci, pi, ", ".join(c_string(r) for r in rights)))
        out.append("const ComponentCopyrightPart parts_%d[] = {\n" % ci)
        for pi, (lic, files, rights) in enumerate(parts):
            out.append("\t{ %s, files_%d_%d, %d, copyright_%d_%d, %d },\n" % (c_string(lic), ci, pi, len(files), ci, pi, len(rights)))
        out.append("};\n")
    out.append("\nconst ComponentCopyright components[] = {\n")
    for ci, (name, parts) in enumerate(COMPONENTS):
        out.append("\t{ %s, parts_%d, %d },\n" % (c_string(name), ci, len(parts)))
    out.append("};\n\n")

    ids = [lid for lid, _ in LICENSES]
    known = set(ids)
    for name, parts in COMPONENTS:
        for lic, _, _ in parts:
            for word in lic.split():
                if word not in ("and", "or", "with") and word not in known:
                    sys.exit("component %s names unknown licence %s" % (name, word))
    out.append("const char *const license_names[] = {\n")
    for lid in ids:
        out.append('\t"%s",\n' % lid)
    out.append("};\n\nconst char *const license_bodies[] = {\n")
    for lid, source in LICENSES:
        out.append("\t// %s\n\t%s,\n" % (lid, c_string(licence_text(lid, source))))
    out.append("};\n\n")
    out.append("const char *const engine_license_text =\n\t\t%s;\n\n" % c_string(ENGINE_LICENSE))
    out.append("} // namespace engine_credits\n")
    with open(OUT, "w", encoding="ascii") as f:
        f.write("".join(out))


if __name__ == "__main__":
    main()
