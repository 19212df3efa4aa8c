#include "platform/windows/os_windows.h"

#include "core/variant/dictionary.h"

#include "platform/windows/win32/win32_crypt.h"
#include "platform/windows/win32/win32_module.h"
#include "platform/windows/win32/win32_registry.h"
#include "platform/windows/win32/win32_time.h"

// A REG_SZ value of an open key, stripped; empty when missing.
static String registry_string(HKEY p_key, const char16_t *p_name) {
	WCHAR buffer[256] = {};
	DWORD size = 256;
	if (RegQueryValueExW(p_key, p_name, nullptr, nullptr, (BYTE *)buffer, &size) != LONG(ERROR_SUCCESS) || size == 0) {
		return String();
	}
	return String::utf16((const char16_t *)buffer).strip_edges();
}

String OS_Windows::get_model_name() const {
	HKEY key = nullptr;
	if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Hardware\\Description\\System\\BIOS", 0, KEY_QUERY_VALUE, &key) != LONG(ERROR_SUCCESS)) {
		return OS::get_model_name();
	}
	const String product = registry_string(key, u"SystemProductName");
	const String board = registry_string(key, u"BaseBoardProduct");
	RegCloseKey(key);
	if (!product.is_empty() && product.to_lower() != "system product name") {
		return product;
	}
	if (!board.is_empty() && board.to_lower() != "base board product") {
		return board;
	}
	return OS::get_model_name();
}

String OS_Windows::get_processor_name() const {
	HKEY key = nullptr;
	if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Hardware\\Description\\System\\CentralProcessor\\0", 0, KEY_QUERY_VALUE, &key) != LONG(ERROR_SUCCESS)) {
		ERR_FAIL_V_MSG("", "Couldn't get the CPU model name. Returning an empty string.");
	}
	const String name = registry_string(key, u"ProcessorNameString");
	RegCloseKey(key);
	if (name.is_empty()) {
		ERR_FAIL_V_MSG("", "Couldn't get the CPU model name. Returning an empty string.");
	}
	return name;
}

String OS_Windows::get_unique_id() const {
	HW_PROFILE_INFOA HwProfInfo;
	ERR_FAIL_COND_V(!GetCurrentHwProfileA(&HwProfInfo), "");
	return String::utf8(HwProfInfo.szHwProfileGuid, int(strnlen(HwProfInfo.szHwProfileGuid, 39)));
}

Dictionary OS_Windows::get_memory_info() const {
	Dictionary meminfo;
	meminfo["physical"] = -1;
	meminfo["free"] = -1;
	meminfo["available"] = -1;
	meminfo["stack"] = -1;
	PERFORMANCE_INFORMATION pref_info;
	pref_info.cb = sizeof(pref_info);
	GetPerformanceInfo(&pref_info, sizeof(pref_info));
	typedef void (*GetCurrentThreadStackLimitsFn)(ULONG_PTR *, ULONG_PTR *);
	ULONG_PTR LowLimit = 0;
	ULONG_PTR HighLimit = 0;
	HMODULE kernel32 = GetModuleHandleW(u"kernel32.dll");
	GetCurrentThreadStackLimitsFn stack_limits = kernel32 ? reinterpret_cast<GetCurrentThreadStackLimitsFn>(reinterpret_cast<void *>(GetProcAddress(kernel32, "GetCurrentThreadStackLimits"))) : nullptr;
	if (stack_limits) {
		stack_limits(&LowLimit, &HighLimit);
	}
	const int64_t values[4] = {int64_t(pref_info.PhysicalTotal * pref_info.PageSize), int64_t(pref_info.PhysicalAvailable * pref_info.PageSize), int64_t(pref_info.CommitLimit * pref_info.PageSize), int64_t(HighLimit - LowLimit)};
	const char *const keys[4] = {"physical", "free", "available", "stack"};
	for (int i = 0; i < 4; i++) {
		if (values[i] != 0) {
			meminfo[keys[i]] = values[i];
		}
	}
	return meminfo;
}

String OS_Windows::get_system_ca_certificates() {
	HCERTSTORE cert_store = CertOpenSystemStoreA(0, "ROOT");
	ERR_FAIL_NULL_V_MSG(cert_store, "", "Failed to read the root certificate store.");
	FILETIME curr_time;
	GetSystemTimeAsFileTime(&curr_time);
	String certs;
	for (PCCERT_CONTEXT curr = CertEnumCertificatesInStore(cert_store, nullptr); curr; curr = CertEnumCertificatesInStore(cert_store, curr)) {
		FILETIME ft;
		DWORD size = sizeof(ft);
		// Certificates distrusted from a moment already past are left out.
		if (CertGetCertificateContextProperty(curr, CERT_DISALLOWED_FILETIME_PROP_ID, &ft, &size) && CompareFileTime(&curr_time, &ft) != -1) {
			continue;
		}
		DWORD length = 0;
		const bool success = CryptBinaryToStringA(curr->pbCertEncoded, curr->cbCertEncoded, CRYPT_STRING_BASE64HEADER | CRYPT_STRING_NOCR, nullptr, &length);
		ERR_CONTINUE(!success);
		Vector<char> pem;
		pem.resize(length + 1);
		CryptBinaryToStringA(curr->pbCertEncoded, curr->cbCertEncoded, CRYPT_STRING_BASE64HEADER | CRYPT_STRING_NOCR, pem.ptrw(), &length);
		pem.write[length] = 0;
		certs += String::utf8(pem.ptr(), int(length));
	}
	CertCloseStore(cert_store, 0);
	return certs;
}
