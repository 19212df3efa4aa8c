#pragma once

// The interface through which the engine talks to the platform's window
// system. Exactly one display server exists while the engine runs; a
// platform server derives from this class and overrides what it supports.
// Every operation a platform leaves out answers with a fixed default (a
// warning or an error report and a neutral value), so a server that
// implements only the required operations still answers every call.
//
// The operation list, the enumerations and the script bindings come from
// scripts/gen_display_server.py.

#include "core/error/error_list.h"
#include "core/input/input_enums.h"
#include "core/math/color.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/vector3i.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/os/keyboard.h"
#include "core/templates/hash_map.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/bit_field.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

class AccessibilityDriver;
class Image;
class Resource;
class Texture2D;
class NativeMenu;
template <typename T>
class TypedArray;

class DisplayServer : public Object {
	VNCLASS(DisplayServer, Object);

public:
	typedef int WindowID;
	typedef int IndicatorID;

#include "servers/display/display_server_enums.gen.inc"

	// The creation registry: start-up picks a record by name and calls its
	// create function; the headless record stays last.
	typedef DisplayServer *(*CreateFunction)(const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Point2i *p_position, const Size2i &p_resolution, int p_screen, int p_context, int64_t p_parent_window, Error &r_error);
	typedef Vector<String> (*GetRenderingDriversFunction)();

	static constexpr int MAX_SERVERS = 64;

	struct DisplayServerCreate {
		const char *name;
		CreateFunction create_function;
		GetRenderingDriversFunction get_rendering_drivers_function;
	};

private:
	static DisplayServer *singleton;
	static DisplayServerCreate server_create_functions[MAX_SERVERS];
	static int server_create_count;
	static bool window_clear_color_override_enabled;
	static Color window_clear_color_override;

	HashMap<String, RID> native_menu_ids;
	Vector<ObjectID> additional_output_ids;
	Callable utterance_callbacks[TTS_UTTERANCE_MAX];

	static void _drop_window_events();
	RID _get_rid_from_name(NativeMenu *p_nmenu, const String &p_menu_root) const;

	static void _bind_methods_general();
	static void _bind_methods_screens();
	static void _bind_methods_windows();
	static void _bind_methods_accessibility();
	static void _bind_methods_input();
	static void _bind_constants();
	static void _bind_compatibility_methods();

	// The older script forms, without their last argument.
	Error _file_dialog_show_compat(const String &p_title, const String &p_current_directory, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const Callable &p_callback);
	Error _file_dialog_with_options_show_compat(const String &p_title, const String &p_current_directory, const String &p_root, const String &p_filename, bool p_show_hidden, FileDialogMode p_mode, const Vector<String> &p_filters, const TypedArray<Dictionary> &p_options, const Callable &p_callback);
	RID _accessibility_create_sub_text_edit_elements_compat(const RID &p_parent_rid, const RID &p_shaped_text, float p_min_height, int p_insert_pos);

protected:
	// Reached by the accessibility operations; a platform server sets it when
	// it creates a driver. Not owned.
	AccessibilityDriver *accessibility_driver = nullptr;
	// Seconds per frame cannot be known: reported for a screen without a rate.
	float refresh_rate_fallback = -1.0f;

	static void _bind_methods();

	// The image of a cursor resource (a texture or an image), checked and
	// decompressed; null when it cannot be used.
	static Ref<Image> _get_cursor_image_from_resource(const Ref<Resource> &p_cursor, const Vector2 &p_hotspot);

public:
	// Copied by start-up from its accessibility setting before the display
	// server is created.
	static int accessibility_mode;

	static DisplayServer *get_singleton() {
		return singleton;
	}

#include "servers/display/display_server_ops.gen.inc"

	void register_additional_output(Object *p_output);
	void unregister_additional_output(Object *p_output);
	bool has_additional_outputs() const {
		return additional_output_ids.size() > 0;
	}

	static void set_window_clear_color_override(bool p_enabled, const Color &p_color = Color());
	static bool get_window_clear_color(Color &r_color);

	static void register_create_function(const char *p_name, CreateFunction p_function, GetRenderingDriversFunction p_get_drivers);
	static int get_create_function_count();
	static const char *get_create_function_name(int p_index);
	static Vector<String> get_create_function_rendering_drivers(int p_index);
	static DisplayServer *create(int p_index, const String &p_rendering_driver, WindowMode p_mode, VSyncMode p_vsync_mode, uint32_t p_flags, const Point2i *p_position, const Size2i &p_resolution, int p_screen, int p_context, int64_t p_parent_window, Error &r_error);

	DisplayServer();
	~DisplayServer() override;
};
