#include "platform/windows/win32/win32_module.h"
#include "platform/windows/win32/win32_internal.h"
#include "platform/windows/win32/win32_system.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace win32;

namespace {

struct ModuleObject : Object {
	void *library = nullptr; // dlopen handle; null for a built-in module
	const char *builtin = nullptr;
	ModuleObject()
	    : Object(KIND_MODULE) {}
	~ModuleObject() override {
		if (library) {
			dlclose(library);
		}
	}
};

struct BuiltinSymbol {
	const char *module;
	const char *name;
	void *address;
};

// What the engine probes in system libraries, answered by the layer itself.
const BuiltinSymbol builtin_symbols[] = {
    {"kernel32.dll", "SetThreadDescription", reinterpret_cast<void *>(&SetThreadDescription)},
    {"kernel32.dll", "GetThreadDescription", reinterpret_cast<void *>(&GetThreadDescription)},
    {"ntdll.dll", "RtlGetVersion", reinterpret_cast<void *>(&RtlGetVersion)},
};
const char *const builtin_modules[] = {"kernel32.dll", "ntdll.dll"};

std::string lower(std::string p_text) {
	for (char &c : p_text) {
		c = char(tolower(static_cast<unsigned char>(c)));
	}
	return p_text;
}

const char *builtin_module(const std::string &p_name) {
	std::string name = lower(p_name);
	const size_t slash = name.find_last_of("/\\");
	if (slash != std::string::npos) {
		name = name.substr(slash + 1);
	}
	if (name.find('.') == std::string::npos) {
		name += ".dll";
	}
	for (const char *module : builtin_modules) {
		if (name == module) {
			return module;
		}
	}
	return nullptr;
}

bool is_system_library_name(const std::string &p_name) {
	// A bare "name.dll" is looked up among the system's libraries, which are
	// not on this machine beyond the built-in ones.
	return p_name.find_first_of("/\\") == std::string::npos && lower(p_name).size() > 4 && lower(p_name).compare(p_name.size() - 4, 4, ".dll") == 0;
}

struct ErrorText {
	DWORD code;
	const char *text;
};
const ErrorText error_texts[] = {
    {ERROR_SUCCESS, "The operation completed successfully."},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified."},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified."},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file."},
    {ERROR_ACCESS_DENIED, "Access is denied."},
    {ERROR_INVALID_HANDLE, "The handle is invalid."},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command."},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process."},
    {ERROR_FILE_EXISTS, "The file exists."},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect."},
    {ERROR_BROKEN_PIPE, "The pipe has been ended."},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small."},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found."},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found."},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists."},
    {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered."},
    {193, "%1 is not a valid Win32 application."},
};

} // namespace

HMODULE LoadLibraryExW(LPCWSTR p_name, HANDLE p_file, DWORD p_flags) {
	(void)p_file;
	(void)p_flags;
	if (p_name == nullptr) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return nullptr;
	}
	const std::string name = utf16_to_utf8(p_name);
	if (builtin_module(name)) {
		return GetModuleHandleW(p_name); // always loaded, never freed
	}
	if (is_system_library_name(name)) {
		SetLastError(ERROR_MOD_NOT_FOUND);
		return nullptr;
	}
	std::string path;
	if (!to_posix_path(p_name, path)) {
		return nullptr;
	}
	void *library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
	if (library == nullptr) {
		// A missing file and an unusable one differ as on Windows.
		SetLastError(access(path.c_str(), F_OK) == 0 ? 193 : ERROR_MOD_NOT_FOUND);
		return nullptr;
	}
	ModuleObject *object = new ModuleObject;
	object->library = library;
	return to_handle(object);
}

HMODULE LoadLibraryW(LPCWSTR p_name) {
	return LoadLibraryExW(p_name, nullptr, 0);
}

HMODULE GetModuleHandleW(LPCWSTR p_name) {
	if (p_name == nullptr) {
		static ModuleObject executable;
		executable.persistent = true;
		return to_handle(&executable);
	}
	if (const char *module = builtin_module(utf16_to_utf8(p_name))) {
		static ModuleObject builtins[sizeof(builtin_modules) / sizeof(builtin_modules[0])];
		for (size_t i = 0; i < sizeof(builtin_modules) / sizeof(builtin_modules[0]); i++) {
			if (builtin_modules[i] == module) {
				builtins[i].persistent = true;
				builtins[i].builtin = module;
				return to_handle(&builtins[i]);
			}
		}
	}
	SetLastError(ERROR_MOD_NOT_FOUND);
	return nullptr;
}

FARPROC GetProcAddress(HMODULE p_module, LPCSTR p_name) {
	ModuleObject *module = static_cast<ModuleObject *>(from_handle(p_module, Object::KIND_MODULE));
	if (module == nullptr || p_name == nullptr) {
		SetLastError(ERROR_INVALID_HANDLE);
		return nullptr;
	}
	if (module->builtin) {
		for (const BuiltinSymbol &symbol : builtin_symbols) {
			if (strcmp(symbol.module, module->builtin) == 0 && strcmp(symbol.name, p_name) == 0) {
				return reinterpret_cast<FARPROC>(symbol.address);
			}
		}
		SetLastError(ERROR_PROC_NOT_FOUND);
		return nullptr;
	}
	void *symbol = dlsym(module->library ? module->library : RTLD_DEFAULT, p_name);
	if (symbol == nullptr) {
		SetLastError(ERROR_PROC_NOT_FOUND);
		return nullptr;
	}
	return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE p_module) {
	if (from_handle(p_module, Object::KIND_MODULE) == nullptr) {
		SetLastError(ERROR_INVALID_HANDLE);
		return FALSE;
	}
	return CloseHandle(p_module);
}

DWORD GetModuleFileNameW(HMODULE p_module, LPWSTR r_name, DWORD p_capacity) {
	std::string path;
	ModuleObject *module = static_cast<ModuleObject *>(from_handle(p_module, Object::KIND_MODULE));
	if (module && module->library) {
		link_map *map = nullptr;
		if (dlinfo(module->library, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name) {
			path = map->l_name;
		}
	}
	if (path.empty()) {
		char exe[4096];
		const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
		if (n <= 0) {
			SetLastError(ERROR_INVALID_HANDLE);
			return 0;
		}
		path.assign(exe, size_t(n));
	}
	const std::u16string name = to_windows_path(path);
	if (r_name == nullptr || p_capacity == 0) {
		SetLastError(ERROR_INSUFFICIENT_BUFFER);
		return 0;
	}
	if (name.size() + 1 > p_capacity) {
		// Truncated, as Windows does, with the error set.
		memcpy(r_name, name.data(), (p_capacity - 1) * sizeof(WCHAR));
		r_name[p_capacity - 1] = 0;
		SetLastError(ERROR_INSUFFICIENT_BUFFER);
		return p_capacity;
	}
	copy_out(name, r_name, p_capacity);
	SetLastError(ERROR_SUCCESS);
	return DWORD(name.size());
}

DWORD FormatMessageW(DWORD p_flags, LPCVOID p_source, DWORD p_message_id, DWORD p_language, LPWSTR r_buffer, DWORD p_capacity, void *p_arguments) {
	(void)p_source;
	(void)p_language;
	(void)p_arguments;
	const char *text = nullptr;
	for (const ErrorText &entry : error_texts) {
		if (entry.code == p_message_id) {
			text = entry.text;
		}
	}
	if (text == nullptr || !(p_flags & FORMAT_MESSAGE_FROM_SYSTEM)) {
		SetLastError(317); // ERROR_MR_MID_NOT_FOUND
		return 0;
	}
	const std::u16string message = utf8_to_utf16(std::string(text) + "\r\n");
	if (p_flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
		WCHAR *block = static_cast<WCHAR *>(malloc((message.size() + 1) * sizeof(WCHAR)));
		if (block == nullptr) {
			SetLastError(ERROR_NOT_ENOUGH_MEMORY);
			return 0;
		}
		copy_out(message, block, DWORD(message.size() + 1));
		*reinterpret_cast<LPWSTR *>(r_buffer) = block;
		return DWORD(message.size());
	}
	if (r_buffer == nullptr || p_capacity < message.size() + 1) {
		SetLastError(ERROR_INSUFFICIENT_BUFFER);
		return 0;
	}
	return copy_out(message, r_buffer, p_capacity);
}

int MessageBoxW(HWND p_owner, LPCWSTR p_text, LPCWSTR p_caption, UINT p_type) {
	(void)p_owner;
	(void)p_type;
	fprintf(stderr, "%s: %s\n", utf16_to_utf8(p_caption).c_str(), utf16_to_utf8(p_text).c_str());
	const char *answer = getenv("VANTOR_WIN32_MESSAGEBOX_ANSWER");
	return answer && *answer ? atoi(answer) : IDOK;
}
