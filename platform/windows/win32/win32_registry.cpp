#include "platform/windows/win32/win32_registry.h"
#include "platform/windows/win32/win32_internal.h"

#include <pthread.h>
#include <unistd.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <string>

using namespace win32;

namespace {

typedef std::map<std::string, std::string> Values;

std::string lower(std::string p_text) {
	for (char &c : p_text) {
		c = char(tolower(static_cast<unsigned char>(c)));
	}
	return p_text;
}

std::string first_line(const char *p_path) {
	std::ifstream in(p_path);
	std::string line;
	std::getline(in, line);
	return line;
}

// Keys (lower-case paths under HKEY_LOCAL_MACHINE) and their values.
const std::map<std::string, Values> &registry() {
	static const std::map<std::string, Values> keys = [] {
		std::map<std::string, Values> result;
		std::ifstream cpuinfo("/proc/cpuinfo");
		std::string line;
		while (std::getline(cpuinfo, line)) {
			if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos) {
				result["hardware\\description\\system\\centralprocessor\\0"]["ProcessorNameString"] = line.substr(line.find(':') + 2);
				break;
			}
		}
		Values bios;
		const std::string product = first_line("/sys/class/dmi/id/product_name");
		const std::string board = first_line("/sys/class/dmi/id/board_name");
		if (!product.empty()) {
			bios["SystemProductName"] = product;
		}
		if (!board.empty()) {
			bios["BaseBoardProduct"] = board;
		}
		if (!bios.empty()) {
			result["hardware\\description\\system\\bios"] = bios;
		}
		return result;
	}();
	return keys;
}

struct KeyObject : Object {
	const Values *values = nullptr;
	KeyObject()
	    : Object(KIND_EVENT) {}
};

} // namespace

LONG RegOpenKeyExW(HKEY p_key, LPCWSTR p_sub_key, DWORD p_options, DWORD p_access, HKEY *r_key) {
	(void)p_options;
	(void)p_access;
	if (p_key != HKEY_LOCAL_MACHINE || p_sub_key == nullptr || r_key == nullptr) {
		return LONG(ERROR_INVALID_PARAMETER);
	}
	const auto found = registry().find(lower(utf16_to_utf8(p_sub_key)));
	if (found == registry().end()) {
		return LONG(ERROR_FILE_NOT_FOUND);
	}
	KeyObject *key = new KeyObject;
	key->values = &found->second;
	*r_key = to_handle(key);
	return LONG(ERROR_SUCCESS);
}

LONG RegQueryValueExW(HKEY p_key, LPCWSTR p_value_name, LPDWORD p_reserved, LPDWORD r_type, BYTE *r_data, LPDWORD r_size) {
	(void)p_reserved;
	KeyObject *key = static_cast<KeyObject *>(from_handle(p_key, Object::KIND_EVENT));
	if (key == nullptr || key->values == nullptr || p_value_name == nullptr) {
		return LONG(ERROR_INVALID_HANDLE);
	}
	const auto found = key->values->find(utf16_to_utf8(p_value_name));
	if (found == key->values->end()) {
		return LONG(ERROR_FILE_NOT_FOUND);
	}
	const std::u16string value = utf8_to_utf16(found->second);
	const DWORD bytes = DWORD((value.size() + 1) * sizeof(WCHAR));
	if (r_type) {
		*r_type = REG_SZ;
	}
	if (r_data && r_size && *r_size < bytes) {
		*r_size = bytes;
		return LONG(ERROR_MORE_DATA);
	}
	if (r_data) {
		memcpy(r_data, value.c_str(), bytes);
	}
	if (r_size) {
		*r_size = bytes;
	}
	return LONG(ERROR_SUCCESS);
}

LONG RegCloseKey(HKEY p_key) {
	return CloseHandle(p_key) ? LONG(ERROR_SUCCESS) : LONG(ERROR_INVALID_HANDLE);
}

BOOL GetPerformanceInfo(PERFORMANCE_INFORMATION *r_info, DWORD p_size) {
	if (r_info == nullptr || p_size < sizeof(PERFORMANCE_INFORMATION)) {
		SetLastError(ERROR_INSUFFICIENT_BUFFER);
		return FALSE;
	}
	memset(r_info, 0, sizeof(*r_info));
	r_info->cb = sizeof(*r_info);
	const SIZE_T page = SIZE_T(sysconf(_SC_PAGESIZE));
	r_info->PageSize = page;
	std::ifstream meminfo("/proc/meminfo");
	std::string name;
	unsigned long long kib = 0;
	std::string unit;
	SIZE_T swap_total = 0;
	while (meminfo >> name >> kib) {
		std::getline(meminfo, unit);
		const SIZE_T pages = SIZE_T(kib * 1024 / page);
		if (name == "MemTotal:") {
			r_info->PhysicalTotal = pages;
		} else if (name == "MemAvailable:") {
			r_info->PhysicalAvailable = pages;
		} else if (name == "CommitLimit:") {
			r_info->CommitLimit = pages;
		} else if (name == "Committed_AS:") {
			r_info->CommitTotal = pages;
		} else if (name == "SwapTotal:") {
			swap_total = pages;
		}
	}
	// The commit limit of Windows is physical memory plus the page file.
	r_info->CommitLimit = r_info->PhysicalTotal + swap_total;
	return TRUE;
}

void GetCurrentThreadStackLimits(ULONG_PTR *r_low, ULONG_PTR *r_high) {
	pthread_attr_t attributes;
	void *stack = nullptr;
	size_t size = 0;
	*r_low = 0;
	*r_high = 0;
	if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
		if (pthread_attr_getstack(&attributes, &stack, &size) == 0) {
			*r_low = ULONG_PTR(stack);
			*r_high = ULONG_PTR(stack) + size;
		}
		pthread_attr_destroy(&attributes);
	}
}
