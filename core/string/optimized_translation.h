#pragma once

// OptimizedTranslation: a Translation that answers from three compact tables
// instead of the message map: hash slots pointing at buckets, the buckets
// (per element: key hash, text offset, stored and decoded lengths) and the
// texts, plain or Smaz-coded. Source messages are not stored, only a 32-bit
// hash of their UTF-8 bytes; contexts and plural forms are not represented.
//
// The tables come from files, so every index and length read from them is
// checked: a table that breaks its own layout reads as a miss.

#include "core/string/translation.h"

#include <atomic>

class OptimizedTranslation : public Translation {
	VNCLASS(OptimizedTranslation, Translation);

public:
	// Words of a bucket before its elements, and words per element.
	static constexpr int BUCKET_HEADER_WORDS = 2;
	static constexpr int ELEMENT_WORDS = 4;
	static constexpr uint32_t HASH_SEED = 0x01000193;

	struct Tables {
		PackedInt32Array hash_table; // -1, or the word where a bucket starts
		PackedInt32Array bucket_table;
		PackedByteArray strings;
	};

private:
	// Lookups copy the three arrays (one reference each) under the lock, so
	// a property set on another thread never tears a lookup.
	mutable BinaryMutex tables_mutex;
	Tables tables;

	Tables _get_tables() const;
	// The element count of the bucket at p_start, or -1 when the bucket
	// does not lie wholly inside the table.
	static int32_t _bucket_element_count(const PackedInt32Array &p_bucket_table, int32_t p_start);
	// The decoded text of one element (its four words); false when its
	// stored bytes do not lie inside the strings.
	static bool _element_text(const PackedByteArray &p_strings, const int32_t *p_element, String &r_text);

protected:
	static void _bind_methods();

	// The stored properties "hash_table", "bucket_table" and "strings", and
	// the editor-only "load_from".
	bool _set(const StringName &p_name, const Variant &p_value) override;
	bool _get(const StringName &p_name, Variant &r_ret) const override;
	void _get_property_list(List<PropertyInfo> *p_list) const override;

	// One warning per operation and process.
	static inline std::atomic<bool> warned_message_list_array{false};
	static inline std::atomic<bool> warned_message_list{false};
	static inline std::atomic<bool> warned_message_count{false};

public:
	// FNV-style hash of the bytes up to the first NUL; seed 0 stands for
	// HASH_SEED.
	static uint32_t table_hash(uint32_t p_seed, const char *p_bytes);
	// Decodes Smaz-coded bytes into at most p_out_limit bytes; stops early at
	// a code that does not fit or whose operands are missing. Returns the
	// number of bytes written.
	static int decode_smaz(const uint8_t *p_in, int p_in_length, uint8_t *p_out, int p_out_limit);

	PackedStringArray _get_message_list() const override;
	StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const override;
	StringName get_plural_message(const StringName &p_src_text, const StringName &p_plural_text, int p_n, const StringName &p_context = StringName()) const override;
	void get_message_list(Vector<StringName> *r_messages) const override;
	int get_message_count() const override;
	Vector<String> get_translated_message_list() const override;

	// Building tables from a translation is not done here: loaded resources
	// and the stored properties are the only sources.
	void generate(const Ref<Translation> &p_from);

	void set_tables(const Tables &p_tables);

	OptimizedTranslation() {}
};
