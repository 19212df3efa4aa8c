#include "servers/display/display_server.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"
#include "core/variant/typed_array.h"
#include "servers/display/native_menu.h"
#include "tests/servers/display/minimal_display_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace test_display_server {

// Records the arguments each bound call delivered, in text form.
class ConvertingDisplayServer : public MinimalDisplayServer {
public:
	std::string last;
	void window_set_current_screen(int p_screen, WindowID) override { last = std::to_string(p_screen); }
	void enable_for_stealing_focus(int64_t p_pid) override { last = std::to_string(p_pid); }
	void cursor_set_shape(CursorShape p_shape) override { last = std::to_string(int(p_shape)); }
	void screen_set_keep_on(bool p_enable) override { last = p_enable ? "true" : "false"; }
	RID accessibility_create_sub_text_edit_elements(const RID &, const RID &, float p_min_height, int, bool) override {
		last = u8(String::num(p_min_height));
		return RID();
	}
	void accessibility_update_set_transform(const RID &, const Transform2D &p_transform) override { last = u8(Variant(p_transform).stringify()); }
	void cursor_set_custom_image(const Ref<Resource> &p_cursor, CursorShape, const Vector2 &) override { last = p_cursor.is_null() ? "null" : "resource"; }
	Error file_dialog_with_options_show(const String &, const String &, const String &, const String &, bool, FileDialogMode, const Vector<String> &, const TypedArray<Dictionary> &p_options, const Callable &, WindowID) override {
		last = std::to_string(int(p_options.get_typed_builtin())) + " " + std::to_string(p_options.size());
		return OK;
	}
};

class BindingConventionsTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_abstract_class<DisplayServer>();
		ClassDB::register_class<NativeMenu>();
	}
	static Variant call(Object *p_object, const char *p_class, const char *p_method, const std::vector<Variant> &p_args) {
		MethodBind *bind = ClassDB::get_method(p_class, p_method);
		EXPECT_NE(bind, nullptr) << p_method;
		std::vector<const Variant *> pointers;
		for (const Variant &v : p_args) {
			pointers.push_back(&v);
		}
		Callable::CallError err;
		const Variant result = bind->call(p_object, pointers.data(), int(pointers.size()), err);
		EXPECT_EQ(err.error, Callable::CallError::CALL_OK) << p_method;
		return result;
	}
};

TEST_F(BindingConventionsTest, ArgumentsConvertByTheirParameterType) {
	Object not_a_resource;
	const struct {
		const char *case_name;
		const char *method;
		std::vector<Variant> args;
		std::string expected;
	} cases[] = {
	    {"int cut to 32 bits", "window_set_current_screen", {int64_t(4294967297)}, "1"},
	    {"64-bit int kept", "enable_for_stealing_focus", {int64_t(4294967297)}, "4294967297"},
	    {"enum from a float", "cursor_set_shape", {3.9}, "3"},
	    {"enum from a String", "cursor_set_shape", {"2"}, "2"},
	    {"enum from a Color", "cursor_set_shape", {Color(1, 1, 1)}, "0"},
	    {"float from an empty String", "accessibility_create_sub_text_edit_elements", {RID(), RID(), ""}, "0.0"},
	    {"float from a String", "accessibility_create_sub_text_edit_elements", {RID(), RID(), "2.5"}, "2.5"},
	    {"bool from a non-empty String", "screen_set_keep_on", {"false"}, "true"},
	    {"Transform2D from a String", "accessibility_update_set_transform", {RID(), "x"}, u8(Variant(Transform2D()).stringify())},
	    {"resource from another object", "cursor_set_custom_image", {Variant(&not_a_resource)}, "null"},
	};
	ConvertingDisplayServer server;
	for (const auto &c : cases) {
		SCOPED_TRACE(c.case_name);
		server.last.clear();
		call(&server, "DisplayServer", c.method, c.args);
		EXPECT_EQ(server.last, c.expected);
	}

	// An object argument given an int arrives as null.
	ErrorCapture capture;
	call(&server, "DisplayServer", "register_additional_output", {5});
	EXPECT_FALSE(server.has_additional_outputs());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"p_object\" is null.");
}

TEST_F(BindingConventionsTest, NativeMenuGeneralCallsAnswerTypedNeutralValues) {
	NativeMenu menu;
	ErrorCapture capture;
	const Variant width = call(&menu, "NativeMenu", "get_minimum_width", {RID()});
	EXPECT_EQ(width.get_type(), Variant::FLOAT);
	EXPECT_EQ(double(width), 0.0);
	const Variant icon = call(&menu, "NativeMenu", "get_item_icon", {RID(), 0});
	EXPECT_EQ(icon.get_type(), Variant::OBJECT);
	EXPECT_EQ(icon.get_validated_object(), nullptr);
	EXPECT_EQ(call(&menu, "NativeMenu", "get_item_tag", {RID(), 0}).get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 3u);

	MethodBind *create = ClassDB::get_method("NativeMenu", "create_menu");
	EXPECT_EQ(create->get_return_info().type, Variant::RID);
	MethodBind *text = ClassDB::get_method("NativeMenu", "set_system_menu_text");
	EXPECT_EQ(text->get_return_info().type, Variant::NIL);
	EXPECT_EQ(text->get_return_info().usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_EQ(String(text->get_argument_info(0).class_name), "NativeMenu.SystemMenus");
	EXPECT_EQ(text->get_argument_info(1).type, Variant::STRING);
}

TEST(TypedArrayArgumentTest, AnUntypedArrayArrivesTypedToTheElementType) {
	Array untyped;
	untyped.push_back(Dictionary());
	untyped.push_back(Dictionary());
	const TypedArray<Dictionary> typed = MethodArgOf<const TypedArray<Dictionary> &>::from_variant(Variant(untyped));
	EXPECT_EQ(typed.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
	EXPECT_EQ(typed.size(), 2);
	EXPECT_EQ(untyped.get_typed_builtin(), uint32_t(Variant::NIL)); // the caller's array is not retyped
}

TEST(EnumInfoNameTest, QualifiedNamesBecomeDotted) {
	const struct {
		const char *qualified;
		const char *info;
	} cases[] = {
	    {"DisplayServer::WindowMode", "DisplayServer.WindowMode"},
	    {"HorizontalAlignment", "HorizontalAlignment"},
	    {"A::B::C", "B.C"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(enum_qualified_name_to_info_name(c.qualified), c.info) << c.qualified;
	}
	EXPECT_EQ(String(type_property_info<HorizontalAlignment>().class_name), "HorizontalAlignment");
}

} // namespace test_display_server
