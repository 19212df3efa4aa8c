#pragma once

// Replays a binary token file (.vnc): the script cut into tokens, with
// identifiers and constants in tables and the layout tokens synthesised from
// a line map and a column map.

#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "modules/vnscript/vnscript_tokenizer.h"

class VNScriptTokenizerBuffer : public VNScriptTokenizer {
public:
	static constexpr uint32_t TOKENIZER_VERSION = 101;
	// Identifier code points are stored with every byte XOR-ed with this.
	static constexpr uint8_t IDENTIFIER_MASK = 0xB6;
	// A body larger than this is refused before anything is allocated for
	// it; no script comes near it.
	static constexpr uint32_t MAX_BODY_SIZE = 64u * 1024u * 1024u;
	static constexpr int HEADER_SIZE = 12;
	static constexpr int COUNTS_SIZE = 16;
	static constexpr int SHORT_RECORD_SIZE = 5;
	static constexpr int LONG_RECORD_SIZE = 8;
	static constexpr uint8_t LONG_RECORD_FLAG = 0x80;

	enum CompressMode {
		COMPRESS_NONE,
		COMPRESS_ZSTD,
	};

	// One token as the writer takes it: the real tokens of a script in
	// order, each marked when it begins a physical line that no backslash
	// joined to the one before.
	struct WrittenToken {
		Token token;
		bool starts_line = false;
	};

private:
	Vector<StringName> identifiers;
	Vector<Variant> constants;
	HashMap<int, int> token_lines;
	HashMap<int, int> token_columns;
	Vector<Token> tokens;
	int current = 0;
	int current_line = 1;
	bool multiline_mode = false;
	int pending_indents = 0;
	bool last_token_was_newline = false;

	Token make_layout_token(Token::Type p_type) const;

public:
	Error set_code_buffer(const Vector<uint8_t> &p_buffer);

	// The file form of p_tokens; ERR_INVALID_DATA for tokens no reader
	// could take back (error tokens, objects, tables past 24-bit indices).
	// Parses p_code and writes its token file; a source with parse errors
	// is refused with the parser's error.
	static Error parse_code_string(const String &p_code, CompressMode p_compress, Vector<uint8_t> &r_buffer);
	static Error write_tokens(const Vector<WrittenToken> &p_tokens, CompressMode p_compress, Vector<uint8_t> &r_buffer);

	int get_cursor_line() const override { return 0; }
	int get_cursor_column() const override { return 0; }
	void set_cursor_position(int p_line, int p_column) override {
		(void)p_line;
		(void)p_column;
	}
	void set_multiline_mode(bool p_state) override { multiline_mode = p_state; }
	bool is_past_cursor() const override { return false; }
	bool is_text_tokenizer() const override { return false; }
	Token scan() override;

	int get_token_count() const { return tokens.size(); }
	const List<int> &get_indent_stack() const { return indent_stack; }
};
