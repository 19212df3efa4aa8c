#!/usr/bin/env python3
"""An independent reader of the engine's scene files, for tests.

usage: read_scene.py FILE          print the scene as JSON (.scn or .tscn)
       read_scene.py --write OUT   write a text scene of its own making

One line per node, "node NAME TYPE PARENT GROUPS" ("-" for none; paths
without a leading "./"), then one per connection, "connection SIGNAL FROM TO
METHOD FLAGS BINDS" with the binds as JSON. The .scn side reads the binary
resource layout with struct; the .tscn side reads the tag grammar by hand.
"""
import json
import re
import struct
import sys


class Binary:
    def __init__(self, data):
        if data[:4] != b"RSRC":
            raise ValueError("not a plain binary resource")
        self.d = data
        self.p = 4
        big = self.u32le()
        self.e = ">" if big else "<"
        self.u32le()
        self.major, self.minor, self.version = self.u32(), self.u32(), self.u32()
        self.main_type = self.text()
        self.p += 8
        self.flags = self.u32()
        self.p += 8
        if self.flags & 8:
            self.text()
        self.p += 44
        self.strings = [self.text() for _ in range(self.u32())]
        self.external = []
        for _ in range(self.u32()):
            t, path = self.text(), self.text()
            if self.flags & 2:
                self.p += 8
            self.external.append((t, path))
        self.internal = [(self.text(), self.u64()) for _ in range(self.u32())]

    def take(self, fmt):
        size = struct.calcsize(fmt)
        if self.p + size > len(self.d):
            raise ValueError("read past the end")
        value = struct.unpack_from(fmt, self.d, self.p)
        self.p += size
        return value if len(value) > 1 else value[0]

    def u32le(self):
        return self.take("<I")

    def u32(self):
        return self.take(self.e + "I")

    def u64(self):
        return self.take(self.e + "Q")

    def text(self):
        n = self.u32()
        raw = self.d[self.p:self.p + n]
        self.p += n
        return raw.split(b"\0", 1)[0].decode()

    def name(self):
        n = self.u32()
        if n & 0x80000000:
            n &= 0x7FFFFFFF
            raw = self.d[self.p:self.p + n]
            self.p += n
            return raw.split(b"\0", 1)[0].decode()
        return self.strings[n]

    def real(self):
        return self.take(self.e + ("d" if self.flags & 4 else "f"))

    def value(self):
        tag = self.u32()
        if tag == 1:
            return None
        if tag == 2:
            return self.u32() != 0
        if tag == 3:
            return self.take(self.e + "i")
        if tag == 4:
            return self.real()
        if tag in (5, 44):
            return self.text()
        if tag == 10:
            return [self.real(), self.real()]
        if tag == 22:
            names, sub = self.take(self.e + "H"), self.take(self.e + "H")
            parts = [self.name() for _ in range(names + (sub & 0x7FFF))]
            return ("/" if sub & 0x8000 else "") + "/".join(parts[:names])
        if tag == 24:
            kind = self.u32()
            if kind == 0:
                return None
            if kind == 1:
                return {"type": self.text(), "path": self.text()}
            if kind in (2, 3):
                index = self.u32()
                return {"internal" if kind == 2 else "external": index}
            raise ValueError("bad reference kind %d" % kind)
        if tag == 26:
            n = self.u32() & 0x7FFFFFFF
            out = {}
            for _ in range(n):
                k = self.value()
                out[json.dumps(k)] = self.value()
            return out
        if tag == 30:
            return [self.value() for _ in range(self.u32() & 0x7FFFFFFF)]
        if tag == 32:
            n = self.u32()
            return [self.take(self.e + "i") for _ in range(n)]
        if tag == 34:
            return [self.text() for _ in range(self.u32())]
        if tag == 40:
            return self.take(self.e + "q")
        if tag == 41:
            return self.take(self.e + "d")
        raise ValueError("tag %d not read here" % tag)

    def main_properties(self):
        self.p = self.internal[-1][1]
        cls = self.text()
        props = {}
        for _ in range(self.u32()):
            key = self.name()
            props[key] = self.value()
        return cls, props


def scn_summary(data):
    b = Binary(data)
    cls, props = b.main_properties()
    if cls != "PackedScene":
        raise ValueError("main resource is " + cls)
    bundle = {json.loads(k): v for k, v in props["_bundled"].items()}
    names, words = bundle["names"], bundle["nodes"]
    nodes, paths, pos = [], [], 0
    for _ in range(bundle["node_count"]):
        parent, owner, typ, name_word, instance, nprops = words[pos:pos + 6]
        pos += 6 + 2 * nprops
        ngroups = words[pos]
        groups = [names[g] for g in words[pos + 1:pos + 1 + ngroups]]
        pos += 1 + ngroups
        name = names[name_word & 0x3FFFF]
        if parent < 0:
            parent_path = ""
            paths.append(".")
        elif parent & 0x40000000:
            parent_path = bundle["node_paths"][parent & 0xFFFFFF]
            paths.append(parent_path + "/" + name)
        else:
            parent_path = paths[parent]
            paths.append((parent_path + "/" if parent_path != "." else "") + name)
        nodes.append({"node": [name, "" if typ == 0x7FFFFFFF else names[typ], parent_path], "groups": groups})
    conns, pos = [], 0
    for _ in range(bundle["conn_count"]):
        frm, to, sig, method, flags, nb = bundle["conns"][pos:pos + 6]
        binds = [bundle["variants"][i] for i in bundle["conns"][pos + 6:pos + 6 + nb]]
        pos += 6 + nb + (1 if bundle.get("version", 1) == 3 else 0)
        ends = []
        for ref in (frm, to):
            ends.append(bundle["node_paths"][ref & 0xFFFFFF] if ref & 0x40000000 else paths[ref])
        conns.append([names[sig], ends[0], ends[1], names[method], flags, binds])
    return {"format": b.version, "nodes": nodes, "connections": conns}


# Anything below 33 separates tokens, so "binds= [true]" is one field.
TAG = re.compile(r'^\[(\w+)((?:\s+\w+\s*=\s*(?:"(?:[^"\\]|\\.)*"|\[[^\]]*\]|[^\s\]]+))*)\s*\]$')
FIELD = re.compile(r'(\w+)\s*=\s*("(?:[^"\\]|\\.)*"|\[[^\]]*\]|[^\s\]]+)')


def field_value(text):
    if text.startswith('"'):
        return json.loads(text)
    if text.startswith("["):
        inner = text[1:-1].strip()
        return [field_value(x.strip()) for x in re.findall(r'"(?:[^"\\]|\\.)*"|[^,\s]+', inner)] if inner else []
    if text in ("true", "false"):
        return text == "true"
    if re.fullmatch(r"-?\d+", text):
        return int(text)
    return text


def tscn_summary(text):
    nodes, conns, fmt = [], [], None
    for line in text.split("\n"):
        line = line.strip()
        if not line.startswith("["):
            continue
        m = TAG.match(line)
        if not m:
            raise ValueError("bad tag: " + line)
        tag = m.group(1)
        fields = {k: field_value(v) for k, v in FIELD.findall(m.group(2))}
        if tag == "vn_scene":
            fmt = fields.get("format", 4)
        elif tag == "node":
            parent = fields.get("parent", "")
            nodes.append({"node": [fields["name"], fields.get("type", ""), parent], "groups": fields.get("groups", [])})
        elif tag == "connection":
            conns.append([fields["signal"], fields["from"], fields["to"], fields["method"], fields.get("flags", 2), fields.get("binds", [])])
    return {"format": fmt, "nodes": nodes, "connections": conns}


def write_scene(path):
    """A scene of this script's own making, for the engine to read."""
    text = ('[vn_scene format=3]\n\n'
            '[node name="Root" type="Node"]\n\n'
            '[node name="Left" type="Node" parent="." groups=["x"]]\n\n'
            '[node name="Deep" type="Node" parent="Left"]\n\n'
            '[node name="Right" type="Node" parent="."]\n\n'
            '[connection signal="renamed" from="Left/Deep" to="Right" method="queue_free" flags=3]\n')
    with open(path, "w", newline="\n") as f:
        f.write(text)


def main():
    if sys.argv[1] == "--write":
        write_scene(sys.argv[2])
        return
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    summary = scn_summary(data) if sys.argv[1].endswith(".scn") else tscn_summary(data.decode())
    print("\n".join(lines(summary)))


def plain(path):
    """Paths as the engine compares them: no leading "./"."""
    path = str(path)
    while path.startswith("./"):
        path = path[2:]
    return path


def lines(summary):
    out = []
    for n in summary["nodes"]:
        name, typ, parent = n["node"]
        out.append("node %s %s %s %s" % (name, typ or "-", plain(parent) or "-", ",".join(n["groups"]) or "-"))
    for sig, frm, to, method, flags, binds in summary["connections"]:
        out.append("connection %s %s %s %s %d %s" % (sig, plain(frm), plain(to), method, flags, json.dumps(binds)))
    return out


if __name__ == "__main__":
    main()
