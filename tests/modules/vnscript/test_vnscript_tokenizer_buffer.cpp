// The binary token buffer: its reader with every check, the replay of
// layout tokens, the writer, and both against an independent python3
// reader and writer of the format (tests/data/vnscript/vnc_tool.py).

#include "modules/vnscript/vnscript_parser.h"
#include "modules/vnscript/vnscript_tokenizer_buffer.h"
#include "tests/modules/vnscript/vnscript_test_helpers.h"

#include "core/io/compression.h"

#include <gtest/gtest.h>

using namespace vnscript_test;
typedef Token T;

namespace {

// Builds token files by hand, field by field.
struct Builder {
	Vector<uint8_t> bytes;
	Builder &u8(uint8_t p_value) {
		bytes.push_back(p_value);
		return *this;
	}
	Builder &u32(uint32_t p_value) {
		for (int i = 0; i < 4; i++) {
			bytes.push_back(uint8_t(p_value >> (8 * i)));
		}
		return *this;
	}
	Builder &header(uint32_t p_version = 101, uint32_t p_size = 0) {
		bytes.push_back('V');
		bytes.push_back('N');
		bytes.push_back('S');
		bytes.push_back('C');
		return u32(p_version).u32(p_size);
	}
	Builder &identifier(const char *p_name) {
		const int len = int(strlen(p_name));
		u32(len);
		for (int i = 0; i < len; i++) {
			u8(uint8_t(p_name[i]) ^ VNScriptTokenizerBuffer::IDENTIFIER_MASK);
			for (int k = 1; k < 4; k++) {
				u8(VNScriptTokenizerBuffer::IDENTIFIER_MASK);
			}
		}
		return *this;
	}
	Builder &short_record(T::Type p_type, uint32_t p_line) { return u8(uint8_t(p_type)).u32(p_line); }
	Builder &long_record(T::Type p_type, uint32_t p_index, uint32_t p_line) {
		return u8(uint8_t(p_type) | 0x80).u8(uint8_t(p_index)).u8(uint8_t(p_index >> 8)).u8(uint8_t(p_index >> 16)).u32(p_line);
	}
};

// Three identifiers A B C; C starts a logical line at column p_column.
Vector<uint8_t> three_tokens(uint32_t p_column_of_c, uint32_t p_extra_levels = 0) {
	Builder b;
	b.header().u32(3).u32(0).u32(2 + p_extra_levels).u32(p_extra_levels ? 2 + p_extra_levels : 3);
	b.identifier("A").identifier("B").identifier("C");
	b.u32(0).u32(1);
	for (uint32_t i = 0; i < p_extra_levels; i++) {
		b.u32(1 + i).u32(2 + i);
	}
	const uint32_t c_index = p_extra_levels ? 1 + p_extra_levels : 2;
	b.u32(c_index).u32(10);
	b.u32(0).u32(1);
	for (uint32_t i = 0; i < p_extra_levels; i++) {
		b.u32(1 + i).u32(5 + 4 * i);
	}
	b.u32(c_index).u32(p_column_of_c);
	b.long_record(T::IDENTIFIER, 0, 1);
	for (uint32_t i = 0; i < p_extra_levels; i++) {
		b.long_record(T::IDENTIFIER, 1, 2 + i);
	}
	if (p_extra_levels == 0) {
		b.long_record(T::IDENTIFIER, 1, 1);
	}
	b.long_record(T::IDENTIFIER, 2, 10);
	return b.bytes;
}

std::vector<std::pair<T::Type, int>> replay(const Vector<uint8_t> &p_bytes, int p_count) {
	VNScriptTokenizerBuffer tokenizer;
	EXPECT_EQ(tokenizer.set_code_buffer(p_bytes), OK);
	std::vector<std::pair<T::Type, int>> result;
	for (int i = 0; i < p_count; i++) {
		const Token token = tokenizer.scan();
		result.push_back({token.type, token.start_line});
	}
	return result;
}

} // namespace

TEST(VNScriptTokenBufferTest, VersionAndMagicAreChecked) {
	static const struct {
		Vector<uint8_t> bytes;
		const char *message; // nullptr: a failed-condition report
	} cases[] = {
	    {Builder().header(100).u32(0).u32(0).u32(0).u32(0).bytes, "Binary VNScript is not compatible with this engine version."},
	    {Builder().header(102).u32(0).u32(0).u32(0).u32(0).bytes, "Binary VNScript is not compatible with this engine version."},
	    {Builder().u8('X').u8('N').u8('S').u8('C').u32(100).u32(0).bytes, nullptr},
	    {Builder().u8('V').u8('N').bytes, nullptr},
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		VNScriptTokenizerBuffer tokenizer;
		EXPECT_EQ(tokenizer.set_code_buffer(c.bytes), ERR_INVALID_DATA);
		ASSERT_EQ(capture.reports.size(), 1u);
		if (c.message) {
			EXPECT_EQ(capture.reports[0].message, c.message);
		} else {
			EXPECT_NE(capture.reports[0].error.find("memcmp(buf, \"VNSC\", 4)"), std::string::npos) << capture.reports[0].error;
		}
	}
}

TEST(VNScriptTokenBufferTest, OneIdentifierReplays) {
	Builder b;
	b.header().u32(1).u32(0).u32(1).u32(1).identifier("speed").u32(0).u32(3).u32(0).u32(1).long_record(T::IDENTIFIER, 0, 3);
	VNScriptTokenizerBuffer tokenizer;
	ASSERT_EQ(tokenizer.set_code_buffer(b.bytes), OK);
	EXPECT_EQ(tokenizer.scan().type, T::NEWLINE);
	const Token identifier = tokenizer.scan();
	EXPECT_EQ(identifier.type, T::IDENTIFIER);
	EXPECT_EQ(identifier.literal.get_type(), Variant::STRING_NAME);
	EXPECT_EQ(identifier.literal, Variant(StringName("speed")));
	EXPECT_EQ(identifier.start_line, 3);
	EXPECT_EQ(tokenizer.scan().type, T::NEWLINE);
	for (int i = 0; i < 3; i++) {
		EXPECT_EQ(tokenizer.scan().type, T::END_OF_FILE);
	}
	EXPECT_EQ(tokenizer.get_cursor_line(), 0);
	tokenizer.set_cursor_position(1, 1);
	EXPECT_EQ(tokenizer.get_cursor_column(), 0);
	EXPECT_FALSE(tokenizer.is_past_cursor());
}

TEST(VNScriptTokenBufferTest, LineAndColumnMapsMakeLayoutTokens) {
	EXPECT_EQ(replay(three_tokens(5), 9), (std::vector<std::pair<T::Type, int>>{
	                                          {T::NEWLINE, 1}, {T::IDENTIFIER, 1}, {T::IDENTIFIER, 1}, {T::NEWLINE, 10}, {T::INDENT, 10}, {T::IDENTIFIER, 10}, {T::NEWLINE, 10}, {T::DEDENT, 10}, {T::END_OF_FILE, 0}}));

	// Levels of widths 4 and 8 open; a line at width 2 closes both, at
	// width 4 only the inner one.
	auto dedents = [](uint32_t p_column) {
		const std::vector<std::pair<T::Type, int>> tokens = replay(three_tokens(p_column, 2), 12);
		int count = 0;
		for (size_t i = 0; i < tokens.size() && tokens[i] != std::make_pair(T::IDENTIFIER, 10); i++) {
			if (tokens[i].second == 10 && tokens[i].first == T::DEDENT) {
				count++;
			}
		}
		return count;
	};
	EXPECT_EQ(dedents(3), 2);
	EXPECT_EQ(dedents(5), 1);
}

TEST(VNScriptTokenBufferTest, MultilineModeOnlyMovesTheLine) {
	VNScriptTokenizerBuffer tokenizer;
	ASSERT_EQ(tokenizer.set_code_buffer(three_tokens(5)), OK);
	tokenizer.scan();
	tokenizer.scan();
	tokenizer.set_multiline_mode(true);
	tokenizer.scan();
	const Token c = tokenizer.scan();
	EXPECT_EQ(c.type, T::IDENTIFIER);
	EXPECT_EQ(c.literal, Variant(StringName("C")));
}

TEST(VNScriptTokenBufferTest, RecordLiterals) {
	Builder b;
	b.header().u32(1).u32(0).u32(0).u32(4).identifier("x");
	b.short_record(T::KW_NAN, 1).short_record(T::OP_PLUS, 1).long_record(T::IDENTIFIER, 1, 1).long_record(T::LITERAL, 0, 1);
	VNScriptTokenizerBuffer tokenizer;
	ASSERT_EQ(tokenizer.set_code_buffer(b.bytes), OK);
	EXPECT_EQ(tokenizer.scan().literal, Variant(String("NAN")));
	EXPECT_EQ(tokenizer.scan().literal, Variant(String("+")));
	static const char *const messages[] = {"Identifier index out of bounds.", "Constant index out of bounds."};
	for (const char *message : messages) {
		const Token error = tokenizer.scan();
		EXPECT_EQ(error.type, T::ERROR);
		EXPECT_EQ(error.literal, Variant(String(message)));
		EXPECT_EQ(error.start_line, 0);
	}
}

// Every count, size and index is checked against the bytes before use.
TEST(VNScriptTokenBufferTest, MalformedBuffersAreRefused) {
	Vector<uint8_t> huge_body;
	huge_body.resize(1024);
	memset(huge_body.ptrw(), 0, huge_body.size());
	Vector<uint8_t> compressed;
	compressed.resize(Compression::get_max_compressed_buffer_size(huge_body.size()));
	compressed.resize(Compression::compress(compressed.ptrw(), huge_body.ptr(), huge_body.size()));
	Builder claims_too_much;
	claims_too_much.header(101, 0x7FFFFFF0u);
	claims_too_much.bytes.append_array(compressed);

	static const struct {
		const char *what;
		Vector<uint8_t> bytes;
	} cases[] = {
	    {"tokens claimed beyond the bytes", Builder().header().u32(0).u32(0).u32(0).u32(0xFFFFFFFFu).bytes},
	    {"identifiers claimed beyond the bytes", Builder().header().u32(0xFFFFFFFFu).u32(0).u32(0).u32(0).bytes},
	    {"constants claimed beyond the bytes", Builder().header().u32(0).u32(0x40000000u).u32(0).u32(0).bytes},
	    {"map claimed beyond the bytes", Builder().header().u32(0).u32(0).u32(0x10000000u).u32(0).bytes},
	    {"body shorter than its counts", Builder().header().u32(0).u32(0).bytes},
	    {"decompressed size past the cap", claims_too_much.bytes},
	    {"identifier longer than the bytes", Builder().header().u32(1).u32(0).u32(0).u32(0).u32(0x40000000u).bytes},
	    {"short record of an identifier", Builder().header().u32(1).u32(0).u32(0).u32(1).identifier("a").short_record(T::IDENTIFIER, 1).u8(0).u8(0).u8(0).bytes},
	    {"line without a column", Builder().header().u32(0).u32(0).u32(1).u32(1).u32(0).u32(1).u32(5).u32(1).short_record(T::KW_PASS, 1).bytes},
	    {"kind past the table", Builder().header().u32(0).u32(0).u32(0).u32(1).short_record(T::Type(100), 1).bytes},
	    {"a byte after the last record", Builder().header().u32(0).u32(0).u32(0).u32(1).short_record(T::KW_PASS, 1).u8(0).bytes},
	    {"record cut short", Builder().header().u32(0).u32(0).u32(0).u32(1).u8(T::KW_PASS).u8(1).bytes},
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		VNScriptTokenizerBuffer tokenizer;
		EXPECT_EQ(tokenizer.set_code_buffer(c.bytes), ERR_INVALID_DATA) << c.what;
		EXPECT_FALSE(capture.reports.empty()) << c.what;
	}
}

static const char *const fixture_scripts[] = {
    "extends Node\nclass_name Player\n\n@export var speed: float = 4.5\nvar names := [\"a\", &\"b\", ^\"c/d\"]\n\nfunc _ready() -> void:\n\tif speed > 1 and not names.is_empty():\n\t\tprint(\"fast\", -1, 0x1F, 2.5e3)\n\telse:\n\t\tpass\n",
    // A lambda inside call parentheses, its body on lines of its own.
    "func f():\n\tvar total = 0\n\tcall(func(x):\n\t\tvar y = x * 2\n\t\treturn y\n\t, 3)\n\treturn total\n",
    // Backslash continuations, inside a block and inside brackets.
    "func g(a, b):\n\tvar c = a + \\\n\t\tb\n\tvar d = [1,\n\t\t2, \\\n\t\t3]\n\treturn c\n",
    "enum Mode { IDLE, RUN = 3 }\nconst LIMIT := 10\nsignal hit(amount: int)\nstatic func h(v = PI, w = INF) -> float:\n\tmatch v:\n\t\t1, 2:\n\t\t\treturn TAU\n\t\t[var a, ..]:\n\t\t\treturn a\n\t\t_:\n\t\t\treturn NAN\n",
    "var p: int:\n\tget:\n\t\treturn p\n\tset(value):\n\t\tp = value\nvar d = {a = 1, \"b\" = 2}\nvar e = {\"x\": 1,\n\t\"y\": $Path/To/%Node}\n",
};

namespace {

// Passes everything through to the tokenizer it wraps and records what the
// parser was handed.
class RecordingTokenizer : public VNScriptTokenizer {
	VNScriptTokenizer *inner;

public:
	std::vector<Token> tokens;
	explicit RecordingTokenizer(VNScriptTokenizer *p_inner)
	    : inner(p_inner) {}
	int get_cursor_line() const override { return inner->get_cursor_line(); }
	int get_cursor_column() const override { return inner->get_cursor_column(); }
	void set_cursor_position(int p_line, int p_column) override { inner->set_cursor_position(p_line, p_column); }
	void set_multiline_mode(bool p_state) override { inner->set_multiline_mode(p_state); }
	bool is_past_cursor() const override { return inner->is_past_cursor(); }
	void push_expression_indented_block() override { inner->push_expression_indented_block(); }
	void pop_expression_indented_block() override { inner->pop_expression_indented_block(); }
	bool is_text_tokenizer() const override { return inner->is_text_tokenizer(); }
	Token scan() override {
		tokens.push_back(inner->scan());
		return tokens.back();
	}
};

std::vector<Token> parse_stream(VNScriptTokenizer *p_inner, Error &r_error) {
	RecordingTokenizer recorder(p_inner);
	VNScriptParser parser;
	r_error = parser.parse_with_tokenizer(&recorder, "res://fixture.vn");
	// The leading line ends carry nothing.
	std::vector<Token> tokens = recorder.tokens;
	while (!tokens.empty() && tokens.front().type == T::NEWLINE) {
		tokens.erase(tokens.begin());
	}
	return tokens;
}

bool is_layout(T::Type p_type) {
	return p_type == T::NEWLINE || p_type == T::INDENT || p_type == T::DEDENT || p_type == T::END_OF_FILE;
}

// The parser saw the same stream: kinds everywhere, and the literals and
// lines of the real tokens (operators carry their name only from a file).
void expect_same_stream(const std::vector<Token> &p_text, const std::vector<Token> &p_replayed, const char *p_source) {
	ASSERT_EQ(kinds(p_text), kinds(p_replayed)) << p_source << "\ntext:   " << describe(p_text) << "\nreplay: " << describe(p_replayed);
	for (size_t i = 0; i < p_text.size(); i++) {
		if (is_layout(p_text[i].type)) {
			continue;
		}
		EXPECT_EQ(p_text[i].start_line, p_replayed[i].start_line) << p_source << " token " << i;
		if (p_text[i].literal.get_type() != Variant::NIL) {
			EXPECT_EQ(p_text[i].literal.get_type(), p_replayed[i].literal.get_type()) << p_source << " token " << i;
			EXPECT_EQ(p_text[i].literal, p_replayed[i].literal) << p_source << " token " << i;
		}
	}
}

std::vector<Token> text_stream(const char *p_source) {
	VNScriptTokenizerText text;
	text.set_source_code(String::utf8(p_source));
	Error err = OK;
	std::vector<Token> tokens = parse_stream(&text, err);
	EXPECT_EQ(err, OK) << p_source;
	return tokens;
}

std::vector<Token> replayed_stream(const Vector<uint8_t> &p_bytes) {
	VNScriptTokenizerBuffer buffer;
	EXPECT_EQ(buffer.set_code_buffer(p_bytes), OK);
	Error err = OK;
	std::vector<Token> tokens = parse_stream(&buffer, err);
	EXPECT_EQ(err, OK);
	return tokens;
}

std::string value_text(const Variant &p_value) {
	auto hex = [](const String &p_text) {
		const CharString utf8 = p_text.utf8();
		std::string out;
		char digits[3];
		for (int i = 0; i < utf8.length(); i++) {
			snprintf(digits, sizeof(digits), "%02x", uint8_t(utf8[i]));
			out += digits;
		}
		return out;
	};
	switch (p_value.get_type()) {
	case Variant::NIL:
		return "nil";
	case Variant::BOOL:
		return bool(p_value) ? "bool:1" : "bool:0";
	case Variant::INT:
		return "int:" + std::to_string(int64_t(p_value));
	case Variant::FLOAT: {
		const double value = p_value;
		uint64_t bits;
		memcpy(&bits, &value, 8);
		char text[32];
		snprintf(text, sizeof(text), "float:%016llx", (unsigned long long)bits);
		return text;
	}
	case Variant::STRING:
		return "string:" + hex(p_value);
	case Variant::STRING_NAME:
		return "string_name:" + hex(String(p_value));
	case Variant::NODE_PATH:
		return "node_path:" + hex(String(NodePath(p_value)));
	default:
		ADD_FAILURE() << "no text for this constant";
		return "nil";
	}
}

} // namespace

TEST(VNScriptTokenBufferTest, WrittenFilesReplayTheTextStream) {
	for (const char *source : fixture_scripts) {
		for (VNScriptTokenizerBuffer::CompressMode mode : {VNScriptTokenizerBuffer::COMPRESS_NONE, VNScriptTokenizerBuffer::COMPRESS_ZSTD}) {
			Vector<uint8_t> bytes;
			ASSERT_EQ(VNScriptTokenizerBuffer::parse_code_string(String::utf8(source), mode, bytes), OK) << source;
			expect_same_stream(text_stream(source), replayed_stream(bytes), source);
		}
	}
}

TEST(VNScriptTokenBufferTest, SourcesWithErrorsAreNotWritten) {
	ErrorCapture capture;
	Vector<uint8_t> bytes;
	EXPECT_EQ(VNScriptTokenizerBuffer::parse_code_string("var = 1\n", VNScriptTokenizerBuffer::COMPRESS_NONE, bytes), ERR_PARSE_ERROR);
	EXPECT_TRUE(bytes.is_empty());
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot write a token file for a script with errors.");
}

// Our writer, read by the independent reader: the records it finds are the
// real tokens of the text, with their literals and lines.
TEST(VNScriptTokenBufferTest, PythonReadsWhatWeWrite) {
	std::string arguments;
	std::vector<std::pair<const char *, std::string>> files;
	for (const char *source : fixture_scripts) {
		for (VNScriptTokenizerBuffer::CompressMode mode : {VNScriptTokenizerBuffer::COMPRESS_NONE, VNScriptTokenizerBuffer::COMPRESS_ZSTD}) {
			Vector<uint8_t> bytes;
			ASSERT_EQ(VNScriptTokenizerBuffer::parse_code_string(String::utf8(source), mode, bytes), OK);
			const std::string vnc = scratch_path("ours_" + std::to_string(files.size()) + ".vnc");
			write_file(vnc, bytes);
			arguments += " " + vnc + " " + vnc + ".txt";
			files.push_back({source, vnc});
		}
	}
	ASSERT_EQ(run_tool("read" + arguments), 0);
	for (const auto &[source, vnc] : files) {
		{
			const std::string txt = vnc + ".txt";

			std::vector<std::string> identifiers, constants;
			std::vector<std::array<long long, 3>> records;
			std::istringstream lines(read_text_file(txt));
			std::string tag;
			while (lines >> tag) {
				if (tag == "I" || tag == "C") {
					std::string value;
					lines >> value;
					(tag == "I" ? identifiers : constants).push_back(value);
				} else if (tag == "T") {
					std::array<long long, 3> record;
					lines >> record[0] >> record[1] >> record[2];
					records.push_back(record);
				} else {
					long long a, b;
					lines >> a >> b;
				}
			}

			std::vector<Token> real;
			for (const Token &token : text_stream(source)) {
				if (!is_layout(token.type)) {
					real.push_back(token);
				}
			}
			ASSERT_EQ(records.size(), real.size()) << source;
			for (size_t i = 0; i < real.size(); i++) {
				EXPECT_EQ(records[i][0], real[i].type) << source << " token " << i;
				EXPECT_EQ(records[i][2], real[i].start_line) << source << " token " << i;
				if (real[i].type == T::IDENTIFIER || real[i].type == T::ANNOTATION) {
					ASSERT_LT(records[i][1], (long long)identifiers.size());
					EXPECT_EQ(identifiers[records[i][1]], value_text(String(real[i].literal)).substr(7)) << source << " token " << i;
				} else if (real[i].type == T::LITERAL) {
					ASSERT_LT(records[i][1], (long long)constants.size());
					EXPECT_EQ(constants[records[i][1]], value_text(real[i].literal)) << source << " token " << i;
				} else {
					EXPECT_EQ(records[i][1], -1) << "short record expected for " << real[i].get_name();
				}
			}
			std::remove(vnc.c_str());
			std::remove(txt.c_str());
		}
	}
}

// The independent writer's files, read by ours: the parser gets the same
// stream as from the text.
TEST(VNScriptTokenBufferTest, WeReadWhatPythonWrites) {
	std::string arguments;
	std::vector<std::pair<const char *, std::string>> files;
	for (const char *source : fixture_scripts) {
		// The description the python writer takes: the real tokens in the
		// order the parser reads them, with the physical line starts.
		VNScriptTokenizerText text;
		text.set_source_code(String::utf8(source));
		std::string description;
		int last_line = 0;
		for (Token token = text.scan(); token.type != T::END_OF_FILE; token = text.scan()) {
			if (is_layout(token.type)) {
				continue;
			}
			const bool starts_line = token.start_line > last_line && !text.last_token_continues_line();
			last_line = token.end_line;
			std::string literal = "-";
			if (token.type == T::IDENTIFIER || token.type == T::ANNOTATION) {
				literal = value_text(String(token.literal));
			} else if (token.type == T::LITERAL) {
				literal = value_text(token.literal);
			}
			description += "W " + std::to_string(token.type) + " " + std::to_string(token.start_line) + " " + std::to_string(token.start_column) + " " + (starts_line ? "1 " : "0 ") + literal + "\n";
		}
		for (const char *kind : {"raw", "zstd"}) {
			const std::string txt = scratch_path("theirs_" + std::to_string(files.size()) + ".txt");
			const std::string vnc = txt + "." + kind + ".vnc";
			write_file(txt, description);
			arguments += " " + txt + " " + vnc;
			files.push_back({source, vnc});
		}
	}
	ASSERT_EQ(run_tool("write" + arguments), 0);
	for (const auto &[source, vnc] : files) {
		const Vector<uint8_t> bytes = read_file(vnc);
		// The compressed ones really are.
		ASSERT_GE(bytes.size(), 12);
		EXPECT_EQ(bytes[8] != 0, vnc.find("zstd") != std::string::npos) << vnc;
		expect_same_stream(text_stream(source), replayed_stream(bytes), source);
		std::remove(vnc.c_str());
		std::remove(vnc.substr(0, vnc.find(".txt") + 4).c_str());
	}
}

// Any prefix of a good file is refused or read without reading past it.
TEST(VNScriptTokenBufferTest, TruncatedFilesNeverReadPastTheEnd) {
	Vector<uint8_t> bytes;
	ASSERT_EQ(VNScriptTokenizerBuffer::parse_code_string(String::utf8(fixture_scripts[0]), VNScriptTokenizerBuffer::COMPRESS_NONE, bytes), OK);
	ErrorCapture capture;
	for (int length = 0; length < bytes.size(); length++) {
		Vector<uint8_t> prefix = bytes.slice(0, length);
		VNScriptTokenizerBuffer tokenizer;
		EXPECT_NE(tokenizer.set_code_buffer(prefix), OK) << length;
	}
}
