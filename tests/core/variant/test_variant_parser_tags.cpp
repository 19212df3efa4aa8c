#include "core/variant/variant_parser.h"

#include "tests/core/variant/variant_parser_test_utils.h"

#include <gtest/gtest.h>

namespace test_variant_parser_tags {

using namespace variant_parser_test;
typedef VariantParser VP;

struct TagResult {
	Error error = OK;
	VP::Tag tag;
	String error_text;
	int line = 1;
};

TagResult parse_tag(const std::string &p_text, bool p_simple, bool p_from_file = false) {
	TestStream stream(p_text, p_from_file);
	TagResult result;
	result.error = VP::parse_tag(stream.get(), result.line, result.error_text, result.tag, nullptr, p_simple);
	return result;
}

std::vector<std::string> field_names(const VP::Tag &p_tag) {
	std::vector<std::string> names;
	for (const KeyValue<String, Variant> &field : p_tag.fields) {
		names.push_back(utf8(field.key));
	}
	return names;
}

// One entry of a tag-and-assignment text: a tag (empty key) or key = value.
struct Entry {
	Error error = OK;
	std::string key;
	std::string tag;
	Variant value;
};

struct EntryReader {
	TestStream stream;
	VP::Tag tag;
	int line = 1;
	String error_text;

	EntryReader(const std::string &p_text, bool p_from_file = false, bool p_read_ahead = true)
	    : stream(p_text, p_from_file, p_read_ahead) {}

	Entry next(bool p_simple = true) {
		Entry entry;
		String key;
		entry.error = VP::read_tag_or_assignment(stream.get(), line, error_text, tag, key, entry.value, nullptr, p_simple);
		entry.key = utf8(key);
		if (entry.error == OK && key.is_empty()) {
			entry.tag = utf8(tag.name);
		}
		return entry;
	}

	std::vector<Entry> all(bool p_simple = true) {
		std::vector<Entry> entries;
		for (int guard = 0; guard < 100; guard++) {
			entries.push_back(next(p_simple));
			if (entries.back().error != OK) {
				break;
			}
		}
		return entries;
	}
};

TEST(VariantParserTagsTest, FullTagsHaveNameAndFieldsInOrder) {
	TagResult result = parse_tag("[a]", false);
	EXPECT_EQ(result.error, OK);
	EXPECT_EQ(result.tag.name, "a");
	EXPECT_EQ(result.tag.fields.size(), 0u);

	result = parse_tag("[t x=1 y=\"s\"\n z = [1, 2]]", false);
	ASSERT_EQ(result.error, OK) << utf8(result.error_text);
	EXPECT_EQ(result.tag.name, "t");
	EXPECT_EQ(field_names(result.tag), (std::vector<std::string>{"x", "y", "z"}));
	EXPECT_EQ(int(result.tag.fields["x"]), 1);
	EXPECT_EQ(String(result.tag.fields["y"]), "s");
	EXPECT_EQ(result.line, 2);

	// A repeated field keeps its first place and its last value.
	result = parse_tag("[t x=1 y=0 x=2]", false);
	EXPECT_EQ(field_names(result.tag), (std::vector<std::string>{"x", "y"}));
	EXPECT_EQ(int(result.tag.fields["x"]), 2);

	result = parse_tag("[a.b:c d=1]", false);
	EXPECT_EQ(result.tag.name, "a.b:c");
	EXPECT_EQ(field_names(result.tag), std::vector<std::string>{"d"});
}

TEST(VariantParserTagsTest, MalformedFullTagsFail) {
	struct Case {
		const char *text;
		const char *message;
		Error code;
	};
	const Case cases[] = {
	    {"x", "Expected '['", ERR_PARSE_ERROR},
	    {"[\"t\"]", "Expected identifier (tag name)", ERR_PARSE_ERROR},
	    {"[t x=1, y=2]", "Expected identifier", ERR_PARSE_ERROR},
	    {"[t x=1 .y]", "Expected identifier", ERR_PARSE_ERROR},
	    {"[a. 1]", "Expected identifier", ERR_PARSE_ERROR},
	    {"[t x 1]", "Expected '=' after identifier", ERR_PARSE_ERROR},
	    {"[t", "Unexpected EOF while parsing tag 't'", ERR_FILE_CORRUPT},
	    {"[t ", "Expected identifier", ERR_PARSE_ERROR},
	    {"[t x=", "Expected value, got 'EOF'", ERR_PARSE_ERROR},
	    {"[t x=1", "Unexpected EOF while parsing tag 't'", ERR_FILE_CORRUPT},
	    {"[t x=\"open]", "Expected value, got 'ERROR'", ERR_PARSE_ERROR},
	    {"[t x=Vector2(1)]", "Expected 2 arguments for constructor", ERR_PARSE_ERROR},
	};
	for (const Case &c : cases) {
		const TagResult result = parse_tag(c.text, false);
		EXPECT_EQ(result.error, c.code) << c.text;
		EXPECT_EQ(result.error_text, c.message) << c.text;
	}
	// Fields read before the failure stay; the failing one is not stored.
	const TagResult partial = parse_tag("[t a=1 b=$]", false);
	EXPECT_EQ(field_names(partial.tag), std::vector<std::string>{"a"});
}

TEST(VariantParserTagsTest, EndOfInputBeforeATagIsTheRegularEnd) {
	TagResult result = parse_tag("  ; nothing\n", false);
	EXPECT_EQ(result.error, ERR_FILE_EOF);
	EXPECT_TRUE(result.error_text.is_empty());
}

TEST(VariantParserTagsTest, SimpleTagsKeepTheirRawText) {
	struct Case {
		const char *text;
		const char *name;
	};
	const Case cases[] = {
	    {"[ a b ]", "a b"},
	    {"[a\\]b]", "a\\]b"},
	    {"[a\\\\]b]", "a\\\\]b"},
	    {"[x=1; \"q\" [y]", "x=1; \"q\" [y"},
	    {"[\nsection\n]", "section"},
	    {"[]", ""},
	    {"[caf\xC3\xA9]", "caf\xC3\xA9"},
	};
	for (const Case &c : cases) {
		for (bool from_file : {false, true}) {
			const TagResult result = parse_tag(c.text, true, from_file);
			EXPECT_EQ(result.error, OK) << c.text;
			EXPECT_EQ(utf8(result.tag.name), c.name) << c.text;
			EXPECT_EQ(result.line, 1) << c.text; // line feeds inside do not count
			EXPECT_EQ(result.tag.fields.size(), 0u);
		}
	}
	for (bool from_file : {false, true}) {
		const TagResult result = parse_tag("[never closed", true, from_file);
		EXPECT_EQ(result.error, ERR_PARSE_ERROR);
		EXPECT_EQ(result.error_text, "Unexpected EOF while parsing simple tag");
	}
}

TEST(VariantParserTagsTest, AssignmentsCollectTheirKeys) {
	struct Case {
		const char *text;
		const char *key;
		Variant value;
	};
	const Case cases[] = {
	    {"a b = 1", "ab", 1},
	    {"\"a b\" = 1", "a b", 1},
	    {"x\"y\"=1", "y", 1},
	    {"\"y\"z=1", "yz", 1},
	    {"path/to[0]=2", "path/to[0]", 2},
	    {"key ; comment\n = 3", "key", 3},
	    {"= 4", "", 4},
	    {"caf\xC3\xA9=5", "caf\xC3\xA9", 5},
	    {"\"caf\\u00e9\"=6", "caf\xC3\xA9", 6},
	};
	for (const Case &c : cases) {
		for (bool from_file : {false, true}) {
			EntryReader reader(c.text, from_file);
			const Entry entry = reader.next();
			EXPECT_EQ(entry.error, OK) << c.text << ": " << utf8(reader.error_text);
			EXPECT_EQ(entry.key, c.key) << c.text << (from_file ? " (file)" : "");
			EXPECT_EQ(entry.value, c.value) << c.text;
		}
	}
}

TEST(VariantParserTagsTest, WholeTextsReadEntryByEntry) {
	const std::string text =
	    "; settings\n"
	    "[application]\n"
	    "\n"
	    "config/name=\"Game\"\n"
	    "run/size=Vector2i(640, 480)\n"
	    "[input]\n"
	    "keys=[1, 2]\n";
	for (bool from_file : {false, true}) {
		for (bool read_ahead : {true, false}) {
			EntryReader reader(text, from_file, read_ahead);
			const std::vector<Entry> entries = reader.all();
			ASSERT_EQ(entries.size(), 6u) << from_file << read_ahead;
			EXPECT_EQ(entries[0].tag, "application");
			EXPECT_EQ(entries[1].key, "config/name");
			EXPECT_EQ(String(entries[1].value), "Game");
			EXPECT_EQ(entries[2].key, "run/size");
			EXPECT_EQ(Vector2i(entries[2].value), Vector2i(640, 480));
			EXPECT_EQ(entries[3].tag, "input");
			EXPECT_EQ(entries[4].key, "keys");
			EXPECT_EQ(entries[5].error, ERR_FILE_EOF);
			EXPECT_EQ(reader.line, 8);
		}
	}
}

TEST(VariantParserTagsTest, AssignmentTextsEndWithoutATrailingEquals) {
	EntryReader blank("\n; only a comment\n\n");
	EXPECT_EQ(blank.next().error, ERR_FILE_EOF);
	EXPECT_EQ(blank.line, 4);

	EntryReader dangling("a=1\nlast");
	EXPECT_EQ(dangling.next().key, "a");
	const Entry end = dangling.next();
	EXPECT_EQ(end.error, ERR_FILE_EOF);
	EXPECT_EQ(end.key, "");

	// A '[' only opens a tag at the start of an entry.
	EntryReader key_bracket("a[0]=1 [t]");
	EXPECT_EQ(key_bracket.next().key, "a[0]");
	EXPECT_EQ(key_bracket.next().tag, "t");
}

TEST(VariantParserTagsTest, MalformedKeysAndValuesFail) {
	EntryReader unterminated("\"open = 1");
	Entry entry = unterminated.next();
	EXPECT_EQ(entry.error, ERR_PARSE_ERROR);
	EXPECT_EQ(unterminated.error_text, "Unterminated string");

	EntryReader bad_value("a = Vector2(1)");
	entry = bad_value.next();
	EXPECT_EQ(entry.error, ERR_PARSE_ERROR);
	EXPECT_EQ(bad_value.error_text, "Expected 2 arguments for constructor");

	// Full tags in an assignment text.
	EntryReader full("[node name=\"n\"]\nx=1");
	entry = full.next(false);
	EXPECT_EQ(entry.tag, "node");
	EXPECT_EQ(String(full.tag.fields["name"]), "n");
	EXPECT_EQ(full.next(false).key, "x");
}

TEST(VariantParserTagsTest, StreamValuesReadOneAfterAnother) {
	TestStream stream("1 \"two\"", false);
	Variant value;
	String error_text;
	int line = 1;
	EXPECT_EQ(VP::read_stream_value(stream.get(), value, error_text, line), OK);
	EXPECT_EQ(value, Variant(1));
	EXPECT_EQ(VP::read_stream_value(stream.get(), value, error_text, line), OK);
	EXPECT_EQ(value, Variant("two"));
	EXPECT_EQ(VP::read_stream_value(stream.get(), value, error_text, line), ERR_FILE_EOF);

	TestStream broken("\"open", false);
	EXPECT_EQ(VP::read_stream_value(broken.get(), value, error_text, line), ERR_PARSE_ERROR);
	EXPECT_EQ(error_text, "Unterminated string");
}

} // namespace test_variant_parser_tags
