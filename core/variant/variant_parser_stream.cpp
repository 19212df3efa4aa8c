#include "core/variant/variant_parser.h"

char32_t VariantParser::Stream::_refill() {
	const uint32_t count = _read_buffer(ahead, read_ahead ? uint32_t(READAHEAD_SIZE) : 1u);
	ahead_count = count;
	ahead_pos = 1;
	if (count == 0) {
		ended = true;
		return 0;
	}
	return ahead[0];
}

uint32_t VariantParser::StreamFile::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_NULL_V(p_buffer, 0);
	ERR_FAIL_COND_V(file.is_null(), 0);

	// A fixed chunk on the stack, whatever the caller asks for: larger
	// requests are served chunk by chunk.
	uint8_t bytes[READAHEAD_SIZE];
	uint32_t total = 0;
	while (total < p_num_chars) {
		const uint32_t chunk = MIN(p_num_chars - total, uint32_t(READAHEAD_SIZE));
		const uint64_t num_read = uint64_t(file->get_buffer(bytes, chunk));
		ERR_FAIL_COND_V(num_read == 0xffffffffffffffffULL, 0);
		ERR_FAIL_COND_V(num_read > chunk, 0);
		for (uint32_t i = 0; i < num_read; i++) {
			p_buffer[total + i] = bytes[i];
		}
		total += uint32_t(num_read);
		if (num_read < chunk) {
			break; // the file ended
		}
	}
	return total;
}

bool VariantParser::StreamFile::_at_end() {
	return file.is_null() || file->eof_reached();
}

uint32_t VariantParser::StreamString::_read_buffer(char32_t *p_buffer, uint32_t p_num_chars) {
	ERR_FAIL_COND_V(!p_num_chars, 0);
	ERR_FAIL_NULL_V(p_buffer, 0);

	const int64_t available = MAX(text.length() - position, int64_t(0));
	if (available >= int64_t(p_num_chars)) {
		memcpy(p_buffer, text.ptr() + position, size_t(p_num_chars) * sizeof(char32_t));
		position += p_num_chars;
		return p_num_chars;
	}
	if (available > 0) {
		memcpy(p_buffer, text.ptr() + position, size_t(available) * sizeof(char32_t));
		position += available;
	}
	p_buffer[available] = 0;
	read_past_end = true;
	return uint32_t(available);
}
