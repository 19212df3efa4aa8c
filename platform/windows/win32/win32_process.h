#pragma once

// Child processes and anonymous pipes.

#include "platform/windows/win32/win32_base.h"

struct STARTUPINFOW {
	DWORD cb;
	LPWSTR lpReserved;
	LPWSTR lpDesktop;
	LPWSTR lpTitle;
	DWORD dwX;
	DWORD dwY;
	DWORD dwXSize;
	DWORD dwYSize;
	DWORD dwXCountChars;
	DWORD dwYCountChars;
	DWORD dwFillAttribute;
	DWORD dwFlags;
	WORD wShowWindow;
	WORD cbReserved2;
	BYTE *lpReserved2;
	HANDLE hStdInput;
	HANDLE hStdOutput;
	HANDLE hStdError;
};
static_assert(sizeof(STARTUPINFOW) == 104);

struct PROC_THREAD_ATTRIBUTE_LIST;
typedef PROC_THREAD_ATTRIBUTE_LIST *LPPROC_THREAD_ATTRIBUTE_LIST;

struct STARTUPINFOEXW {
	STARTUPINFOW StartupInfo;
	LPPROC_THREAD_ATTRIBUTE_LIST lpAttributeList;
};
static_assert(sizeof(STARTUPINFOEXW) == 112);

struct PROCESS_INFORMATION {
	HANDLE hProcess;
	HANDLE hThread;
	DWORD dwProcessId;
	DWORD dwThreadId;
};
static_assert(sizeof(PROCESS_INFORMATION) == 24);

#define STARTF_USESTDHANDLES 0x100u
#define NORMAL_PRIORITY_CLASS 0x20u
#define CREATE_NEW_CONSOLE 0x10u
#define CREATE_NO_WINDOW 0x08000000u
#define EXTENDED_STARTUPINFO_PRESENT 0x80000u
#define PROC_THREAD_ATTRIBUTE_HANDLE_LIST 0x20002u
#define STILL_ACTIVE 259u
#define PROCESS_TERMINATE 0x1u
#define PROCESS_QUERY_LIMITED_INFORMATION 0x1000u

BOOL CreatePipe(HANDLE *r_read, HANDLE *r_write, SECURITY_ATTRIBUTES *p_security, DWORD p_size);

BOOL InitializeProcThreadAttributeList(LPPROC_THREAD_ATTRIBUTE_LIST r_list, DWORD p_count, DWORD p_flags, SIZE_T *r_size);
BOOL UpdateProcThreadAttribute(LPPROC_THREAD_ATTRIBUTE_LIST p_list, DWORD p_flags, ULONG_PTR p_attribute, LPVOID p_value, SIZE_T p_size, LPVOID r_previous, SIZE_T *r_return_size);
void DeleteProcThreadAttributeList(LPPROC_THREAD_ATTRIBUTE_LIST p_list);

// The command line is split by the CommandLineToArgvW rules into the
// child's argument vector. Only the standard handles of the startup record
// reach the child (inheritable ones, and with a handle list only those on it);
// every other descriptor stays closed to it.
BOOL CreateProcessW(LPCWSTR p_application, LPWSTR p_command_line, SECURITY_ATTRIBUTES *p_process_security, SECURITY_ATTRIBUTES *p_thread_security, BOOL p_inherit_handles, DWORD p_flags, LPVOID p_environment, LPCWSTR p_directory, STARTUPINFOW *p_startup, PROCESS_INFORMATION *r_information);
BOOL GetExitCodeProcess(HANDLE p_process, LPDWORD r_code);
BOOL TerminateProcess(HANDLE p_process, UINT p_code);
HANDLE OpenProcess(DWORD p_access, BOOL p_inherit, DWORD p_process_id);
DWORD GetShortPathNameW(LPCWSTR p_long, LPWSTR r_short, DWORD p_capacity);
