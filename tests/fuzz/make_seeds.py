#!/usr/bin/env python3
"""Writes the seed corpus of every fuzz target into tests/fuzz/corpus/<name>/:
small valid inputs, made here from the formats' layouts (and from the test
fixtures under tests/data), independently of the engine's writers.

usage: python3 tests/fuzz/make_seeds.py   (from the repository root)
"""
import glob
import hashlib
import os
import struct
import subprocess
import sys
import tempfile
import zlib

ROOT = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(ROOT, "corpus")
DATA = os.path.join(ROOT, "..", "data")


def put(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


# Text readers.
for i, text in enumerate([
    '1', '-2.5e3', '"text\\n\\u00e9"', 'Vector2(1, 2)', 'Color(1, 0.5, 0, 1)',
    '[1, "a", [true, null]]', '{"k": Vector3i(1, 2, 3), 2: PackedByteArray(1, 2)}',
    'PackedStringArray("a", "b")', 'Transform2D(1, 0, 0, 1, 5, 6)', '&"name"', '^"node/path"',
]):
    put("variant_text", "value_%d" % i, b"\x00" + text.encode())
put("variant_text", "tags", b"\x01" + b'[gd_resource type="Resource" format=3]\n\n[resource]\nname = "x"\nlist = [1, 2]\n')
put("variant_text", "simple_tags", b"\x03" + b"[section]\nkey=1\n[other\\]]\nv=Vector2(0, 1)\n")

for i, text in enumerate([
    "1 + 2 * 3", "a * 2 - b.length()", "Vector2(1, 2).length()", "[1, 2, a][2]",
    "{\"x\": 1}[\"x\"] if a > 2 else 0", "max(a, 7) % 4", "\"%s-%d\" % [b, a]", "not (a == 3) or true",
]):
    put("expression", "expr_%d" % i, text)

put("string", "utf8", b"\x00" + "plain é ✓ 𝄞".encode())
put("string", "utf16", b"\x01" + "ab𝄞".encode("utf-16-le"))
put("string", "numbers", b"\x02" + b"-0x1F")
put("string", "float", b"\x02" + b"1.5e-3")
put("string", "escapes", b"\x03" + b"a\\tb\\n\\u00e9 &amp; %41")
put("string", "format", b"\x04" + b"%d %5.2f %-6s %v %c %s")

for path in sorted(glob.glob(os.path.join(DATA, "json", "docs", "*.json"))):
    put("json", os.path.basename(path), open(path, "rb").read())
put("json", "native", '[{"type": "Vector2", "args": [1, 2]}, {"type": "PackedInt32Array", "args": [3, 4]}]')

put("config_file", "basic", '; comment\ntop=1\n[game]\n\nspeed=2.5\nname="x"\n"quoted key"=[1, 2]\n[other\\]]\nv=Vector2(1, 2)\n')

for path in sorted(glob.glob(os.path.join(DATA, "xml", "docs", "*.xml"))):
    put("xml", os.path.basename(path), open(path, "rb").read())


# Binary Variant encoding: a u32 header (type, flags), then the value.
def s(text):
    raw = text.encode()
    return struct.pack("<I", len(raw)) + raw + b"\0" * (-len(raw) % 4)


put("variant_binary", "bool", struct.pack("<II", 1, 1))
put("variant_binary", "int32", struct.pack("<Ii", 2, -7))
put("variant_binary", "int64", struct.pack("<Iq", 2 | (1 << 16), 1 << 40))
put("variant_binary", "float", struct.pack("<If", 3, 1.5))
put("variant_binary", "string", struct.pack("<I", 4) + s("héllo"))
put("variant_binary", "vector2", struct.pack("<Iff", 5, 1, 2))

# Delta patches: a 2-byte old length, the old data, then the patch.
containers = os.path.join(DATA, "containers")
old = open(os.path.join(containers, "old.txt"), "rb").read()
for name in ["old_to_new.vndl", "no_content_size.vndl"]:
    put("delta", name, struct.pack("<H", len(old)) + old + open(os.path.join(containers, name), "rb").read())
put("delta", "from_empty", struct.pack("<H", 0) + open(os.path.join(containers, "from_empty.vndl"), "rb").read())

# The encrypted container, keyed with the bytes 0..31 as the target does.
KEY = bytes(range(32))
PACK_KEY = bytes(32)


def aes_cfb(data, iv):
    args = ["openssl", "enc", "-aes-256-cfb", "-K", KEY.hex(), "-iv", iv.hex(), "-nopad"]
    return subprocess.run(args, input=data, stdout=subprocess.PIPE, check=True).stdout


for name, plain in [("short", b"secret"), ("blocks", bytes(range(100)))]:
    iv = bytes(range(16, 32))
    padded = plain + b"\0" * (-len(plain) % 16)
    put("encrypted", name, b"VNEC" + hashlib.md5(plain).digest() + struct.pack("<Q", len(plain)) + iv + aes_cfb(padded, iv))

# The compressed container after its magic: mode 1 (deflate), block size,
# total size, block sizes, blocks, then the magic again.
for name, plain, block in [("one_block", b"hello hello hello", 4096), ("three_blocks", bytes(range(256)) * 3, 300)]:
    blocks = [zlib.compress(plain[i:i + block]) for i in range(0, len(plain) + 1, block)][: len(plain) // block + 1]
    head = struct.pack("<III", 1, block, len(plain)) + b"".join(struct.pack("<I", len(b)) for b in blocks)
    put("compressed", name, head + b"".join(blocks) + b"VCMP")

# Packs and ZIP archives from the pack tests' own makers.
with tempfile.TemporaryDirectory() as tmp:
    # Packs are read with the build's pack key (all zeros unless configured).
    subprocess.run([sys.executable, os.path.join(DATA, "pack", "make_packs.py"), tmp, PACK_KEY.hex()], check=True)
    subprocess.run([sys.executable, os.path.join(DATA, "pack", "make_zips.py"), tmp], check=True)
    made = sorted(os.listdir(tmp))
    for name in made:
        data = open(os.path.join(tmp, name), "rb").read()
        if len(data) > 64 * 1024:
            continue
        if data[:4] == b"VNPC" or name.endswith(".pck"):
            put("pack", name, data)
        elif data[:2] == b"PK":
            put("zip", name, data)

# The image container: "VNIM", a length-prefixed format name, the data.
for name, fmt, data in [("png_name", b"png", b"\x89PNG\r\n\x1a\n"), ("empty_name", b"", b"")]:
    put("image_container", name, b"VNIM" + struct.pack("<I", len(fmt)) + fmt + data)

# Binary resources: the format tests' golden files.
for path in sorted(glob.glob(os.path.join(DATA, "resource_binary", "*.res"))):
    put("resource_binary", os.path.basename(path), open(path, "rb").read())

put("import_remap", "texture", '[remap]\n\nimporter="texture"\ntype="CompressedTexture2D"\nuid="uid://b2k4"\n'
    'path.s3tc="res://.vantor/imported/a.png-1.s3tc.ctex"\npath.etc2="res://.vantor/imported/a.png-1.etc2.ctex"\n'
    'metadata={\n"imported_formats": ["s3tc_bptc", "etc2_astc"],\n"vram_texture": true\n}\n\n'
    '[deps]\n\nsource_file="res://a.png"\ndest_files=["res://.vantor/imported/a.png-1.s3tc.ctex"]\n\n[params]\n\ncompress/mode=2\n')
put("import_remap", "plain", '[remap]\nimporter="keep"\ntype="Resource"\npath="res://x.res"\n')

# Translations: the PO catalogues and the MO files msgfmt made of them.
for path in sorted(glob.glob(os.path.join(DATA, "translation", "*.[pm]o"))):
    put("translation", os.path.basename(path), open(path, "rb").read())

# Project settings: the first byte picks text (0) or binary (1).
put("project_settings", "text", b"\x00" + b'config_version=5\n\n[application]\n\nconfig/name="Game"\nrun/main_scene="res://main.tscn"\n'
    b'config/features=PackedStringArray("4.6")\n\n[input]\n\nui_accept={\n"deadzone": 0.5,\n"events": []\n}\n')
with tempfile.TemporaryDirectory() as tmp:
    subprocess.run([sys.executable, os.path.join(DATA, "project_settings", "make_fixtures.py"), tmp], check=True)
    for name in sorted(os.listdir(tmp)):
        if not os.path.isfile(os.path.join(tmp, name)):
            continue
        data = open(os.path.join(tmp, name), "rb").read()
        if data[:4] == b"ECFG":
            put("project_settings", name, b"\x01" + data)

put("extension_config", "basic", '[configuration]\nentry_symbol="example_init"\ncompatibility_minimum="4.1"\nreloadable=true\n\n'
    '[libraries]\nlinux.x86_64="res://bin/libexample.so"\nwindows.arm64="res://bin/example.dll"\n\n'
    '[dependencies]\nlinux.x86_64={"res://bin/libdep.so": "", "res://bin/libother.so": "sub"}\n\n[icons]\nExample="res://icon.svg"\n')

for i, text in enumerate(["127.0.0.1", "::1", "fe80::1%3", "::ffff:10.0.0.1", "2001:db8::8a2e:370:7334", "*", "1.2.3", "300.1.1.1", "[::1]"]):
    put("ip_address", "address_%d" % i, text)

put("http_response", "content_length", b"\x00HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: keep-alive\r\n\r\nhello")
put("http_response", "chunked", b"\x01HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nWiki\r\n5;ext=1\r\npedia\r\n0\r\nTrailer: x\r\n\r\n")
put("http_response", "until_close", b"\x02HTTP/1.0 404 Not Found\r\nServer: test\r\n\r\nnot here")
put("http_response", "redirect", b"\x00HTTP/1.1 301 Moved\r\nLocation: /elsewhere\r\nContent-Length: 0\r\n\r\n")

# Debugger messages as on the wire: u32 length, then an encoded Array
# [name, thread id, data].
def var_string(text):
    return struct.pack("<I", 4) + s(text)


def var_int(v):
    return struct.pack("<Ii", 2, v)


def var_array(items):
    return struct.pack("<II", 28, len(items)) + b"".join(items)


def message(name, data):
    body = var_array([var_string(name), var_int(1), var_array(data)])
    return struct.pack("<I", len(body)) + body


# The first byte picks the transport: even hands the messages over whole,
# odd sends them through the TCP reader in reads of 1 + (byte >> 1) bytes.
put("debugger_message", "breakpoint", b"\x00" + message("breakpoint", [var_string("res://a.vn"), var_int(3), struct.pack("<II", 1, 1)]))
put("debugger_message", "profiler", b"\x00" + message("profiler:scripts", [struct.pack("<II", 1, 1), var_array([])]) + message("core:reload_scripts", []))
put("debugger_message", "short", b"\x00" + message("get_stack_frame_vars", []) + message("evaluate", [var_string("1 + 2")]))
put("debugger_message", "tcp_bytewise", b"\x01" + message("breakpoint", [var_string("res://a.vn"), var_int(3), struct.pack("<II", 1, 1)]))
put("debugger_message", "tcp_chunks", b"\x0b" + message("get_stack_frame_vars", []) + message("evaluate", [var_string("1 + 2")]))
put("debugger_message", "tcp_too_large", b"\xff" + struct.pack("<I", 0x7fffffff) + b"\x00" * 8)

# Joypad mapping lines: the input tests' database.
put("joypad_mapping", "database", open(os.path.join(DATA, "input", "joypads.txt"), "rb").read())
put("joypad_mapping", "one", "030000005e0400008e02000000000000,Pad,a:b0,b:b1,leftx:a0,lefty:a1~,dpup:h0.1,+righty:+a3,lefttrigger:a2,platform:Windows,\n")

# Stream readers, by the first byte: 0 stream peer getters (a put_var record,
# a put_string record), 1 packet framing, 2 gzip and 3 deflate streams,
# 4 FileAccess values, 5 dynamic decompression (mode byte, then the data).
record = struct.pack("<I", 8) + var_int(7)
put("stream_readers", "getters", b"\x00" + record + struct.pack("<I", 5) + b"hello")
put("stream_readers", "packets", b"\x01" + record + struct.pack("<I", 12) + var_string("abc"))
gz = zlib.compressobj(wbits=31)
put("stream_readers", "gzip", b"\x02" + gz.compress(b"hello gzip " * 20) + gz.flush())
put("stream_readers", "deflate", b"\x03" + zlib.compress(b"hello deflate " * 20))
put("stream_readers", "file_values", b"\x04" + record + record)
put("stream_readers", "dynamic", b"\x05\x00" + zlib.compress(b"x" * 5000))

# Binary Variants with objects: a resource with a property, in an array.
resource = struct.pack("<I", 24) + s("Resource") + struct.pack("<I", 1) + s("resource_name") + var_string("named")
put("variant_binary_objects", "resource", resource)
put("variant_binary_objects", "in_array", var_array([resource, var_int(1), struct.pack("<I", 24) + s("")]))

# Packed resources, by the first byte: 0 a packed data container's bytes,
# 1 an image's data Dictionary, 2 an encrypted settings file (zero key).
put("packed_resources", "container", b"\x00" + struct.pack("<II", 28, 2) + var_int(1) + var_int(2))
image = {"width": var_int(1), "height": var_int(1), "mipmaps": struct.pack("<II", 1, 0), "format": var_string("RGBA8"),
         "data": struct.pack("<II", 29, 4) + b"\x01\x02\x03\x04"}
put("packed_resources", "image", b"\x01" + struct.pack("<II", 27, len(image)) + b"".join(var_string(k) + v for k, v in image.items()))
ZERO_KEY = bytes(32)
plain = b"[section]\nkey=1\n"
iv = bytes(range(16))
padded = plain + b"\0" * (-len(plain) % 16)
cipher = subprocess.run(["openssl", "enc", "-aes-256-cfb", "-K", ZERO_KEY.hex(), "-iv", iv.hex(), "-nopad"], input=padded,
                        stdout=subprocess.PIPE, check=True).stdout
put("packed_resources", "encrypted_config", b"\x02" + b"VNEC" + hashlib.md5(plain).digest() + struct.pack("<Q", len(plain)) + iv + cipher)

# Key names, then MIDI messages (status bytes with their data bytes).
put("input_codes", "escape", b"Escape")
put("input_codes", "midi", b"\x90\x40\x7f\x80\x40\x00\xb0\x07\x64")

# Regular expressions: 0 UTF-8 text, 1 raw 32-bit code units.
put("regex", "groups", b"\x00" + "(?<word>\\w+)\\s*=\\s*(\\d+)|é+$".encode())
put("regex", "classes", b"\x00[[:alpha:]]{2,5}(?=x)(?!y)\\b.*?")
put("regex", "units", b"\x01" + struct.pack("<4I", ord("a"), 0x1F600, ord("+"), ord("|")))

# Keys and certificates, by the first byte: 0 private key text, 1 public key
# text, 2 private key file, 3 public key file, 4 certificate text,
# 5 certificate bytes.
with tempfile.TemporaryDirectory() as tmp:
    def ssl(*args, data=None):
        return subprocess.run(["openssl", *args], input=data, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout
    ec_key = ssl("ecparam", "-name", "prime256v1", "-genkey", "-noout")
    ec_pkcs8 = ssl("pkey", data=ec_key)
    rsa_key = ssl("genpkey", "-algorithm", "RSA", "-pkeyopt", "rsa_keygen_bits:1024")
    key_file = os.path.join(tmp, "k.pem")
    with open(key_file, "wb") as f:
        f.write(ec_pkcs8)
    cert = ssl("req", "-x509", "-key", key_file, "-subj", "/CN=fuzz", "-days", "1")
    put("crypto_keys", "ec_private_pem", b"\x00" + ec_pkcs8)
    put("crypto_keys", "rsa_public_pem", b"\x01" + ssl("pkey", "-pubout", data=rsa_key))
    put("crypto_keys", "ec_private_der", b"\x02" + ssl("pkey", "-outform", "DER", data=ec_key))
    put("crypto_keys", "rsa_public_der", b"\x03" + ssl("pkey", "-pubout", "-outform", "DER", data=rsa_key))
    put("crypto_keys", "cert_pem", b"\x04" + cert)
    put("crypto_keys", "cert_der", b"\x05" + ssl("x509", "-outform", "DER", data=cert))

# The UID cache: u32 count, then per entry s64 id, u32 length, UTF-8 path.
# The first byte's low bit (also the count's) turns the reverse table on.
def uid_entry(uid, path):
    return struct.pack("<qI", uid, len(path)) + path
put("uid_cache", "two", struct.pack("<I", 2) + uid_entry(1234567, b"res://a.txt") + uid_entry(-5, "res://é.png".encode()))
put("uid_cache", "truncated", struct.pack("<I", 3) + uid_entry(7, b"res://x")[:-2])

# The extension list: one extension file per line, none of them present.
put("extension_list", "lines", b"res://a.vnextension\n\n  res://b/c.vnextension  \r\nres://missing\n")
