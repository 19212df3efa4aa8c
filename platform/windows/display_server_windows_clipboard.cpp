// Text and images between the engine and the system clipboard.

#include "platform/windows/display_server_windows.h"

#include "core/io/image.h"
#include "core/string/vformat.h"
#include "platform/windows/display_server_windows_native.h"

#include <cstring>

namespace {

uint32_t dib_read_u32(const uint8_t *p_data) {
	return uint32_t(p_data[0]) | uint32_t(p_data[1]) << 8 | uint32_t(p_data[2]) << 16 | uint32_t(p_data[3]) << 24;
}

// The value of a colour channel under a BI_BITFIELDS mask, scaled to 8 bits.
uint8_t dib_channel(uint32_t p_pixel, uint32_t p_mask) {
	if (p_mask == 0) {
		return 0;
	}
	int shift = 0;
	while (!((p_mask >> shift) & 1)) {
		shift++;
	}
	uint32_t max = p_mask >> shift;
	uint32_t value = (p_pixel & p_mask) >> shift;
	return uint8_t((uint64_t(value) * 255 + max / 2) / max);
}

} // namespace

// A device-independent bitmap another program put on the clipboard. Its
// header is not trusted: every size is checked against the block, and the
// pixel rows start after the header, the bit-field masks of a
// BITMAPINFOHEADER and the colour table.
static Ref<Image> clipboard_dib_to_image(const uint8_t *p_data, size_t p_size) {
	ERR_FAIL_COND_V_MSG(p_size < sizeof(BITMAPINFOHEADER), Ref<Image>(), "Clipboard bitmap is shorter than its header.");
	BITMAPINFOHEADER header;
	memcpy(&header, p_data, sizeof(header));
	ERR_FAIL_COND_V_MSG(header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > p_size, Ref<Image>(), "Clipboard bitmap has an invalid header size.");
	ERR_FAIL_COND_V_MSG(header.biBitCount != 24 && header.biBitCount != 32, Ref<Image>(), vformat("Clipboard bitmaps of %d bits per pixel are not supported.", int64_t(header.biBitCount)));
	ERR_FAIL_COND_V_MSG(header.biCompression != BI_RGB && !(header.biCompression == BI_BITFIELDS && header.biBitCount == 32), Ref<Image>(), "Compressed clipboard bitmaps are not supported.");
	int64_t width = header.biWidth;
	int64_t height = header.biHeight < 0 ? -int64_t(header.biHeight) : int64_t(header.biHeight);
	ERR_FAIL_COND_V_MSG(width <= 0 || height <= 0 || width > Image::MAX_WIDTH || height > Image::MAX_HEIGHT, Ref<Image>(), "Clipboard bitmap has an invalid size.");

	uint64_t offset = header.biSize;
	uint32_t masks[4] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
	if (header.biCompression == BI_BITFIELDS) {
		if (header.biSize == sizeof(BITMAPINFOHEADER)) {
			// The three masks follow a plain 40-byte header.
			ERR_FAIL_COND_V_MSG(p_size < offset + 12, Ref<Image>(), "Clipboard bitmap is shorter than its bit-field masks.");
			offset += 12;
		}
		ERR_FAIL_COND_V_MSG(p_size < sizeof(BITMAPINFOHEADER) + 12, Ref<Image>(), "Clipboard bitmap is shorter than its bit-field masks.");
		for (int i = 0; i < 3; i++) {
			masks[i] = dib_read_u32(p_data + sizeof(BITMAPINFOHEADER) + i * 4);
		}
		masks[3] = header.biSize >= 56 ? dib_read_u32(p_data + 52) : 0;
	}
	offset += uint64_t(header.biClrUsed) * 4; // a colour table, unused above 8 bits
	uint64_t stride = ((uint64_t(width) * header.biBitCount + 31) / 32) * 4;
	ERR_FAIL_COND_V_MSG(offset > p_size || stride * uint64_t(height) > p_size - offset, Ref<Image>(), "Clipboard bitmap is shorter than its pixel rows.");

	Vector<uint8_t> pixels;
	pixels.resize(width * height * 4);
	uint8_t *w = pixels.ptrw();
	int bytes_per_pixel = header.biBitCount / 8;
	for (int64_t y = 0; y < height; y++) {
		int64_t source_row = header.biHeight > 0 ? height - 1 - y : y;
		const uint8_t *row = p_data + offset + stride * source_row;
		for (int64_t x = 0; x < width; x++) {
			const uint8_t *px = row + x * bytes_per_pixel;
			uint8_t *out = w + (y * width + x) * 4;
			if (header.biCompression == BI_BITFIELDS) {
				uint32_t value = dib_read_u32(px);
				out[0] = dib_channel(value, masks[0]);
				out[1] = dib_channel(value, masks[1]);
				out[2] = dib_channel(value, masks[2]);
				out[3] = masks[3] ? dib_channel(value, masks[3]) : 255;
			} else {
				out[0] = px[2];
				out[1] = px[1];
				out[2] = px[0];
				out[3] = header.biBitCount == 32 ? px[3] : 255;
			}
		}
	}
	return Image::create_from_data(int(width), int(height), false, Image::FORMAT_RGBA8, pixels);
}

void DisplayServerWindows::clipboard_set(const String &p_text) {
	MutexLock lock(window_lock);
	if (!windows.has(MAIN_WINDOW_ID)) {
		return;
	}
	String text = p_text.replace("\r\n", "\n").replace("\n", "\r\n");
	if (!OpenClipboard(hwnd_of(windows[MAIN_WINDOW_ID]))) {
		ERR_FAIL_MSG("Unable to open clipboard.");
	}
	EmptyClipboard();

	Char16String utf16 = text.utf16();
	size_t utf16_bytes = (size_t(utf16.length()) + 1) * sizeof(char16_t);
	HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, utf16_bytes);
	if (mem == nullptr) {
		CloseClipboard();
		ERR_FAIL_NULL_MSG(mem, "Unable to allocate memory for clipboard contents.");
	}
	char16_t *wide = static_cast<char16_t *>(GlobalLock(mem));
	if (utf16.length()) {
		memcpy(wide, utf16.get_data(), utf16.length() * sizeof(char16_t));
	}
	wide[utf16.length()] = 0;
	GlobalUnlock(mem);
	SetClipboardData(CF_UNICODETEXT, mem);

	CharString utf8 = text.utf8();
	mem = GlobalAlloc(GMEM_MOVEABLE, size_t(utf8.length()) + 1);
	if (mem == nullptr) {
		CloseClipboard();
		ERR_FAIL_NULL_MSG(mem, "Unable to allocate memory for clipboard contents.");
	}
	char *bytes = static_cast<char *>(GlobalLock(mem));
	if (utf8.length()) {
		memcpy(bytes, utf8.get_data(), utf8.length());
	}
	bytes[utf8.length()] = 0;
	GlobalUnlock(mem);
	SetClipboardData(CF_TEXT, mem);
	CloseClipboard();
}

String DisplayServerWindows::clipboard_get() const {
	MutexLock lock(window_lock);
	if (!windows.has(MAIN_WINDOW_ID)) {
		return String();
	}
	if (!OpenClipboard(hwnd_of(windows.at(MAIN_WINDOW_ID)))) {
		ERR_FAIL_V_MSG(String(), "Unable to open clipboard.");
	}
	String text;
	if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
		HGLOBAL mem = GetClipboardData(CF_UNICODETEXT);
		if (mem) {
			const char16_t *data = static_cast<const char16_t *>(GlobalLock(mem));
			size_t units = GlobalSize(mem) / sizeof(char16_t);
			if (data) {
				size_t length = 0;
				while (length < units && data[length]) {
					length++;
				}
				text = String::utf16(data, int(length));
				GlobalUnlock(mem);
			}
		}
	} else if (IsClipboardFormatAvailable(CF_TEXT)) {
		HGLOBAL mem = GetClipboardData(CF_TEXT);
		if (mem) {
			const char *data = static_cast<const char *>(GlobalLock(mem));
			size_t size = GlobalSize(mem);
			if (data) {
				// Bounded by the block: another program's text may lack its NUL.
				size_t length = strnlen(data, size);
				text = String::utf8(data, int(length));
				GlobalUnlock(mem);
			}
		}
	}
	CloseClipboard();
	return text;
}

Ref<Image> DisplayServerWindows::clipboard_get_image() const {
	if (!windows.has(last_focused_window)) {
		return Ref<Image>();
	}
	if (!OpenClipboard(hwnd_of(windows.at(last_focused_window)))) {
		ERR_FAIL_V_MSG(Ref<Image>(), "Unable to open clipboard.");
	}
	Ref<Image> image;
	UINT png_format = RegisterClipboardFormatA("PNG");
	if (png_format && IsClipboardFormatAvailable(png_format)) {
		HGLOBAL mem = GetClipboardData(png_format);
		if (mem) {
			size_t size = GlobalSize(mem);
			const uint8_t *data = static_cast<const uint8_t *>(GlobalLock(mem));
			if (data) {
				Vector<uint8_t> bytes;
				bytes.resize(int64_t(size));
				if (size) {
					memcpy(bytes.ptrw(), data, size);
				}
				image = Ref<Image>::instantiate();
				image->load_png_from_buffer(bytes);
				GlobalUnlock(mem);
			}
		}
	} else if (IsClipboardFormatAvailable(CF_DIB)) {
		HGLOBAL mem = GetClipboardData(CF_DIB);
		if (mem) {
			const uint8_t *data = static_cast<const uint8_t *>(GlobalLock(mem));
			if (data) {
				image = clipboard_dib_to_image(data, GlobalSize(mem));
				GlobalUnlock(mem);
			}
		}
	}
	CloseClipboard();
	return image;
}

bool DisplayServerWindows::clipboard_has() const {
	return IsClipboardFormatAvailable(CF_TEXT) || IsClipboardFormatAvailable(CF_UNICODETEXT) || IsClipboardFormatAvailable(CF_OEMTEXT);
}

bool DisplayServerWindows::clipboard_has_image() const {
	UINT png_format = RegisterClipboardFormatA("PNG");
	return (png_format && IsClipboardFormatAvailable(png_format)) || IsClipboardFormatAvailable(CF_DIB);
}
