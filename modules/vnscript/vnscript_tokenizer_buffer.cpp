#include "modules/vnscript/vnscript_tokenizer_buffer.h"

#include "core/error/error_macros.h"
#include "core/io/compression.h"
#include "core/io/marshalls.h"

#include <cstring>

namespace {

// Reads little-endian words out of a byte range and never past its end.
struct ByteReader {
	const uint8_t *data = nullptr;
	uint64_t size = 0;
	uint64_t offset = 0;

	uint64_t left() const { return size - offset; }
	uint32_t u32() {
		const uint8_t *p = data + offset;
		offset += 4;
		return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
	}
};

bool needs_index(VNScriptTokenizer::Token::Type p_type) {
	return p_type == VNScriptTokenizer::Token::IDENTIFIER || p_type == VNScriptTokenizer::Token::ANNOTATION ||
	       p_type == VNScriptTokenizer::Token::LITERAL || p_type == VNScriptTokenizer::Token::ERROR;
}

} // namespace

Error VNScriptTokenizerBuffer::set_code_buffer(const Vector<uint8_t> &p_buffer) {
	const uint8_t *buf = p_buffer.ptr();
	const int64_t buffer_size = p_buffer.size();
	ERR_FAIL_COND_V(buffer_size < HEADER_SIZE || memcmp(buf, "VNSC", 4) != 0, ERR_INVALID_DATA);

	ByteReader header{buf, uint64_t(buffer_size), 4};
	const uint32_t version = header.u32();
	ERR_FAIL_COND_V_MSG(version != TOKENIZER_VERSION, ERR_INVALID_DATA, "Binary VNScript is not compatible with this engine version.");
	const uint32_t decompressed_size = header.u32();

	Vector<uint8_t> contents;
	const uint8_t *body = buf + HEADER_SIZE;
	uint64_t body_size = uint64_t(buffer_size - HEADER_SIZE);
	if (decompressed_size != 0) {
		// The size comes from the file: refuse what no script needs before
		// sizing anything from it.
		ERR_FAIL_COND_V_MSG(decompressed_size > MAX_BODY_SIZE, ERR_INVALID_DATA, "Error decompressing VNScript tokenizer buffer.");
		contents.resize(decompressed_size);
		const int64_t result = Compression::decompress(contents.ptrw(), contents.size(), body, int64_t(body_size), Compression::MODE_ZSTD);
		ERR_FAIL_COND_V_MSG(result != int64_t(decompressed_size), ERR_INVALID_DATA, "Error decompressing VNScript tokenizer buffer.");
		body = contents.ptr();
		body_size = decompressed_size;
	}

	ByteReader reader{body, body_size, 0};
	ERR_FAIL_COND_V(reader.left() < COUNTS_SIZE, ERR_INVALID_DATA);
	const uint32_t identifier_count = reader.u32();
	const uint32_t constant_count = reader.u32();
	const uint32_t token_map_size = reader.u32();
	const uint32_t token_count = reader.u32();

	// Counts are checked against the bytes that could hold them before any
	// table is sized from them: each entry takes at least this many bytes.
	ERR_FAIL_COND_V(uint64_t(identifier_count) * 4 > reader.left(), ERR_INVALID_DATA);
	ERR_FAIL_COND_V(uint64_t(constant_count) * 4 > reader.left(), ERR_INVALID_DATA);
	ERR_FAIL_COND_V(uint64_t(token_map_size) * 16 > reader.left(), ERR_INVALID_DATA);
	ERR_FAIL_COND_V(uint64_t(token_count) * SHORT_RECORD_SIZE > reader.left(), ERR_INVALID_DATA);

	identifiers.resize(identifier_count);
	for (uint32_t i = 0; i < identifier_count; i++) {
		ERR_FAIL_COND_V(reader.left() < 4, ERR_INVALID_DATA);
		const uint32_t len = reader.u32();
		ERR_FAIL_COND_V(uint64_t(len) * 4 > reader.left(), ERR_INVALID_DATA);
		String text;
		text.resize(int64_t(len) + 1);
		char32_t *dst = text.ptrw();
		const uint8_t *src = reader.data + reader.offset;
		for (uint32_t j = 0; j < len; j++) {
			uint8_t bytes[4];
			for (int k = 0; k < 4; k++) {
				bytes[k] = src[j * 4 + k] ^ IDENTIFIER_MASK;
			}
			dst[j] = char32_t(uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24));
		}
		dst[len] = 0;
		reader.offset += uint64_t(len) * 4;
		identifiers.write[i] = StringName(text);
	}

	constants.resize(constant_count);
	for (uint32_t i = 0; i < constant_count; i++) {
		Variant value;
		int consumed = 0;
		const uint64_t left = reader.left();
		const Error err = decode_variant(value, reader.data + reader.offset, int(MIN(left, uint64_t(INT32_MAX))), &consumed, false);
		if (err != OK) {
			return err;
		}
		ERR_FAIL_COND_V(consumed <= 0 || uint64_t(consumed) > left, ERR_INVALID_DATA);
		constants.write[i] = value;
		reader.offset += uint64_t(consumed);
	}

	for (uint32_t i = 0; i < token_map_size; i++) {
		ERR_FAIL_COND_V(reader.left() < 8, ERR_INVALID_DATA);
		const uint32_t token_index = reader.u32();
		const uint32_t line = reader.u32();
		token_lines[int(token_index)] = int(line);
	}
	for (uint32_t i = 0; i < token_map_size; i++) {
		ERR_FAIL_COND_V(reader.left() < 8, ERR_INVALID_DATA);
		const uint32_t token_index = reader.u32();
		const uint32_t token_column = reader.u32();
		token_columns[int(token_index)] = int(token_column);
	}
	// Replay reads the column of every line start: a line with no column
	// would be a half-written file.
	for (const KeyValue<int, int> &entry : token_lines) {
		ERR_FAIL_COND_V_MSG(!token_columns.has(entry.key), ERR_INVALID_DATA, "Line map entry without a column.");
	}

	tokens.resize(token_count);
	for (uint32_t i = 0; i < token_count; i++) {
		ERR_FAIL_COND_V(reader.left() < 1, ERR_INVALID_DATA);
		const uint8_t first = reader.data[reader.offset];
		const bool is_long = (first & LONG_RECORD_FLAG) != 0;
		const int record_size = is_long ? LONG_RECORD_SIZE : SHORT_RECORD_SIZE;
		ERR_FAIL_COND_V(reader.left() < uint64_t(record_size), ERR_INVALID_DATA);
		const uint8_t *record = reader.data + reader.offset;

		Token token;
		token.type = Token::Type(first & 0x7F);
		ERR_FAIL_INDEX_V(token.type, Token::TK_MAX, ERR_INVALID_DATA);
		// A short record for a kind that carries an index would read its
		// index out of the line field.
		ERR_FAIL_COND_V_MSG(!is_long && needs_index(token.type), ERR_INVALID_DATA, "Token record too short for its table index.");

		uint32_t index = 0;
		const uint8_t *line_bytes = record + 1;
		if (is_long) {
			index = uint32_t(record[1]) | (uint32_t(record[2]) << 8) | (uint32_t(record[3]) << 16);
			line_bytes = record + 4;
		}
		const int line = int(uint32_t(line_bytes[0]) | (uint32_t(line_bytes[1]) << 8) | (uint32_t(line_bytes[2]) << 16) | (uint32_t(line_bytes[3]) << 24));
		token.start_line = line;
		token.end_line = line;
		token.literal = String(token.get_name());
		if (token.type == Token::KW_NAN) {
			token.literal = String("NAN");
		}

		if (token.type == Token::ANNOTATION || token.type == Token::IDENTIFIER) {
			if (index >= uint32_t(identifiers.size())) {
				token.type = Token::ERROR;
				token.literal = String("Identifier index out of bounds.");
				token.start_line = 0;
				token.end_line = 0;
			} else {
				token.literal = identifiers[index];
			}
		} else if (token.type == Token::LITERAL || token.type == Token::ERROR) {
			if (index >= uint32_t(constants.size())) {
				token.type = Token::ERROR;
				token.literal = String("Constant index out of bounds.");
				token.start_line = 0;
				token.end_line = 0;
			} else {
				token.literal = constants[index];
			}
		}

		tokens.write[i] = token;
		reader.offset += uint64_t(record_size);
	}

	ERR_FAIL_COND_V(reader.left() > 0, ERR_INVALID_DATA);
	return OK;
}

VNScriptTokenizer::Token VNScriptTokenizerBuffer::make_layout_token(Token::Type p_type) const {
	Token token(p_type);
	token.start_line = current_line;
	token.end_line = current_line;
	return token;
}

VNScriptTokenizer::Token VNScriptTokenizerBuffer::scan() {
	if (current < tokens.size() || last_token_was_newline) {
		if (pending_indents > 0) {
			pending_indents--;
			return make_layout_token(Token::INDENT);
		}
		if (pending_indents < 0) {
			pending_indents++;
			return make_layout_token(Token::DEDENT);
		}

		if (current >= tokens.size()) {
			if (!indent_stack.is_empty()) {
				pending_indents -= indent_stack.size();
				indent_stack.clear();
				return scan();
			}
			return Token(Token::END_OF_FILE);
		}

		if (!last_token_was_newline) {
			const int *line = token_lines.getptr(current);
			if (line) {
				current_line = *line;
				const int *column = token_columns.getptr(current);
				const int token_column = column ? *column : 1;
				if (!multiline_mode) {
					const int indent = token_column - 1;
					const int previous = indent_stack.is_empty() ? 0 : indent_stack.back()->get();
					if (indent > previous) {
						pending_indents++;
						indent_stack.push_back(indent);
					} else if (indent < previous) {
						// A column below 1 from a corrupt file finds the stack already empty.
						while (!indent_stack.is_empty() && indent < indent_stack.back()->get()) {
							pending_indents--;
							indent_stack.erase(indent_stack.back());
						}
					}
					last_token_was_newline = true;
					return make_layout_token(Token::NEWLINE);
				}
			}
		}

		last_token_was_newline = false;
		return tokens[current++];
	}

	last_token_was_newline = true;
	return make_layout_token(Token::NEWLINE);
}

// -- writer -----------------------------------------------------------------

namespace {

void put_u32(Vector<uint8_t> &r_out, uint32_t p_value) {
	r_out.push_back(uint8_t(p_value));
	r_out.push_back(uint8_t(p_value >> 8));
	r_out.push_back(uint8_t(p_value >> 16));
	r_out.push_back(uint8_t(p_value >> 24));
}

} // namespace

Error VNScriptTokenizerBuffer::write_tokens(const Vector<WrittenToken> &p_tokens, CompressMode p_compress, Vector<uint8_t> &r_buffer) {
	HashMap<StringName, uint32_t> identifier_map;
	Vector<StringName> identifier_list;
	// Constants are shared by their encoded bytes, which tell 1 from 1.0 and
	// a String from a StringName.
	HashMap<String, uint32_t> constant_map;
	Vector<Vector<uint8_t>> constant_list;

	Vector<uint8_t> records;
	Vector<uint8_t> line_map;
	Vector<uint8_t> column_map;
	uint32_t map_size = 0;

	for (int i = 0; i < p_tokens.size(); i++) {
		const Token &token = p_tokens[i].token;
		ERR_FAIL_INDEX_V(token.type, Token::TK_MAX, ERR_INVALID_DATA);
		ERR_FAIL_COND_V_MSG(token.type == Token::ERROR, ERR_INVALID_DATA, "Cannot write a script with errors.");
		uint32_t index = 0;
		if (token.type == Token::IDENTIFIER || token.type == Token::ANNOTATION) {
			const StringName name = token.literal;
			const uint32_t *found = identifier_map.getptr(name);
			if (found) {
				index = *found;
			} else {
				index = uint32_t(identifier_list.size());
				identifier_map.insert(name, index);
				identifier_list.push_back(name);
			}
		} else if (token.type == Token::LITERAL) {
			Vector<uint8_t> encoded;
			ERR_FAIL_COND_V(encode_variant_to_bytes(token.literal, encoded, false) != OK, ERR_INVALID_DATA);
			String key;
			key.resize(encoded.size() + 1);
			for (int j = 0; j < encoded.size(); j++) {
				key.ptrw()[j] = char32_t(encoded[j]) + 1;
			}
			key.ptrw()[encoded.size()] = 0;
			const uint32_t *found = constant_map.getptr(key);
			if (found) {
				index = *found;
			} else {
				index = uint32_t(constant_list.size());
				constant_map.insert(key, index);
				constant_list.push_back(encoded);
			}
		}
		ERR_FAIL_COND_V_MSG(index > 0xFFFFFF, ERR_INVALID_DATA, "Too many identifiers or constants for a token file.");

		if (p_tokens[i].starts_line) {
			put_u32(line_map, uint32_t(i));
			put_u32(line_map, uint32_t(token.start_line));
			put_u32(column_map, uint32_t(i));
			put_u32(column_map, uint32_t(token.start_column));
			map_size++;
		}

		if (needs_index(token.type)) {
			records.push_back(uint8_t(token.type) | LONG_RECORD_FLAG);
			records.push_back(uint8_t(index));
			records.push_back(uint8_t(index >> 8));
			records.push_back(uint8_t(index >> 16));
		} else {
			records.push_back(uint8_t(token.type));
		}
		put_u32(records, uint32_t(token.start_line));
	}

	Vector<uint8_t> body;
	put_u32(body, uint32_t(identifier_list.size()));
	put_u32(body, uint32_t(constant_list.size()));
	put_u32(body, map_size);
	put_u32(body, uint32_t(p_tokens.size()));
	for (const StringName &name : identifier_list) {
		const String text = name;
		put_u32(body, uint32_t(text.length()));
		for (int j = 0; j < text.length(); j++) {
			const uint32_t code = uint32_t(text[j]);
			for (int k = 0; k < 4; k++) {
				body.push_back(uint8_t(code >> (k * 8)) ^ IDENTIFIER_MASK);
			}
		}
	}
	for (const Vector<uint8_t> &encoded : constant_list) {
		body.append_array(encoded);
	}
	body.append_array(line_map);
	body.append_array(column_map);
	body.append_array(records);
	ERR_FAIL_COND_V_MSG(uint64_t(body.size()) > MAX_BODY_SIZE, ERR_INVALID_DATA, "Token file body too large.");

	r_buffer.clear();
	r_buffer.push_back('V');
	r_buffer.push_back('N');
	r_buffer.push_back('S');
	r_buffer.push_back('C');
	put_u32(r_buffer, TOKENIZER_VERSION);
	if (p_compress == COMPRESS_NONE || body.is_empty()) {
		put_u32(r_buffer, 0);
		r_buffer.append_array(body);
		return OK;
	}
	put_u32(r_buffer, uint32_t(body.size()));
	Vector<uint8_t> compressed;
	compressed.resize(Compression::get_max_compressed_buffer_size(body.size(), Compression::MODE_ZSTD));
	const int64_t written = Compression::compress(compressed.ptrw(), body.ptr(), body.size(), Compression::MODE_ZSTD);
	ERR_FAIL_COND_V(written < 0, ERR_INVALID_DATA);
	compressed.resize(written);
	r_buffer.append_array(compressed);
	return OK;
}
