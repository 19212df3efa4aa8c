// OpenType tag names and hex code boxes for characters no font can show.

#include "servers/text/text_server.h"

#include <cmath>

static TextServer::CanvasItemAddRect canvas_item_add_rect_hook = nullptr;

void TextServer::set_canvas_item_add_rect_hook(CanvasItemAddRect p_hook) {
	canvas_item_add_rect_hook = p_hook;
}

static void add_rect(const RID &p_canvas, const Rect2 &p_rect, const Color &p_color) {
	if (canvas_item_add_rect_hook != nullptr) {
		canvas_item_add_rect_hook(p_canvas, p_rect, p_color);
	}
}

int64_t TextServer::name_to_tag(const String &p_name) const {
	const CharString ascii = p_name.replace("custom_", "").ascii();
	if (ascii.length() == 0) {
		return 0;
	}
	uint8_t bytes[4] = {' ', ' ', ' ', ' '};
	for (int i = 0; i < 4 && i < ascii.length(); i++) {
		bytes[i] = uint8_t(ascii.get_data()[i]);
	}
	return (int64_t(bytes[0]) << 24) | (int64_t(bytes[1]) << 16) | (int64_t(bytes[2]) << 8) | int64_t(bytes[3]);
}

String TextServer::tag_to_name(int64_t p_tag) const {
	char bytes[4];
	int length = 0;
	for (int i = 0; i < 4; i++) {
		const char c = char((uint64_t(p_tag) >> (24 - 8 * i)) & 0xFF);
		if (c == 0) {
			break;
		}
		bytes[length++] = c;
	}
	String name = "custom_";
	name.append_latin1(bytes, length);
	return name;
}

// Box unit: one fifteenth of the font size, never below one pixel.
static int hex_box_unit(int64_t p_size) {
	return MAX(1, int(std::round(float(p_size) / 15.f)));
}

static int hex_box_columns(int64_t p_index) {
	return p_index < 0x100 ? 1 : (p_index < 0x10000 ? 2 : 3);
}

Vector2 TextServer::get_hex_code_box_size(int64_t p_size, int64_t p_index) const {
	const int unit = hex_box_unit(p_size);
	const int columns = hex_box_columns(p_index);
	return Vector2((columns * 4 + 4) * unit, 15 * unit);
}

void TextServer::_draw_hex_digit(const RID &p_canvas, int p_unit, const Vector2 &p_pos, int p_digit, const Color &p_color) {
	// Seven-segment masks: bit 6 top, 5 upper right, 4 lower right, 3 bottom,
	// 2 lower left, 1 upper left, 0 middle.
	static const uint8_t masks[16] = {0x7E, 0x30, 0x6D, 0x79, 0x33, 0x5B, 0x5F, 0x70, 0x7F, 0x7B, 0x77, 0x1F, 0x4E, 0x3D, 0x4F, 0x47};
	const real_t u = real_t(p_unit);
	const Rect2 bars[7] = {
	    Rect2(p_pos.x, p_pos.y + 2 * u, 3 * u, u),         // middle
	    Rect2(p_pos.x, p_pos.y, u, 3 * u),                 // upper left
	    Rect2(p_pos.x, p_pos.y + 2 * u, u, 3 * u),         // lower left
	    Rect2(p_pos.x, p_pos.y + 4 * u, 3 * u, u),         // bottom
	    Rect2(p_pos.x + 2 * u, p_pos.y + 2 * u, u, 3 * u), // lower right
	    Rect2(p_pos.x + 2 * u, p_pos.y, u, 3 * u),         // upper right
	    Rect2(p_pos.x, p_pos.y, 3 * u, u),                 // top
	};
	const uint8_t mask = masks[p_digit & 0xF];
	for (int bit = 6; bit >= 0; bit--) {
		if (mask & (1 << bit)) {
			add_rect(p_canvas, bars[bit], p_color);
		}
	}
}

void TextServer::draw_hex_code_box(const RID &p_canvas, int64_t p_size, const Vector2 &p_pos, int64_t p_index, const Color &p_color) const {
	if (p_index == 0) {
		return;
	}
	const int unit = hex_box_unit(p_size);
	const int columns = hex_box_columns(p_index);
	const real_t u = real_t(unit);
	const real_t frame_width = real_t((columns * 4 + 3) * unit);
	const real_t height = real_t(15 * unit);
	const real_t left = p_pos.x;
	const real_t top = p_pos.y - real_t(int64_t(double(height) * 0.85));

	add_rect(p_canvas, Rect2(left, top, u, height), p_color);
	add_rect(p_canvas, Rect2(left + frame_width - u, top, u, height), p_color);
	add_rect(p_canvas, Rect2(left, top, frame_width, u), p_color);
	add_rect(p_canvas, Rect2(left, top + height - u, frame_width, u), p_color);

	for (int row = 0; row < 2; row++) {
		for (int k = 0; k < columns; k++) {
			const int digit_index = (row == 0 ? 2 * columns - 1 : columns - 1) - k;
			const int digit = int((uint64_t(p_index) >> (4 * digit_index)) & 0xF);
			const Vector2 cell(left + real_t(2 + 4 * k) * u, top + real_t(row == 0 ? 2 : 8) * u);
			_draw_hex_digit(p_canvas, unit, cell, digit, p_color);
		}
	}
}
