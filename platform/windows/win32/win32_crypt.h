#pragma once

// The system certificate store (the distribution's CA bundle) and the
// base64 encoder of crypt32, plus the hardware profile.

#include "platform/windows/win32/win32_base.h"

typedef HANDLE HCERTSTORE;
struct CERT_CONTEXT {
	DWORD dwCertEncodingType;
	BYTE *pbCertEncoded;
	DWORD cbCertEncoded;
	void *pCertInfo;
	HCERTSTORE hCertStore;
};
typedef const CERT_CONTEXT *PCCERT_CONTEXT;
#define CERT_DISALLOWED_FILETIME_PROP_ID 104u
#define CRYPT_STRING_BASE64HEADER 0x0u
#define CRYPT_STRING_NOCR 0x80000000u

// "ROOT" is the bundle at /etc/ssl/certs/ca-certificates.crt (or
// VANTOR_WIN32_CA_BUNDLE when set).
HCERTSTORE CertOpenSystemStoreA(uintptr_t p_provider, LPCSTR p_store_name);
PCCERT_CONTEXT CertEnumCertificatesInStore(HCERTSTORE p_store, PCCERT_CONTEXT p_previous);
BOOL CertGetCertificateContextProperty(PCCERT_CONTEXT p_context, DWORD p_property, void *r_data, DWORD *r_size);
BOOL CertCloseStore(HCERTSTORE p_store, DWORD p_flags);
LONG CompareFileTime(const FILETIME *p_a, const FILETIME *p_b);
BOOL CryptBinaryToStringA(const BYTE *p_binary, DWORD p_size, DWORD p_flags, LPSTR r_text, DWORD *r_length);

struct HW_PROFILE_INFOA {
	DWORD dwDockInfo;
	CHAR szHwProfileGuid[39];
	CHAR szHwProfileName[80];
};
static_assert(sizeof(HW_PROFILE_INFOA) == 124);
// The GUID is the machine id (/etc/machine-id) in GUID form.
BOOL GetCurrentHwProfileA(HW_PROFILE_INFOA *r_info);
