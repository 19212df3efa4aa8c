#include "platform/windows/os_windows.h"

#include "core/io/dir_access.h"
#include "core/io/file_access.h"
#include "core/string/vformat.h"
#include "drivers/windows/windows_path.h"

#include "platform/windows/win32/win32_console.h"
#include "platform/windows/win32/win32_file.h"
#include "platform/windows/win32/win32_module.h"

static OS::StdHandleType classify_std_handle(DWORD p_which) {
	HANDLE handle = GetStdHandle(p_which);
	if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
		return OS::STD_HANDLE_INVALID;
	}
	SetLastError(ERROR_SUCCESS);
	const DWORD type = GetFileType(handle);
	if ((type & ~0x8000u) == FILE_TYPE_DISK) {
		return OS::STD_HANDLE_FILE;
	}
	if ((type & ~0x8000u) == FILE_TYPE_PIPE) {
		return OS::STD_HANDLE_PIPE;
	}
	if (type == FILE_TYPE_UNKNOWN && GetLastError() != ERROR_SUCCESS) {
		return OS::STD_HANDLE_UNKNOWN;
	}
	DWORD mode = 0;
	if (!GetConsoleMode(handle, &mode) && GetLastError() == ERROR_INVALID_HANDLE) {
		return OS::STD_HANDLE_UNKNOWN;
	}
	return OS::STD_HANDLE_CONSOLE;
}

OS::StdHandleType OS_Windows::get_stdin_type() const {
	return classify_std_handle(STD_INPUT_HANDLE);
}

OS::StdHandleType OS_Windows::get_stdout_type() const {
	return classify_std_handle(STD_OUTPUT_HANDLE);
}

OS::StdHandleType OS_Windows::get_stderr_type() const {
	return classify_std_handle(STD_ERROR_HANDLE);
}

String OS_Windows::read_string_from_stdin(int64_t p_buffer_size) {
	if (get_stdin_type() == STD_HANDLE_INVALID || p_buffer_size <= 0) {
		return String();
	}
	Vector<uint8_t> buffer;
	buffer.resize(p_buffer_size);
	DWORD read = 0;
	if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer.ptrw(), DWORD(MIN(p_buffer_size, int64_t(UINT32_MAX))), &read, nullptr)) {
		return String();
	}
	String text = String::utf8((const char *)buffer.ptr(), read).replace("\r\n", "\n");
	while (text.ends_with("\n")) {
		text = text.substr(0, text.length() - 1);
	}
	return text;
}

PackedByteArray OS_Windows::read_buffer_from_stdin(int64_t p_buffer_size) {
	PackedByteArray buffer;
	if (p_buffer_size <= 0) {
		return buffer;
	}
	buffer.resize(p_buffer_size);
	DWORD read = 0;
	if (!ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer.ptrw(), DWORD(MIN(p_buffer_size, int64_t(UINT32_MAX))), &read, nullptr)) {
		return PackedByteArray();
	}
	buffer.resize(read);
	return buffer;
}

bool OS_Windows::has_environment(const String &p_var) const {
	return GetEnvironmentVariableW(wide_text(p_var.utf16()), nullptr, 0) != 0;
}

String OS_Windows::get_environment(const String &p_var) const {
	Char16String buffer;
	buffer.resize(32767);
	const DWORD length = GetEnvironmentVariableW(wide_text(p_var.utf16()), (LPWSTR)buffer.ptrw(), 32767);
	if (length < 1 || length >= 32767) {
		return String();
	}
	return String::utf16(buffer.get_data(), length);
}

void OS_Windows::set_environment(const String &p_var, const String &p_value) const {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.contains("="), vformat("Invalid environment variable name '%s', cannot be empty or include '='.", p_var));
	const Char16String var = p_var.utf16();
	const Char16String value = p_value.utf16();
	ERR_FAIL_COND_MSG(var.length() + value.length() + 2 > 32767, vformat("Invalid definition for environment variable '%s', cannot exceed 32767 characters.", p_var));
	SetEnvironmentVariableW(wide_text(var), wide_text(value));
}

void OS_Windows::unset_environment(const String &p_var) const {
	ERR_FAIL_COND_MSG(p_var.is_empty() || p_var.contains("="), vformat("Invalid environment variable name '%s', cannot be empty or include '='.", p_var));
	SetEnvironmentVariableW(wide_text(p_var.utf16()), nullptr);
}

String OS_Windows::get_executable_path() const {
	Char16String buffer;
	buffer.resize(4096);
	const DWORD length = GetModuleFileNameW(nullptr, (LPWSTR)buffer.ptrw(), 4096);
	return String::utf16(buffer.get_data(), length).replace("\\", "/");
}

Error OS_Windows::set_cwd(const String &p_cwd) {
	return SetCurrentDirectoryW(wide_text(p_cwd.utf16())) ? OK : ERR_CANT_OPEN;
}

String OS_Windows::get_cwd() const {
	return windows_to_engine_path(windows_current_directory());
}

String OS_Windows::get_engine_dir_name() const {
	return String("vantor").capitalize();
}

String OS_Windows::get_config_path() const {
	if (has_environment("APPDATA")) {
		return get_environment("APPDATA").replace("\\", "/");
	}
	return ".";
}

String OS_Windows::get_cache_path() const {
	if (cache_dir.is_empty()) {
		if (has_environment("LOCALAPPDATA")) {
			cache_dir = get_environment("LOCALAPPDATA").replace("\\", "/");
		}
		if (cache_dir.is_empty()) {
			cache_dir = get_temp_dir();
		}
	}
	return cache_dir;
}

String OS_Windows::get_temp_dir() const {
	if (temp_dir.is_empty()) {
		WCHAR buffer[262];
		const DWORD length = GetTempPathW(262, buffer);
		if (length > 0 && length < 262) {
			temp_dir = String::utf16((const char16_t *)buffer, length);
			const DWORD long_length = GetLongPathNameW(buffer, buffer, 262);
			if (long_length > 0 && long_length < 262) {
				temp_dir = String::utf16((const char16_t *)buffer, long_length);
			}
		}
		if (temp_dir.is_empty()) {
			temp_dir = get_config_path();
		}
	}
	String result = temp_dir.replace("\\", "/");
	if (result.ends_with("/")) {
		result = result.substr(0, result.length() - 1);
	}
	return result;
}

String OS_Windows::get_user_data_dir(const String &p_user_dir) const {
	return get_data_path().path_join(p_user_dir).replace("\\", "/");
}

void OS_Windows::alert(const String &p_alert, const String &p_title) {
	MessageBoxW(nullptr, wide_text(p_alert.utf16()), wide_text(p_title.utf16()), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
}

Error OS_Windows::open_dynamic_library(const String &p_path, void *&p_library_handle, DynamicLibraryOptions *p_options) {
	String path = p_path.replace("/", "\\");
	if (GetFileAttributesW(wide_text(path.utf16())) == INVALID_FILE_ATTRIBUTES && !path.get_file().contains(".")) {
		path += ".dll";
	}
	HMODULE module = LoadLibraryExW(wide_text(path.utf16()), nullptr, (p_options && p_options->add_library_directory) ? (LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS) : 0);
	if (module == nullptr) {
		const DWORD error = GetLastError();
		p_library_handle = nullptr;
		ERR_FAIL_NULL_V_MSG(p_library_handle, ERR_CANT_OPEN, vformat("Can't open dynamic library: %s. Error: %s.", p_path, format_system_error(error)));
	}
	p_library_handle = module;
	if (p_options && p_options->resolved_path_out) {
		*p_options->resolved_path_out = path.replace("\\", "/");
	}
	return OK;
}

Error OS_Windows::close_dynamic_library(void *p_library_handle) {
	if (!FreeLibrary((HMODULE)p_library_handle)) {
		return FAILED;
	}
	if (temporary_library_copies.has(p_library_handle)) {
		DirAccess::remove_absolute(temporary_library_copies[p_library_handle]);
		temporary_library_copies.erase(p_library_handle);
	}
	return OK;
}

Error OS_Windows::get_dynamic_library_symbol_handle(void *p_library_handle, const String &p_name, void *&p_symbol_handle, bool p_optional) {
	p_symbol_handle = (void *)GetProcAddress((HMODULE)p_library_handle, p_name.utf8().get_data());
	if (p_symbol_handle == nullptr) {
		if (!p_optional) {
			ERR_FAIL_V_MSG(ERR_CANT_RESOLVE, vformat("Can't resolve symbol %s, error: \"%s\".", p_name, format_system_error(GetLastError())));
		}
		return ERR_CANT_RESOLVE;
	}
	return OK;
}

String format_system_error(uint32_t p_code) {
	WCHAR *buffer = nullptr;
	const DWORD length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, p_code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), (LPWSTR)&buffer, 0, nullptr);
	String text = "Error " + String::num_uint64(p_code) + ": ";
	if (length > 0 && buffer) {
		text += String::utf16((const char16_t *)buffer, length);
	}
	if (buffer) {
		LocalFree(buffer);
	}
	return text.remove_chars("\r\n");
}
