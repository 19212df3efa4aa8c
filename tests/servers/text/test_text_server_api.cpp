#include "servers/text/text_server_dummy.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "tests/servers/text/fake_text_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_text_server_api {

std::vector<std::string> method_names(const StringName &p_class) {
	List<MethodInfo> methods;
	ClassDB::get_method_list(p_class, &methods, true);
	std::vector<std::string> names;
	for (const MethodInfo &m : methods) {
		names.push_back(u8(String(m.name)));
	}
	return names;
}

TEST(TextServerScriptApiTest, MethodsAreBoundInInterfaceOrder) {
	ClassDB::register_class<TextServerDummy>();
	const std::vector<std::string> names = method_names("TextServer");
	ASSERT_EQ(names.size(), 237u);
	const std::vector<std::string> head(names.begin(), names.begin() + 15);
	EXPECT_EQ(head, (std::vector<std::string>{"has_feature", "get_name", "get_features", "load_support_data", "get_support_data_filename", "get_support_data_info", "save_support_data", "get_support_data", "is_locale_using_support_data", "is_locale_right_to_left", "name_to_tag", "tag_to_name", "has", "free_rid", "create_font"}));
	EXPECT_EQ(names.back(), "parse_structured_text");
	auto after = [&](const char *p_name) {
		auto it = std::find(names.begin(), names.end(), p_name);
		return it == names.end() || it + 1 == names.end() ? std::string() : *(it + 1);
	};
	EXPECT_EQ(after("shaped_text_draw_outline"), "shaped_text_get_dominant_direction_in_range");
	EXPECT_EQ(after("shaped_text_is_ready"), "shaped_text_has_visible_chars");
	EXPECT_EQ(after("shaped_text_get_glyphs"), "shaped_text_sort_logical");
	EXPECT_EQ(after("shaped_text_sort_logical"), "shaped_text_get_glyph_count");
	EXPECT_EQ(after("shaped_text_get_underline_thickness"), "shaped_text_get_carets");
	for (const char *absent : {"font_set_data_ptr", "reference_oversampling_level", "unreference_oversampling_level", "shaped_text_update_breaks", "shaped_text_update_justification_ops", "cleanup"}) {
		EXPECT_EQ(std::count(names.begin(), names.end(), absent), 0) << absent;
	}
}

TEST(TextServerScriptApiTest, DefaultsKeepTheirVariantTypes) {
	ClassDB::register_class<TextServerDummy>();
	MethodBind *draw = ClassDB::get_method("TextServer", "shaped_text_draw");
	ASSERT_NE(draw, nullptr);
	ASSERT_EQ(draw->get_default_argument_count(), 4);
	EXPECT_EQ(draw->get_default_arguments()[0].get_type(), Variant::INT);
	EXPECT_EQ(int64_t(draw->get_default_arguments()[0]), -1);
	EXPECT_EQ(draw->get_default_arguments()[2], Variant(Color(1, 1, 1, 1)));
	MethodBind *words = ClassDB::get_method("TextServer", "shaped_text_get_word_breaks");
	ASSERT_NE(words, nullptr);
	ASSERT_EQ(words->get_default_argument_count(), 2);
	EXPECT_EQ(int64_t(words->get_default_arguments()[0]), 264);
	EXPECT_EQ(int64_t(words->get_default_arguments()[1]), 4);
	MethodBind *add = ClassDB::get_method("TextServer", "shaped_text_add_object");
	ASSERT_NE(add, nullptr);
	EXPECT_EQ(int64_t(add->get_default_arguments()[0]), 5);
	EXPECT_EQ(ClassDB::get_method("TextServer", "font_get_weight")->get_default_argument_count(), 0);
}

TEST(TextServerScriptApiTest, EnumConstantsCarryTheirScriptNames) {
	ClassDB::register_class<TextServerDummy>();
	List<String> constants;
	ClassDB::get_integer_constant_list("TextServer", &constants, true);
	EXPECT_EQ(constants.size(), 115);
	struct Case {
		const char *name;
		int64_t value;
		const char *enum_name;
	};
	const Case cases[] = {
	    {"GRAPHEME_IS_SOFT_HYPHEN", 8192, "GraphemeFlag"},
	    {"SUBPIXEL_POSITIONING_ONE_HALF_MAX_SIZE", 20, "SubpixelPositioning"},
	    {"CONTOUR_CURVE_TAG_ON", 1, "ContourPointTag"},
	    {"STRUCTURED_TEXT_VNSCRIPT", 5, "StructuredTextParser"},
	    {"FONT_LCD_SUBPIXEL_LAYOUT_MAX", 5, "FontLCDSubpixelLayout"},
	};
	for (const Case &c : cases) {
		bool found = false;
		EXPECT_EQ(ClassDB::get_integer_constant("TextServer", c.name, &found), c.value) << c.name;
		EXPECT_TRUE(found) << c.name;
		EXPECT_EQ(ClassDB::get_integer_constant_enum("TextServer", c.name, true), StringName(c.enum_name)) << c.name;
	}
}

TEST(TextServerScriptApiTest, GlyphsAndCaretsReachScriptsAsDictionaries) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	ts->set_text("ab");
	ts->glyphs.write[0].repeat = 3;
	ts->glyphs.write[0].advance = 5;
	ts->glyphs.write[0].flags = TextServer::GRAPHEME_IS_SOFT_HYPHEN | TextServer::GRAPHEME_IS_BREAK_SOFT;
	Callable::CallError ce;
	const Variant shaped = RID();
	const Variant *args[1] = {&shaped};
	const Array glyphs = ts->callp("shaped_text_get_glyphs", args, 1, ce);
	ASSERT_EQ(glyphs.size(), 2);
	const Dictionary first = glyphs[0];
	const Array keys = first.keys();
	std::vector<std::string> key_names;
	for (const Variant &k : keys) {
		key_names.push_back(u8(String(k)));
	}
	EXPECT_EQ(key_names, (std::vector<std::string>{"start", "end", "repeat", "count", "flags", "offset", "advance", "font_rid", "font_size", "index"}));
	EXPECT_EQ(int64_t(first["flags"]), 8224);
	EXPECT_EQ(double(first["advance"]), 5.0);
	EXPECT_EQ(int64_t(first["repeat"]), 3);
	EXPECT_EQ(glyphs.get_typed_builtin(), uint32_t(Variant::DICTIONARY));

	const Variant position = int64_t(0);
	const Variant *caret_args[2] = {&shaped, &position};
	const Dictionary caret = ts->callp("shaped_text_get_carets", caret_args, 2, ce);
	EXPECT_EQ(Rect2(caret["trailing_rect"]), Rect2(0, -8, 15, 10));
	EXPECT_EQ(int64_t(caret["trailing_direction"]), int64_t(TextServer::DIRECTION_LTR));

	// Visible characters: a non-zero index without the virtual flag.
	EXPECT_TRUE(ts->shaped_text_has_visible_chars(RID()));
	ts->glyphs.write[0].index = 0;
	ts->glyphs.write[1].flags |= TextServer::GRAPHEME_IS_VIRTUAL;
	EXPECT_FALSE(ts->shaped_text_has_visible_chars(RID()));
	ts->glyphs.clear();
	EXPECT_FALSE(ts->shaped_text_has_visible_chars(RID()));
	EXPECT_TRUE(Array(ts->callp("shaped_text_get_ellipsis_glyphs", args, 1, ce)).is_empty());
}

struct StructuredCase {
	const char *name;
	TextServer::StructuredTextParser parser;
	Array args;
	const char32_t *text;
	std::vector<Vector3i> ranges;
};

TEST(TextServerStructuredTextTest, SplitsIntoDirectedRanges) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	const int A = TextServer::DIRECTION_AUTO, L = TextServer::DIRECTION_LTR, I = TextServer::DIRECTION_INHERITED;
	Array comma;
	comma.push_back(",");
	Array two;
	two.push_back(",");
	two.push_back(";");
	Array number;
	number.push_back(1);
	const StructuredCase cases[] = {
	    {"file", TextServer::STRUCTURED_TEXT_FILE, Array(), U"res://a/b.png", {Vector3i(0, 3, A), Vector3i(3, 4, L), Vector3i(4, 5, L), Vector3i(5, 6, L), Vector3i(6, 7, A), Vector3i(7, 8, L), Vector3i(8, 13, A)}},
	    {"uri", TextServer::STRUCTURED_TEXT_URI, Array(), U"a?x=1", {Vector3i(0, 1, A), Vector3i(1, 2, L), Vector3i(2, 3, A), Vector3i(3, 4, L), Vector3i(4, 5, A)}},
	    {"empty uri", TextServer::STRUCTURED_TEXT_URI, Array(), U"", {}},
	    {"email", TextServer::STRUCTURED_TEXT_EMAIL, Array(), U"a.b@c.d", {Vector3i(0, 3, A), Vector3i(3, 4, L), Vector3i(4, 5, A), Vector3i(5, 6, L), Vector3i(6, 7, A)}},
	    {"email at first", TextServer::STRUCTURED_TEXT_EMAIL, Array(), U"@x", {Vector3i(0, 0, A), Vector3i(0, 1, L), Vector3i(1, 2, A)}},
	    {"list", TextServer::STRUCTURED_TEXT_LIST, comma, U"a,b,c", {Vector3i(0, 1, I), Vector3i(1, 2, I), Vector3i(2, 3, I), Vector3i(3, 4, I), Vector3i(4, 5, I)}},
	    {"list empty piece", TextServer::STRUCTURED_TEXT_LIST, comma, U"a,,b", {Vector3i(0, 1, I), Vector3i(1, 2, I), Vector3i(2, 3, I), Vector3i(3, 4, I)}},
	    {"list two args", TextServer::STRUCTURED_TEXT_LIST, two, U"a,b", {}},
	    {"list int arg", TextServer::STRUCTURED_TEXT_LIST, number, U"a,b", {}},
	    {"script", TextServer::STRUCTURED_TEXT_VNSCRIPT, Array(), U"a = 'b' # c", {Vector3i(0, 1, A), Vector3i(1, 4, A), Vector3i(4, 5, L), Vector3i(5, 6, A), Vector3i(6, 7, L), Vector3i(7, 8, A), Vector3i(8, 11, A)}},
	    {"script escape", TextServer::STRUCTURED_TEXT_VNSCRIPT, Array(), U"\"a\\\"b\"", {Vector3i(0, 1, L), Vector3i(1, 5, A), Vector3i(5, 6, L)}},
	    {"script trailing escape", TextServer::STRUCTURED_TEXT_VNSCRIPT, Array(), U"'a\\", {Vector3i(0, 1, L), Vector3i(1, 3, A)}},
	    {"default empty", TextServer::STRUCTURED_TEXT_DEFAULT, Array(), U"", {Vector3i(0, 0, I)}},
	    {"custom", TextServer::STRUCTURED_TEXT_CUSTOM, Array(), U"abc", {Vector3i(0, 3, I)}},
	};
	for (const StructuredCase &c : cases) {
		const TypedArray<Vector3i> ranges = ts->parse_structured_text(c.parser, c.args, String(c.text));
		std::vector<Vector3i> got;
		for (int i = 0; i < ranges.size(); i++) {
			got.push_back(ranges[i]);
		}
		EXPECT_EQ(got, c.ranges) << c.name;
	}
}

TEST(TextServerSettingsTest, FirstServerDefinesTheTextSettings) {
	ProjectSettings settings;
	settings.set_setting("gui/theme/default_font_hinting", 2);
	Ref<TextServer> first(memnew(TextServerDummy));
	Ref<TextServer> second(memnew(TextServerDummy));
	struct Case {
		const char *name;
		Variant value;
	};
	const Case cases[] = {
	    {"gui/theme/default_font_antialiasing", 1},
	    {"gui/theme/default_font_hinting", 2}, // a project value stays
	    {"gui/theme/default_font_subpixel_positioning", 1},
	    {"gui/theme/default_font_multichannel_signed_distance_field", false},
	    {"gui/theme/default_font_generate_mipmaps", false},
	    {"gui/theme/lcd_subpixel_layout", 1},
	    {"internationalization/locale/include_text_server_data", false},
	    {"internationalization/locale/line_breaking_strictness", 0},
	};
	for (const Case &c : cases) {
		ASSERT_TRUE(settings.has_setting(c.name)) << c.name;
		EXPECT_EQ(settings.get_setting(c.name), c.value) << c.name;
	}
	PropertyInfo info;
	ASSERT_TRUE(settings.get_custom_property_info("gui/theme/default_font_antialiasing", info));
	EXPECT_EQ(info.hint_string, "None,Grayscale,LCD Subpixel");
	EXPECT_EQ(info.usage, 2054u);
	ASSERT_TRUE(settings.get_custom_property_info("internationalization/locale/line_breaking_strictness", info));
	EXPECT_EQ(info.usage, 6u);
}

} // namespace test_text_server_api
