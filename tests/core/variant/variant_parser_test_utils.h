#pragma once

// Helpers for the text format tests: an in-memory file, and one-call forms
// of reading a value and writing one.

#include "core/io/file_access.h"
#include "core/variant/variant_parser.h"
#include "tests/test_utils.h"

#include <string>
#include <vector>

namespace variant_parser_test {

// A file over a byte string; reading past its end sets the end flag, as a
// file on disk does.
class MemoryFile : public FileAccess {
	VNCLASS(MemoryFile, FileAccess);

	std::string bytes;
	mutable uint64_t position = 0;
	mutable bool eof = false;

public:
	bool is_open() const override { return true; }
	bool eof_reached() const override { return eof; }
	int64_t get_buffer(uint8_t *p_dst, uint64_t p_length) const override {
		ERR_FAIL_COND_V(p_dst == nullptr && p_length > 0, -1);
		const uint64_t available = bytes.size() - position;
		const uint64_t count = p_length < available ? p_length : available;
		if (count < p_length) {
			eof = true;
		}
		memcpy(p_dst, bytes.data() + position, count);
		position += count;
		return int64_t(count);
	}

	// Only reading is exercised; the rest answers neutrally.
	uint32_t _get_unix_permissions(const String &) override { return 0; }
	Error _set_unix_permissions(const String &, uint32_t) override { return ERR_UNAVAILABLE; }
	bool _get_hidden_attribute(const String &) override { return false; }
	Error _set_hidden_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	bool _get_read_only_attribute(const String &) override { return true; }
	Error _set_read_only_attribute(const String &, bool) override { return ERR_UNAVAILABLE; }
	Error open_internal(const String &, int) override { return ERR_UNAVAILABLE; }
	uint64_t _get_modified_time(const String &) override { return 0; }
	uint64_t _get_access_time(const String &) override { return 0; }
	int64_t _get_size(const String &) override { return int64_t(bytes.size()); }
	void seek(uint64_t p_position) override {
		position = p_position < bytes.size() ? p_position : bytes.size();
		eof = false;
	}
	void seek_end(int64_t p_position) override { seek(uint64_t(int64_t(bytes.size()) + p_position)); }
	uint64_t get_position() const override { return position; }
	uint64_t get_length() const override { return bytes.size(); }
	Error get_error() const override { return eof ? ERR_FILE_EOF : OK; }
	Error resize(int64_t) override { return ERR_UNAVAILABLE; }
	void flush() override {}
	bool store_buffer(const uint8_t *, uint64_t) override { return false; }
	void close() override {}
	bool _file_exists(const String &) override { return false; }

	explicit MemoryFile(const std::string &p_bytes = std::string())
	    : bytes(p_bytes) {}
};

inline Ref<FileAccess> memory_file(const std::string &p_bytes) {
	return Ref<FileAccess>(memnew(MemoryFile(p_bytes)));
}

// Owns either kind of stream over a text given as UTF-8.
struct TestStream {
	VariantParser::StreamString string_stream;
	VariantParser::StreamFile file_stream;
	bool from_file = false;

	TestStream(const std::string &p_utf8, bool p_from_file, bool p_read_ahead = true)
	    : from_file(p_from_file) {
		if (p_from_file) {
			file_stream.file = memory_file(p_utf8);
			file_stream.read_ahead = p_read_ahead;
		} else {
			string_stream.text = String::utf8(p_utf8.c_str(), int64_t(p_utf8.size()));
			string_stream.read_ahead = p_read_ahead;
		}
	}
	VariantParser::Stream *get() { return from_file ? static_cast<VariantParser::Stream *>(&file_stream) : &string_stream; }
};

struct ReadResult {
	Error error = OK;
	Variant value;
	String error_text;
	int line = 1;
};

// Reads one value (first token included) from a String stream.
inline ReadResult read_text(const String &p_text, const VariantParser::ResourceResolver *p_resolver = nullptr) {
	VariantParser::StreamString stream;
	stream.text = p_text;
	ReadResult result;
	VariantParser::Token token;
	VariantParser::get_token(&stream, token, result.line, result.error_text);
	result.error = VariantParser::read_value(token, result.value, &stream, result.line, result.error_text, p_resolver);
	return result;
}

inline String write_text(const Variant &p_value, bool p_compat_forms = true) {
	String text;
	VariantWriter::write_into_string(p_value, text, nullptr, nullptr, p_compat_forms);
	return text;
}

// Collects the writer's pieces one by one.
struct PieceCollector {
	std::vector<std::string> pieces;

	static Error store(void *p_user, const String &p_piece) {
		static_cast<PieceCollector *>(p_user)->pieces.push_back(p_piece.utf8().get_data());
		return OK;
	}
};

// A String holding the characters as they are, 0 included.
inline String raw_text(const std::u32string &p_chars) {
	String text;
	text.resize(int64_t(p_chars.size()) + 1);
	for (size_t i = 0; i < p_chars.size(); i++) {
		text.set(int64_t(i), p_chars[i]);
	}
	return text;
}

inline std::string utf8(const String &p_text) {
	return p_text.utf8().get_data();
}

} // namespace variant_parser_test
