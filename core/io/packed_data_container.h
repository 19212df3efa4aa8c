#pragma once

// One Array or Dictionary, with everything inside it, packed into a flat
// byte array and read back lazily: elements decode on demand and nested
// containers come out as light views into the same bytes.
//
// Records (32-bit little-endian): an Array is ARRAY_TAG, N, N element
// offsets; a Dictionary is DICTIONARY_TAG, N, N (key hash, key offset,
// value offset) sorted by hash; anything else is its binary encoding.

#include "core/io/resource.h"
#include "core/variant/array.h"
#include "core/variant/variant.h"

class PackedDataContainer : public Resource {
	VNCLASS(PackedDataContainer, Resource);

	friend class PackedDataContainerRef;

	static constexpr uint32_t ARRAY_TAG = 0xFFFFFFFE;
	static constexpr uint32_t DICTIONARY_TAG = 0xFFFFFFFF;
	// Containers nested deeper than this (or inside themselves) are refused.
	static constexpr int MAX_DEPTH = 1024;

	PackedByteArray data;
	int32_t data_length = 0;

	struct PackState;
	uint32_t _pack_value(const Variant &p_value, PackState &r_state, int p_depth);

	// A container record's tag and count when its whole table lies inside
	// the data; false (reported) otherwise.
	bool _container_at(uint32_t p_ofs, uint32_t &r_tag, uint32_t &r_count) const;
	uint32_t _word_at(uint32_t p_ofs) const;

	Variant _iter_init_ofs(const Array &p_iter, uint32_t p_ofs) const;
	Variant _iter_next_ofs(const Array &p_iter, uint32_t p_ofs) const;
	Variant _iter_get_ofs(const Variant &p_iter, uint32_t p_ofs) const;
	Variant _get_at_ofs(uint32_t p_ofs, bool &r_err) const;
	Variant _key_at_ofs(uint32_t p_ofs, const Variant &p_key, bool &r_err) const;
	int _size(uint32_t p_ofs) const;

	void _set_data(const PackedByteArray &p_data);
	PackedByteArray _get_data() const;
	Variant _iter_init(const Array &p_iter);
	Variant _iter_next(const Array &p_iter);
	Variant _iter_get(const Variant &p_iter);

protected:
	static void _bind_methods();

public:
	Variant get_by_key(const Variant &p_key, bool *r_valid = nullptr) const override;
	Error pack(const Variant &p_data);
	int size() const;
};

// A nested container inside a PackedDataContainer's bytes.
class PackedDataContainerRef : public RefCounted {
	VNCLASS(PackedDataContainerRef, RefCounted);

	friend class PackedDataContainer;
	uint32_t offset = 0;
	Ref<PackedDataContainer> source;

	Variant _iter_init(const Array &p_iter);
	Variant _iter_next(const Array &p_iter);
	Variant _iter_get(const Variant &p_iter);

protected:
	static void _bind_methods();

public:
	Variant get_by_key(const Variant &p_key, bool *r_valid = nullptr) const override;
	int size() const;
};
