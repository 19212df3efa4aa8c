#include "platform/windows/win32/win32_ole.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

const IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID IID_IDropTarget = {0x00000122, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

bool IsEqualGUID(const GUID &p_a, const GUID &p_b) {
	return memcmp(&p_a, &p_b, sizeof(GUID)) == 0;
}

namespace {

// The block behind an HGLOBAL: a header the handle points at, then the bytes.
struct GlobalBlock {
	uint32_t magic;
	uint32_t locks;
	SIZE_T size;
};
constexpr uint32_t GLOBAL_MAGIC = 0x474C424Bu;

GlobalBlock *global_block(HGLOBAL p_memory) {
	GlobalBlock *block = static_cast<GlobalBlock *>(p_memory);
	if (!block || block->magic != GLOBAL_MAGIC) {
		SetLastError(ERROR_INVALID_HANDLE);
		return nullptr;
	}
	return block;
}

} // namespace

HGLOBAL GlobalAlloc(UINT p_flags, SIZE_T p_bytes) {
	GlobalBlock *block = static_cast<GlobalBlock *>(malloc(sizeof(GlobalBlock) + p_bytes));
	if (!block) {
		SetLastError(ERROR_NOT_ENOUGH_MEMORY);
		return nullptr;
	}
	block->magic = GLOBAL_MAGIC;
	block->locks = 0;
	block->size = p_bytes;
	if (p_flags & GMEM_ZEROINIT) {
		memset(block + 1, 0, p_bytes);
	}
	return block;
}

LPVOID GlobalLock(HGLOBAL p_memory) {
	GlobalBlock *block = global_block(p_memory);
	if (!block) {
		return nullptr;
	}
	block->locks++;
	return block + 1;
}

BOOL GlobalUnlock(HGLOBAL p_memory) {
	GlobalBlock *block = global_block(p_memory);
	if (!block || block->locks == 0) {
		return FALSE;
	}
	block->locks--;
	// Like the system: FALSE with no error once the last lock is gone.
	SetLastError(ERROR_SUCCESS);
	return block->locks > 0 ? TRUE : FALSE;
}

SIZE_T GlobalSize(HGLOBAL p_memory) {
	GlobalBlock *block = global_block(p_memory);
	return block ? block->size : 0;
}

HGLOBAL GlobalFree(HGLOBAL p_memory) {
	if (!p_memory) {
		return nullptr;
	}
	GlobalBlock *block = global_block(p_memory);
	if (!block) {
		return p_memory;
	}
	block->magic = 0;
	free(block);
	return nullptr;
}

UINT RegisterClipboardFormatA(LPCSTR p_name) {
	static std::mutex mutex;
	static std::vector<std::string> names;
	if (!p_name || !*p_name) {
		SetLastError(ERROR_INVALID_PARAMETER);
		return 0;
	}
	// Format names compare without regard to ASCII case.
	std::string key(p_name);
	for (char &c : key) {
		if (c >= 'A' && c <= 'Z') {
			c = char(c - 'A' + 'a');
		}
	}
	std::lock_guard<std::mutex> lock(mutex);
	for (size_t i = 0; i < names.size(); i++) {
		if (names[i] == key) {
			return UINT(0xC000 + i);
		}
	}
	if (names.size() >= 0x4000) {
		SetLastError(ERROR_NOT_ENOUGH_MEMORY);
		return 0;
	}
	names.push_back(key);
	return UINT(0xC000 + names.size() - 1);
}

void ReleaseStgMedium(STGMEDIUM *p_medium) {
	if (!p_medium) {
		return;
	}
	if (p_medium->pUnkForRelease) {
		// The provider keeps the storage and frees it when released.
		p_medium->pUnkForRelease->Release();
	} else if (p_medium->tymed == TYMED_HGLOBAL) {
		GlobalFree(p_medium->hGlobal);
	} else if (p_medium->tymed == TYMED_ISTREAM && p_medium->pstm) {
		p_medium->pstm->Release();
	}
	p_medium->tymed = TYMED_NULL;
	p_medium->hGlobal = nullptr;
	p_medium->pUnkForRelease = nullptr;
}

UINT DragQueryFileW(HDROP p_drop, UINT p_index, LPWSTR r_buffer, UINT p_capacity) {
	GlobalBlock *block = global_block(p_drop);
	if (!block || block->size < sizeof(DROPFILES)) {
		return 0;
	}
	const uint8_t *bytes = reinterpret_cast<const uint8_t *>(block + 1);
	DROPFILES header;
	memcpy(&header, bytes, sizeof(header));
	if (header.pFiles < sizeof(DROPFILES) || header.pFiles > block->size) {
		return 0;
	}
	// Walk the null-separated list, never past the block's end.
	std::vector<std::u16string> paths;
	size_t pos = header.pFiles;
	const size_t unit = header.fWide ? 2 : 1;
	while (pos + unit <= block->size) {
		std::u16string path;
		bool ended = false;
		while (pos + unit <= block->size) {
			char16_t c;
			if (header.fWide) {
				memcpy(&c, bytes + pos, 2);
			} else {
				c = char16_t(bytes[pos]);
			}
			pos += unit;
			if (c == 0) {
				ended = true;
				break;
			}
			path.push_back(c);
		}
		if (!ended || path.empty()) {
			break;
		}
		paths.push_back(path);
	}
	if (p_index == 0xFFFFFFFFu) {
		return UINT(paths.size());
	}
	if (p_index >= paths.size()) {
		return 0;
	}
	const std::u16string &path = paths[p_index];
	if (!r_buffer) {
		return UINT(path.size());
	}
	if (p_capacity == 0) {
		return 0;
	}
	const size_t count = std::min<size_t>(path.size(), p_capacity - 1);
	memcpy(r_buffer, path.data(), count * sizeof(WCHAR));
	r_buffer[count] = 0;
	return UINT(count);
}

HRESULT CoInitializeEx(LPVOID p_reserved, DWORD p_flags) {
	(void)p_reserved;
	(void)p_flags;
	return S_OK; // every thread may use the layer's objects
}

void CoUninitialize() {}

LPVOID CoTaskMemAlloc(SIZE_T p_bytes) {
	return malloc(p_bytes ? p_bytes : 1);
}

void CoTaskMemFree(LPVOID p_memory) {
	free(p_memory);
}

void PropVariantInit(PROPVARIANT *r_value) {
	memset(r_value, 0, sizeof(PROPVARIANT));
}

HRESULT PropVariantClear(PROPVARIANT *p_value) {
	if (!p_value) {
		return S_OK;
	}
	if (p_value->vt == VT_LPWSTR) {
		CoTaskMemFree(p_value->pwszVal);
	}
	PropVariantInit(p_value);
	return S_OK;
}

void InitializeCriticalSection(CRITICAL_SECTION *r_section) {
	r_section->lock = new std::recursive_mutex;
}

void DeleteCriticalSection(CRITICAL_SECTION *p_section) {
	delete static_cast<std::recursive_mutex *>(p_section->lock);
	p_section->lock = nullptr;
}

void EnterCriticalSection(CRITICAL_SECTION *p_section) {
	static_cast<std::recursive_mutex *>(p_section->lock)->lock();
}

void LeaveCriticalSection(CRITICAL_SECTION *p_section) {
	static_cast<std::recursive_mutex *>(p_section->lock)->unlock();
}
