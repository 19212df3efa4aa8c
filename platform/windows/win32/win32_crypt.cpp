#include "platform/windows/win32/win32_crypt.h"
#include "platform/windows/win32/win32_internal.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using namespace win32;

namespace {

struct StoreObject : Object {
	std::vector<std::vector<BYTE>> certificates; // DER
	std::vector<CERT_CONTEXT> contexts;
	StoreObject()
	    : Object(KIND_EVENT) {}
};

const char BASE64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool decode_base64(const std::string &p_text, std::vector<BYTE> &r_data) {
	uint32_t buffer = 0;
	int bits = 0;
	for (char c : p_text) {
		if (c == '=' || c == '\n' || c == '\r' || c == ' ') {
			continue;
		}
		const char *found = strchr(BASE64, c);
		if (found == nullptr || c == 0) {
			return false;
		}
		buffer = (buffer << 6) | uint32_t(found - BASE64);
		bits += 6;
		if (bits >= 8) {
			bits -= 8;
			r_data.push_back(BYTE(buffer >> bits));
		}
	}
	return true;
}

} // namespace

HCERTSTORE CertOpenSystemStoreA(uintptr_t p_provider, LPCSTR p_store_name) {
	(void)p_provider;
	if (p_store_name == nullptr || strcmp(p_store_name, "ROOT") != 0) {
		SetLastError(ERROR_FILE_NOT_FOUND);
		return nullptr;
	}
	const char *bundle = getenv("VANTOR_WIN32_CA_BUNDLE");
	std::ifstream in(bundle && *bundle ? bundle : "/etc/ssl/certs/ca-certificates.crt");
	if (!in) {
		SetLastError(ERROR_FILE_NOT_FOUND);
		return nullptr;
	}
	StoreObject *store = new StoreObject;
	std::string line, body;
	bool inside = false;
	while (std::getline(in, line)) {
		if (line.rfind("-----BEGIN CERTIFICATE-----", 0) == 0) {
			inside = true;
			body.clear();
		} else if (line.rfind("-----END CERTIFICATE-----", 0) == 0) {
			std::vector<BYTE> der;
			if (inside && decode_base64(body, der) && !der.empty()) {
				store->certificates.push_back(der);
			}
			inside = false;
		} else if (inside) {
			body += line;
		}
	}
	store->contexts.resize(store->certificates.size());
	for (size_t i = 0; i < store->certificates.size(); i++) {
		CERT_CONTEXT &context = store->contexts[i];
		context.dwCertEncodingType = 1; // X509_ASN_ENCODING
		context.pbCertEncoded = store->certificates[i].data();
		context.cbCertEncoded = DWORD(store->certificates[i].size());
		context.pCertInfo = nullptr;
		context.hCertStore = to_handle(store);
	}
	return to_handle(store);
}

PCCERT_CONTEXT CertEnumCertificatesInStore(HCERTSTORE p_store, PCCERT_CONTEXT p_previous) {
	StoreObject *store = static_cast<StoreObject *>(from_handle(p_store, Object::KIND_EVENT));
	if (store == nullptr || store->contexts.empty()) {
		SetLastError(0x80092004); // CRYPT_E_NOT_FOUND
		return nullptr;
	}
	const size_t next = p_previous ? size_t(p_previous - store->contexts.data()) + 1 : 0;
	if (next >= store->contexts.size()) {
		SetLastError(0x80092004);
		return nullptr;
	}
	return &store->contexts[next];
}

BOOL CertGetCertificateContextProperty(PCCERT_CONTEXT p_context, DWORD p_property, void *r_data, DWORD *r_size) {
	(void)p_context;
	(void)p_property;
	(void)r_data;
	(void)r_size;
	// The bundle carries no distrust dates: no certificate has the property.
	SetLastError(0x80092004);
	return FALSE;
}

BOOL CertCloseStore(HCERTSTORE p_store, DWORD p_flags) {
	(void)p_flags;
	return CloseHandle(p_store);
}

LONG CompareFileTime(const FILETIME *p_a, const FILETIME *p_b) {
	const uint64_t a = (uint64_t(p_a->dwHighDateTime) << 32) | p_a->dwLowDateTime;
	const uint64_t b = (uint64_t(p_b->dwHighDateTime) << 32) | p_b->dwLowDateTime;
	return a < b ? -1 : (a > b ? 1 : 0);
}

BOOL CryptBinaryToStringA(const BYTE *p_binary, DWORD p_size, DWORD p_flags, LPSTR r_text, DWORD *r_length) {
	if (p_binary == nullptr || r_length == nullptr || (p_flags & ~CRYPT_STRING_NOCR) != CRYPT_STRING_BASE64HEADER) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return FALSE;
	}
	const char *line_end = (p_flags & CRYPT_STRING_NOCR) ? "\n" : "\r\n";
	std::string text = std::string("-----BEGIN CERTIFICATE-----") + line_end;
	std::string line;
	for (DWORD i = 0; i < p_size; i += 3) {
		const uint32_t chunk = (uint32_t(p_binary[i]) << 16) | (i + 1 < p_size ? uint32_t(p_binary[i + 1]) << 8 : 0) | (i + 2 < p_size ? p_binary[i + 2] : 0);
		line += BASE64[(chunk >> 18) & 63];
		line += BASE64[(chunk >> 12) & 63];
		line += i + 1 < p_size ? BASE64[(chunk >> 6) & 63] : '=';
		line += i + 2 < p_size ? BASE64[chunk & 63] : '=';
		if (line.size() == 64) {
			text += line + line_end;
			line.clear();
		}
	}
	if (!line.empty()) {
		text += line + line_end;
	}
	text += std::string("-----END CERTIFICATE-----") + line_end;
	if (r_text == nullptr) {
		*r_length = DWORD(text.size() + 1); // the measure counts the NUL
		return TRUE;
	}
	if (*r_length < text.size() + 1) {
		SetLastError(ERROR_MORE_DATA);
		return FALSE;
	}
	memcpy(r_text, text.c_str(), text.size() + 1);
	*r_length = DWORD(text.size());
	return TRUE;
}

BOOL GetCurrentHwProfileA(HW_PROFILE_INFOA *r_info) {
	if (r_info == nullptr) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return FALSE;
	}
	std::ifstream in("/etc/machine-id");
	std::string id;
	in >> id;
	if (id.size() != 32) {
		SetLastError(ERROR_FILE_NOT_FOUND);
		return FALSE;
	}
	memset(r_info, 0, sizeof(*r_info));
	const std::string guid = "{" + id.substr(0, 8) + "-" + id.substr(8, 4) + "-" + id.substr(12, 4) + "-" + id.substr(16, 4) + "-" + id.substr(20, 12) + "}";
	memcpy(r_info->szHwProfileGuid, guid.c_str(), guid.size() + 1);
	memcpy(r_info->szHwProfileName, "Profile 1", 10);
	return TRUE;
}
