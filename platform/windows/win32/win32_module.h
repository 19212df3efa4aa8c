#pragma once

// Modules (dynamic libraries), error texts and message boxes.

#include "platform/windows/win32/win32_base.h"

#define LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR 0x100u
#define LOAD_LIBRARY_SEARCH_DEFAULT_DIRS 0x1000u
// System libraries the layer provides itself answer from a built-in table;
// other system names fail with ERROR_MOD_NOT_FOUND so callers fall back.
HMODULE LoadLibraryExW(LPCWSTR p_name, HANDLE p_file, DWORD p_flags);
HMODULE LoadLibraryW(LPCWSTR p_name);
HMODULE GetModuleHandleW(LPCWSTR p_name);
FARPROC GetProcAddress(HMODULE p_module, LPCSTR p_name);
BOOL FreeLibrary(HMODULE p_module);
// A null module names the running executable.
DWORD GetModuleFileNameW(HMODULE p_module, LPWSTR r_name, DWORD p_capacity);

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x100u
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x200u
#define FORMAT_MESSAGE_FROM_SYSTEM 0x1000u
#define LANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define MAKELANGID(m_primary, m_sub) ((((WORD)(m_sub)) << 10) | (WORD)(m_primary))
// The text of a system error code, ending in "\r\n" as Windows writes it.
DWORD FormatMessageW(DWORD p_flags, LPCVOID p_source, DWORD p_message_id, DWORD p_language, LPWSTR r_buffer, DWORD p_capacity, void *p_arguments);

#define MB_OK 0x0u
#define MB_ICONEXCLAMATION 0x30u
#define MB_TASKMODAL 0x2000u
#define IDOK 1
// Never modal here: the answer comes from VANTOR_WIN32_MESSAGEBOX_ANSWER when
// set, else IDOK; the text goes to standard error as one line.
int MessageBoxW(HWND p_owner, LPCWSTR p_text, LPCWSTR p_caption, UINT p_type);
