#include "servers/text/text_server_dummy.h"

#include "core/object/class_db.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <functional>

namespace test_text_server_dummy {

TEST(TextServerDummyTest, AnswersNeutralValuesAndSupportsNoFeature) {
	Ref<TextServerDummy> ts = Ref<TextServerDummy>::instantiate();
	const RID any = RID::from_uint64(0x500000003);
	struct Case {
		const char *name;
		std::function<bool()> check;
	};
	const Case cases[] = {
	    {"get_name", [&] { return ts->get_name() == "Dummy"; }},
	    {"get_features", [&] { return ts->get_features() == 0; }},
	    {"has_feature SIMPLE_LAYOUT", [&] { return !ts->has_feature(TextServer::FEATURE_SIMPLE_LAYOUT); }},
	    {"has_feature FONT_DYNAMIC", [&] { return !ts->has_feature(TextServer::FEATURE_FONT_DYNAMIC); }},
	    {"create_font", [&] { return ts->create_font().is_null(); }},
	    {"has", [&] { return !ts->has(any); }},
	    {"font_get_fixed_size_scale_mode", [&] { return ts->font_get_fixed_size_scale_mode(any) == TextServer::FIXED_SIZE_SCALE_DISABLE; }},
	    {"font_get_ascent", [&] { return ts->font_get_ascent(any, 16) == 0.0; }},
	    {"font_get_glyph_advance", [&] { return ts->font_get_glyph_advance(any, 16, 65) == Vector2(); }},
	    {"font_get_glyph_uv_rect", [&] { return ts->font_get_glyph_uv_rect(any, Vector2i(16, 0), 65) == Rect2(); }},
	    {"font_get_supported_chars", [&] { return ts->font_get_supported_chars(any).is_empty(); }},
	    {"create_shaped_text", [&] { return ts->create_shaped_text().is_null(); }},
	    {"shaped_text_shape", [&] { return !ts->shaped_text_shape(any) && !ts->shaped_text_is_ready(any); }},
	    {"shaped_text_get_glyphs", [&] { return ts->shaped_text_get_glyphs(any) == nullptr; }},
	    {"shaped_text_get_trim_pos is -1", [&] { return ts->shaped_text_get_trim_pos(any) == -1; }},
	    {"shaped_text_get_ellipsis_pos is -1", [&] { return ts->shaped_text_get_ellipsis_pos(any) == -1; }},
	    {"ellipsis: -1 glyphs and none", [&] { return ts->shaped_text_get_ellipsis_glyph_count(any) == -1 && ts->shaped_text_get_ellipsis_glyphs(any) == nullptr; }},
	    {"shaped_text_get_range", [&] { return ts->shaped_text_get_range(any) == Vector2i(); }},
	    {"shaped_get_text", [&] { return ts->shaped_get_text(any).is_empty(); }},
	    {"global oversampling is 1.0", [&] { return ts->font_get_global_oversampling() == 1.0; }},
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		EXPECT_TRUE(c.check()) << c.name;
	}
	ts->free_rid(any);
	ts->font_set_global_oversampling(3.0);
	EXPECT_EQ(ts->font_get_global_oversampling(), 1.0);
	EXPECT_EQ(capture.count(), 0u);
}

TEST(TextServerDummyTest, SizeCacheListsAreFreshTypedArrays) {
	Ref<TextServerDummy> ts = Ref<TextServerDummy>::instantiate();
	TypedArray<Vector2i> a = ts->font_get_size_cache_list(RID());
	TypedArray<Vector2i> b = ts->font_get_size_cache_list(RID());
	EXPECT_TRUE(a.is_empty());
	EXPECT_EQ(a.get_typed_builtin(), uint32_t(Variant::VECTOR2I));
	a.push_back(Vector2i(1, 2));
	EXPECT_TRUE(b.is_empty());
}

TEST(TextServerManagerTest, OnlyTheLiveManagerClearsTheSingleton) {
	TextServerManager first;
	Ref<TextServer> ts(memnew(TextServerDummy));
	first.add_interface(ts);
	ErrorCapture capture;
	first.add_interface(ts);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(first.get_interface_count(), 1);
	EXPECT_EQ(first.find_interface("Dummy").ptr(), ts.ptr());
	{
		// Made by name, as a script may: it replaces the live manager...
		ClassDB::register_class<TextServerManager>();
		TextServerManager *made_by_name = Object::cast_to<TextServerManager>(ClassDB::instantiate("TextServerManager"));
		ASSERT_NE(made_by_name, nullptr);
		EXPECT_EQ(TextServerManager::get_singleton(), made_by_name);
		TextServerManager *again = memnew(TextServerManager);
		// ...but freeing it once it is not the singleton leaves the slot alone.
		memdelete(made_by_name);
		EXPECT_EQ(TextServerManager::get_singleton(), again);
		memdelete(again);
	}
	EXPECT_EQ(TextServerManager::get_singleton(), nullptr);
}

} // namespace test_text_server_dummy
