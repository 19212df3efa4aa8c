// The pointer's shape: system cursors per shape, or custom images.

#include "platform/windows/display_server_windows.h"

#include "core/io/image.h"
#include "core/math/math_funcs.h"
#include "platform/windows/display_server_windows_native.h"

namespace {

const int SYSTEM_CURSORS[DisplayServer::CURSOR_MAX] = {32512, 32513, 32649, 32515, 32514, 32650, 32646, 32512, 32648, 32645, 32644, 32643, 32642, 32646, 32645, 32644, 32651};

uint32_t scaled(float p_component) {
	return uint32_t(CLAMP(Math::round(p_component * 255.0f), 0.0f, 255.0f));
}

} // namespace

void DisplayServerWindows::cursor_set_shape(CursorShape p_shape) {
	MutexLock lock(window_lock);
	ERR_FAIL_INDEX(p_shape, CURSOR_MAX);
	if (cursor_shape == p_shape) {
		return;
	}
	if (mouse_mode == MOUSE_MODE_VISIBLE || mouse_mode == MOUSE_MODE_CONFINED) {
		if (custom_cursor_sources.count(p_shape)) {
			SetCursor(static_cast<HCURSOR>(custom_cursors[p_shape]));
		} else {
			SetCursor(LoadCursorA(static_cast<HINSTANCE>(hinstance), reinterpret_cast<LPCSTR>(uintptr_t(SYSTEM_CURSORS[p_shape]))));
		}
	}
	cursor_shape = p_shape;
}

DisplayServer::CursorShape DisplayServerWindows::cursor_get_shape() const {
	return cursor_shape;
}

void DisplayServerWindows::cursor_set_custom_image(const Ref<Resource> &p_cursor, CursorShape p_shape, const Vector2 &p_hotspot) {
	MutexLock lock(window_lock);
	ERR_FAIL_INDEX(p_shape, CURSOR_MAX);
	auto reapply = [this]() {
		CursorShape shape = cursor_shape;
		cursor_shape = CURSOR_MAX;
		cursor_set_shape(shape);
	};
	if (p_cursor.is_null()) {
		if (custom_cursors[p_shape]) {
			DestroyIcon(static_cast<HICON>(custom_cursors[p_shape]));
			custom_cursors[p_shape] = nullptr;
		}
		custom_cursor_sources.erase(p_shape);
		reapply();
		return;
	}
	auto cached = custom_cursor_sources.find(p_shape);
	if (cached != custom_cursor_sources.end()) {
		if (cached->second[0] == Variant(p_cursor) && cached->second[1] == Variant(p_hotspot)) {
			cursor_set_shape(p_shape);
			return;
		}
		custom_cursor_sources.erase(cached);
	}
	Ref<Image> image = _get_cursor_image_from_resource(p_cursor, p_hotspot);
	ERR_FAIL_COND(image.is_null());
	int w = image->get_width();
	int h = image->get_height();
	BITMAPV5HEADER header = {};
	header.bV5Size = sizeof(header);
	header.bV5Width = w;
	header.bV5Height = -h;
	header.bV5Planes = 1;
	header.bV5BitCount = 32;
	header.bV5Compression = BI_BITFIELDS;
	header.bV5RedMask = 0x00FF0000;
	header.bV5GreenMask = 0x0000FF00;
	header.bV5BlueMask = 0x000000FF;
	header.bV5AlphaMask = 0xFF000000;
	HDC dc = GetDC(nullptr);
	void *bits = nullptr;
	HBITMAP color = CreateDIBSection(dc, &header, DIB_RGB_COLORS, &bits, nullptr, 0);
	HBITMAP mask = CreateBitmap(w, h, 1, 1, nullptr);
	ReleaseDC(nullptr, dc);
	bool fully_transparent = true;
	uint32_t *pixels = static_cast<uint32_t *>(bits);
	for (int k = 0; pixels && k < w * h; k++) {
		Color c = image->get_pixel(k % w, k / w);
		uint32_t a = scaled(c.a);
		pixels[k] = a << 24 | scaled(c.r) << 16 | scaled(c.g) << 8 | scaled(c.b);
		fully_transparent = fully_transparent && a == 0;
	}
	if (custom_cursors[p_shape]) {
		DestroyIcon(static_cast<HICON>(custom_cursors[p_shape]));
	}
	if (fully_transparent) {
		custom_cursors[p_shape] = nullptr;
	} else {
		ICONINFO info = {};
		info.fIcon = FALSE;
		info.xHotspot = DWORD(p_hotspot.x);
		info.yHotspot = DWORD(p_hotspot.y);
		info.hbmMask = mask;
		info.hbmColor = color;
		custom_cursors[p_shape] = CreateIconIndirect(&info);
	}
	// The cursor holds its own copy of the pixels.
	DeleteObject(color);
	DeleteObject(mask);
	Vector<Variant> source;
	source.push_back(p_cursor);
	source.push_back(p_hotspot);
	custom_cursor_sources[p_shape] = source;
	if (p_shape == cursor_shape && (mouse_mode == MOUSE_MODE_VISIBLE || mouse_mode == MOUSE_MODE_CONFINED)) {
		SetCursor(static_cast<HCURSOR>(custom_cursors[p_shape]));
	}
}
