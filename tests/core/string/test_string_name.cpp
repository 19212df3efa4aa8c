#include "core/string/string_name.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

class StringNameTestAccess {
public:
	static uint32_t refcount(const StringName &p_name) { return p_name._data->refcount.get(); }
	static uint32_t static_count(const StringName &p_name) { return p_name._data->static_count.get(); }
	static std::vector<String> cleanup_lines(bool p_verbose) { return StringName::_cleanup(p_verbose); }
};

namespace {

// The name table is process-wide: every test of this program runs with it
// set up, as the engine does between core registration and clean-up.
class StringNameEnvironment : public testing::Environment {
public:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
	}
	void TearDown() override { StringName::cleanup(); }
};
testing::Environment *const string_name_environment = testing::AddGlobalTestEnvironment(new StringNameEnvironment);

using Access = StringNameTestAccess;

// Brings the table back whatever the checks of a clean-up test find.
struct SetUpAtScopeEnd {
	~SetUpAtScopeEnd() { StringName::setup(); }
};

} // namespace

TEST(StringNameTest, EmptyInputsGiveTheEmptyHandle) {
	const StringName names[] = {StringName(""), StringName(static_cast<const char *>(nullptr)), StringName(String()), StringName()};
	for (const StringName &name : names) {
		EXPECT_TRUE(name.is_empty());
		EXPECT_EQ(name.hash(), 5381u);
		EXPECT_TRUE(name == "");
		EXPECT_TRUE(name == String());
		EXPECT_TRUE(String(name).is_empty());
		EXPECT_TRUE(name != "a");
		EXPECT_EQ(name, StringName());
	}
}

TEST(StringNameTest, CTextIsLatin1) {
	StringName utf8_bytes("\xC3\xA9");
	StringName from_string(String(U"\u00E9"));
	StringName latin1_byte("\xE9");
	EXPECT_NE(utf8_bytes, from_string);
	EXPECT_EQ(latin1_byte, from_string);
	EXPECT_EQ(String(utf8_bytes).length(), 2);
	EXPECT_TRUE(from_string == "\xE9");
	EXPECT_TRUE("\xE9" == from_string);
	EXPECT_TRUE(from_string != "\xC3\xA9");
}

TEST(StringNameTest, InterningTheSameTextSharesOneRecord) {
	StringName a("node_interning");
	StringName b(String("node_interning"));
	EXPECT_EQ(a.data_unique_pointer(), b.data_unique_pointer());
	EXPECT_EQ(Access::refcount(a), 2u);
	EXPECT_EQ(Access::static_count(a), 0u);
	{
		StringName c("node_interning", true);
		EXPECT_EQ(c, a);
		EXPECT_EQ(Access::refcount(a), 3u);
		EXPECT_EQ(Access::static_count(a), 1u);
		StringName copy = c;
		EXPECT_EQ(Access::refcount(a), 4u);
		EXPECT_EQ(Access::static_count(a), 1u); // copies are not static names
	}
	EXPECT_EQ(Access::refcount(a), 2u);

	// The static count stays with the record, so freeing it is a reported bug.
	ErrorCapture capture;
	a.unref();
	EXPECT_EQ(capture.count(), 0u);
	b.unref();
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "BUG: Unreferenced static string to 0: node_interning");
}

TEST(StringNameTest, HashIsDjb2OfTheText) {
	struct Case {
		const char *text;
		uint32_t hash;
	} cases[] = {
	    {"a", 177670u},
	    {"ab", 177670u * 33 + 98},
	    {"\xFF", 5381u * 33 + 255}, // bytes count as unsigned
	};
	for (const Case &c : cases) {
		EXPECT_EQ(StringName(c.text).hash(), c.hash) << c.text;
		EXPECT_EQ(StringName(String(c.text)).hash(), c.hash) << c.text;
	}
}

TEST(StringNameTest, ComparesWithTextInBothOrders) {
	StringName name("Label");
	const String same("Label"), other("Labels"), prefix("Lab");
	EXPECT_TRUE(name == same && same == name);
	EXPECT_TRUE(name != other && other != name);
	EXPECT_TRUE(name != prefix && prefix != name);
	EXPECT_TRUE(name == "Label" && "Label" == name);
	EXPECT_TRUE(name != "Labels" && "Lab" != name);
	EXPECT_TRUE(name != "");
	EXPECT_TRUE(name != static_cast<const char *>(nullptr));
	EXPECT_EQ(String(name), same);
}

TEST(StringNameTest, ReleasingTheLastHandleFreesTheRecord) {
	{
		StringName once("released_once");
		EXPECT_EQ(Access::refcount(once), 1u);
	}
	StringName again("released_once");
	EXPECT_EQ(Access::refcount(again), 1u);
	EXPECT_EQ(String(again), String("released_once"));

	StringName handle = again;
	handle.unref();
	EXPECT_TRUE(handle.is_empty());
	EXPECT_EQ(Access::refcount(again), 1u);
}

// "`c", "aB" and "b!" have the same djb2 hash, so they share a bucket and
// are told apart by their text alone.
TEST(StringNameTest, CollidingNamesSurviveUnlinkingInAnyOrder) {
	const char *texts[] = {"`c", "aB", "b!"};
	ASSERT_EQ(StringName(texts[0]).hash(), StringName(texts[1]).hash());
	ASSERT_EQ(StringName(texts[1]).hash(), StringName(texts[2]).hash());

	const int orders[][3] = {{0, 1, 2}, {1, 0, 2}, {2, 1, 0}, {1, 2, 0}};
	for (const auto &order : orders) {
		std::vector<StringName> held;
		for (const char *t : texts) {
			held.emplace_back(t);
		}
		for (int i = 0; i < 3; i++) {
			const void *before[3];
			for (int k = 0; k < 3; k++) {
				before[k] = held[k].data_unique_pointer();
			}
			held[order[i]].unref();
			for (int k = 0; k < 3; k++) {
				if (held[k].is_empty()) {
					continue;
				}
				StringName lookup(texts[k]);
				EXPECT_EQ(lookup.data_unique_pointer(), before[k]) << texts[k];
				EXPECT_EQ(Access::refcount(lookup), 2u);
			}
		}
	}
}

TEST(StringNameTest, AssignmentSharesAndSelfAssignmentKeepsCounts) {
	StringName a("assign_a");
	StringName b("assign_b");
	StringName &alias = a;
	a = alias;
	EXPECT_EQ(Access::refcount(a), 1u);

	b = a;
	EXPECT_EQ(b, a);
	EXPECT_EQ(Access::refcount(a), 2u);
	EXPECT_EQ(StringName("assign_b").hash(), String("assign_b").hash());
	EXPECT_EQ(Access::refcount(StringName("assign_b")), 1u); // the old record went away

	StringName moved(std::move(b));
	EXPECT_TRUE(b.is_empty());
	EXPECT_EQ(Access::refcount(a), 2u);
	a = std::move(moved);
	EXPECT_EQ(Access::refcount(a), 1u);
}

TEST(StringNameTest, StaticNameReleasedToZeroIsReported) {
	ErrorCapture capture;
	StringName name("lonely_static", true);
	name.unref();
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].function, "unref");
	EXPECT_EQ(capture.reports[0].error, "BUG: Unreferenced static string to 0: lonely_static");
}

TEST(StringNameTest, StaticNamesAreBuiltOncePerCallSite) {
	const StringName &first = SNAME("sname_site");
	const StringName &second = SNAME("sname_site");
	EXPECT_EQ(first, StringName("sname_site"));
	EXPECT_EQ(first, second);
	EXPECT_GE(Access::static_count(first), 2u);
}

TEST(StringNameTest, SetupTwiceIsReportedAndKeepsTheTable) {
	StringName kept("kept_across_setup");
	ErrorCapture capture;
	StringName::setup();
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].function, "setup");
	EXPECT_EQ(capture.reports[0].error, "Condition \"configured\" is true.");
	EXPECT_EQ(StringName("kept_across_setup"), kept);
}

// Names made before a clean-up stay readable and are released silently;
// nothing new can be made until the table is set up again, which takes the
// surviving names back.
TEST(StringNameTest, HandlesOutlivingCleanupStayValid) {
	StringName *survivor = new StringName("survivor");
	StringName *shared = new StringName(*survivor);
	StringName *gone = new StringName("gone_while_cleaned_up");
	StringName static_survivor("static_survivor", true);
	StringName unref_later("unref_after_cleanup");
	const uint32_t hash = survivor->hash();

	StringName::cleanup();
	{
		SetUpAtScopeEnd set_up_again;
		ErrorCapture capture;
		EXPECT_EQ(String(*survivor), String("survivor"));
		EXPECT_EQ(survivor->hash(), hash);
		EXPECT_EQ(*survivor, *shared);
		EXPECT_TRUE(*survivor == "survivor");

		StringName made("survivor");
		StringName copied(*survivor);
		EXPECT_TRUE(made.is_empty());
		EXPECT_TRUE(copied.is_empty());

		unref_later.unref();
		EXPECT_EQ(String(unref_later), String("unref_after_cleanup"));

		delete shared;
		delete gone;
		EXPECT_EQ(String(*survivor), String("survivor"));

		ASSERT_EQ(capture.reports.size(), 3u);
		const char *functions[] = {"StringName", "StringName", "unref"};
		for (int i = 0; i < 3; i++) {
			EXPECT_EQ(capture.reports[i].error, "Condition \"!configured\" is true.");
			EXPECT_EQ(capture.reports[i].function, functions[i]);
		}
	}
	StringName again("survivor");
	EXPECT_EQ(again, *survivor);
	EXPECT_EQ(Access::refcount(again), 2u);
	EXPECT_EQ(StringName("static_survivor"), static_survivor);
	EXPECT_EQ(Access::static_count(static_survivor), 1u);
	EXPECT_EQ(Access::refcount(StringName("gone_while_cleaned_up")), 1u);
	{
		ErrorCapture capture;
		delete survivor;
		again.unref();
		EXPECT_EQ(capture.reports.size(), 0u);
	}
	EXPECT_EQ(Access::refcount(StringName("survivor")), 1u);
}

// Clean-up lists every name some non-static handle still holds.
TEST(StringNameTest, VerboseCleanupListsNamesHeldBeyondStaticNames) {
	{
		SetUpAtScopeEnd set_up_again;
		StringName held("orphan_held");
		StringName only_static("orphan_static_only", true);
		StringName mixed_static("orphan_mixed", true);
		StringName mixed_plain("orphan_mixed");
		const std::vector<String> lines = Access::cleanup_lines(true);

		int orphan_lines = 0;
		bool saw_held = false, saw_mixed = false;
		for (const String &line : lines) {
			const std::string text = line.utf8().get_data();
			if (text.rfind("Orphan StringName: ", 0) == 0) {
				orphan_lines++;
			}
			saw_held = saw_held || text == "Orphan StringName: orphan_held (static: 0, total: 1)";
			saw_mixed = saw_mixed || text == "Orphan StringName: orphan_mixed (static: 1, total: 2)";
			EXPECT_EQ(text.find("orphan_static_only"), std::string::npos);
		}
		EXPECT_TRUE(saw_held);
		EXPECT_TRUE(saw_mixed);
		ASSERT_FALSE(lines.empty());
		EXPECT_EQ(lines.back(), "StringName: " + String::num_int64(orphan_lines) + " unclaimed string names at exit.");
	}
	{
		SetUpAtScopeEnd set_up_again;
		StringName held("orphan_quiet");
		EXPECT_TRUE(Access::cleanup_lines(false).empty());
	}
	EXPECT_TRUE(StringName::is_configured());
}

// The OS verbose switch decides whether clean-up prints; its lines go
// through the print handlers.
TEST(StringNameTest, CleanupPrintsItsReportOnlyWhenVerbose) {
	for (bool verbose : { false, true }) {
		SCOPED_TRACE(verbose ? "verbose" : "quiet");
		SetUpAtScopeEnd set_up_again;
		StringName held("orphan_printed");
		PrintLineCapture capture;
		{
			VerboseOverride answer(verbose);
			StringName::cleanup();
		}
		if (!verbose) {
			EXPECT_TRUE(capture.lines.empty());
			continue;
		}
		bool saw_held = false;
		for (const PrintLineCapture::Line &line : capture.lines) {
			EXPECT_FALSE(line.error);
			saw_held = saw_held || line.text == "Orphan StringName: orphan_printed (static: 0, total: 1)";
		}
		EXPECT_TRUE(saw_held);
		ASSERT_FALSE(capture.lines.empty());
		EXPECT_EQ(capture.lines.back().text.find("StringName: "), 0u);
		EXPECT_NE(capture.lines.back().text.find(" unclaimed string names at exit."), std::string::npos);
	}
}

TEST(StringNameTest, ConcurrentInterningAgreesOnOneRecord) {
	constexpr int thread_count = 4;
	constexpr int rounds = 2000;
	const char *texts[] = {"race_a", "race_b", "race_c"};
	std::vector<std::thread> threads;
	std::atomic<int> mismatches{0};
	for (int t = 0; t < thread_count; t++) {
		threads.emplace_back([&, t] {
			for (int i = 0; i < rounds; i++) {
				const char *text = texts[(i + t) % 3];
				StringName a(text);
				StringName b{String(text)};
				StringName c = a;
				if (a != b || b != c || !(a == text)) {
					mismatches++;
				}
			}
		});
	}
	StringName held("race_a");
	for (std::thread &t : threads) {
		t.join();
	}
	EXPECT_EQ(mismatches, 0);
	EXPECT_EQ(Access::refcount(held), 1u);
	EXPECT_EQ(StringName("race_a"), held);
}
