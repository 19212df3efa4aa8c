#include "core/io/json.h"

#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>

namespace {

// The same canonical form as tests/data/json/make_expected.py writes, so a
// tree read here can be compared with the one Python's json module reads.
std::string canon(const Variant &p_value) {
	switch (p_value.get_type()) {
	case Variant::NIL:
		return "n";
	case Variant::BOOL:
		return bool(p_value) ? "t" : "f";
	case Variant::FLOAT: {
		char buffer[64];
		snprintf(buffer, sizeof(buffer), "d%.17g", double(p_value));
		return buffer;
	}
	case Variant::STRING: {
		const String text = p_value;
		std::string out = "s";
		for (int64_t i = 0; i < text.length(); i++) {
			char buffer[16];
			snprintf(buffer, sizeof(buffer), i > 0 ? ".%x" : "%x", unsigned(text[i]));
			out += buffer;
		}
		return out;
	}
	case Variant::ARRAY: {
		const Array array = p_value;
		std::string out = "[";
		for (int64_t i = 0; i < array.size(); i++) {
			out += (i > 0 ? "," : "") + canon(array[i]);
		}
		return out + "]";
	}
	case Variant::DICTIONARY: {
		const Dictionary dictionary = p_value;
		std::string out = "{";
		bool first = true;
		for (const Variant &key : dictionary.get_key_list()) {
			out += (first ? "" : ",") + canon(key) + ":" + canon(dictionary[key]);
			first = false;
		}
		return out + "}";
	}
	default:
		return "unexpected type " + std::to_string(int(p_value.get_type()));
	}
}

struct ParseResult {
	Error error = OK;
	Variant value;
	String message;
	int line = -1;
};

ParseResult parse(const String &p_text) {
	ParseResult result;
	result.error = JSON::_parse_string(p_text, result.value, result.message, result.line);
	return result;
}

String nested(const char *p_open, const char *p_close, int p_levels, const char *p_center = "") {
	String out;
	for (int i = 0; i < p_levels; i++) {
		out += p_open;
	}
	out += p_center;
	for (int i = 0; i < p_levels; i++) {
		out += p_close;
	}
	return out;
}

std::string read_json_file(const std::string &p_path) {
	std::ifstream file(p_path, std::ios::binary);
	std::stringstream contents;
	contents << file.rdbuf();
	return contents.str();
}

struct ParseCase {
	const char *text;
	const char *expected; // canonical tree on success
};

struct FailCase {
	const char *text;
	Error error;
	const char *message;
	int line;
};

} // namespace

TEST(JSONParseTest, ReadsTheSameTreesAsPythonsJsonModule) {
	const std::string listing = read_json_file("data/json/expected.txt");
	ASSERT_FALSE(listing.empty());
	std::istringstream lines(listing);
	std::string line;
	int documents = 0;
	while (std::getline(lines, line)) {
		const size_t tab = line.find('\t');
		ASSERT_NE(tab, std::string::npos) << line;
		const std::string name = line.substr(0, tab);
		const std::string expected = line.substr(tab + 1);
		SCOPED_TRACE(name);
		const std::string bytes = read_json_file("data/json/docs/" + name);
		ASSERT_FALSE(bytes.empty());
		const ParseResult result = parse(String::utf8(bytes.data(), int64_t(bytes.size())));
		if (expected == "error") {
			EXPECT_NE(result.error, OK) << canon(result.value);
		} else {
			ASSERT_EQ(result.error, OK) << result.message.utf8().get_data();
			EXPECT_EQ(canon(result.value), expected);
		}
		documents++;
	}
	EXPECT_GE(documents, 19);
}

TEST(JSONParseTest, LenientFormsAreAccepted) {
	const ParseCase cases[] = {
	    {"[1,]", "[d1]"},
	    {"{\"a\":1,}", "{s61:d1}"},
	    {"1", "d1"},
	    {"-0", "d-0"},
	    {"1e3", "d1000"},
	    {"007", "d7"},
	    {"-.5", "d-0.5"},
	    {"1.", "d1"},
	    {"[\"a\tb\nc\x01\"]", "[s61.9.62.a.63.1]"},
	    {"\"\\ud83d\\ude00\"", "s1f600"},
	    {"\"\\u000b\\/\"", "sb.2f"},
	    {"\r\n\t\x0b [true,false,null] \x1f", "[t,f,n]"},
	    {"[1e99999,-1e99999]", "[dinf,d-inf]"},
	    {"9007199254740993", "d9007199254740992"},
	    {"{\"k\":1,\"j\":2,\"k\":3}", "{s6b:d3,s6a:d2}"},
	};
	ErrorCapture capture; // "Exponent too high"
	for (const ParseCase &c : cases) {
		SCOPED_TRACE(c.text);
		const ParseResult result = parse(String::utf8(c.text));
		ASSERT_EQ(result.error, OK) << result.message.utf8().get_data();
		EXPECT_EQ(canon(result.value), c.expected);
	}
}

TEST(JSONParseTest, FaultsNameTheirCauseAndLine) {
	const FailCase cases[] = {
	    {"", ERR_PARSE_ERROR, "Unknown error getting token", 0},
	    {"   ", ERR_PARSE_ERROR, "Expected value, got 'EOF'", 0},
	    {"[,1]", ERR_PARSE_ERROR, "Expected value, got '',''", 0},
	    {"[1 2]", ERR_PARSE_ERROR, "Expected ','", 0},
	    {"{\"a\" 1}", ERR_PARSE_ERROR, "Expected ':'", 0},
	    {"{1:2}", ERR_PARSE_ERROR, "Expected key", 0},
	    {"{\"a\":1 \"b\":2}", ERR_PARSE_ERROR, "Expected '}' or ','", 0},
	    {"{\"a\":1", ERR_PARSE_ERROR, "Expected '}'", 0},
	    {"{\"a\":", ERR_PARSE_ERROR, "Expected '}'", 0},
	    {"[1", ERR_PARSE_ERROR, "Expected ']'", 0},
	    {"--1", ERR_PARSE_ERROR, "Expected 'EOF'", 0},
	    {"1.2.3", ERR_PARSE_ERROR, "Expected 'EOF'", 0},
	    {"[1.2.3]", ERR_PARSE_ERROR, "Unexpected character", 0},
	    {".5", ERR_PARSE_ERROR, "Unexpected character", 0},
	    {"True", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'True'", 0},
	    {"[nulls]", ERR_PARSE_ERROR, "Expected 'true', 'false', or 'null', got 'nulls'", 0},
	    {"\"abc", ERR_PARSE_ERROR, "Unterminated string", 0},
	    {"\"\\", ERR_PARSE_ERROR, "Unterminated string", 0},
	    {"\"\\u12", ERR_PARSE_ERROR, "Unterminated string", 0},
	    {"\"\\x\"", ERR_PARSE_ERROR, "Invalid escape sequence", 0},
	    {"\"\\u12G4\"", ERR_PARSE_ERROR, "Malformed hex constant in string", 0},
	    {"\"\\ude00\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired trail surrogate", 0},
	    {"\"\\ud83d \"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0},
	    {"\"\\ud83d\\u0041\"", ERR_PARSE_ERROR, "Invalid UTF-16 sequence in string, unpaired lead surrogate", 0},
	    {"[\n1,\n2 x]", ERR_PARSE_ERROR, "Expected ','", 2},
	    {"[\"a\nb\", @]", ERR_PARSE_ERROR, "Unexpected character", 1},
	};
	for (const FailCase &c : cases) {
		SCOPED_TRACE(c.text);
		const ParseResult result = parse(String::utf8(c.text));
		EXPECT_EQ(result.error, c.error);
		EXPECT_EQ(result.message, String::utf8(c.message));
		EXPECT_EQ(result.line, c.line);
	}
	// A byte-order mark is the file reader's business, not the parser's.
	const ParseResult marked = parse(String(U"\uFEFF[]"));
	EXPECT_EQ(marked.error, ERR_PARSE_ERROR);
	EXPECT_EQ(marked.message, "Unexpected character");
}

TEST(JSONParseTest, FailureLeavesTheOutputAloneExceptAfterTheValue) {
	Variant value = 5;
	String message;
	int line = 0;
	EXPECT_EQ(JSON::_parse_string("[1, 2", value, message, line), ERR_PARSE_ERROR);
	EXPECT_EQ(value, Variant(5));
	EXPECT_EQ(JSON::_parse_string("[1] 2", value, message, line), ERR_PARSE_ERROR);
	EXPECT_EQ(value.get_type(), Variant::NIL);
}

TEST(JSONParseTest, NothingAfterANulIsRead) {
	const char32_t text[] = {'[', '1', ']', 0, 'x', 'y', 0};
	String with_nul;
	with_nul.resize(7);
	memcpy(with_nul.ptrw(), text, sizeof(text));
	ASSERT_EQ(with_nul.length(), 6);
	const ParseResult result = parse(with_nul);
	ASSERT_EQ(result.error, OK);
	EXPECT_EQ(canon(result.value), "[d1]");
}

TEST(JSONParseTest, NestingIsLimitedWithoutExhaustingTheStack) {
	const int limit = JSON::MAX_DEPTH;
	EXPECT_EQ(parse(nested("[", "]", limit + 1)).error, OK);
	// The innermost empty array sits at the deepest level allowed.
	EXPECT_EQ(parse(nested("{\"k\":", "}", limit, "[]")).error, OK);

	const ParseResult arrays = parse(nested("[", "]", limit + 2));
	EXPECT_EQ(arrays.error, ERR_OUT_OF_MEMORY);
	EXPECT_EQ(arrays.message, "JSON structure is too deep");
	EXPECT_EQ(parse(nested("{\"k\":", "}", limit + 1, "[]")).error, ERR_OUT_OF_MEMORY);
	// Hostile depth stops at the limit instead of recursing on.
	EXPECT_EQ(parse(nested("[", "", 200000)).error, ERR_OUT_OF_MEMORY);
}

TEST(JSONParseTest, FullPrecisionDoublesReadBackBitForBit) {
	std::mt19937_64 random(20261217);
	int checked = 0;
	for (int i = 0; i < 20000; i++) {
		const uint64_t bits = random();
		double value;
		memcpy(&value, &bits, sizeof(value));
		if (!std::isfinite(value)) {
			continue;
		}
		const String text = JSON::stringify(value, "", true, true);
		const ParseResult result = parse(text);
		ASSERT_EQ(result.error, OK) << text.utf8().get_data();
		ASSERT_EQ(result.value.get_type(), Variant::FLOAT);
		const double back = result.value;
		uint64_t back_bits;
		memcpy(&back_bits, &back, sizeof(back));
		// Negative zero is written "0.0" on purpose.
		if (value == 0) {
			EXPECT_EQ(back, 0.0);
		} else {
			ASSERT_EQ(back_bits, bits) << text.utf8().get_data();
		}
		checked++;
	}
	EXPECT_GT(checked, 19000);
}

TEST(JSONParseTest, HugeNumbersStayInDoubleRange) {
	ErrorCapture capture;
	const String long_integer = "1" + String("0").repeat(400);
	ParseResult result = parse(long_integer);
	ASSERT_EQ(result.error, OK);
	EXPECT_TRUE(std::isinf(double(result.value)));

	result = parse("0." + String("0").repeat(400) + "1");
	ASSERT_EQ(result.error, OK);
	EXPECT_EQ(double(result.value), 0.0);

	result = parse("123456789012345678901234567890");
	ASSERT_EQ(result.error, OK);
	EXPECT_EQ(double(result.value), 123456789012345678901234567890.0);
}

TEST(JSONParseTest, InvalidUTF8IsReplacedBeforeParsing) {
	ErrorCapture capture; // the decoder's reports stay out of the log
	const char bytes[] = "[\"a\xff\xc3\"]";
	const ParseResult result = parse(String::utf8(bytes));
	ASSERT_EQ(result.error, OK) << result.message.utf8().get_data();
	const String text = Array(result.value)[0];
	EXPECT_EQ(text[0], U'a');
	for (int64_t i = 1; i < text.length(); i++) {
		EXPECT_EQ(text[i], char32_t(0xFFFD));
	}
}

TEST(JSONParseTest, WrittenTreesReadBackEqual) {
	Dictionary root;
	Array list;
	list.push_back(1.5);
	list.push_back("x\v\x01\"\\");
	list.push_back(Variant());
	list.push_back(Dictionary());
	list.push_back(Array());
	root["list"] = list;
	root["flag"] = false;
	for (const char *indent : {"", "\t"}) {
		SCOPED_TRACE(indent);
		const ParseResult result = parse(JSON::stringify(root, indent, false, true));
		ASSERT_EQ(result.error, OK);
		EXPECT_EQ(canon(result.value), canon(root));
	}
}

// Short texts are shared between equal ones within a parse: texts that meet
// in one place of that table, equal prefixes, lengths around the sharing
// limit, raw line feeds and escapes must all still read as written.
TEST(JSONParseTest, RepeatedShortTextsReadAsWritten) {
	std::vector<std::string> texts;
	for (int i = 0; i < 700; i++) {
		texts.push_back("k" + std::to_string(i));
	}
	for (int length = 30; length <= 34; length++) {
		texts.push_back(std::string(size_t(length), 'x'));
		texts.push_back(std::string(size_t(length - 1), 'x') + "y");
	}
	texts.push_back("");
	texts.push_back("a\nb");
	std::string json = "[";
	for (int round = 0; round < 3; round++) {
		for (const std::string &text : texts) {
			json += "{\"" + text + "\": \"" + text + "\", \"esc\\u0041\": \"" + text + "\\t\"},\n";
		}
	}
	json += "\"end\"]";
	Variant value;
	String message;
	int line = 0;
	ASSERT_EQ(JSON::_parse_string(String::utf8(json.c_str()), value, message, line), OK) << u8(message);
	const Array items = value;
	ASSERT_EQ(items.size(), int64_t(texts.size() * 3 + 1));
	for (int64_t i = 0; i + 1 < items.size(); i++) {
		const std::string &text = texts[size_t(i) % texts.size()];
		const Dictionary entry = items[i];
		ASSERT_EQ(entry.size(), 2);
		const String key = String::utf8(text.c_str());
		EXPECT_EQ(u8(String(entry.keys()[0])), text);
		EXPECT_EQ(u8(String(entry[key])), text);
		EXPECT_EQ(u8(String(entry["escA"])), text + "\t");
	}
	// Raw line feeds inside texts still count toward the reported line.
	ASSERT_NE(JSON::_parse_string("[\"a\nb\", \"c\nd\",\n x]", value, message, line), OK);
	EXPECT_EQ(line, 3);
}
