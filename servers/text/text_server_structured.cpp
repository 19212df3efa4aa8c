// Splitting structured text (URIs, paths, e-mail addresses, lists, script
// source) into ranges with the direction each is laid out in.

#include "servers/text/text_server.h"

#include "core/string/char_utils.h"
#include "core/string/unicode_char_range.gen.h"

namespace {

struct Ranges {
	TypedArray<Vector3i> result;

	void piece(int p_from, int p_to) {
		if (p_from != p_to) {
			result.push_back(Vector3i(p_from, p_to, TextServer::DIRECTION_AUTO));
		}
	}
	void separator(int p_at) {
		result.push_back(Vector3i(p_at, p_at + 1, TextServer::DIRECTION_LTR));
	}
};

bool is_separator(char32_t p_char, const char32_t *p_separators) {
	for (const char32_t *s = p_separators; *s; s++) {
		if (*s == p_char) {
			return true;
		}
	}
	return false;
}

void split_separated(Ranges &r_ranges, const String &p_text, const char32_t *p_separators) {
	const char32_t *chars = p_text.get_data();
	const int length = p_text.length();
	int prev = 0;
	for (int i = 0; i < length; i++) {
		if (is_separator(chars[i], p_separators)) {
			r_ranges.piece(prev, i);
			r_ranges.separator(i);
			prev = i + 1;
		}
	}
	r_ranges.piece(prev, length);
}

void split_email(Ranges &r_ranges, const String &p_text) {
	const char32_t *chars = p_text.get_data();
	const int length = p_text.length();
	int prev = 0;
	bool local = true;
	for (int i = 0; i < length; i++) {
		if (local && chars[i] == '@') {
			r_ranges.result.push_back(Vector3i(prev, i, TextServer::DIRECTION_AUTO));
			r_ranges.separator(i);
			prev = i + 1;
			local = false;
		} else if (!local && chars[i] == '.') {
			r_ranges.piece(prev, i);
			r_ranges.separator(i);
			prev = i + 1;
		}
	}
	r_ranges.piece(prev, length);
}

void split_list(Ranges &r_ranges, const Array &p_args, const String &p_text) {
	if (p_args.size() != 1 || (p_args[0].get_type() != Variant::STRING && p_args[0].get_type() != Variant::STRING_NAME)) {
		return;
	}
	const Vector<String> pieces = p_text.split(String(p_args[0]), true, 0);
	int offset = 0;
	for (int k = 0; k < pieces.size(); k++) {
		const int n = pieces[k].length();
		if (n > 0) {
			r_ranges.result.push_back(Vector3i(offset, offset + n, TextServer::DIRECTION_INHERITED));
		}
		if (k + 1 < pieces.size()) {
			r_ranges.result.push_back(Vector3i(offset + n, offset + n + 1, TextServer::DIRECTION_INHERITED));
		}
		offset += n + 1;
	}
}

void split_script(Ranges &r_ranges, const String &p_text) {
	enum State {
		PLAIN,
		IDENTIFIER,
		DOUBLE_QUOTED,
		SINGLE_QUOTED,
	};
	const char32_t *chars = p_text.get_data();
	const int length = p_text.length();
	State state = PLAIN;
	int prev = 0;
	int i = 0;
	while (i < length) {
		const char32_t c = chars[i];
		if (state == DOUBLE_QUOTED || state == SINGLE_QUOTED) {
			if (c == '\\') {
				i += 2;
				continue;
			}
			if (c == (state == DOUBLE_QUOTED ? U'"' : U'\'')) {
				r_ranges.piece(prev, i);
				r_ranges.separator(i);
				prev = i + 1;
				state = PLAIN;
			}
			i++;
			continue;
		}
		if (state == IDENTIFIER) {
			if (!char_in_ranges(c, xid_continue, std::size(xid_continue))) {
				r_ranges.piece(prev, i);
				prev = i;
				state = PLAIN;
			}
			i++;
			continue;
		}
		if (char_in_ranges(c, xid_start, std::size(xid_start)) || c == '_') {
			r_ranges.piece(prev, i);
			prev = i;
			state = IDENTIFIER;
		} else if (c == '"' || c == '\'') {
			r_ranges.piece(prev, i);
			r_ranges.separator(i);
			prev = i + 1;
			state = c == '"' ? DOUBLE_QUOTED : SINGLE_QUOTED;
		} else if (c == '#') {
			r_ranges.piece(prev, i);
			r_ranges.result.push_back(Vector3i(i, length, TextServer::DIRECTION_AUTO));
			return;
		}
		i++;
	}
	if (prev < length) {
		r_ranges.piece(prev, length);
	}
}

} // namespace

TypedArray<Vector3i> TextServer::parse_structured_text(StructuredTextParser p_parser_type, const Array &p_args, const String &p_text) const {
	Ranges ranges;
	switch (p_parser_type) {
	case STRUCTURED_TEXT_URI:
		if (!p_text.is_empty()) {
			split_separated(ranges, p_text, U"#&./:=?@\\");
		}
		break;
	case STRUCTURED_TEXT_FILE:
		if (!p_text.is_empty()) {
			split_separated(ranges, p_text, U"/:\\");
		}
		break;
	case STRUCTURED_TEXT_EMAIL:
		if (!p_text.is_empty()) {
			split_email(ranges, p_text);
		}
		break;
	case STRUCTURED_TEXT_LIST:
		split_list(ranges, p_args, p_text);
		break;
	case STRUCTURED_TEXT_VNSCRIPT:
		split_script(ranges, p_text);
		break;
	default:
		ranges.result.push_back(Vector3i(0, p_text.length(), DIRECTION_INHERITED));
		break;
	}
	return ranges.result;
}
