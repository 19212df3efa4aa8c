#pragma once

// Command line, code pages, standard handles, the console and the
// environment.

#include "platform/windows/win32/win32_base.h"

#include <cstdio>

LPWSTR GetCommandLineW();
// One block holding the pointer array and the texts; free with LocalFree.
LPWSTR *CommandLineToArgvW(LPCWSTR p_command_line, int *r_count);

#define CP_ACP 0u
#define CP_OEMCP 1u
#define CP_UTF8 65001u
#define MB_ERR_INVALID_CHARS 0x8u
int WideCharToMultiByte(UINT p_code_page, DWORD p_flags, LPCWSTR p_wide, int p_wide_length, LPSTR r_bytes, int p_capacity, LPCSTR p_default_char, BOOL *r_used_default);
int MultiByteToWideChar(UINT p_code_page, DWORD p_flags, LPCSTR p_bytes, int p_length, LPWSTR r_wide, int p_capacity);
UINT GetACP();
#define ERROR_NO_UNICODE_TRANSLATION 1113u

#define STD_INPUT_HANDLE ((DWORD)-10)
#define STD_OUTPUT_HANDLE ((DWORD)-11)
#define STD_ERROR_HANDLE ((DWORD)-12)
HANDLE GetStdHandle(DWORD p_which);
BOOL SetStdHandle(DWORD p_which, HANDLE p_handle);

#define FILE_TYPE_UNKNOWN 0u
#define FILE_TYPE_DISK 1u
#define FILE_TYPE_CHAR 2u
#define FILE_TYPE_PIPE 3u
DWORD GetFileType(HANDLE p_file);

#define ATTACH_PARENT_PROCESS ((DWORD)-1)
BOOL AttachConsole(DWORD p_process);
BOOL SetConsoleOutputCP(UINT p_code_page);
BOOL SetConsoleCP(UINT p_code_page);
UINT GetConsoleOutputCP();

#define ENABLE_PROCESSED_OUTPUT 0x1u
#define ENABLE_VIRTUAL_TERMINAL_PROCESSING 0x4u
// Succeeds only on a console (a terminal here).
BOOL GetConsoleMode(HANDLE p_console, LPDWORD r_mode);
BOOL SetConsoleMode(HANDLE p_console, DWORD p_mode);

#define FOREGROUND_BLUE 0x1u
#define FOREGROUND_GREEN 0x2u
#define FOREGROUND_RED 0x4u
#define FOREGROUND_INTENSITY 0x8u
struct COORD {
	int16_t X;
	int16_t Y;
};
struct SMALL_RECT {
	int16_t Left, Top, Right, Bottom;
};
struct CONSOLE_SCREEN_BUFFER_INFO {
	COORD dwSize;
	COORD dwCursorPosition;
	WORD wAttributes;
	SMALL_RECT srWindow;
	COORD dwMaximumWindowSize;
};
static_assert(sizeof(CONSOLE_SCREEN_BUFFER_INFO) == 22);
BOOL GetConsoleScreenBufferInfo(HANDLE p_console, CONSOLE_SCREEN_BUFFER_INFO *r_info);
// Colours reach the terminal as ANSI sequences.
BOOL SetConsoleTextAttribute(HANDLE p_console, WORD p_attributes);

#define CTRL_C_EVENT 0u
#define CTRL_BREAK_EVENT 1u
typedef BOOL (*PHANDLER_ROUTINE)(DWORD p_event);
// Handlers run on a thread of their own when SIGINT arrives; when none
// handles the event the process ends as Ctrl+C ends it.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE p_handler, BOOL p_add);

// The operating-system handle behind a C runtime descriptor, -1 when none.
intptr_t _get_osfhandle(int p_fd);

// "APPDATA", "LOCALAPPDATA", "TEMP" and "TMP" are seeded from the XDG
// variables and TMPDIR when absent.
DWORD GetEnvironmentVariableW(LPCWSTR p_name, LPWSTR r_buffer, DWORD p_capacity);
// A null value removes the variable.
BOOL SetEnvironmentVariableW(LPCWSTR p_name, LPCWSTR p_value);
