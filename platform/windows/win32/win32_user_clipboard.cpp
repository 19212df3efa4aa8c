// The clipboard and movable global memory of the in-process window system.

#include "platform/windows/win32/win32_internal.h"
#include "platform/windows/win32/win32_user_internal.h"

#include <algorithm>
#include <cstring>

using namespace win32_wm;

namespace {

typedef std::unique_lock<std::recursive_mutex> Lock;

bool clipboard_is_ours() {
	Desktop &d = desktop();
	return d.clipboard_open && d.clipboard_thread == std::this_thread::get_id();
}

HGLOBAL new_block(const std::vector<uint8_t> &p_bytes) {
	HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, p_bytes.size());
	if (mem && !p_bytes.empty()) {
		memcpy(GlobalLock(mem), p_bytes.data(), p_bytes.size());
		GlobalUnlock(mem);
	}
	return mem;
}

std::vector<uint8_t> block_bytes(HGLOBAL p_memory) {
	const uint8_t *data = static_cast<const uint8_t *>(GlobalLock(p_memory));
	std::vector<uint8_t> bytes(data, data + (data ? GlobalSize(p_memory) : 0));
	GlobalUnlock(p_memory);
	return bytes;
}

// Text formats the clipboard derives from one another, as Windows does:
// CF_UNICODETEXT from CF_TEXT (Latin-1) and CF_TEXT/CF_OEMTEXT from
// CF_UNICODETEXT (characters outside Latin-1 become '?').
HGLOBAL synthesized(UINT p_format) {
	Desktop &d = desktop();
	if (p_format == CF_UNICODETEXT) {
		auto it = d.clipboard.find(CF_TEXT);
		if (it == d.clipboard.end()) {
			return nullptr;
		}
		std::vector<uint8_t> out;
		for (uint8_t c : block_bytes(it->second)) {
			if (!c) {
				break;
			}
			out.push_back(c);
			out.push_back(0);
		}
		out.push_back(0);
		out.push_back(0);
		HGLOBAL b = new_block(out);
		d.clipboard[CF_UNICODETEXT] = b;
		return b;
	}
	if (p_format == CF_TEXT || p_format == CF_OEMTEXT) {
		auto it = d.clipboard.find(CF_UNICODETEXT);
		if (it == d.clipboard.end()) {
			return nullptr;
		}
		std::vector<uint8_t> out;
		const std::vector<uint8_t> src = block_bytes(it->second);
		for (size_t i = 0; i + 1 < src.size(); i += 2) {
			char16_t c = char16_t(src[i] | (src[i + 1] << 8));
			if (!c) {
				break;
			}
			out.push_back(c < 0x100 ? uint8_t(c) : uint8_t('?'));
		}
		out.push_back(0);
		HGLOBAL b = new_block(out);
		d.clipboard[p_format] = b;
		return b;
	}
	return nullptr;
}

bool available(UINT p_format) {
	Desktop &d = desktop();
	if (d.clipboard.count(p_format)) {
		return true;
	}
	if (p_format == CF_UNICODETEXT) {
		return d.clipboard.count(CF_TEXT) > 0;
	}
	if (p_format == CF_TEXT || p_format == CF_OEMTEXT) {
		return d.clipboard.count(CF_UNICODETEXT) > 0;
	}
	return false;
}

} // namespace

namespace win32_wm {

void reset_clipboard() {
	Desktop &d = desktop();
	for (auto &entry : d.clipboard) {
		GlobalFree(entry.second);
	}
	d.clipboard.clear();
	d.clipboard_open = false;
}

} // namespace win32_wm

BOOL OpenClipboard(HWND) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	if (d.clipboard_open && d.clipboard_thread != std::this_thread::get_id()) {
		SetLastError(ERROR_ACCESS_DENIED);
		return FALSE;
	}
	d.clipboard_open = true;
	d.clipboard_thread = std::this_thread::get_id();
	return TRUE;
}

BOOL CloseClipboard() {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	if (!clipboard_is_ours()) {
		SetLastError(1418); // ERROR_CLIPBOARD_NOT_OPEN
		return FALSE;
	}
	d.clipboard_open = false;
	return TRUE;
}

BOOL EmptyClipboard() {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	if (!clipboard_is_ours()) {
		SetLastError(1418);
		return FALSE;
	}
	for (auto &entry : d.clipboard) {
		GlobalFree(entry.second);
	}
	d.clipboard.clear();
	return TRUE;
}

HANDLE SetClipboardData(UINT p_format, HANDLE p_data) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	if (!clipboard_is_ours() || !p_data) {
		SetLastError(1418);
		return nullptr;
	}
	auto it = d.clipboard.find(p_format);
	if (it != d.clipboard.end() && it->second != p_data) {
		GlobalFree(it->second);
	}
	// The clipboard owns the block from now on.
	d.clipboard[p_format] = p_data;
	return p_data;
}

HANDLE GetClipboardData(UINT p_format) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	if (!clipboard_is_ours()) {
		SetLastError(1418);
		return nullptr;
	}
	auto it = d.clipboard.find(p_format);
	if (it != d.clipboard.end()) {
		return it->second;
	}
	return synthesized(p_format);
}

BOOL IsClipboardFormatAvailable(UINT p_format) {
	Lock lock(desktop().mutex);
	return available(p_format);
}

namespace wm_test {

void set_foreign_clipboard(UINT p_format, const std::vector<uint8_t> &p_data) {
	Desktop &d = desktop();
	Lock lock(d.mutex);
	reset_clipboard();
	d.clipboard[p_format] = new_block(p_data);
}

} // namespace wm_test
