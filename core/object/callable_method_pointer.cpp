#include "core/object/callable_method_pointer.h"

#include "core/templates/hashfuncs.h"

void CallableCustomMethodPointerBase::setup(const void *p_block, uint32_t p_byte_size) {
	comparison_words = static_cast<const uint32_t *>(p_block);
	word_count = p_byte_size / 4;

	// The block step of 32-bit MurmurHash3 over whole words, without the
	// final mix: the words are addresses and ids, already well spread.
	uint32_t h = HASH_MURMUR3_SEED;
	const uint8_t *bytes = static_cast<const uint8_t *>(p_block);
	for (uint32_t i = 0; i < word_count; i++) {
		uint32_t word;
		memcpy(&word, bytes + i * 4, 4);
		h = hash_murmur3_one_32(word, h);
	}
	hash_value = h;
}

bool CallableCustomMethodPointerBase::equal_words(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
	if (a->word_count != b->word_count) {
		return false;
	}
	return memcmp(a->comparison_words, b->comparison_words, size_t(a->word_count) * 4) == 0;
}

bool CallableCustomMethodPointerBase::less_words(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomMethodPointerBase *a = static_cast<const CallableCustomMethodPointerBase *>(p_a);
	const CallableCustomMethodPointerBase *b = static_cast<const CallableCustomMethodPointerBase *>(p_b);
	if (a->word_count != b->word_count) {
		return a->word_count < b->word_count;
	}
	return memcmp(a->comparison_words, b->comparison_words, size_t(a->word_count) * 4) < 0;
}
