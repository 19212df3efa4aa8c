"""Compresses or decompresses stdin to stdout with python's own zlib.

Modes: gzip-compress, zlib-compress, gzip-decompress, zlib-decompress.
A stream that does not decode prints nothing and exits with status 1.
"""
import sys
import zlib

WINDOW_BITS = {"gzip": 16 + 15, "zlib": 15}


def main():
    wrapper, action = sys.argv[1].split("-")
    data = sys.stdin.buffer.read()
    if action == "compress":
        packer = zlib.compressobj(6, zlib.DEFLATED, WINDOW_BITS[wrapper])
        out = packer.compress(data) + packer.flush()
    else:
        unpacker = zlib.decompressobj(WINDOW_BITS[wrapper])
        try:
            out = unpacker.decompress(data) + unpacker.flush()
        except zlib.error:
            sys.exit(1)
        if not unpacker.eof:
            sys.exit(1)
    sys.stdout.buffer.write(out)
    sys.stdout.buffer.flush()


main()
