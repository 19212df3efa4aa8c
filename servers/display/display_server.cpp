#include "servers/display/display_server.h"

#include "core/debugger/remote_debugger.h"
#include "core/input/input.h"
#include "core/io/image.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/variant/typed_array.h"
#include "scene/resources/texture.h"

// Reports of the defaults name this file wherever their bodies are generated.
static const char *const DISPLAY_SERVER_FILE = __FILE__;
#define DS_WARN(m_text) _report_text(FUNCTION_STR, DISPLAY_SERVER_FILE, __LINE__, m_text, false, ERR_HANDLER_WARNING)
#define DS_FAIL(m_condition, m_message) _report_msg(FUNCTION_STR, DISPLAY_SERVER_FILE, __LINE__, m_condition, m_message)

DisplayServer *DisplayServer::singleton = nullptr;
int DisplayServer::accessibility_mode = 0;
bool DisplayServer::window_clear_color_override_enabled = false;
Color DisplayServer::window_clear_color_override;

#include "servers/display/display_server_defaults.gen.inc"

// --- Input hooks: each reaches the display server current at the time of
// the call, and nothing once it is gone.

static void _input_set_mouse_mode(Input::MouseMode p_mode) {
	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds != nullptr) {
		ds->mouse_set_mode(DisplayServer::MouseMode(p_mode));
	}
}

static Input::MouseMode _input_get_mouse_mode() {
	DisplayServer *ds = DisplayServer::get_singleton();
	return ds != nullptr ? Input::MouseMode(ds->mouse_get_mode()) : Input::MOUSE_MODE_VISIBLE;
}

static void _input_warp(const Vector2 &p_position) {
	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds != nullptr) {
		ds->warp_mouse(Point2i(int(p_position.x), int(p_position.y)));
	}
}

static Input::CursorShape _input_get_current_cursor_shape() {
	DisplayServer *ds = DisplayServer::get_singleton();
	return ds != nullptr ? Input::CursorShape(ds->cursor_get_shape()) : Input::CURSOR_ARROW;
}

static void _input_set_custom_mouse_cursor(const Ref<Resource> &p_image, Input::CursorShape p_shape, const Vector2 &p_hotspot) {
	DisplayServer *ds = DisplayServer::get_singleton();
	if (ds != nullptr) {
		ds->cursor_set_custom_image(p_image, DisplayServer::CursorShape(p_shape), p_hotspot);
	}
}

void DisplayServer::_drop_window_events() {
	if (singleton) {
		singleton->force_process_and_drop_events();
	}
}

// --- Speech.

Vector<String> DisplayServer::tts_get_voices_for_language(const String &p_language) const {
	Vector<String> ids;
	TypedArray<Dictionary> voices = tts_get_voices();
	for (int i = 0; i < voices.size(); i++) {
		const Dictionary voice = voices[i];
		if (!voice.has("id") || !voice.has("language")) {
			continue;
		}
		if (String(voice["language"]).begins_with(p_language)) {
			ids.push_back(String(voice["id"]));
		}
	}
	return ids;
}

void DisplayServer::tts_set_utterance_callback(TTSUtteranceEvent p_event, const Callable &p_callable) {
	ERR_FAIL_INDEX(p_event, DisplayServer::TTS_UTTERANCE_MAX);
	utterance_callbacks[p_event] = p_callable;
}

void DisplayServer::tts_post_utterance_event(TTSUtteranceEvent p_event, int64_t p_id, int p_pos) {
	ERR_FAIL_INDEX(p_event, DisplayServer::TTS_UTTERANCE_MAX);
	const Callable &callback = utterance_callbacks[p_event];
	if (!callback.is_valid()) {
		return;
	}
	// May come from the speech system's thread: never called synchronously.
	const Variant id = p_id;
	const Variant position = int64_t(p_pos);
	if (p_event == TTS_UTTERANCE_BOUNDARY) {
		const Variant *args[2] = {&position, &id};
		MessageQueue::get_current_queue()->push_callablep(callback, args, 2, true);
	} else {
		const Variant *args[1] = {&id};
		MessageQueue::get_current_queue()->push_callablep(callback, args, 1, true);
	}
}

// --- Clipboard and screens, built on the interface so an override of the
// underlying getter is honoured.

bool DisplayServer::clipboard_has() const {
	return !clipboard_get().is_empty();
}

bool DisplayServer::clipboard_has_image() const {
	return clipboard_get_image().is_valid();
}

Rect2i DisplayServer::get_display_safe_area() const {
	return screen_get_usable_rect(SCREEN_OF_MAIN_WINDOW);
}

int DisplayServer::get_keyboard_focus_screen() const {
	return get_primary_screen();
}

int DisplayServer::get_screen_from_rect(const Rect2 &p_rect) const {
	if (get_screen_count() < 1) {
		return -1;
	}
	const Rect2i rect(int(p_rect.position.x), int(p_rect.position.y), int(p_rect.size.x), int(p_rect.size.y));
	int best_area = 0;
	int best_screen = -1;
	for (int i = 0; i < get_screen_count(); i++) {
		const Rect2i screen(screen_get_position(i), screen_get_size(i));
		int width = 0;
		int height = 0;
		const bool overlap = rect.position.x + rect.size.x > screen.position.x && screen.position.x + screen.size.x > rect.position.x &&
		                     rect.position.y + rect.size.y > screen.position.y && screen.position.y + screen.size.y > rect.position.y;
		if (overlap) {
			width = MIN(rect.position.x + rect.size.x, screen.position.x + screen.size.x) - MAX(rect.position.x, screen.position.x);
			height = MIN(rect.position.y + rect.size.y, screen.position.y + screen.size.y) - MAX(rect.position.y, screen.position.y);
		}
		const int area = int(float(width) * float(height));
		if (area > best_area) {
			best_area = area;
			best_screen = i;
		}
	}
	return best_screen;
}

float DisplayServer::screen_get_max_scale() const {
	float scale = 1.0f;
	for (int i = 0; i < get_screen_count(); i++) {
		scale = MAX(scale, screen_get_scale(i));
	}
	return scale;
}

bool DisplayServer::is_touchscreen_available() const {
	return Input::get_singleton() != nullptr && Input::get_singleton()->is_emulating_touch_from_mouse();
}

float DisplayServer::window_get_scale(WindowID p_window) const {
	return screen_get_scale(window_get_current_screen(p_window));
}

// --- Additional outputs and the window clear colour.

void DisplayServer::register_additional_output(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	const ObjectID id = p_object->get_instance_id();
	if (additional_output_ids.find(id) < 0) {
		additional_output_ids.push_back(id);
	}
}

void DisplayServer::unregister_additional_output(Object *p_object) {
	ERR_FAIL_NULL(p_object);
	const int64_t index = additional_output_ids.find(p_object->get_instance_id());
	if (index >= 0) {
		additional_output_ids.remove_at(index);
	}
}

void DisplayServer::set_window_clear_color_override(bool p_enabled, const Color &p_color) {
	window_clear_color_override_enabled = p_enabled;
	window_clear_color_override = p_color;
}

bool DisplayServer::get_window_clear_color(Color &r_color) {
	if (window_clear_color_override_enabled) {
		r_color = window_clear_color_override;
		return true;
	}
	// The rendering server's default clear colour takes over once it exists.
	return false;
}

// --- Cursor images.

Ref<Image> DisplayServer::_get_cursor_image_from_resource(const Ref<Resource> &p_cursor, const Vector2 &p_hotspot) {
	Ref<Image> image;
	ERR_FAIL_COND_V_MSG(p_hotspot.x < 0 || p_hotspot.y < 0, image, "Hotspot outside cursor image.");

	Ref<Texture2D> texture;
	texture.reference_ptr(p_cursor.ptr());
	if (texture.is_valid()) {
		image = texture->get_image();
	} else {
		image.reference_ptr(p_cursor.ptr());
	}
	ERR_FAIL_COND_V(image.is_null(), image);

	const struct {
		int width;
		int height;
	} image_size = {image->get_width(), image->get_height()};
	ERR_FAIL_COND_V_MSG(p_hotspot.x > image_size.width || p_hotspot.y > image_size.height, image, "Hotspot outside cursor image.");
	ERR_FAIL_COND_V_MSG(image_size.width > 256 || image_size.height > 256, image, "Cursor image too big. Max supported size is 256x256.");

	if (image->get_format() >= Image::FORMAT_DXT1 && image->get_format() <= Image::FORMAT_ASTC_8x8_HDR) {
		// The caller's image stays compressed: decompress a copy.
		Ref<Image> copy;
		copy.reference_ptr(image->duplicate(true).ptr());
		const Error err = copy->decompress();
		ERR_FAIL_COND_V_MSG(err != OK, Ref<Image>(), "Couldn't decompress VRAM-compressed custom mouse cursor image. Switch to a lossless compression mode in the Import dock.");
		return copy;
	}
	return image;
}

// --- Script API.

Error DisplayServer::_file_dialog_show_compat(const String &p_title, const String &p_current_directory, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const Callable &p_callback) {
	return file_dialog_show(p_title, p_current_directory, p_filename, p_show_hidden, p_mode, p_filters, p_callback, MAIN_WINDOW_ID);
}

Error DisplayServer::_file_dialog_with_options_show_compat(const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const TypedArray<Dictionary> &p_options, const Callable &p_callback) {
	return file_dialog_with_options_show(p_title, p_current_directory, p_root, p_filename, p_show_hidden, p_mode, p_filters, p_options, p_callback, MAIN_WINDOW_ID);
}

RID DisplayServer::_accessibility_create_sub_text_edit_elements_compat(const RID &p_parent_rid, const RID &p_shaped_text, float p_min_height, int p_insert_pos) {
	return accessibility_create_sub_text_edit_elements(p_parent_rid, p_shaped_text, p_min_height, p_insert_pos, false);
}

void DisplayServer::_bind_compatibility_methods() {
	ClassDB::bind_compatibility_method(D_METHOD("file_dialog_show"), &DisplayServer::_file_dialog_show_compat);
	ClassDB::bind_compatibility_method(D_METHOD("file_dialog_with_options_show"), &DisplayServer::_file_dialog_with_options_show_compat);
	ClassDB::bind_compatibility_method(D_METHOD("accessibility_create_sub_text_edit_elements"), &DisplayServer::_accessibility_create_sub_text_edit_elements_compat, -1);
}

void DisplayServer::_bind_methods() {
	_bind_methods_general();
	_bind_methods_screens();
	_bind_methods_windows();
	_bind_methods_accessibility();
	_bind_methods_input();
	_bind_constants();
	_bind_compatibility_methods();
}

// --- Lifetime.

DisplayServer::DisplayServer() {
	singleton = this;
	RemoteDebugger::set_drop_window_events_func(&DisplayServer::_drop_window_events);
	Input::mouse_mode_setter = &_input_set_mouse_mode;
	Input::mouse_mode_getter = &_input_get_mouse_mode;
	Input::mouse_warper = &_input_warp;
	Input::cursor_shape_getter = &_input_get_current_cursor_shape;
	Input::custom_cursor_setter = &_input_set_custom_mouse_cursor;
}

DisplayServer::~DisplayServer() {
	// A second server dying must not leave the engine without the live one.
	if (singleton == this) {
		singleton = nullptr;
		RemoteDebugger::set_drop_window_events_func(nullptr);
	}
}
