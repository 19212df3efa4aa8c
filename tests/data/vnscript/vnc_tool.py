#!/usr/bin/env python3
"""An independent reader and writer of binary script token files (.vnc),
written from the format description, for the token buffer tests.

  vnc_tool.py read  FILE.vnc OUT.txt [FILE.vnc OUT.txt ...]
  vnc_tool.py write IN.txt OUT.vnc [IN.txt OUT.vnc ...]

Several files go in one call (the interpreter starts once); a written file
whose name contains "zstd" gets a compressed body.

Text layout, one item a line, fields separated by blanks:
  I <name>                      an identifier
  C <value>                     a constant
  L <token> <line>              a line map entry
  K <token> <column>            a column map entry
  T <kind> <index> <line>       a token record (index -1 for short records)
The writer takes "W <kind> <line> <column> <starts_line 0/1> <value or ->".
A value is "nil", "bool:0|1", "int:<decimal>", "float:<hex bits of the
double>", "string:<hex UTF-8>", "string_name:<hex UTF-8>" or
"node_path:<hex UTF-8 of its text>"; names are hex UTF-8 too, so nothing is
escaped or rounded on the way. Compression goes through the zstd tool.
"""
import struct
import subprocess
import sys

MAGIC = b"VNSC"
VERSION = 101
MASK = 0xB6
IDENTIFIER, ANNOTATION, LITERAL, ERROR = 2, 1, 3, 98
INDEXED = (IDENTIFIER, ANNOTATION, LITERAL, ERROR)
NIL, BOOL, INT, FLOAT, STRING, STRING_NAME, NODE_PATH = 0, 1, 2, 3, 4, 21, 22
WIDE = 1 << 16


def read_string(body, pos):
    (n,) = struct.unpack_from("<I", body, pos)
    pos += 4
    text = body[pos:pos + n].decode("utf-8")
    pos += n
    pos += (4 - n % 4) % 4
    return text, pos


def put_string(out, text):
    data = text.encode("utf-8")
    out += struct.pack("<I", len(data)) + data + b"\0" * ((4 - len(data) % 4) % 4)


def decode_value(body, pos):
    (header,) = struct.unpack_from("<I", body, pos)
    pos += 4
    kind = header & 0xFFFF
    wide = bool(header & WIDE)
    if kind == NIL:
        return {"t": "nil"}, pos
    if kind == BOOL:
        (v,) = struct.unpack_from("<I", body, pos)
        return {"t": "bool", "v": v != 0}, pos + 4
    if kind == INT:
        if wide:
            (v,) = struct.unpack_from("<q", body, pos)
            return {"t": "int", "v": str(v)}, pos + 8
        (v,) = struct.unpack_from("<i", body, pos)
        return {"t": "int", "v": str(v)}, pos + 4
    if kind == FLOAT:
        if wide:
            (v,) = struct.unpack_from("<d", body, pos)
            pos += 8
        else:
            (v,) = struct.unpack_from("<f", body, pos)
            pos += 4
        return {"t": "float", "v": "%016x" % struct.unpack("<Q", struct.pack("<d", v))[0]}, pos
    if kind in (STRING, STRING_NAME):
        text, pos = read_string(body, pos)
        return {"t": "string" if kind == STRING else "string_name", "v": text}, pos
    if kind == NODE_PATH:
        (names, subnames, flags) = struct.unpack_from("<III", body, pos)
        pos += 12
        assert names & 0x80000000
        count = (names & 0x7FFFFFFF) + subnames + (1 if flags & 2 else 0)
        parts = []
        for _ in range(count):
            part, pos = read_string(body, pos)
            parts.append(part)
        return {"t": "node_path", "names": parts[:names & 0x7FFFFFFF], "subnames": parts[names & 0x7FFFFFFF:],
                "absolute": bool(flags & 1)}, pos
    raise ValueError("constant of Variant type %d" % kind)


def encode_value(value):
    out = bytearray()
    t = value["t"]
    if t == "nil":
        out += struct.pack("<I", NIL)
    elif t == "bool":
        out += struct.pack("<II", BOOL, 1 if value["v"] else 0)
    elif t == "int":
        v = int(value["v"])
        if -2**31 <= v < 2**31:
            out += struct.pack("<Ii", INT, v)
        else:
            out += struct.pack("<Iq", INT | WIDE, v)
    elif t == "float":
        (v,) = struct.unpack("<d", struct.pack("<Q", int(value["v"], 16)))
        if struct.unpack("<f", struct.pack("<f", v))[0] == v or v != v:
            out += struct.pack("<If", FLOAT, v)
        else:
            out += struct.pack("<Id", FLOAT | WIDE, v)
    elif t in ("string", "string_name"):
        out += struct.pack("<I", STRING if t == "string" else STRING_NAME)
        put_string(out, value["v"])
    elif t == "node_path":
        text = value["v"]
        absolute = text.startswith("/")
        path, _, subpath = text.lstrip("/").partition(":")
        names = [n for n in path.split("/") if n]
        subnames = [n for n in subpath.split(":") if n] if subpath else []
        out += struct.pack("<IIII", NODE_PATH, 0x80000000 | len(names), len(subnames), 1 if absolute else 0)
        for part in names + subnames:
            put_string(out, part)
    else:
        raise ValueError("cannot write constant " + t)
    return bytes(out)


def hexs(text):
    return text.encode("utf-8").hex()


def unhexs(text):
    return bytes.fromhex(text).decode("utf-8")


def value_text(value):
    t = value["t"]
    if t == "nil":
        return "nil"
    if t == "bool":
        return "bool:%d" % (1 if value["v"] else 0)
    if t in ("int", "float"):
        return "%s:%s" % (t, value["v"])
    if t in ("string", "string_name"):
        return "%s:%s" % (t, hexs(value["v"]))
    text = ("/" if value["absolute"] else "") + "/".join(value["names"])
    if value["subnames"]:
        text += ":" + ":".join(value["subnames"])
    return "node_path:" + hexs(text)


def parse_value(text):
    if text == "nil":
        return {"t": "nil"}
    t, v = text.split(":", 1)
    if t == "bool":
        return {"t": t, "v": v == "1"}
    if t in ("int", "float"):
        return {"t": t, "v": v}
    return {"t": t, "v": unhexs(v)}


def read(path):
    data = open(path, "rb").read()
    if len(data) < 12 or data[:4] != MAGIC:
        raise ValueError("not a token file")
    version, size = struct.unpack_from("<II", data, 4)
    if version != VERSION:
        raise ValueError("version %d" % version)
    body = data[12:]
    if size:
        body = subprocess.run(["zstd", "-d", "-c", "-q"], input=body, check=True, capture_output=True).stdout
        if len(body) != size:
            raise ValueError("decompressed size")
    n_ident, n_const, n_map, n_tokens = struct.unpack_from("<IIII", body, 0)
    pos = 16
    identifiers = []
    for _ in range(n_ident):
        (length,) = struct.unpack_from("<I", body, pos)
        pos += 4
        raw = bytes(b ^ MASK for b in body[pos:pos + 4 * length])
        pos += 4 * length
        identifiers.append("".join(chr(c) for c in struct.unpack("<%dI" % length, raw)))
    constants = []
    for _ in range(n_const):
        value, pos = decode_value(body, pos)
        constants.append(value)
    lines = []
    for _ in range(n_map):
        lines.append(list(struct.unpack_from("<II", body, pos)))
        pos += 8
    columns = []
    for _ in range(n_map):
        columns.append(list(struct.unpack_from("<II", body, pos)))
        pos += 8
    tokens = []
    for _ in range(n_tokens):
        first = body[pos]
        kind = first & 0x7F
        if first & 0x80:
            index = body[pos + 1] | (body[pos + 2] << 8) | (body[pos + 3] << 16)
            (line,) = struct.unpack_from("<I", body, pos + 4)
            pos += 8
        else:
            if kind in INDEXED:
                raise ValueError("short record for an indexed kind")
            index = -1
            (line,) = struct.unpack_from("<I", body, pos + 1)
            pos += 5
        tokens.append([kind, index, line])
    if pos != len(body):
        raise ValueError("trailing bytes")
    return {"identifiers": identifiers, "constants": constants, "lines": lines, "columns": columns, "tokens": tokens}


def write(description, compress):
    identifiers, identifier_index = [], {}
    constants, constant_index = [], {}
    records, line_map, column_map = bytearray(), bytearray(), bytearray()
    map_size = 0
    for i, token in enumerate(description["tokens"]):
        kind = token["kind"]
        index = 0
        if kind in (IDENTIFIER, ANNOTATION):
            name = token["literal"]["v"]  # an identifier travels as a string value
            if name not in identifier_index:
                identifier_index[name] = len(identifiers)
                identifiers.append(name)
            index = identifier_index[name]
        elif kind in (LITERAL, ERROR):
            encoded = encode_value(token["literal"])
            if encoded not in constant_index:
                constant_index[encoded] = len(constants)
                constants.append(encoded)
            index = constant_index[encoded]
        if token.get("starts_line"):
            line_map += struct.pack("<II", i, token["line"])
            column_map += struct.pack("<II", i, token["column"])
            map_size += 1
        if kind in INDEXED:
            records += bytes([kind | 0x80, index & 0xFF, (index >> 8) & 0xFF, (index >> 16) & 0xFF])
        else:
            records += bytes([kind])
        records += struct.pack("<I", token["line"])
    body = bytearray(struct.pack("<IIII", len(identifiers), len(constants), map_size, len(description["tokens"])))
    for name in identifiers:
        codes = [ord(c) for c in name]
        body += struct.pack("<I", len(codes))
        body += bytes(b ^ MASK for b in struct.pack("<%dI" % len(codes), *codes))
    for encoded in constants:
        body += encoded
    body += line_map + column_map + records
    if compress:
        packed = subprocess.run(["zstd", "-c", "-q", "-19"], input=bytes(body), check=True, capture_output=True).stdout
        return MAGIC + struct.pack("<II", VERSION, len(body)) + packed
    return MAGIC + struct.pack("<II", VERSION, 0) + bytes(body)


def main():
    pairs = list(zip(sys.argv[2::2], sys.argv[3::2]))
    if sys.argv[1] == "read":
        for source, target in pairs:
            read_one(source, target)
    elif sys.argv[1] == "write":
        for source, target in pairs:
            write_one(source, target)
    else:
        sys.exit("unknown command")


def read_one(source, target):
    decoded = read(source)
    out = []
    out += ["I " + hexs(name) for name in decoded["identifiers"]]
    out += ["C " + value_text(value) for value in decoded["constants"]]
    out += ["L %d %d" % tuple(entry) for entry in decoded["lines"]]
    out += ["K %d %d" % tuple(entry) for entry in decoded["columns"]]
    out += ["T %d %d %d" % tuple(token) for token in decoded["tokens"]]
    open(target, "w").write("\n".join(out) + "\n")


def write_one(source, target):
    tokens = []
    for line in open(source):
        fields = line.split()
        if not fields or fields[0] != "W":
            continue
        token = {"kind": int(fields[1]), "line": int(fields[2]), "column": int(fields[3]), "starts_line": fields[4] == "1"}
        if fields[5] != "-":
            token["literal"] = parse_value(fields[5])
        tokens.append(token)
    open(target, "wb").write(write({"tokens": tokens}, "zstd" in target))


if __name__ == "__main__":
    main()
