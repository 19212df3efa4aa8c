#!/usr/bin/env python3
"""Writes settings files (binary "ECFG" and text) and small packs holding
them with struct alone, independently of the engine's writers, for the
project settings tests.

usage: make_fixtures.py OUT_DIR
"""
import hashlib
import os
import struct
import sys

OUT = sys.argv[1]

NIL, BOOL, INT, FLOAT, STRING = 0, 1, 2, 3, 4


def u32(n):
    return struct.pack("<I", n)


def value(kind, v=None):
    """A value in the engine's binary Variant encoding."""
    if kind == NIL:
        return u32(NIL)
    if kind == BOOL:
        return u32(BOOL) + u32(1 if v else 0)
    if kind == INT:
        return u32(INT) + struct.pack("<i", v)
    if kind == FLOAT:
        return u32(FLOAT) + struct.pack("<f", v)
    raw = v.encode()
    return u32(STRING) + u32(len(raw)) + raw + b"\0" * (-len(raw) % 4)


def record(key, encoded, key_len=None, value_len=None):
    raw = key.encode()
    return (u32(len(raw) if key_len is None else key_len) + raw
            + u32(len(encoded) if value_len is None else value_len) + encoded)


def ecfg(records, count=None, magic=b"ECFG"):
    return magic + u32(len(records) if count is None else count) + b"".join(records)


def pack(files):
    """A version 3 pack, data offsets relative to the file base."""
    align = 16
    file_base = 112
    data = b""
    directory = b""
    for path, content in files:
        raw = path.encode()
        n = (len(raw) + 3) // 4 * 4
        directory += u32(n) + raw.ljust(n, b"\0") + struct.pack("<QQ", len(data), len(content))
        directory += hashlib.md5(content).digest() + u32(0)
        data += content + b"\0" * (-len(content) % align)
    head = b"VNPC" + struct.pack("<IIIII", 3, 4, 6, 0, 2) + struct.pack("<Q", file_base)
    head += struct.pack("<Q", file_base + len(data)) + b"\0" * 64
    return head.ljust(file_base, b"\0") + data + u32(len(files)) + directory


def write(name, data):
    path = os.path.join(OUT, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data if isinstance(data, bytes) else data.encode())


GOOD = [
    record("_custom_features", value(STRING, "mobile,demo")),
    record("application/config/name", value(STRING, "Binary Game")),
    record("game/lives", value(INT, 3)),
    record("game/speed", value(FLOAT, 1.5)),
    record("game/flag", value(BOOL, True)),
]
write("good.binary", ecfg(GOOD))
write("empty.binary", ecfg([]))
write("bad_magic.binary", ecfg(GOOD, magic=b"ECFX"))
write("short.binary", b"EC")
write("bad_value.binary", ecfg([
    record("first", value(INT, 1)),
    record("broken", u32(0xFF) + u32(0)),
    record("last", value(INT, 2)),
]))
# A key length far past the end of the file.
write("long_key.binary", ecfg([record("first", value(INT, 1)), record("huge", value(INT, 2), key_len=0x7FFFFFF0)]))
# A value length one byte past the end.
tail = record("cut", value(INT, 5))
write("long_value.binary", ecfg([record("first", value(INT, 1)), tail[:-12] + u32(9) + tail[-8:]]))
# Counted entries that are not there.
write("long_count.binary", ecfg([record("first", value(INT, 1))], count=1000))

write("v5.vantor", """; a comment
config_version=5
top_level="top"

[application]

config/name="Text Game"
boot_splash/fullsize=true
config_version=7

[]
still_application=1

[game]
"spaced key"=2
plain key=3
list=[1, 2]
""")
write("v3.vantor", """config_version=3

[input]
jump=[]

[application]
boot_splash/fullsize=true
""")
write("v0.vantor", """[input]
jump=[]
""")
write("too_new.vantor", """early_value=1
config_version=6
[later]
value=2
""")
write("syntax.vantor", """config_version=5
[game]
good=1
bad=[1, 2
""")
write("features_43.vantor", """config_version=5
[application]
config/features=PackedStringArray("Mobile", "4.3.1", "4.3")
""")
for name, features in (("features_46", '"4.6"'), ("features_none", '"Mobile", "4.3.1"')):
    write(name + ".vantor", "config_version=5\n[application]\nconfig/features=PackedStringArray(%s)\n" % features)

# Projects for the set-up: a folder project, packs beside an executable.
write("folder/project.vantor", """config_version=5
[application]
config/name="Folder Game"
config/use_hidden_project_data_directory=false
""")
write("folder/override.cfg", """[application]
config/description="from override"
""")
write("folder/vantor/scene_groups_cache.cfg", """[res://main.tscn]
groups=["enemies", &"bosses"]
""")
write("folder/vantor/global_script_class_cache.cfg", """list=[{
"base": &"Node", "class": &"Player", "is_abstract": false, "is_tool": false, "language": &"Test", "path": "res://player.gd"
}, {
"base": &"Node", "class": &"Broken", "is_abstract": false, "language": &"Test", "path": "res://broken.gd"
}]
""")
write("bin/game.pck", pack([
    ("project.binary", ecfg([record("application/config/name", value(STRING, "Packed Game")),
                             record("game/where", value(STRING, "pack"))])),
    ("override.cfg", "[game]\nwhere=\"pack override\"\nfrom_pack=1\n".encode()),
]))
write("bin/override.cfg", "[game]\nwhere=\"beside the executable\"\n")
write("bin/game.exe", b"not a pack")
write("other/game.exe.pck", pack([("project.vantor", b"config_version=5\n[application]\nconfig/name=\"By File Name\"\n")]))
write("other/game.exe", b"not a pack")
