#include "core/variant/variant_parser.h"

namespace variant_tags {

Error fail(String &r_err_str, const String &p_message, Error p_code = ERR_PARSE_ERROR) {
	r_err_str = p_message;
	return p_code;
}

// The text between '[' and the first ']' that no backslash escapes, kept
// raw (backslashes included) and stripped at both ends.
Error read_simple_tag(VariantParser::Stream *p_stream, String &r_err_str, VariantParser::Tag &r_tag) {
	r_tag.name = String();
	const bool utf8 = p_stream->has_utf8_bytes();
	CharString bytes;
	bool escaped = false;
	while (true) {
		const char32_t c = p_stream->read_char();
		if (p_stream->at_end()) {
			if (utf8) {
				r_tag.name = String();
			}
			return fail(r_err_str, "Unexpected EOF while parsing simple tag");
		}
		if (c == ']' && !escaped) {
			break;
		}
		escaped = c == '\\';
		if (utf8) {
			bytes += char(uint8_t(c));
		} else {
			r_tag.name.append_utf32(&c, 1);
		}
	}
	if (utf8 && bytes.length() > 0) {
		r_tag.name.append_utf8(bytes.get_data(), bytes.length());
	}
	r_tag.name = r_tag.name.strip_edges();
	return OK;
}

// '[' has been read: a name, optionally joined with '.' or ':' pieces, then
// fields "name = value" up to ']'.
Error read_full_tag(VariantParser::Token &p_token, VariantParser::Stream *p_stream, int &r_line, String &r_err_str, VariantParser::Tag &r_tag, const VariantParser::ResourceResolver *p_resolver) {
	if (VariantParser::_expect(p_stream, p_token, r_line, r_err_str, VariantParser::TOKEN_IDENTIFIER, "Expected identifier (tag name)") != OK) {
		return ERR_PARSE_ERROR;
	}
	r_tag.name = p_token.value;

	bool joining = true;
	while (true) {
		if (p_stream->at_end()) {
			return fail(r_err_str, "Unexpected EOF while parsing tag '" + r_tag.name + "'", ERR_FILE_CORRUPT);
		}
		VariantParser::get_token(p_stream, p_token, r_line, r_err_str);
		if (p_token.kind == VariantParser::TOKEN_BRACKET_CLOSE) {
			return OK;
		}
		if (joining && (p_token.kind == VariantParser::TOKEN_PERIOD || p_token.kind == VariantParser::TOKEN_COLON)) {
			r_tag.name += p_token.kind == VariantParser::TOKEN_PERIOD ? "." : ":";
			if (VariantParser::_expect(p_stream, p_token, r_line, r_err_str, VariantParser::TOKEN_IDENTIFIER, "Expected identifier") != OK) {
				return ERR_PARSE_ERROR;
			}
			r_tag.name += String(p_token.value);
			continue;
		}
		joining = false;

		if (p_token.kind != VariantParser::TOKEN_IDENTIFIER) {
			return fail(r_err_str, "Expected identifier");
		}
		const String field = p_token.value;
		if (VariantParser::_expect(p_stream, p_token, r_line, r_err_str, VariantParser::TOKEN_EQUAL, "Expected '=' after identifier") != OK) {
			return ERR_PARSE_ERROR;
		}
		VariantParser::get_token(p_stream, p_token, r_line, r_err_str);
		Variant value;
		const Error err = VariantParser::read_value(p_token, value, p_stream, r_line, r_err_str, p_resolver);
		if (err != OK) {
			return err;
		}
		r_tag.fields[field] = value;
	}
}

} // namespace variant_tags

Error VariantParser::parse_tag_from_token(Token &p_token, Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, const ResourceResolver *p_resolver, bool p_simple_tag) {
	r_tag.fields.clear();
	if (p_token.kind != TOKEN_BRACKET_OPEN) {
		return variant_tags::fail(r_err_str, "Expected '['");
	}
	if (p_simple_tag) {
		return variant_tags::read_simple_tag(p_stream, r_err_str, r_tag);
	}
	return variant_tags::read_full_tag(p_token, p_stream, r_line, r_err_str, r_tag, p_resolver);
}

Error VariantParser::parse_tag(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, const ResourceResolver *p_resolver, bool p_simple_tag) {
	Token token;
	get_token(p_stream, token, r_line, r_err_str);
	if (token.kind == TOKEN_EOF) {
		return ERR_FILE_EOF;
	}
	if (token.kind != TOKEN_BRACKET_OPEN) {
		return variant_tags::fail(r_err_str, "Expected '['");
	}
	return parse_tag_from_token(token, p_stream, r_line, r_err_str, r_tag, p_resolver, p_simple_tag);
}

Error VariantParser::read_tag_or_assignment(Stream *p_stream, int &r_line, String &r_err_str, Tag &r_tag, String &r_key, Variant &r_value, const ResourceResolver *p_resolver, bool p_simple_tag) {
	r_key = String();
	// The key so far: quoted text replaces what came before it, later
	// characters are appended. From a UTF-8 source the unquoted characters
	// are bytes, decoded when the key is complete.
	const bool utf8 = p_stream->has_utf8_bytes();
	String key_text;
	CharString key_bytes;

	while (true) {
		const char32_t c = p_stream->take_char();
		if (p_stream->at_end()) {
			return ERR_FILE_EOF;
		}

		if (c == '[' && key_text.is_empty() && key_bytes.length() == 0) {
			p_stream->pushed_back = c;
			return parse_tag(p_stream, r_line, r_err_str, r_tag, p_resolver, p_simple_tag);
		}
		if (c == ';') {
			if (!_skip_comment(p_stream)) {
				return ERR_FILE_EOF;
			}
			r_line++;
			continue;
		}
		if (c < 33) {
			if (c == '\n') {
				r_line++;
			}
			continue;
		}
		if (c == '=') {
			if (key_bytes.length() > 0) {
				key_text.append_utf8(key_bytes.get_data(), key_bytes.length());
			}
			r_key = key_text;
			Token token;
			get_token(p_stream, token, r_line, r_err_str);
			return read_value(token, r_value, p_stream, r_line, r_err_str, p_resolver);
		}
		if (c == '"') {
			p_stream->pushed_back = c;
			Token token;
			const Error err = get_token(p_stream, token, r_line, r_err_str);
			if (err != OK) {
				return err;
			}
			if (token.kind != TOKEN_STRING) {
				return variant_tags::fail(r_err_str, "Error reading quoted string", ERR_INVALID_DATA);
			}
			key_text = token.value;
			key_bytes = CharString();
			continue;
		}
		if (utf8) {
			key_bytes += char(uint8_t(c));
		} else {
			key_text.append_utf32(&c, 1);
		}
	}
}

Error VariantParser::read_stream_value(Stream *p_stream, Variant &r_value, String &r_err_str, int &r_line, const ResourceResolver *p_resolver) {
	Token token;
	const Error err = get_token(p_stream, token, r_line, r_err_str);
	if (err != OK) {
		return err;
	}
	if (token.kind == TOKEN_EOF) {
		return ERR_FILE_EOF;
	}
	return read_value(token, r_value, p_stream, r_line, r_err_str, p_resolver);
}
