#pragma once

// The operating system's TCP sockets and name resolution, behind one small
// interface so the platform layer can supply its own. Every call is
// non-blocking unless it says it waits.

#include "core/error/error_list.h"
#include "core/io/ip_address.h"
#include "core/templates/vector.h"

class String;

namespace IPSocket {

typedef int Handle;
constexpr Handle INVALID_HANDLE = -1;

enum ConnectState {
	CONNECT_PENDING,
	CONNECT_DONE,
	CONNECT_FAILED,
};

// Starts a connect; r_handle is valid unless an error is returned.
Error connect_tcp(const IPAddress &p_address, int p_port, Handle &r_handle);
ConnectState check_connect(Handle p_handle);

// OK with r_count 0 when nothing can move now; ERR_FILE_EOF when the other
// side closed (receive only); ERR_CONNECTION_ERROR on any other failure.
Error send(Handle p_handle, const uint8_t *p_data, int p_size, int &r_count);
Error receive(Handle p_handle, uint8_t *p_data, int p_size, int &r_count);
// False when the other side closed or the connection failed; unread data
// still counts as open.
bool is_open(Handle p_handle);
// Waits until the socket can be read (or written, with p_write).
void wait(Handle p_handle, bool p_write);
// Bytes that can be read now without waiting.
int available(Handle p_handle);
void close(Handle p_handle);

// Every address the name resolves to, IPv4 first; empty when none.
Vector<IPAddress> resolve(const String &p_hostname);

} // namespace IPSocket
