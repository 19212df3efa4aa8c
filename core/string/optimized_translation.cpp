#include "core/string/optimized_translation.h"

#include "core/object/class_db.h"
#include "core/variant/packed_array_convert.h"

#include <cstring>

namespace {

// Smaz's decoding codebook, in its published order.
const char *const smaz_codebook[254] = {
    " ", "the", "e", "t", "a", "of", "o", "and", "i", "n", "s", "e ", "r", " th",
    " t", "in", "he", "th", "h", "he ", "to", "\r\n", "l", "s ", "d", " a", "an",
    "er", "c", " o", "d ", "on", " of", "re", "of ", "t ", ", ", "is", "u", "at",
    "   ", "n ", "or", "which", "f", "m", "as", "it", "that", "\n", "was", "en",
    "  ", " w", "es", " an", " i", "\r", "f ", "g", "p", "nd", " s", "nd ", "ed ",
    "w", "ed", "http://", "for", "te", "ing", "y ", "The", " c", "ti", "r ", "his",
    "st", " in", "ar", "nt", ",", " to", "y", "ng", " h", "with", "le", "al", "to ",
    "b", "ou", "be", "were", " b", "se", "o ", "ent", "ha", "ng ", "their", "\"",
    "hi", "from", " f", "in ", "de", "ion", "me", "v", ".", "ve", "all", "re ",
    "ri", "ro", "is ", "co", "f t", "are", "ea", ". ", "her", " m", "er ", " p",
    "es ", "by", "they", "di", "ra", "ic", "not", "s, ", "d t", "at ", "ce", "la",
    "h ", "ne", "as ", "tio", "on ", "n t", "io", "we", " a ", "om", ", a", "s o",
    "ur", "li", "ll", "ch", "had", "this", "e t", "g ", "e\r\n", " wh", "ere",
    " co", "e o", "a ", "us", " d", "ss", "\n\r\n", "\r\n\r", "=\"", " be", " e",
    "s a", "ma", "one", "t t", "or ", "but", "el", "so", "l ", "e s", "s,", "no",
    "ter", " wa", "iv", "ho", "e a", " r", "hat", "s t", "ns", "ch ", "wh", "tr",
    "ut", "/", "have", "ly ", "ta", " ha", " on", "tha", "-", " l", "ati", "en ",
    "pe", " re", "there", "ass", "si", " fo", "wa", "ec", "our", "who", "its", "z",
    "fo", "rs", ">", "ot", "un", "<", "im", "th ", "nc", "ate", "><", "ver", "ad",
    " we", "ly", "ee", " n", "id", " cl", "ac", "il", "</", "rt", " wi", "div",
    "e, ", " it", "whi", " ma", "ge", "x", "e c", "men", ".com"};

// The longest codebook entry ("http://"): a coded byte never yields more.
constexpr int64_t SMAZ_MAX_EXPANSION = 7;

int bytes_before_nul(const uint8_t *p_bytes, int p_length) {
	const void *nul = memchr(p_bytes, 0, size_t(p_length));
	return nul ? int(static_cast<const uint8_t *>(nul) - p_bytes) : p_length;
}

} // namespace

// --- Hashing and decoding ----------------------------------------------------

uint32_t OptimizedTranslation::table_hash(uint32_t p_seed, const char *p_bytes) {
	uint32_t d = p_seed == 0 ? HASH_SEED : p_seed;
	for (const uint8_t *c = reinterpret_cast<const uint8_t *>(p_bytes); *c; c++) {
		d = (d * HASH_SEED) ^ *c;
	}
	return d;
}

int OptimizedTranslation::decode_smaz(const uint8_t *p_in, int p_in_length, uint8_t *p_out, int p_out_limit) {
	int in = 0;
	int written = 0;
	while (in < p_in_length) {
		const int room = p_out_limit - written;
		const uint8_t code = p_in[in];
		if (code == 255) {
			// A verbatim run: the length byte, then length + 1 bytes.
			if (in + 1 >= p_in_length) {
				break;
			}
			const int run = int(p_in[in + 1]) + 1;
			if (run > room || in + 2 + run > p_in_length) {
				break;
			}
			memcpy(p_out + written, p_in + in + 2, size_t(run));
			written += run;
			in += run + 2;
		} else if (code == 254) {
			if (room < 1 || in + 1 >= p_in_length) {
				break;
			}
			p_out[written++] = p_in[in + 1];
			in += 2;
		} else {
			const char *entry = smaz_codebook[code];
			const int length = int(strlen(entry));
			if (length > room) {
				break;
			}
			memcpy(p_out + written, entry, size_t(length));
			written += length;
			in++;
		}
	}
	return written;
}

// --- Table reads -------------------------------------------------------------

OptimizedTranslation::Tables OptimizedTranslation::_get_tables() const {
	MutexLock lock(tables_mutex);
	return tables;
}

void OptimizedTranslation::set_tables(const Tables &p_tables) {
	MutexLock lock(tables_mutex);
	tables = p_tables;
}

int32_t OptimizedTranslation::_bucket_element_count(const PackedInt32Array &p_bucket_table, int32_t p_start) {
	const int64_t size = p_bucket_table.size();
	if (p_start < 0 || int64_t(p_start) + BUCKET_HEADER_WORDS > size) {
		return -1;
	}
	const int32_t count = p_bucket_table[p_start];
	if (count < 1) {
		return 0;
	}
	if (int64_t(p_start) + BUCKET_HEADER_WORDS + int64_t(count) * ELEMENT_WORDS > size) {
		return -1;
	}
	return count;
}

bool OptimizedTranslation::_element_text(const PackedByteArray &p_strings, const int32_t *p_element, String &r_text) {
	const uint32_t offset = uint32_t(p_element[1]);
	const int32_t stored_length = p_element[2];
	const int32_t text_length = p_element[3];
	if (stored_length < 0 || text_length < 0 || uint64_t(offset) + uint64_t(stored_length) > uint64_t(p_strings.size())) {
		return false;
	}
	const uint8_t *stored = p_strings.ptr() + offset;
	if (stored_length == text_length) {
		r_text = String::utf8(reinterpret_cast<const char *>(stored), bytes_before_nul(stored, stored_length));
		return true;
	}
	// The stored bytes cannot decode to more than this, so a forged text
	// length cannot make the buffer huge.
	const int limit = int(MIN(int64_t(text_length), int64_t(stored_length) * SMAZ_MAX_EXPANSION));
	Vector<uint8_t> decoded;
	decoded.resize(limit + 1);
	uint8_t *out = decoded.ptrw();
	memset(out, 0, size_t(limit) + 1);
	const int written = decode_smaz(stored, stored_length, out, limit);
	r_text = String::utf8(reinterpret_cast<const char *>(out), bytes_before_nul(out, written));
	return true;
}

StringName OptimizedTranslation::get_message(const StringName &p_src_text, const StringName &p_context) const {
	VN_UNUSED(p_context);
	const Tables t = _get_tables();
	const int hash_table_size = t.hash_table.size();
	if (hash_table_size == 0) {
		return StringName();
	}
	const CharString src = String(p_src_text).utf8();
	const uint32_t slot = table_hash(0, src.get_data()) % uint32_t(hash_table_size);
	const int32_t start = t.hash_table[slot];
	if (start == -1) {
		return StringName();
	}
	const int32_t count = _bucket_element_count(t.bucket_table, start);
	if (count < 1) {
		return StringName();
	}
	const int32_t *bucket = t.bucket_table.ptr() + start;
	const uint32_t key = table_hash(uint32_t(bucket[1]), src.get_data());
	for (int32_t k = 0; k < count; k++) {
		const int32_t *element = bucket + BUCKET_HEADER_WORDS + k * ELEMENT_WORDS;
		if (uint32_t(element[0]) == key) {
			String text;
			if (!_element_text(t.strings, element, text)) {
				return StringName();
			}
			return StringName(text);
		}
	}
	return StringName();
}

StringName OptimizedTranslation::get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context) const {
	VN_UNUSED(p_plural_text);
	VN_UNUSED(p_n);
	return get_message(p_src_text, p_context);
}

Vector<String> OptimizedTranslation::get_translated_message_list() const {
	const Tables t = _get_tables();
	Vector<String> msgs;
	for (int slot = 0; slot < t.hash_table.size(); slot++) {
		const int32_t start = t.hash_table[slot];
		if (start == -1) {
			continue;
		}
		const int32_t count = _bucket_element_count(t.bucket_table, start);
		const int32_t *bucket = t.bucket_table.ptr() + (count > 0 ? start : 0);
		for (int32_t k = 0; k < count; k++) {
			String text;
			if (_element_text(t.strings, bucket + BUCKET_HEADER_WORDS + k * ELEMENT_WORDS, text)) {
				msgs.push_back(text);
			}
		}
	}
	return msgs;
}

// --- Operations the tables cannot answer ------------------------------------

PackedStringArray OptimizedTranslation::_get_message_list() const {
	if (!warned_message_list_array.exchange(true)) {
		WARN_PRINT("OptimizedTranslation does not store the message texts to be translated.");
	}
	return PackedStringArray();
}

void OptimizedTranslation::get_message_list(Vector<StringName> *r_messages) const {
	VN_UNUSED(r_messages);
	if (!warned_message_list.exchange(true)) {
		WARN_PRINT("OptimizedTranslation does not store the message texts to be translated.");
	}
}

int OptimizedTranslation::get_message_count() const {
	if (!warned_message_count.exchange(true)) {
		WARN_PRINT("OptimizedTranslation does not store the message texts to be translated.");
	}
	return 0;
}

void OptimizedTranslation::generate(const Ref<Translation> &p_from) {
	VN_UNUSED(p_from);
}

// --- Properties ----------------------------------------------------------------

void OptimizedTranslation::_bind_methods() {
	ClassDB::bind_method(D_METHOD("generate", "from"), &OptimizedTranslation::generate);
}

void OptimizedTranslation::_get_property_list(List<PropertyInfo> *p_list) const {
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "hash_table", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::PACKED_INT32_ARRAY, "bucket_table", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::PACKED_BYTE_ARRAY, "strings", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE));
	p_list->push_back(PropertyInfo(Variant::OBJECT, "load_from", PROPERTY_HINT_RESOURCE_TYPE, "Translation", PROPERTY_USAGE_EDITOR));
}

bool OptimizedTranslation::_set(const StringName &p_name, const Variant &p_value) {
	const String name = p_name;
	if (name == "hash_table" || name == "bucket_table") {
		const PackedInt32Array words = p_value.get_type() == Variant::PACKED_INT32_ARRAY ? p_value.operator PackedInt32Array() : convert_array_from_variant<PackedInt32Array>(p_value);
		MutexLock lock(tables_mutex);
		(name == "hash_table" ? tables.hash_table : tables.bucket_table) = words;
		return true;
	}
	if (name == "strings") {
		const PackedByteArray bytes = p_value.get_type() == Variant::PACKED_BYTE_ARRAY ? p_value.operator PackedByteArray() : convert_array_from_variant<PackedByteArray>(p_value);
		MutexLock lock(tables_mutex);
		tables.strings = bytes;
		return true;
	}
	if (name == "load_from") {
		generate(Ref<Translation>(p_value));
		return true;
	}
	return false;
}

bool OptimizedTranslation::_get(const StringName &p_name, Variant &r_ret) const {
	const String name = p_name;
	const Tables t = _get_tables();
	if (name == "hash_table") {
		r_ret = t.hash_table;
	} else if (name == "bucket_table") {
		r_ret = t.bucket_table;
	} else if (name == "strings") {
		r_ret = t.strings;
	} else {
		return false;
	}
	return true;
}
