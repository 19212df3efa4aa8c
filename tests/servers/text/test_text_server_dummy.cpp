#include "servers/text/text_server_dummy.h"

#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "tests/core/os/test_os_fixture.h"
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

TEST(TextServerDummyTest, KeptOperationsAnswerQuietly) {
	// The three span operations are overridden: a headless boot that asks
	// them prints nothing.
	Ref<TextServerDummy> ts = Ref<TextServerDummy>::instantiate();
	ErrorCapture capture;
	EXPECT_TRUE(ts->shaped_get_text(RID()).is_empty());
	EXPECT_TRUE(ts->shaped_get_span_text(RID(), 0).is_empty());
	EXPECT_EQ(ts->shaped_get_span_object(RID(), 0).get_type(), Variant::NIL);
	EXPECT_EQ(ts->font_get_weight(RID()), 400);
	EXPECT_EQ(ts->shaped_text_get_inferred_direction(RID()), TextServer::DIRECTION_LTR);
	EXPECT_EQ(to_std(ts->shaped_text_get_line_breaks(RID(), 100.0, 0, 3)), (std::vector<int32_t>{0, 0}));
	ts->shaped_text_draw(RID(), RID(), Vector2(), -1, -1, Color(1, 1, 1), 0.f);
	EXPECT_EQ(ts->shaped_text_get_carets(RID(), 0).leading_direction, TextServer::DIRECTION_AUTO);
	EXPECT_EQ(capture.count(), 0u);
}

// A named text server for the manager tests.
class NamedTextServer : public TextServerDummy {
public:
	String name;
	explicit NamedTextServer(const String &p_name)
	    : name(p_name) {}
	String get_name() const override { return name; }
};

struct SignalLog {
	static inline std::vector<std::string> events;
	static inline TextServerManager *manager = nullptr;
	static void added(const String &p_name) { events.push_back("added " + u8(p_name)); }
	static void removed(const String &p_name) {
		// Still registered while the receivers run.
		events.push_back("removed " + u8(p_name) + " of " + std::to_string(manager->get_interface_count()));
	}
};

TEST(TextServerManagerTest, RegistersRemovesAndFindsByName) {
	TextServerManager manager;
	ClassDB::register_class<TextServerManager>();
	SignalLog::events.clear();
	SignalLog::manager = &manager;
	manager.connect("interface_added", callable_mp_static(&SignalLog::added));
	manager.connect("interface_removed", callable_mp_static(&SignalLog::removed));
	Ref<TextServer> first(memnew(NamedTextServer("Same")));
	Ref<TextServer> second(memnew(NamedTextServer("Same")));
	Ref<TextServer> stranger(memnew(NamedTextServer("Stranger")));
	manager.add_interface(first);
	manager.add_interface(second);
	EXPECT_EQ(manager.get_interface_count(), 2);
	EXPECT_EQ(manager.find_interface("Same").ptr(), first.ptr());

	struct Case {
		const char *name;
		std::function<void()> action;
		const char *error;
		const char *message;
	};
	const Case cases[] = {
	    {"add null", [&] { manager.add_interface(Ref<TextServer>()); }, "Condition \"p_interface.is_null()\" is true.", ""},
	    {"add twice", [&] { manager.add_interface(first); }, "TextServer: Interface was already added.", ""},
	    {"remove null", [&] { manager.remove_interface(Ref<TextServer>()); }, "Condition \"p_interface.is_null()\" is true.", ""},
	    {"remove unknown", [&] { manager.remove_interface(stranger); }, "Condition \"idx == -1\" is true.", "Interface not found."},
	    {"find is case-sensitive", [&] { EXPECT_TRUE(manager.find_interface("same").is_null()); }, "Condition \"idx == -1\" is true. Returning: nullptr", "Interface not found."},
	    {"index -1", [&] { EXPECT_TRUE(manager.get_interface(-1).is_null()); }, "Index p_index = -1 is out of bounds (interfaces.size() = 2).", ""},
	    {"index count", [&] { EXPECT_TRUE(manager.get_interface(2).is_null()); }, "Index p_index = 2 is out of bounds (interfaces.size() = 2).", ""},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		c.action();
		ASSERT_EQ(capture.reports.size(), 1u) << c.name;
		EXPECT_EQ(capture.reports[0].error, c.error) << c.name;
		EXPECT_EQ(capture.reports[0].message, c.message) << c.name;
		EXPECT_EQ(manager.get_interface_count(), 2) << c.name;
	}

	const TypedArray<Dictionary> listed = manager.get_interfaces();
	ASSERT_EQ(listed.size(), 2);
	EXPECT_EQ(int(Dictionary(listed[1])["id"]), 1);
	EXPECT_EQ(String(Dictionary(listed[1])["name"]), "Same");

	// The primary cannot be removed until it is cleared.
	manager.set_primary_interface(first);
	{
		ErrorCapture capture;
		manager.remove_interface(first);
		ASSERT_EQ(capture.reports.size(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"p_interface == primary_interface\" is true.");
		EXPECT_EQ(capture.reports[0].message, "TextServer: Can't remove primary interface.");
	}
	manager.set_primary_interface(Ref<TextServer>());
	manager.remove_interface(first);
	EXPECT_EQ(manager.get_interface(0).ptr(), second.ptr());
	EXPECT_EQ(SignalLog::events, (std::vector<std::string>{"added Same", "added Same", "removed Same of 2"}));
	// A primary need not be registered.
	manager.set_primary_interface(stranger);
	EXPECT_EQ(manager.get_primary_interface().ptr(), stranger.ptr());
	EXPECT_EQ(manager.get_interface_count(), 1);
	EXPECT_TRUE(TextServerManager().get_interfaces().is_empty());
}

class TextChangeCountingLoop : public MainLoop {
	VNCLASS(TextChangeCountingLoop, MainLoop);

public:
	int changes = 0;

protected:
	void _notification_in_chain(int p_what) override {
		if (p_what == NOTIFICATION_TEXT_SERVER_CHANGED) {
			changes++;
		}
	}
};

TEST(TextServerManagerTest, PrimaryChangesNotifyTheMainLoopAndPrintWhenVerbose) {
	TestOS os;
	TextChangeCountingLoop *loop = memnew(TextChangeCountingLoop);
	os.set_main_loop(loop);
	os.set_verbose_stdout(true);
	TextServerManager manager;
	Ref<TextServer> ts(memnew(NamedTextServer("Plain")));
	PrintLineCapture printed;
	manager.add_interface(ts);
	manager.set_primary_interface(ts);
	manager.set_primary_interface(ts);                // the same one notifies again
	manager.set_primary_interface(Ref<TextServer>()); // clearing does not
	manager.remove_interface(ts);
	EXPECT_EQ(loop->changes, 2);
	std::vector<std::string> lines;
	for (const PrintLineCapture::Line &line : printed.lines) {
		lines.push_back(line.text);
	}
	EXPECT_EQ(lines, (std::vector<std::string>{"TextServer: Added interface \"Plain\"", "TextServer: Primary interface set to: \"Plain\".", "TextServer: Primary interface set to: \"Plain\".", "TextServer: Clearing primary interface", "TextServer: Removed interface \"Plain\""}));
	os.set_verbose_stdout(false);
	os.set_main_loop(nullptr);
	memdelete(loop);
}

TEST(TextServerManagerTest, ALaterManagerNeitherReplacesNorClearsTheLiveOne) {
	TextServerManager *live = memnew(TextServerManager);
	ASSERT_EQ(TextServerManager::get_singleton(), live);
	ClassDB::register_class<TextServerManager>();
	TextServerManager *made_by_name = Object::cast_to<TextServerManager>(ClassDB::instantiate("TextServerManager"));
	ASSERT_NE(made_by_name, nullptr);
	EXPECT_EQ(TextServerManager::get_singleton(), live);
	memdelete(made_by_name);
	EXPECT_EQ(TextServerManager::get_singleton(), live);
	memdelete(live);
	EXPECT_EQ(TextServerManager::get_singleton(), nullptr);
}

} // namespace test_text_server_dummy
