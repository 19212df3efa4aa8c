#include "servers/display/display_server.h"

#include "core/object/class_db.h"
#include "core/string/vformat.h"
#include "core/variant/typed_array.h"
#include "servers/display/native_menu.h"
#include "tests/servers/display/minimal_display_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace test_display_server {

// Records what the bound calls deliver to the interface.
class ScriptedDisplayServer : public MinimalDisplayServer {
public:
	mutable std::vector<std::string> calls;
	mutable int feature_calls = 0;
	bool has_feature(Feature p_feature) const override {
		feature_calls++;
		return p_feature == FEATURE_MOUSE;
	}
	void tts_speak(const String &p_text, const String &p_voice, int p_volume, float p_pitch, float p_rate, int64_t p_id, bool p_interrupt) override {
		calls.push_back(u8(vformat("tts_speak %s %s %d %.2f %.2f %d %s", p_text, p_voice, p_volume, p_pitch, p_rate, p_id, p_interrupt ? "true" : "false")));
	}
	void virtual_keyboard_show(const String &p_text, const Rect2 &p_rect, VirtualKeyboardType p_type, int p_max, int p_start, int p_end) override {
		calls.push_back(u8(vformat("vk %s %s %d %d %d %d", p_text, Variant(p_rect), int(p_type), p_max, p_start, p_end)));
	}
	void cursor_set_custom_image(const Ref<Resource> &p_cursor, CursorShape p_shape, const Vector2 &p_hotspot) override {
		calls.push_back(u8(vformat("cursor %s %d %s", p_cursor.is_null() ? "null" : "set", int(p_shape), Variant(p_hotspot))));
	}
	Error file_dialog_show(const String &p_title, const String &, const String &, bool, FileDialogMode p_mode, const Vector<String> &, const Callable &, WindowID p_window) override {
		calls.push_back(u8(vformat("file %s %d %d", p_title, int(p_mode), p_window)));
		return OK;
	}
	void window_set_title(const String &p_title, WindowID p_window) override {
		calls.push_back(u8(vformat("title %s %d", p_title, p_window)));
	}
	Size2i screen_get_size(int p_screen) const override {
		calls.push_back(u8(vformat("size %d", p_screen)));
		return Size2i();
	}
	void tts_post_utterance_event(TTSUtteranceEvent p_event, int64_t p_id, int p_pos) override {
		calls.push_back(u8(vformat("post %d %d %d", int(p_event), p_id, p_pos)));
	}
	RID accessibility_create_sub_text_edit_elements(const RID &, const RID &, float p_height, int p_pos, bool p_last) override {
		calls.push_back(u8(vformat("text_edit %.1f %d %s", p_height, p_pos, p_last ? "true" : "false")));
		return RID();
	}
};

class DisplayServerBindingsTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<DisplayServer>();
		ClassDB::register_class<NativeMenu>();
	}

	Variant call(Object *p_object, const char *p_class, const char *p_method, std::vector<Variant> p_args, Callable::CallError &r_error) {
		MethodBind *bind = ClassDB::get_method(p_class, p_method);
		EXPECT_NE(bind, nullptr) << p_method;
		if (bind == nullptr) {
			return Variant();
		}
		std::vector<const Variant *> pointers;
		for (const Variant &v : p_args) {
			pointers.push_back(&v);
		}
		return bind->call(p_object, pointers.data(), int(pointers.size()), r_error);
	}

	std::vector<std::string> method_names(const char *p_class) {
		List<MethodInfo> methods;
		ClassDB::get_method_list(p_class, &methods, true);
		std::vector<std::string> names;
		for (const MethodInfo &info : methods) {
			names.push_back(u8(info.name));
		}
		return names;
	}
};

static size_t index_of(const std::vector<std::string> &p_names, const std::string &p_name) {
	for (size_t i = 0; i < p_names.size(); i++) {
		if (p_names[i] == p_name) {
			return i;
		}
	}
	return SIZE_MAX;
}

TEST_F(DisplayServerBindingsTest, ConstantsAndEnumerationsAreRegisteredInOrder) {
	List<String> constants;
	ClassDB::get_integer_constant_list("DisplayServer", &constants, true);
	std::vector<std::string> names;
	for (const String &c : constants) {
		names.push_back(u8(c));
	}
	ASSERT_EQ(names.size(), 231u);
	const size_t max = index_of(names, "MOUSE_MODE_MAX");
	ASSERT_NE(max, SIZE_MAX);
	const std::vector<std::string> between(names.begin() + max + 1, names.begin() + max + 9);
	EXPECT_EQ(between, (std::vector<std::string>{"INVALID_SCREEN", "SCREEN_WITH_MOUSE_FOCUS", "SCREEN_WITH_KEYBOARD_FOCUS", "SCREEN_PRIMARY", "SCREEN_OF_MAIN_WINDOW", "MAIN_WINDOW_ID", "INVALID_WINDOW_ID", "INVALID_INDICATOR_ID"}));
	EXPECT_EQ(names[max + 9], "SCREEN_LANDSCAPE");

	List<StringName> enums;
	ClassDB::get_enum_list("DisplayServer", &enums, true);
	ASSERT_EQ(enums.size(), 20);
	EXPECT_EQ(String(enums.front()->get()), "Feature");
	EXPECT_EQ(String(enums.back()->get()), "TTSUtteranceEvent");
	for (const StringName &e : enums) {
		EXPECT_FALSE(ClassDB::is_enum_bitfield("DisplayServer", e, true)) << u8(e);
	}

	List<StringName> feature;
	ClassDB::get_enum_constants("DisplayServer", "Feature", &feature, true);
	EXPECT_EQ(feature.size(), 34);
	EXPECT_EQ(String(feature.back()->get()), "FEATURE_ACCESSIBILITY_SCREEN_READER");
	for (const StringName &f : feature) {
		EXPECT_NE(ClassDB::get_integer_constant("DisplayServer", f), 17) << u8(f);
	}

	const struct {
		const char *name;
		bool exists;
		int64_t value;
	} values[] = {
	    {"FEATURE_SWAP_BUFFERS", true, 16},
	    {"FEATURE_CLIPBOARD_PRIMARY", true, 18},
	    {"FEATURE_ACCESSIBILITY_SCREEN_READER", true, 34},
	    {"MOUSE_MODE_MAX", true, 5},
	    {"CURSOR_MAX", true, 17},
	    {"WINDOW_FLAG_MAX", true, 13},
	    {"WINDOW_EDGE_MAX", true, 8},
	    {"TTS_UTTERANCE_MAX", false, 0},
	    {"INVALID_SCREEN", true, -1},
	    {"SCREEN_WITH_MOUSE_FOCUS", true, -4},
	    {"SCREEN_OF_MAIN_WINDOW", true, -1},
	    {"INVALID_WINDOW_ID", true, -1},
	    {"INVALID_INDICATOR_ID", true, -1},
	    {"MAIN_WINDOW_ID", true, 0},
	    {"ROLE_TOOLTIP", true, 45},
	    {"ACTION_CUSTOM", true, 22},
	    {"EGL_CONFIG", true, 5},
	    {"TTS_UTTERANCE_BOUNDARY", true, 3},
	};
	for (const auto &v : values) {
		SCOPED_TRACE(v.name);
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("DisplayServer", v.name, &found), v.value);
		EXPECT_EQ(found, v.exists);
	}
	EXPECT_EQ(String(ClassDB::get_integer_constant_enum("DisplayServer", "MAIN_WINDOW_ID", true)), "");
	EXPECT_EQ(String(ClassDB::get_integer_constant_enum("DisplayServer", "WINDOW_FLAG_MAX", true)), "WindowFlags");
}

TEST_F(DisplayServerBindingsTest, MethodsAreRegisteredInTheirGroupsOrder) {
	const std::vector<std::string> names = method_names("DisplayServer");
	const struct {
		const char *before;
		const char *after;
	} orders[] = {
	    {"has_feature", "get_name"},
	    {"global_menu_set_item_hover_callbacks", "global_menu_set_item_key_callback"},
	    {"set_system_theme_change_callback", "mouse_set_mode"},
	    {"screen_get_scale", "is_touchscreen_available"},
	    {"is_touchscreen_available", "screen_get_max_scale"},
	    {"get_window_list", "get_window_at_screen_position"},
	    {"get_window_at_screen_position", "window_get_native_handle"},
	    {"window_can_draw", "window_set_transient"},
	    {"window_start_resize", "window_set_color"},
	    {"window_set_color", "accessibility_should_increase_contrast"},
	    {"accessibility_set_window_rect", "accessibility_set_window_focused"},
	    {"accessibility_set_window_focused", "accessibility_update_set_focus"},
	    {"accessibility_update_set_foreground_color", "ime_get_selection"},
	    {"delete_status_indicator", "tablet_get_driver_count"},
	    {"unregister_additional_output", "has_additional_outputs"},
	};
	for (const auto &o : orders) {
		SCOPED_TRACE(std::string(o.before) + " < " + o.after);
		const size_t before = index_of(names, o.before);
		const size_t after = index_of(names, o.after);
		ASSERT_NE(before, SIZE_MAX);
		ASSERT_NE(after, SIZE_MAX);
		EXPECT_EQ(before + 1, after);
		EXPECT_LT(ClassDB::get_method("DisplayServer", o.before)->get_method_id(), ClassDB::get_method("DisplayServer", o.after)->get_method_id());
	}
	// Internal operations have no binding; the underscored forms stand for theirs.
	for (const char *name : {"create_sub_window", "show_window", "delete_sub_window", "window_attach_instance_id", "mouse_set_mode_override", "accessibility_update_if_active", "tts_post_utterance_event", "swap_buffers", "embed_process"}) {
		EXPECT_EQ(index_of(names, name), SIZE_MAX) << name;
	}
	EXPECT_NE(index_of(names, "_accessibility_update_if_active"), SIZE_MAX);
	EXPECT_NE(index_of(names, "_tts_post_utterance_event"), SIZE_MAX);
	EXPECT_EQ(names.front(), "has_feature");
	EXPECT_EQ(names.back(), "has_additional_outputs");
}

TEST_F(DisplayServerBindingsTest, PublishedTypeInformation) {
	const auto arg = [](const char *p_method, int p_index) {
		const MethodBind *bind = ClassDB::get_method("DisplayServer", p_method);
		return p_index < 0 ? bind->get_return_info() : bind->get_argument_info(p_index);
	};
	const struct {
		const char *name;
		PropertyInfo info;
		Variant::Type type;
		const char *class_name;
		int hint;
		const char *hint_string;
		uint32_t usage;
	} cases[] = {
	    {"has_feature arg", arg("has_feature", 0), Variant::INT, "DisplayServer.Feature", PROPERTY_HINT_NONE, "", 65542},
	    {"has_feature result", arg("has_feature", -1), Variant::BOOL, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT},
	    {"accelerator result", arg("global_menu_get_item_accelerator", -1), Variant::INT, "Key", PROPERTY_HINT_NONE, "", 65542},
	    {"voices result", arg("tts_get_voices", -1), Variant::ARRAY, "", PROPERTY_HINT_ARRAY_TYPE, "Dictionary", PROPERTY_USAGE_DEFAULT},
	    {"menu tag", arg("global_menu_add_item", 4), Variant::NIL, "", PROPERTY_HINT_NONE, "", 131078},
	    {"button state", arg("mouse_get_button_state", -1), Variant::INT, "MouseButtonMask", PROPERTY_HINT_NONE, "", 518},
	    {"cutouts", arg("get_display_cutouts", -1), Variant::ARRAY, "", PROPERTY_HINT_ARRAY_TYPE, "Rect2", PROPERTY_USAGE_DEFAULT},
	    {"clipboard image", arg("clipboard_get_image", -1), Variant::OBJECT, "Image", PROPERTY_HINT_RESOURCE_TYPE, "Image", PROPERTY_USAGE_DEFAULT},
	    {"menu icon", arg("global_menu_add_icon_item", 1), Variant::OBJECT, "Texture2D", PROPERTY_HINT_RESOURCE_TYPE, "Texture2D", PROPERTY_USAGE_DEFAULT},
	    {"handle type", arg("window_get_native_handle", 0), Variant::INT, "DisplayServer.HandleType", PROPERTY_HINT_NONE, "", 65542},
	    {"native handle", arg("window_get_native_handle", -1), Variant::INT, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT},
	    {"window flag", arg("window_set_flag", 0), Variant::INT, "DisplayServer.WindowFlags", PROPERTY_HINT_NONE, "", 65542},
	    {"attached instance", arg("window_get_attached_instance_id", -1), Variant::INT, "", PROPERTY_HINT_INT_IS_OBJECTID, "", PROPERTY_USAGE_DEFAULT},
	    {"window list", arg("get_window_list", -1), Variant::PACKED_INT32_ARRAY, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT},
	    {"text align", arg("accessibility_update_set_text_align", 1), Variant::INT, "HorizontalAlignment", PROPERTY_HINT_NONE, "", 65542},
	    {"dialog error", arg("dialog_show", -1), Variant::INT, "Error", PROPERTY_HINT_NONE, "", 65542},
	    {"output object", arg("register_additional_output", 0), Variant::OBJECT, "Object", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.name);
		EXPECT_EQ(c.info.type, c.type);
		EXPECT_EQ(String(c.info.class_name), c.class_name);
		EXPECT_EQ(int(c.info.hint), c.hint);
		EXPECT_EQ(c.info.hint_string, c.hint_string);
		EXPECT_EQ(c.info.usage, c.usage);
		EXPECT_EQ(String(c.info.name), "");
	}
	const struct {
		const char *name;
		bool is_const;
	} consts[] = {
	    {"beep", true},
	    {"show_emoji_and_symbol_picker", true},
	    {"get_swap_cancel_ok", false},
	    {"color_picker", false},
	    {"has_additional_outputs", true},
	    {"accessibility_has_element", true},
	    {"accessibility_get_window_root", true},
	    {"accessibility_free_element", false},
	    {"global_menu_get_item_count", true},
	    {"window_set_title", false},
	};
	for (const auto &c : consts) {
		EXPECT_EQ(ClassDB::get_method("DisplayServer", c.name)->is_const(), c.is_const) << c.name;
	}
}

TEST_F(DisplayServerBindingsTest, ScriptCallsFillDefaultsAndRefuseTooFewArguments) {
	ScriptedDisplayServer server;
	Callable::CallError err;

	EXPECT_EQ(call(&server, "DisplayServer", "has_feature", {}, err), Variant());
	EXPECT_EQ(err.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(server.feature_calls, 0);
	EXPECT_EQ(call(&server, "DisplayServer", "has_feature", {int(DisplayServer::FEATURE_MOUSE), 1, 2}, err), Variant(true));
	EXPECT_EQ(err.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(server.feature_calls, 1);

	const struct {
		const char *method;
		std::vector<Variant> args;
		const char *expected; // null: refused with too few arguments
	} cases[] = {
	    {"tts_speak", {"hello", "v1"}, "tts_speak hello v1 50 1.00 1.00 0 false"},
	    {"tts_speak", {"hello"}, nullptr},
	    {"virtual_keyboard_show", {"abc"}, "vk abc [P: (0.0, 0.0), S: (0.0, 0.0)] 0 -1 -1 -1"},
	    {"cursor_set_custom_image", {Variant()}, "cursor null 0 (0.0, 0.0)"},
	    {"file_dialog_show", {"t", "", "", false, 4, Vector<String>(), Callable()}, "file t 4 0"},
	    {"window_set_title", {"main"}, "title main 0"},
	    {"window_set_title", {"third", 3}, "title third 3"},
	    {"screen_get_size", {}, "size -1"},
	    {"screen_get_size", {-2}, "size -2"},
	    {"_tts_post_utterance_event", {1, 7, 12}, "post 1 7 12"},
	    {"accessibility_create_sub_text_edit_elements", {RID(), RID(), 2.5}, "text_edit 2.5 -1 false"},
	    {"accessibility_create_sub_text_edit_elements", {RID(), RID(), 2.5, 4, true}, "text_edit 2.5 4 true"},
	    {"window_get_popup_safe_rect", {}, nullptr},
	    {"window_set_popup_safe_rect", {Rect2i()}, nullptr},
	    {"window_set_transient", {1}, nullptr},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.method);
		server.calls.clear();
		call(&server, "DisplayServer", c.method, c.args, err);
		if (c.expected == nullptr) {
			EXPECT_EQ(err.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
			EXPECT_TRUE(server.calls.empty());
			continue;
		}
		EXPECT_EQ(err.error, Callable::CallError::CALL_OK);
		ASSERT_EQ(server.calls.size(), 1u);
		EXPECT_EQ(server.calls[0], c.expected);
	}
}

TEST_F(DisplayServerBindingsTest, AdditionalOutputsThroughScripts) {
	ScriptedDisplayServer server;
	Object output;
	Callable::CallError err;
	call(&server, "DisplayServer", "register_additional_output", {Variant(&output)}, err);
	EXPECT_EQ(call(&server, "DisplayServer", "has_additional_outputs", {}, err), Variant(true));
	call(&server, "DisplayServer", "unregister_additional_output", {Variant(&output)}, err);
	EXPECT_EQ(call(&server, "DisplayServer", "has_additional_outputs", {}, err), Variant(false));
}

} // namespace test_display_server
