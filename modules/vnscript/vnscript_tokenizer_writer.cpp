// Writes binary token files from source text. The stream is recorded from a
// real parse so the tokens are exactly those the parser reads, in the
// multiline states it chose, and a source with errors is refused.

#include "modules/vnscript/vnscript_tokenizer_buffer.h"

#include "core/error/error_macros.h"
#include "modules/vnscript/vnscript_parser.h"

namespace {

class RecordingTokenizer : public VNScriptTokenizerText {
	int last_line = 0;

public:
	Vector<VNScriptTokenizerBuffer::WrittenToken> tokens;

	Token scan() override {
		Token token = VNScriptTokenizerText::scan();
		switch (token.type) {
		case Token::NEWLINE:
		case Token::INDENT:
		case Token::DEDENT:
		case Token::END_OF_FILE:
			return token;
		default:
			break;
		}
		VNScriptTokenizerBuffer::WrittenToken written;
		written.token = token;
		// Every physical line start is mapped, brackets included: a lambda
		// body inside a call needs its lines. Lines joined by a backslash
		// are not line starts.
		written.starts_line = token.start_line > last_line && !last_token_continues_line();
		last_line = token.end_line;
		tokens.push_back(written);
		return token;
	}
};

} // namespace

Error VNScriptTokenizerBuffer::parse_code_string(const String &p_code, CompressMode p_compress, Vector<uint8_t> &r_buffer) {
	RecordingTokenizer recorder;
	recorder.set_source_code(p_code);
	recorder.set_cursor_position(-1, -1);
	VNScriptParser parser;
	const Error err = parser.parse_with_tokenizer(&recorder, "");
	ERR_FAIL_COND_V_MSG(err != OK, err, "Cannot write a token file for a script with errors.");
	return write_tokens(recorder.tokens, p_compress, r_buffer);
}
