#include "core/string/node_path.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string path_text_of(const NodePath &p_path) {
	return std::string(String(p_path).utf8().get_data());
}

std::vector<std::string> texts_of(const Vector<StringName> &p_names) {
	std::vector<std::string> texts;
	for (int i = 0; i < p_names.size(); i++) {
		texts.push_back(String(p_names[i]).utf8().get_data());
	}
	return texts;
}

Vector<StringName> names_of(std::initializer_list<const char *> p_texts) {
	Vector<StringName> names;
	for (const char *t : p_texts) {
		names.push_back(StringName(t));
	}
	return names;
}

} // namespace

TEST(NodePathTest, ParsesTextIntoNamesAndSubnames) {
	struct Case {
		const char *text;
		bool empty, absolute;
		std::vector<std::string> names, subnames;
		const char *text_form;
	} cases[] = {
	    {"", true, false, {}, {}, ""},
	    {"/", false, true, {}, {}, "/"},
	    {"/root//a/", false, true, {"root", "a"}, {}, "/root/a"},
	    {"a:b:c", false, false, {"a"}, {"b", "c"}, "a:b:c"},
	    {":b", false, false, {}, {"b"}, ":b"},
	    {"a:", false, false, {"a"}, {}, "a"},
	    {":", true, false, {}, {}, ""},
	    {"a:b/c", false, false, {"a"}, {"b/c"}, "a:b/c"},
	    {"./a/../b", false, false, {".", "a", "..", "b"}, {}, "./a/../b"},
	    {"/root/Level/Ball:position:x", false, true, {"root", "Level", "Ball"}, {"position", "x"}, "/root/Level/Ball:position:x"},
	    {"//a", false, true, {"a"}, {}, "/a"},
	    {" a /b ", false, false, {" a ", "b "}, {}, " a /b "},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.text);
		NodePath path{String(c.text)};
		EXPECT_EQ(path.is_empty(), c.empty);
		EXPECT_EQ(path.is_absolute(), c.absolute);
		EXPECT_EQ(texts_of(path.get_names()), c.names);
		EXPECT_EQ(texts_of(path.get_subnames()), c.subnames);
		EXPECT_EQ(path.get_name_count(), int(c.names.size()));
		EXPECT_EQ(path.get_subname_count(), int(c.subnames.size()));
		EXPECT_EQ(path_text_of(path), c.text_form);
		// The text form parses back to an equal path.
		EXPECT_EQ(NodePath(String(path)), path);
	}
}

TEST(NodePathTest, EmptyPathIsTheDefaultPath) {
	NodePath empty{String()};
	EXPECT_TRUE(empty.is_empty());
	EXPECT_EQ(empty.hash(), 0u);
	EXPECT_EQ(empty, NodePath());
	EXPECT_NE(empty, NodePath("/"));
	EXPECT_TRUE(NodePath(Vector<StringName>(), false).is_empty());
	EXPECT_TRUE(NodePath(Vector<StringName>(), Vector<StringName>(), false).is_empty());
	EXPECT_FALSE(NodePath(Vector<StringName>(), true).is_empty());
}

TEST(NodePathTest, EmptySubnameIsReportedAndGivesTheEmptyPath) {
	for (const char *text : {"a::b", "a:b::c", "::"}) {
		ErrorCapture capture;
		NodePath path{String(text)};
		EXPECT_TRUE(path.is_empty()) << text;
		ASSERT_EQ(capture.reports.size(), 1u) << text;
		EXPECT_EQ(capture.reports[0].function, "NodePath");
		EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
		EXPECT_EQ(capture.reports[0].message, "Invalid NodePath '" + std::string(text) + "'.");
	}
}

TEST(NodePathTest, AccessorsReportMisuseAndGiveEmptyNames) {
	ErrorCapture capture;
	NodePath path("a/b:c");
	NodePath empty;
	EXPECT_TRUE(path.get_name(-1).is_empty());
	EXPECT_TRUE(path.get_name(2).is_empty());
	EXPECT_TRUE(path.get_subname(1).is_empty());
	EXPECT_TRUE(empty.get_name(0).is_empty());
	EXPECT_TRUE(empty.get_concatenated_names().is_empty());
	EXPECT_TRUE(empty.get_concatenated_subnames().is_empty());
	EXPECT_EQ(path.get_name(1), StringName("b"));
	EXPECT_EQ(path.get_subname(0), StringName("c"));

	ASSERT_EQ(capture.reports.size(), 6u);
	EXPECT_NE(capture.reports[0].error.find("p_idx"), std::string::npos);
	EXPECT_NE(capture.reports[0].error.find("data->path.size()"), std::string::npos);
	EXPECT_NE(capture.reports[2].error.find("data->subpath.size()"), std::string::npos);
	for (int i = 3; i < 6; i++) {
		EXPECT_EQ(capture.reports[i].error, "Parameter \"data\" is null.");
	}
}

TEST(NodePathTest, EqualityAndHashFollowContentAndAbsoluteness) {
	NodePath a("/root/a:x");
	NodePath b("/root/a:x");
	NodePath relative("root/a:x");
	EXPECT_EQ(a, b);
	EXPECT_EQ(a.hash(), b.hash());
	EXPECT_NE(a, relative);
	EXPECT_EQ(a.hash(), ~relative.hash());
	EXPECT_NE(NodePath("a:x"), NodePath("a/x"));
	EXPECT_NE(NodePath("a/b"), NodePath("a/b:c"));
	EXPECT_EQ(NodePath("a/b"), NodePath(names_of({"a", "b"}), false));
	EXPECT_EQ(a.get_concatenated_names(), StringName("root/a"));
	EXPECT_EQ(a.get_concatenated_subnames(), StringName("x"));
}

TEST(NodePathTest, HashIsStableAndCoversNamesAndSubnames) {
	// Stated values: saved hashes must not change between builds.
	struct Case {
		const char *path;
		uint32_t hash;
	} cases[] = {
		{ "/a/b:c", 1268655322u },
		{ "a/b", 1780534522u }, // relative: the mix inverted
		{ "/root/a:x", 1019162935u },
	};
	for (const Case &c : cases) {
		EXPECT_EQ(NodePath(c.path).hash(), c.hash) << c.path;
	}
	// Names and subnames each reach the hash.
	EXPECT_NE(NodePath("/a/b:c").hash(), NodePath("/a/b:d").hash());
	EXPECT_NE(NodePath("/a/b:c").hash(), NodePath("/a/e:c").hash());
	EXPECT_NE(NodePath("/a/b:c").hash(), NodePath("/a/b").hash());
}

TEST(NodePathTest, SlicesTheNamesFollowedBySubnames) {
	struct Case {
		const char *path;
		int begin, end;
		const char *expected;
		bool expected_absolute;
	} cases[] = {
	    {"a/b:c:d", 1, 3, "b:c", false},
	    {"a/b:c:d", -1, 2147483647, ":d", false},
	    {"/a/b", 0, 1, "/a", true},
	    {"/a/b", 1, 2, "b", false},
	    {"/a/b", -9, 9, "/a/b", true},
	    {"a/b:c", 0, 0, "", false},
	    {"", 0, 5, "", false},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.begin) + " " + std::to_string(c.end));
		NodePath sliced = NodePath(c.path).slice(c.begin, c.end);
		EXPECT_EQ(path_text_of(sliced), c.expected);
		EXPECT_EQ(sliced.is_absolute(), c.expected_absolute);
	}
}

TEST(NodePathTest, SliceWithReversedBoundsGivesTheEmptyPath) {
	ErrorCapture capture;
	EXPECT_TRUE(NodePath("a/b:c:d").slice(3, 1).is_empty());
	EXPECT_TRUE(NodePath("/a/b").slice(2, 0).is_empty());
	// Any report comes from the list slicing itself.
	for (const ErrorReport &r : capture.reports) {
		EXPECT_EQ(r.error, "Condition \"begin > end\" is true. Returning: result");
		EXPECT_EQ(r.function, "slice");
	}
}

TEST(NodePathTest, RelativePathBetweenAbsolutePaths) {
	struct Case {
		const char *from, *to, *expected;
	} cases[] = {
	    {"/root/a/b", "/root/c:x", "../../c:x"},
	    {"/root", "/root/a/b", "a/b"},
	    {"/a/b", "/a/b", "."},
	    {"/a/b/c", "/a/d", "../../d"},
	    {"/a", "/", ".."},
	};
	for (const Case &c : cases) {
		NodePath rel = NodePath(c.from).rel_path_to(NodePath(c.to));
		EXPECT_EQ(path_text_of(rel), c.expected) << c.from << " -> " << c.to;
		EXPECT_FALSE(rel.is_absolute());
	}

	ErrorCapture capture;
	EXPECT_TRUE(NodePath("a").rel_path_to(NodePath("/b")).is_empty());
	EXPECT_TRUE(NodePath("/a").rel_path_to(NodePath("b")).is_empty());
	ASSERT_EQ(capture.reports.size(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!is_absolute()\" is true. Returning: NodePath()");
	EXPECT_EQ(capture.reports[1].error, "Condition \"!p_np.is_absolute()\" is true. Returning: NodePath()");
}

TEST(NodePathTest, PropertyPathJoinsTheNamesIntoOneSubname) {
	EXPECT_EQ(path_text_of(NodePath("/a/b:c").get_as_property_path()), ":a/b:c");
	NodePath subnames_only(":x:y");
	NodePath same = subnames_only.get_as_property_path();
	EXPECT_EQ(same, subnames_only);
	EXPECT_EQ(same.get_subname_count(), 2);
	EXPECT_TRUE(NodePath().get_as_property_path().is_empty());
}

TEST(NodePathTest, SimplifyResolvesDotsAndParents) {
	struct Case {
		const char *path, *expected;
	} cases[] = {
	    {"./a/../b", "b"},
	    {"a/..", "."},
	    {"../a", "../a"},
	    {"../..", "../.."},
	    {".", "."},
	    {"/a/..", "/."},
	    {"a/./b/./c:x", "a/b/c:x"},
	    {"a/b/../../c", "c"},
	    {"a/../../b", "../b"},
	};
	for (const Case &c : cases) {
		NodePath path(c.path);
		path.simplify();
		EXPECT_EQ(path_text_of(path), c.expected) << c.path;
		EXPECT_EQ(path, NodePath(c.expected)) << c.path;
		EXPECT_EQ(path.hash(), NodePath(c.expected).hash()) << c.path;
	}
}

TEST(NodePathTest, PrependDotAddsALeadingDotOnce) {
	struct Case {
		const char *path, *expected;
	} cases[] = {
	    {"a/b", "./a/b"},
	    {"./a", "./a"},
	    {":x", ":x"},
	    {"/a", "/./a"},
	    {"", ""},
	};
	for (const Case &c : cases) {
		NodePath path(c.path);
		path.prepend_dot();
		EXPECT_EQ(path_text_of(path), c.expected) << c.path;
	}
}

// The in-place edits must not reach other handles sharing the value.
TEST(NodePathTest, InPlaceEditsLeaveSharersUnchanged) {
	NodePath original("a/../b/c");
	const uint32_t original_hash = original.hash();
	NodePath copy = original;
	copy.simplify();
	EXPECT_EQ(path_text_of(copy), "b/c");
	EXPECT_EQ(path_text_of(original), "a/../b/c");
	EXPECT_EQ(original.hash(), original_hash);
	EXPECT_EQ(original.get_concatenated_names(), StringName("a/../b/c"));

	NodePath dotted = original;
	dotted.prepend_dot();
	EXPECT_EQ(path_text_of(dotted), "./a/../b/c");
	EXPECT_EQ(path_text_of(original), "a/../b/c");
	EXPECT_NE(dotted.hash(), original_hash);
	EXPECT_EQ(original.hash(), original_hash);

	Vector<StringName> names = original.get_names();
	NodePath again = original;
	again.simplify();
	EXPECT_EQ(texts_of(names), (std::vector<std::string>{"a", "..", "b", "c"}));
}

TEST(NodePathTest, SharedCachesFillSafelyFromManyThreads) {
	constexpr int thread_count = 4;
	for (int round = 0; round < 50; round++) {
		NodePath shared("/root/level_" + String::num_int64(round) + "/ball:position:x");
		const uint32_t expected = NodePath(String(shared)).hash();
		std::atomic<int> wrong{0};
		std::vector<std::thread> threads;
		for (int t = 0; t < thread_count; t++) {
			threads.emplace_back([&] {
				NodePath mine = shared;
				if (mine.hash() != expected || mine.get_concatenated_subnames() != StringName("position:x")) {
					wrong++;
				}
			});
		}
		for (std::thread &t : threads) {
			t.join();
		}
		EXPECT_EQ(wrong, 0);
	}
}
