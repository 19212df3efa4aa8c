"""A debugger client for the remote debugger tests.

Listens on 127.0.0.1, prints its port, accepts one connection, then runs
the steps given as arguments in order:
  recv:N           read N packets, print each as one JSON line
  until:NAME       read packets, printing each, until one named NAME
  sizes:N          read N packets, print only each payload length
  send:JSON        send the JSON value (lists become Arrays) as a packet
  raw:HEX          send these bytes as they are
  close            close the connection
  wait             print a line once the engine closes its side
Each packet is a u32 little-endian length and one binary-encoded value.
Every socket operation has a time-out, so a stalled test cannot leave this
process behind.
"""
import json
import socket
import struct
import sys

TIMEOUT = 10

NIL, BOOL, INT, FLOAT, STRING = 0, 1, 2, 3, 4
STRING_NAME, OBJECT, DICTIONARY, ARRAY = 21, 24, 27, 28
PACKED_BYTES, PACKED_INT32, PACKED_INT64, PACKED_STRINGS = 29, 30, 31, 34
WIDE = 1 << 16


def pad4(n):
    return (4 - n % 4) % 4


def enc_string(text):
    raw = text.encode()
    return struct.pack("<I", len(raw)) + raw + b"\0" * pad4(len(raw))


def encode(value):
    if value is None:
        return struct.pack("<I", NIL)
    if isinstance(value, bool):
        return struct.pack("<II", BOOL, int(value))
    if isinstance(value, int):
        if -(1 << 31) <= value < (1 << 31):
            return struct.pack("<Ii", INT, value)
        return struct.pack("<Iq", INT | WIDE, value)
    if isinstance(value, float):
        return struct.pack("<Id", FLOAT | WIDE, value)
    if isinstance(value, str):
        return struct.pack("<I", STRING) + enc_string(value)
    if isinstance(value, list):
        return struct.pack("<II", ARRAY, len(value)) + b"".join(encode(v) for v in value)
    if isinstance(value, dict):
        out = struct.pack("<II", DICTIONARY, len(value))
        for key, item in value.items():
            out += encode(key) + encode(item)
        return out
    raise ValueError(value)


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, n):
        out = self.data[self.pos:self.pos + n]
        if len(out) != n:
            raise ValueError("truncated")
        self.pos += n
        return out

    def u32(self):
        return struct.unpack("<I", self.take(4))[0]

    def string(self):
        n = self.u32()
        text = self.take(n).decode()
        self.take(pad4(n))
        return text

    def value(self):
        header = self.u32()
        kind = header & 0xFF
        wide = header & WIDE
        if kind == NIL:
            return None
        if kind == BOOL:
            return self.u32() != 0
        if kind == INT:
            return struct.unpack("<q" if wide else "<i", self.take(8 if wide else 4))[0]
        if kind == FLOAT:
            return struct.unpack("<d" if wide else "<f", self.take(8 if wide else 4))[0]
        if kind in (STRING, STRING_NAME):
            return self.string()
        if kind == OBJECT:
            return {"object_id": struct.unpack("<Q", self.take(8))[0]}
        if kind == ARRAY:
            return [self.value() for _ in range(self.u32() & 0x7FFFFFFF)]
        if kind == DICTIONARY:
            count = self.u32() & 0x7FFFFFFF
            out = {}
            for _ in range(count):
                key = self.value()
                out[json.dumps(key)] = self.value()
            return out
        if kind == PACKED_BYTES:
            n = self.u32()
            data = self.take(n)
            self.take(pad4(n))
            return list(data)
        if kind == PACKED_INT32:
            n = self.u32()
            return list(struct.unpack("<%di" % n, self.take(4 * n)))
        if kind == PACKED_INT64:
            n = self.u32()
            return list(struct.unpack("<%dq" % n, self.take(8 * n)))
        if kind == PACKED_STRINGS:
            out = []
            for _ in range(self.u32()):
                n = self.u32()
                out.append(self.take(n)[:-1].decode())
                self.take(pad4(n))
            return out
        raise ValueError("type %d" % kind)


def recv_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(min(n - len(data), 1 << 20))
        if not chunk:
            return None
        data += chunk
    return data


def recv_packet(conn):
    head = recv_exact(conn, 4)
    if head is None:
        return None
    return recv_exact(conn, struct.unpack("<I", head)[0])


def main(steps):
    server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    server.settimeout(TIMEOUT)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    print(server.getsockname()[1], flush=True)
    conn, _ = server.accept()
    conn.settimeout(TIMEOUT)
    for step in steps:
        kind, _, arg = step.partition(":")
        if kind in ("recv", "until", "sizes"):
            count = 0
            while True:
                payload = recv_packet(conn)
                if payload is None:
                    print("closed", flush=True)
                    return
                count += 1
                if kind == "sizes":
                    print(len(payload), flush=True)
                    if count == int(arg):
                        break
                    continue
                value = Reader(payload).value()
                print(json.dumps(value), flush=True)
                if kind == "recv" and count == int(arg):
                    break
                if kind == "until" and isinstance(value, list) and value and value[0] == arg:
                    break
        elif kind == "send":
            payload = encode(json.loads(arg))
            conn.sendall(struct.pack("<I", len(payload)) + payload)
        elif kind == "raw":
            conn.sendall(bytes.fromhex(arg))
        elif kind == "close":
            conn.close()
            return
        elif kind == "wait":
            while conn.recv(65536):
                pass
            print("closed", flush=True)
    conn.close()


if __name__ == "__main__":
    try:
        main(sys.argv[1:])
    except (OSError, ValueError) as err:
        print("failed: %s" % err, flush=True)
