#pragma once

// The script language's tokenizers: one abstract interface the parser reads
// through, with the text scanner here and the binary token buffer in
// vnscript_tokenizer_buffer.h. Both hand out the same stream for one program.

#include "core/string/ustring.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class VNScriptTokenizer {
public:
	enum CursorPlace : int32_t {
		CURSOR_NONE,
		CURSOR_BEGINNING,
		CURSOR_MIDDLE,
		CURSOR_END,
	};

	struct Token {
		// The numbers are stored in binary token files: never reorder.
		enum Type : int32_t {
			EMPTY,
			ANNOTATION,
			IDENTIFIER,
			LITERAL,
			OP_LESS,
			OP_LESS_EQUAL,
			OP_GREATER,
			OP_GREATER_EQUAL,
			OP_EQUAL_EQUAL,
			OP_NOT_EQUAL,
			KW_AND,
			KW_OR,
			KW_NOT,
			OP_AND_AND,
			OP_OR_OR,
			OP_BANG,
			OP_AMPERSAND,
			OP_PIPE,
			OP_TILDE,
			OP_CARET,
			OP_SHIFT_LEFT,
			OP_SHIFT_RIGHT,
			OP_PLUS,
			OP_MINUS,
			OP_STAR,
			OP_STAR_STAR,
			OP_SLASH,
			OP_PERCENT,
			OP_ASSIGN,
			OP_PLUS_ASSIGN,
			OP_MINUS_ASSIGN,
			OP_STAR_ASSIGN,
			OP_STAR_STAR_ASSIGN,
			OP_SLASH_ASSIGN,
			OP_PERCENT_ASSIGN,
			OP_SHIFT_LEFT_ASSIGN,
			OP_SHIFT_RIGHT_ASSIGN,
			OP_AMPERSAND_ASSIGN,
			OP_PIPE_ASSIGN,
			OP_CARET_ASSIGN,
			KW_IF,
			KW_ELIF,
			KW_ELSE,
			KW_FOR,
			KW_WHILE,
			KW_BREAK,
			KW_CONTINUE,
			KW_PASS,
			KW_RETURN,
			KW_MATCH,
			KW_WHEN,
			KW_AS,
			KW_ASSERT,
			KW_AWAIT,
			KW_BREAKPOINT,
			KW_CLASS,
			KW_CLASS_NAME,
			KW_CONST,
			KW_ENUM,
			KW_EXTENDS,
			KW_FUNC,
			KW_IN,
			KW_IS,
			KW_NAMESPACE,
			KW_PRELOAD,
			KW_SELF,
			KW_SIGNAL,
			KW_STATIC,
			KW_SUPER,
			KW_TRAIT,
			KW_VAR,
			KW_VOID,
			KW_YIELD,
			PUNCT_BRACKET_OPEN,
			PUNCT_BRACKET_CLOSE,
			PUNCT_BRACE_OPEN,
			PUNCT_BRACE_CLOSE,
			PUNCT_PAREN_OPEN,
			PUNCT_PAREN_CLOSE,
			PUNCT_COMMA,
			PUNCT_SEMICOLON,
			PUNCT_PERIOD,
			PUNCT_PERIOD_PERIOD,
			PUNCT_ELLIPSIS,
			PUNCT_COLON,
			PUNCT_DOLLAR,
			PUNCT_ARROW,
			KW_UNDERSCORE,
			NEWLINE,
			INDENT,
			DEDENT,
			KW_PI,
			KW_TAU,
			KW_INF,
			KW_NAN,
			VCS_CONFLICT_MARKER,
			PUNCT_BACKTICK,
			PUNCT_QUESTION,
			ERROR,
			END_OF_FILE,
			TK_MAX,
		};

		Type type = EMPTY;
		Variant literal;
		int32_t start_line = 0;
		int32_t end_line = 0;
		int32_t start_column = 0;
		int32_t end_column = 0;
		int32_t cursor_offset = -1;
		CursorPlace cursor_place = CURSOR_NONE;
		String source_text;

		static const char *get_name(Type p_type);
		const char *get_name() const { return get_name(type); }
		String get_debug_name() const;
		bool can_precede_binary_operator() const;
		bool is_identifier_like() const;
		bool is_node_name_like() const;

		Token() {}
		explicit Token(Type p_type)
		    : type(p_type) {}
	};

	virtual int get_cursor_line() const = 0;
	virtual int get_cursor_column() const = 0;
	virtual void set_cursor_position(int p_line, int p_column) = 0;
	virtual void set_multiline_mode(bool p_state) = 0;
	virtual bool is_past_cursor() const = 0;
	virtual void push_expression_indented_block();
	virtual void pop_expression_indented_block();
	virtual bool is_text_tokenizer() const = 0;
	virtual Token scan() = 0;
	virtual ~VNScriptTokenizer() {}

protected:
	// Widths of the open indentation levels, innermost last, and the saved
	// copies a lambda body inside an expression restores.
	List<int> indent_stack;
	List<List<int>> indent_stack_stack;
};

class VNScriptTokenizerText : public VNScriptTokenizer {
	String source;
	const char32_t *_source = nullptr;
	int position = 0;
	int length = 0;

	int line = -1;
	int column = -1;
	int cursor_line = -1;
	int cursor_column = -1;
	int tab_size = 4;

	int token_start = 0;
	int start_line = 0;
	int start_column = 0;

	bool line_continuation = false;
	bool multiline_mode = false;
	List<Token> error_stack;
	bool pending_newline = false;
	Token last_token;
	Token last_newline;
	int pending_indents = 0;
	List<char32_t> paren_stack;
	char32_t indent_char = '\0';
	// The last real token began on a line joined to the previous one by a
	// backslash; the token file writer leaves such lines out of its line map.
	bool token_continues_line = false;
	bool rescan = false;

	Token _scan();

	char32_t _peek(int p_offset = 0) const;
	char32_t _advance();
	bool _is_at_end() const { return position >= length; }
	void _skip_whitespace();
	void _check_indent();
	void _newline(bool p_make_token);

	Token make_token(Token::Type p_type);
	// p_longer when the next character is p_next (taken into the token), else p_shorter.
	Token make_token_if_next(char32_t p_next, Token::Type p_longer, Token::Type p_shorter);
	Token make_literal(const Variant &p_literal);
	Token make_identifier(const StringName &p_identifier);
	Token make_error(const String &p_message);
	void push_error(const String &p_message);
	void push_error(const Token &p_error);
	Token make_paren_error(char32_t p_paren);
	Token check_vcs_marker(char32_t p_test, Token::Type p_double_type);

	Token annotation();
	Token potential_identifier();
	Token number();
	Token string();

public:
	// The identifier classes: ASCII letters and "_" (and digits to
	// continue), then the Unicode XID ranges.
	static bool is_identifier_start(char32_t p_char);
	static bool is_identifier_continue(char32_t p_char);

	void set_source_code(const String &p_source_code);

	int get_cursor_line() const override { return cursor_line; }
	int get_cursor_column() const override { return cursor_column; }
	void set_cursor_position(int p_line, int p_column) override;
	void set_multiline_mode(bool p_state) override { multiline_mode = p_state; }
	bool is_past_cursor() const override;
	bool is_text_tokenizer() const override { return true; }
	Token scan() override;

	bool last_token_continues_line() const { return token_continues_line; }
	const List<int> &get_indent_stack() const { return indent_stack; }

	VNScriptTokenizerText() {}
};
