#include "drivers/windows/windows_path.h"

#include "platform/windows/win32/win32_file.h"

String windows_current_directory() {
	const DWORD needed = GetCurrentDirectoryW(0, nullptr);
	if (needed == 0) {
		return String();
	}
	Char16String buffer;
	buffer.resize(needed + 1);
	const DWORD length = GetCurrentDirectoryW(needed + 1, (LPWSTR)buffer.ptrw());
	return String::utf16(buffer.get_data(), length);
}

String windows_to_engine_path(const String &p_path) {
	return p_path.trim_prefix("\\\\?\\").replace("\\", "/");
}

String windows_long_path(const String &p_path, const String &p_base) {
	String path = p_path;
	if (!path.is_absolute_path()) {
		const String base = p_base.is_empty() ? windows_current_directory() : p_base;
		path = windows_to_engine_path(base).path_join(path);
	}
	path = path.simplify_path().replace("/", "\\");
	if (path.begins_with("\\\\")) {
		return path;
	}
	return "\\\\?\\" + path;
}
