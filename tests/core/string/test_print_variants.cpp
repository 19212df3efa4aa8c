#include "core/variant/variant_print.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_print_variants {

// Records what the print handlers receive; the OS side prints nothing.
class HandledLines {
	PrintHandlerEntry entry;
	PrintOSRouteFunc old_route;
	PrintVerboseQueryFunc old_verbose;
	bool was_ready;

public:
	static inline bool verbose = false;
	std::vector<std::pair<std::string, bool>> lines; // text, error flag

	HandledLines() {
		entry.handler = [](void *p_ud, const String &p_text, bool p_error, bool) {
			static_cast<HandledLines *>(p_ud)->lines.push_back({p_text.utf8().get_data(), p_error});
		};
		entry.userdata = this;
		old_route = print_os_route;
		print_os_route = [](PrintOSStream, const char *) {};
		old_verbose = print_verbose_query;
		print_verbose_query = []() { return verbose; };
		add_print_handler(&entry);
		was_ready = output_routing_ready.exchange(true);
	}
	~HandledLines() {
		output_routing_ready = was_ready;
		remove_print_handler(&entry);
		print_verbose_query = old_verbose;
		print_os_route = old_route;
	}
	HandledLines(const HandledLines &) = delete;
	HandledLines &operator=(const HandledLines &) = delete;
};

TEST(StringifyVariantsTest, JoinsTextFormsWithSingleBlanks) {
	const Variant values[] = {1, "a", true, Variant(), 2.5, ""};
	const struct {
		int64_t count;
		const char *expected;
	} cases[] = {
	    {0, ""},
	    {1, "1"},
	    {3, "1 a true"},
	    {5, "1 a true <null> 2.5"},
	    {6, "1 a true <null> 2.5 "}, // an empty text still gets its blank
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u8(stringify_variants(values, c.count)), c.expected) << c.count;
	}
	EXPECT_EQ(u8(stringify_variants(nullptr, 0)), "");
}

TEST(StringifyVariantsTest, ContainersUseTheirTextForm) {
	// Strings inside a container are quoted; a top-level one is not.
	const Variant values[] = {Array{"a", 1}, "a"};
	EXPECT_EQ(u8(stringify_variants(values, 2)), "[\"a\", 1] a");
}

TEST(PrintValuesTest, LineAndErrorFormsJoinAnyValues) {
	HandledLines handled;
	print_line(1, "a", 2.5, StringName("n"), Vector2i(1, 2));
	print_line();
	print_line(String("plain"));
	print_line("literal");
	print_error("bad", 3);
	const std::vector<std::pair<std::string, bool>> expected = {
	    {"1 a 2.5 n " + u8(Variant(Vector2i(1, 2)).stringify()), false},
	    {"", false},
	    {"plain", false},
	    {"literal", false},
	    {"bad 3", true},
	};
	EXPECT_EQ(handled.lines, expected);
}

TEST(PrintValuesTest, VerboseFormPrintsAndEvaluatesOnlyWhenVerbose) {
	HandledLines handled;
	int evaluated = 0;
	auto counted = [&evaluated]() {
		evaluated++;
		return 7;
	};
	HandledLines::verbose = false;
	print_verbose("quiet", counted());
	HandledLines::verbose = true;
	print_verbose("loud", counted());
	print_verbose(String("one"));
	HandledLines::verbose = false;
	const std::vector<std::pair<std::string, bool>> expected = {{"loud 7", false}, {"one", false}};
	EXPECT_EQ(handled.lines, expected);
	EXPECT_EQ(evaluated, 1);
}

} // namespace test_print_variants
