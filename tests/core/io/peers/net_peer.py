"""Loopback peers for the network tests.

Each mode prints one line (its port or "ready") once it listens, then
serves; every socket has a time-out, so a test that stops talking cannot
leave this process behind.
"""
import os
import socket
import sys

TIMEOUT = 10


def echo_until_closed(conn):
    conn.settimeout(TIMEOUT)
    while True:
        data = conn.recv(65536)
        if not data:
            break
        conn.sendall(data)
    conn.close()


def tcp_echo(family, host):
    # Echoes every byte back until the client closes.
    server = socket.socket(family, socket.SOCK_STREAM)
    server.settimeout(TIMEOUT)
    server.bind((host, 0))
    server.listen(1)
    print(server.getsockname()[1], flush=True)
    conn, _ = server.accept()
    echo_until_closed(conn)


def tcp_close_after(family, host, text):
    # Sends the text, then closes in order.
    server = socket.socket(family, socket.SOCK_STREAM)
    server.settimeout(TIMEOUT)
    server.bind((host, 0))
    server.listen(1)
    print(server.getsockname()[1], flush=True)
    conn, _ = server.accept()
    conn.sendall(text.encode())
    conn.close()


def send_and_print_reply(conn, text):
    # Says it is connected, sends the text and prints the reply.
    print("ready", flush=True)
    conn.sendall(text.encode())
    reply = b""
    while len(reply) < len(text.encode()):
        data = conn.recv(65536)
        if not data:
            break
        reply += data
    print(reply.decode(), flush=True)
    conn.close()


def tcp_client(port, text):
    send_and_print_reply(socket.create_connection(("127.0.0.1", int(port)), timeout=TIMEOUT), text)


def udp_echo(family, host, count):
    sock = socket.socket(family, socket.SOCK_DGRAM)
    sock.settimeout(TIMEOUT)
    sock.bind((host, 0))
    print(sock.getsockname()[1], flush=True)
    for _ in range(int(count)):
        data, addr = sock.recvfrom(65536)
        sock.sendto(data, addr)


def udp_send(port, *packets):
    # Sends each packet from one socket, then echoes what comes back.
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.settimeout(TIMEOUT)
    sock.bind(("127.0.0.1", 0))
    print(sock.getsockname()[1], flush=True)
    for packet in packets:
        sock.sendto(packet.encode(), ("127.0.0.1", int(port)))
    data, _ = sock.recvfrom(65536)
    print(data.decode(), flush=True)


def uds_echo(path):
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.settimeout(TIMEOUT)
    if os.path.exists(path):
        os.unlink(path)
    server.bind(path)
    server.listen(1)
    print("ready", flush=True)
    conn, _ = server.accept()
    echo_until_closed(conn)
    os.unlink(path)


def uds_client(path, text):
    conn = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    conn.settimeout(TIMEOUT)
    conn.connect(path)
    send_and_print_reply(conn, text)


def family_of(name):
    return socket.AF_INET6 if name == "6" else socket.AF_INET


if __name__ == "__main__":
    mode, args = sys.argv[1], sys.argv[2:]
    if mode == "tcp_echo":
        tcp_echo(family_of(args[0]), args[1])
    elif mode == "tcp_close_after":
        tcp_close_after(family_of(args[0]), args[1], args[2])
    elif mode == "tcp_client":
        tcp_client(args[0], args[1])
    elif mode == "udp_echo":
        udp_echo(family_of(args[0]), args[1], args[2])
    elif mode == "udp_send":
        udp_send(*args)
    elif mode == "uds_echo":
        uds_echo(args[0])
    elif mode == "uds_client":
        uds_client(args[0], args[1])
