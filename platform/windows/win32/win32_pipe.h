#pragma once

// Named pipes ("\\.\pipe\name"), as Unix sockets in a per-user 0700 folder.

#include "platform/windows/win32/win32_base.h"

#define PIPE_ACCESS_DUPLEX 0x3u
#define PIPE_TYPE_BYTE 0x0u
#define PIPE_READMODE_BYTE 0x0u
#define PIPE_WAIT 0x0u
#define PIPE_NOWAIT 0x1u
#define ERROR_PIPE_LISTENING 536u

HANDLE CreateNamedPipeW(LPCWSTR p_name, DWORD p_open_mode, DWORD p_pipe_mode, DWORD p_max_instances, DWORD p_out_size, DWORD p_in_size, DWORD p_timeout, SECURITY_ATTRIBUTES *p_security);
// Without waiting (PIPE_NOWAIT) it returns at once: TRUE with a client,
// else FALSE and ERROR_PIPE_LISTENING; a later read or write takes the client.
BOOL ConnectNamedPipe(HANDLE p_pipe, LPVOID p_overlapped);
BOOL SetNamedPipeHandleState(HANDLE p_pipe, LPDWORD p_mode, LPDWORD p_max_collection, LPDWORD p_timeout);
BOOL PeekNamedPipe(HANDLE p_pipe, LPVOID r_buffer, DWORD p_size, LPDWORD r_read, LPDWORD r_available, LPDWORD r_left);
