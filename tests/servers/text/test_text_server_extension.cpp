#include "servers/text/text_server_extension.h"

#include "core/io/image.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "tests/servers/text/fake_text_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <functional>

namespace test_text_server_extension {

// A script that answers the hooks it lists and fails every other call.
class AnsweringScript : public ScriptInstance {
public:
	HashMap<StringName, Variant> answers;
	Vector<Vector<Variant>> args;

	bool set(const StringName &, const Variant &) override { return false; }
	bool get(const StringName &, Variant &) const override { return false; }
	void get_property_list(List<PropertyInfo> *) const override {}
	bool has_method(const StringName &p_method) const override { return answers.has(p_method); }
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		const Variant *answer = answers.getptr(p_method);
		if (answer == nullptr) {
			r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
			return Variant();
		}
		Vector<Variant> call;
		for (int i = 0; i < p_argcount; i++) {
			call.push_back(*p_args[i]);
		}
		args.push_back(call);
		return *answer;
	}
	void notification(int, bool) override {}
	Ref<Script> get_script() const override { return Ref<Script>(); }
};

TEST(TextServerExtensionTest, UnansweredRequiredHooksReportOnceWithTheirNames) {
	Ref<TextServerExtension> ts(memnew(TextServerExtension));
	const RID any = RID::from_uint64(7);
	struct Case {
		const char *hook;
		std::function<bool()> neutral;
	};
	const Case cases[] = {
	    {"_font_get_glyph_texture_size", [&] { return ts->font_get_glyph_texture_size(any, Vector2i(16, 0), 3) == Vector2(); }},
	    {"_shaped_text_get_object_glyph", [&] { return ts->shaped_text_get_object_glyph(any, 5) == -1; }},
	    {"_shaped_text_get_ellipsis_glyph_count", [&] { return ts->shaped_text_get_ellipsis_glyph_count(any) == -1; }},
	    {"_shaped_get_span_text", [&] { return ts->shaped_get_span_text(any, 0).is_empty(); }},
	    {"_font_get_texture_image", [&] { return ts->font_get_texture_image(any, Vector2i(), 0).is_null(); }},
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		const size_t before = capture.reports.size();
		EXPECT_TRUE(c.neutral()) << c.hook;
		ASSERT_EQ(capture.reports.size(), before + 1) << c.hook;
		const ErrorReport &report = capture.reports.back();
		EXPECT_EQ(report.error, "Required virtual method TextServerExtension::" + std::string(c.hook) + " must be overridden before calling.");
		EXPECT_EQ(report.function, "_vnvirtual_" + std::string(c.hook) + "_call");
		EXPECT_EQ(report.file, "servers/text/text_server_extension.h");
		if (std::string(c.hook) == "_font_get_texture_image") {
			EXPECT_EQ(report.line, 275); // the fixed line of its declaration
		}
	}
	// Once per process: a second object stays silent too.
	Ref<TextServerExtension> other(memnew(TextServerExtension));
	const size_t reported = capture.reports.size();
	for (const Case &c : cases) {
		EXPECT_TRUE(c.neutral()) << c.hook;
	}
	EXPECT_EQ(other->shaped_text_get_object_glyph(any, 1), -1);
	EXPECT_EQ(capture.reports.size(), reported);
}

TEST(TextServerExtensionTest, UnansweredOptionalHooksAnswerQuietly) {
	Ref<TextServerExtension> ts(memnew(TextServerExtension));
	const RID any = RID::from_uint64(9);
	struct Case {
		const char *name;
		std::function<bool()> check;
	};
	const Case cases[] = {
	    {"weight 400", [&] { return ts->font_get_weight(any) == 400; }},
	    {"stretch 100", [&] { return ts->font_get_stretch(any) == 100; }},
	    {"face count 1", [&] { return ts->font_get_face_count(any) == 1; }},
	    {"oversampling -1", [&] { return ts->font_get_oversampling(any) == -1.0; }},
	    {"global oversampling 1", [&] { return ts->font_get_global_oversampling() == 1.0; }},
	    {"inferred direction LTR", [&] { return ts->shaped_text_get_inferred_direction(any) == TextServer::DIRECTION_LTR; }},
	    {"run direction LTR", [&] { return ts->shaped_get_run_direction(any, 0) == TextServer::DIRECTION_LTR; }},
	    {"confusable -1", [&] { return ts->is_confusable("a", PackedStringArray()) == -1; }},
	    {"upper case unchanged", [&] { return ts->string_to_upper("MiXed", "") == "MiXed"; }},
	    {"transform identity", [&] { return ts->font_get_transform(any) == Transform2D(); }},
	    {"tag from the base", [&] { return ts->name_to_tag("kern") == 0x6B65726E; }},
	    {"hex box from the base", [&] { return ts->get_hex_code_box_size(16, 0x41) == Vector2(8, 15); }},
	    {"identifier from the base", [&] { return ts->is_valid_identifier("_a1"); }},
	    {"character breaks from the base", [&] { return ts->string_get_character_breaks("ab", "").size() == 2; }},
	    {"size cache info typed", [&] { return ts->font_get_size_cache_info(any).get_typed_builtin() == uint32_t(Variant::DICTIONARY); }},
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		EXPECT_TRUE(c.check()) << c.name;
	}
	EXPECT_EQ(capture.count(), 0u);
}

TEST(TextServerExtensionTest, ScriptAnswersAreConvertedToTheResultType) {
	Ref<TextServerExtension> ts(memnew(TextServerExtension));
	AnsweringScript *script = memnew(AnsweringScript);
	ts->set_script_instance(script);
	const RID any = RID::from_uint64(11);
	struct Case {
		const char *hook;
		Variant answer;
		std::function<bool()> check;
	};
	const Case cases[] = {
	    {"_font_get_weight", Variant("700"), [&] { return ts->font_get_weight(any) == 700; }},
	    {"_font_get_stretch", Variant(Array()), [&] { return ts->font_get_stretch(any) == 0; }},
	    {"_get_name", Variant("Scripted"), [&] { return ts->get_name() == "Scripted"; }},
	    {"_font_get_style", Variant((int64_t(1) << 40) + 3), [&] { return int64_t(ts->font_get_style(any)) == 3; }},
	    {"_shaped_text_get_dominant_direction_in_range", Variant(int64_t(2)), [&] { return ts->shaped_text_get_dominant_direction_in_range(any, 0, 4) == TextServer::DIRECTION_RTL; }},
	    {"_has_feature", Variant(int64_t(5)), [&] { return ts->has_feature(TextServer::FEATURE_SHAPING); }},
	    {"_shaped_text_get_line_breaks", Variant(PackedInt32Array()), [&] { return ts->shaped_text_get_line_breaks(any, 10.0, 0, 3).is_empty(); }},
	};
	for (const Case &c : cases) {
		script->answers[c.hook] = c.answer;
	}
	ErrorCapture capture;
	for (const Case &c : cases) {
		EXPECT_TRUE(c.check()) << c.hook;
	}
	EXPECT_EQ(capture.count(), 0u);
	// The enum argument arrived as a plain int.
	bool saw_feature = false;
	for (const Vector<Variant> &call : script->args) {
		if (call.size() == 1 && call[0].get_type() == Variant::INT && int64_t(call[0]) == TextServer::FEATURE_SHAPING) {
			saw_feature = true;
		}
	}
	EXPECT_TRUE(saw_feature);

	// A script cannot hand back a glyph pointer: refused with a report.
	script->answers["_shaped_text_get_glyphs"] = int64_t(0x1000);
	EXPECT_EQ(ts->shaped_text_get_glyphs(any), nullptr);
	EXPECT_EQ(capture.count(), 1u);
	ts->set_script_instance(nullptr);
}

// A native extension that supplies a few hooks; the rest are absent.
struct NativeHooks {
	static inline int asked = 0;
	static inline int compat_draws = 0;
	static inline int64_t last_clip = 0;

	static void ascent(void *, const void **, void *r_ret) { *static_cast<double *>(r_ret) = 12.5; }
	// Leaves its result alone: the caller must not see stale memory.
	static void silent(void *, const void **, void *) {}
	static void style(void *, const void **, void *r_ret) { *static_cast<int64_t *>(r_ret) = (int64_t(1) << 40) + 3; }
	static void weight_input(void *, const void **p_args, void *r_ret) {
		// The first argument is the font RID; answer with its id.
		*static_cast<int64_t *>(r_ret) = int64_t(static_cast<const RID *>(p_args[0])->get_id());
	}
	static void earlier_draw(void *, const void **p_args, void *) {
		compat_draws++;
		last_clip = int64_t(*static_cast<const double *>(p_args[3]));
	}
	static void *by_hash(void *, const StringName *p_name, uint32_t p_hash) {
		asked++;
		if (*p_name == StringName("_font_get_ascent")) {
			return reinterpret_cast<void *>(&ascent);
		}
		if (*p_name == StringName("_font_get_msdf_size") || *p_name == StringName("_font_get_embolden")) {
			return reinterpret_cast<void *>(&silent);
		}
		if (*p_name == StringName("_font_get_style")) {
			return reinterpret_cast<void *>(&style);
		}
		if (*p_name == StringName("_font_get_face_index")) {
			return reinterpret_cast<void *>(&weight_input);
		}
		const uint32_t earlier = VirtualHook<void(RID, RID, Vector2, double, double, Color)>::method_info(StringName("_shaped_text_draw"), true, false).get_compatibility_hash();
		if (*p_name == StringName("_shaped_text_draw") && p_hash == earlier) {
			return reinterpret_cast<void *>(&earlier_draw);
		}
		return nullptr;
	}
};

TEST(TextServerExtensionTest, NativeHooksResolveOncePerObjectAndKeepWholeBitFields) {
	ObjectExtension extension;
	extension.get_virtual_by_hash = &NativeHooks::by_hash;
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	ts->_set_extension(&extension, nullptr);
	NativeHooks::asked = 0;

	const RID font = RID::from_uint64(0x4200000017);
	EXPECT_EQ(ts->TextServerExtension::font_get_face_index(font), int64_t(font.get_id()));
	EXPECT_EQ(ts->TextServerExtension::font_get_style(font), (int64_t(1) << 40) + 3);
	EXPECT_EQ(ts->TextServerExtension::font_get_weight(font), 400); // absent: its default
	const int first_pass = NativeHooks::asked;
	EXPECT_EQ(first_pass, 3);
	ts->TextServerExtension::font_get_weight(font);
	ts->TextServerExtension::font_get_style(font);
	EXPECT_EQ(NativeHooks::asked, first_pass);

	// A hook that writes no result answers zero.
	EXPECT_EQ(ts->TextServerExtension::font_get_msdf_size(font), 0);
	EXPECT_EQ(ts->TextServerExtension::font_get_embolden(font), 0.0);
	EXPECT_EQ(ts->font_get_ascent(font, 16), 0.0); // the fake's dummy answer, not the hook's
	EXPECT_EQ(ts->TextServerExtension::font_get_ascent(font, 16), 12.5);
	NativeHooks::asked = first_pass;

	// A second object resolves its own slots.
	Ref<FakeTextServer> second(memnew(FakeTextServer));
	second->_set_extension(&extension, nullptr);
	second->TextServerExtension::font_get_weight(font);
	EXPECT_EQ(NativeHooks::asked, first_pass + 1);

	// Only the earlier draw signature is offered: it is called without the
	// oversampling, and the base drawing does not run.
	ts->set_text("ab");
	NativeHooks::compat_draws = 0;
	ts->shaped_text_draw(RID(), RID(), Vector2(), 7, -1, Color(1, 1, 1), 2.f);
	EXPECT_EQ(NativeHooks::compat_draws, 1);
	EXPECT_EQ(NativeHooks::last_clip, 7);
	EXPECT_TRUE(ts->draws.empty());
	second->_set_extension(nullptr, nullptr);
	ts->_set_extension(nullptr, nullptr);
}

// Glyph draws: the current hook, then always the earlier one.
struct GlyphDrawHooks {
	static inline std::vector<std::string> calls;
	static inline bool offer_current = true;
	static void current(void *, const void **p_args, void *) { calls.push_back("current " + std::to_string(*static_cast<const double *>(p_args[6]))); }
	static void earlier(void *, const void **, void *) { calls.push_back("earlier"); }
	static void *by_hash(void *, const StringName *p_name, uint32_t p_hash) {
		if (*p_name != StringName("_font_draw_glyph")) {
			return nullptr;
		}
		const uint32_t earlier_hash = VirtualHook<void(RID, RID, int64_t, Vector2, int64_t, Color)>::method_info(StringName("_font_draw_glyph"), true, false).get_compatibility_hash();
		if (p_hash == earlier_hash) {
			return reinterpret_cast<void *>(&earlier);
		}
		return offer_current ? reinterpret_cast<void *>(&current) : nullptr;
	}
};

TEST(TextServerExtensionTest, GlyphDrawsCallTheCurrentThenTheEarlierHook) {
	ObjectExtension extension;
	extension.get_virtual_by_hash = &GlyphDrawHooks::by_hash;
	Ref<TextServerExtension> both(memnew(TextServerExtension));
	both->_set_extension(&extension, nullptr);
	GlyphDrawHooks::calls.clear();
	GlyphDrawHooks::offer_current = true;
	ErrorCapture capture;
	both->font_draw_glyph(RID(), RID(), 16, Vector2(), 65, Color(1, 1, 1), 1.5f);
	EXPECT_EQ(GlyphDrawHooks::calls, (std::vector<std::string>{"current 1.500000", "earlier"}));
	EXPECT_EQ(capture.count(), 0u);

	// Only the earlier hook: it still draws, after the one required report.
	GlyphDrawHooks::offer_current = false;
	GlyphDrawHooks::calls.clear();
	Ref<TextServerExtension> earlier_only(memnew(TextServerExtension));
	earlier_only->_set_extension(&extension, nullptr);
	earlier_only->font_draw_glyph(RID(), RID(), 16, Vector2(), 65, Color(1, 1, 1), 0.f);
	earlier_only->font_draw_glyph(RID(), RID(), 16, Vector2(), 65, Color(1, 1, 1), 0.f);
	EXPECT_EQ(GlyphDrawHooks::calls, (std::vector<std::string>{"earlier", "earlier"}));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "_vnvirtual__font_draw_glyph_call");
	EXPECT_EQ(capture.reports[0].line, 355);
	both->_set_extension(nullptr, nullptr);
	earlier_only->_set_extension(nullptr, nullptr);
}

TEST(TextServerExtensionTest, ShapedDrawFallsBackToTheBaseWithoutHooks) {
	Ref<FakeTextServer> ts(memnew(FakeTextServer));
	ts->set_text("abc");
	ts->shaped_text_draw(RID(), RID(), Vector2(), -1, -1, Color(1, 1, 1), 0.f);
	EXPECT_EQ(ts->draws.size(), 3u);
}

TEST(TextServerExtensionTest, HookDescriptionsCarryTheirFlags) {
	struct Case {
		MethodInfo info;
		uint32_t flags;
	};
	const Case cases[] = {
	    {VirtualHook<bool(TextServer::Feature)>::method_info("_has_feature", true, true), 140},
	    {VirtualHook<RID()>::method_info("_create_font", false, true), 136},
	    {VirtualHook<int64_t(RID)>::method_info("_font_get_weight", true, false), 12},
	    {VirtualHook<void(RID, int64_t)>::method_info("_font_set_weight", false, false), 8},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(c.info.flags, c.flags) << u8(String(c.info.name));
	}
	EXPECT_EQ(cases[0].info.arguments[0].class_name, StringName("TextServer.Feature"));
	EXPECT_EQ(cases[0].info.arguments[0].usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM));
	const MethodInfo style = VirtualHook<void(RID, BitField<TextServer::FontStyle>)>::method_info("_font_set_style", false, false);
	EXPECT_EQ(style.arguments[1].class_name, StringName("TextServer.FontStyle"));
	EXPECT_EQ(style.arguments[1].usage, uint32_t(PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD));
}

} // namespace test_text_server_extension
