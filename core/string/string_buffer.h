#pragma once

// StringBuffer: collects the characters of a short text (a token, a number)
// without touching the heap until it outgrows its inline array; past that
// it grows a String by powers of two.

#include "core/error/error_macros.h"
#include "core/string/print_string.h"
#include "core/string/ustring.h"

template <int INLINE_SIZE = 64>
class StringBuffer {
	char32_t inline_chars[INLINE_SIZE];
	// In use once it holds more than one element; its size is a power of two
	// larger than length (room for the terminating 0).
	String heap_text;
	int length = 0;

	_FORCE_INLINE_ bool _on_heap() const { return heap_text.size() > 1; }
	_FORCE_INLINE_ char32_t *_chars() { return _on_heap() ? heap_text.ptrw() : inline_chars; }

public:
	_FORCE_INLINE_ int get_length() const { return length; }

	StringBuffer &reserve(int p_size) {
		if (p_size <= INLINE_SIZE || heap_text.size() >= p_size) {
			if (p_size < length && is_print_verbose_enabled()) {
				WARN_PRINT("reserve() called with a capacity smaller than the current size. This is likely a mistake.");
			}
			return *this;
		}
		const bool was_inline = !_on_heap();
		heap_text.resize(next_power_of_2(uint32_t(p_size)));
		if (length > 0 && was_inline) {
			memcpy(heap_text.ptrw(), inline_chars, size_t(length) * sizeof(char32_t));
		}
		return *this;
	}

	_FORCE_INLINE_ StringBuffer &append_char(char32_t p_char) {
		reserve(length + 2);
		_chars()[length++] = p_char;
		return *this;
	}

	String get_text() {
		if (_on_heap()) {
			heap_text.ptrw()[length] = 0;
			heap_text.resize(length + 1);
			return heap_text;
		}
		inline_chars[length] = 0;
		String text;
		text.append_utf32(inline_chars, length);
		return text;
	}

	// The characters with a terminating 0; valid until the next append.
	const char32_t *get_data() {
		char32_t *chars = _chars();
		chars[length] = 0;
		return chars;
	}

	double parse_float() {
		return built_in_strtod<char32_t>(get_data());
	}

	int64_t parse_int() {
		return String::to_int(get_data(), -1, false);
	}
};
