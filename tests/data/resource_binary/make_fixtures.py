#!/usr/bin/env python3
"""Writes the binary resource fixtures of the resource format tests.

The files are built from the documented layout alone (magic, header, string,
external and internal tables, records), independent of the engine's writer,
so the reader is checked against files it did not produce. Run from this
folder: python3 make_fixtures.py
"""

import struct

LONG_NAME = "a_property_name_of_exactly_forty_chars__"
assert len(LONG_NAME) == 40


class Body:
    def __init__(self, big_endian=False, real64=False):
        self.e = ">" if big_endian else "<"
        self.real64 = real64
        self.data = bytearray()

    def raw(self, b):
        self.data += b

    def u16(self, v):
        self.raw(struct.pack(self.e + "H", v))

    def u32(self, v):
        self.raw(struct.pack(self.e + "I", v & 0xFFFFFFFF))

    def u64(self, v):
        self.raw(struct.pack(self.e + "Q", v & 0xFFFFFFFFFFFFFFFF))

    def s32(self, v):
        self.raw(struct.pack(self.e + "i", v))

    def s64(self, v):
        self.raw(struct.pack(self.e + "q", v))

    def f32(self, v):
        self.raw(struct.pack(self.e + "f", v))

    def f64(self, v):
        self.raw(struct.pack(self.e + "d", v))

    def real(self, v):
        (self.f64 if self.real64 else self.f32)(v)

    def text(self, s):
        b = s.encode("utf-8") + b"\0"
        self.u32(len(b))
        self.raw(b)


def build(records, strings, big_endian=False, real64=False, version=6, flags=3,
          uid=-1, script_class=None, externals=()):
    """records: list of (path, class, [(name_ref_writer, value_writer)])."""
    b = Body(big_endian, real64)
    b.raw(b"RSRC")
    # The first two words are always little-endian.
    b.raw(struct.pack("<I", 1 if big_endian else 0))
    b.raw(struct.pack("<I", 0))
    b.u32(4)
    b.u32(6)
    b.u32(version)
    b.text(records[-1][1])
    b.u64(0)
    if real64:
        flags |= 4
    if script_class is not None:
        flags |= 8
    b.u32(flags)
    b.u64(uid)
    if script_class is not None:
        b.text(script_class)
    for _ in range(11):
        b.u32(0)
    b.u32(len(strings))
    for s in strings:
        b.text(s)
    b.u32(len(externals))
    for ext_type, ext_path, ext_uid in externals:
        b.text(ext_type)
        b.text(ext_path)
        if flags & 2:
            b.u64(ext_uid)
    b.u32(len(records))
    offset_fields = []
    for path, _cls, _props in records:
        b.text(path)
        offset_fields.append(len(b.data))
        b.u64(0)
    for i, (_path, cls, props) in enumerate(records):
        at = len(b.data)  # plain files: offsets are file positions
        b.data[offset_fields[i]:offset_fields[i] + 8] = struct.pack(b.e + "Q", at)
        b.text(cls)
        b.u32(len(props))
        for name, value in props:
            name(b)
            value(b)
    b.raw(b"RSRC")
    return bytes(b.data)


def idx(i):
    return lambda b: b.u32(i)


def inline(name):
    def w(b):
        raw = name.encode("utf-8") + b"\0"
        b.u32(len(raw) | 0x80000000)
        b.raw(raw)
    return w


def tag(t, *writers):
    def w(b):
        b.u32(t)
        for x in writers:
            x(b)
    return w


def main_fixture(big_endian=False, real64=False):
    strings = ["nil", "yes", "small", "half", "text", "xform3d", "xform2d",
               "color", "sub", "dict", "list", "bytes", "ints", "names",
               "tenth", "big", "vec2", "vecs2", "path", "root", "a", "b"]
    s = {name: i for i, name in enumerate(strings)}
    sub = ("local://Bag_abcde", "BagResource", [
        (idx(s["small"]), tag(3, lambda b: b.s32(-7))),
    ])
    props = [
        (idx(s["nil"]), tag(1)),
        (idx(s["yes"]), tag(2, lambda b: b.u32(1))),
        (idx(s["small"]), tag(3, lambda b: b.s32(-123456))),
        (idx(s["half"]), tag(4, lambda b: b.real(0.5))),
        (idx(s["text"]), tag(5, lambda b: b.text("h\u00e9llo"))),
        (idx(s["xform3d"]), tag(17, *[(lambda v: lambda b: b.real(v))(v)
                                       for v in (1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7)])),
        (idx(s["xform2d"]), tag(18, *[(lambda v: lambda b: b.real(v))(v)
                                       for v in (1, 2, 3, 4, 5, 6)])),
        (idx(s["color"]), tag(20, *[(lambda v: lambda b: b.f32(v))(v)
                                     for v in (0.25, 0.5, 0.75, 1.0)])),
        (idx(s["sub"]), tag(24, lambda b: b.u32(2), lambda b: b.u32(0))),
        (idx(s["dict"]), tag(26, lambda b: b.u32(1),
                             tag(5, lambda b: b.text("k")),
                             tag(3, lambda b: b.s32(9)))),
        (idx(s["list"]), tag(30, lambda b: b.u32(2),
                             tag(3, lambda b: b.s32(1)),
                             tag(5, lambda b: b.text("two")))),
        # Five bytes, then three bytes of padding, then the next property.
        (idx(s["bytes"]), tag(31, lambda b: b.u32(5), lambda b: b.raw(b"\x01\x02\x03\x04\x05\0\0\0"))),
        (idx(s["ints"]), tag(32, lambda b: b.u32(3), lambda b: b.s32(1),
                             lambda b: b.s32(-2), lambda b: b.s32(3))),
        (idx(s["names"]), tag(34, lambda b: b.u32(2), lambda b: b.text("x"),
                              lambda b: b.text(""))),
        (idx(s["tenth"]), tag(41, lambda b: b.f64(0.1))),
        (idx(s["big"]), tag(48, lambda b: b.u32(2), lambda b: b.s64(1 << 40),
                            lambda b: b.s64(-5))),
        (idx(s["vec2"]), tag(10, lambda b: b.real(1.5), lambda b: b.real(-2.0))),
        (idx(s["vecs2"]), tag(37, lambda b: b.u32(2), *[(lambda v: lambda b: b.real(v))(v)
                                                          for v in (1, 2, 3, 4)])),
        (idx(s["path"]), tag(22, lambda b: b.u16(2), lambda b: b.u16(0x8001),
                             idx(s["root"]), idx(s["a"]), idx(s["b"]))),
        (inline(LONG_NAME), tag(3, lambda b: b.s32(40))),
    ]
    main = ("res://main.res", "BagResource", props)
    return build([sub, main], strings, big_endian=big_endian, real64=real64)


def old_node_path_fixture():
    # Format version 2: one more subname is stored than the word counts.
    strings = ["path", "n", "old"]
    props = [(idx(0), tag(22, lambda b: b.u16(1), lambda b: b.u16(0), idx(1), idx(2)))]
    return build([("res://old.res", "BagResource", props)], strings, version=2)


def script_class_fixture():
    strings = ["v"]
    props = [(idx(0), tag(3, lambda b: b.s32(3)))]
    return build([("res://scripted.res", "BagResource", props)], strings,
                 script_class="MyClass", uid=0x1234)


def external_uid_fixture():
    strings = ["dep"]
    props = [(idx(0), tag(24, lambda b: b.u32(3), lambda b: b.u32(0)))]
    return build([("res://ext_uid.res", "BagResource", props)], strings,
                 externals=[("Script", "res://scripts/hero.gd", 42), ("BagResource", "plain.res", -1)])


def main():
    fixtures = {
        "main_le.res": main_fixture(),
        "main_be.res": main_fixture(big_endian=True),
        "main_real64.res": main_fixture(real64=True),
        "old_node_path.res": old_node_path_fixture(),
        "script_class.res": script_class_fixture(),
        "external_uid.res": external_uid_fixture(),
    }
    for name, data in fixtures.items():
        with open(name, "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
