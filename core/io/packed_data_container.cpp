#include "core/io/packed_data_container.h"

#include "core/error/error_macros.h"
#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/templates/hash_map.h"
#include "core/templates/local_vector.h"
#include "core/variant/dictionary.h"

#include <algorithm>
#include <cstring>

namespace {

void pdc_put_u32(uint8_t *p_at, uint32_t p_value) {
	p_at[0] = uint8_t(p_value);
	p_at[1] = uint8_t(p_value >> 8);
	p_at[2] = uint8_t(p_value >> 16);
	p_at[3] = uint8_t(p_value >> 24);
}

// An iterator position as scripts may hand it back.
int64_t pdc_position(const Variant &p_value) {
	switch (p_value.get_type()) {
	case Variant::BOOL:
		return bool(p_value) ? 1 : 0;
	case Variant::INT:
		return int64_t(p_value);
	case Variant::FLOAT:
		return int64_t(double(p_value));
	case Variant::STRING:
		return String(p_value).to_int();
	default:
		return 0;
	}
}

} // namespace

struct PackedDataContainer::PackState {
	Vector<uint8_t> bytes;
	HashMap<String, uint32_t> string_offsets;
	Error error = OK;

	// Offset of p_size new bytes at the end; the packed form is addressed in
	// 32 bits, so a larger one fails.
	uint32_t grow(int64_t p_size) {
		const int64_t offset = bytes.size();
		if (offset + p_size > int64_t(UINT32_MAX) || bytes.resize(offset + p_size) != OK) {
			error = ERR_OUT_OF_MEMORY;
			return 0;
		}
		return uint32_t(offset);
	}
	void put(uint32_t p_at, uint32_t p_value) { pdc_put_u32(bytes.ptrw() + p_at, p_value); }
};

uint32_t PackedDataContainer::_pack_value(const Variant &p_value, PackState &r_state, int p_depth) {
	if (r_state.error != OK) {
		return 0;
	}
	// A container inside itself would nest forever.
	if (p_depth > MAX_DEPTH) {
		r_state.error = ERR_INVALID_DATA;
		ERR_FAIL_V_MSG(0, vformat("PackedDataContainer cannot pack containers nested deeper than %d levels.", MAX_DEPTH));
	}
	switch (p_value.get_type()) {
	case Variant::RID:
	case Variant::OBJECT:
		return _pack_value(Variant(), r_state, p_depth);
	case Variant::ARRAY: {
		const Array array = p_value;
		const uint32_t ofs = r_state.grow(8 + 4 * int64_t(array.size()));
		if (r_state.error != OK) {
			return 0;
		}
		r_state.put(ofs, ARRAY_TAG);
		r_state.put(ofs + 4, uint32_t(array.size()));
		for (int i = 0; i < array.size(); i++) {
			const uint32_t element = _pack_value(array[i], r_state, p_depth + 1);
			if (r_state.error != OK) {
				return 0;
			}
			r_state.put(ofs + 8 + 4 * uint32_t(i), element);
		}
		return ofs;
	}
	case Variant::DICTIONARY: {
		const Dictionary dict = p_value;
		const uint32_t ofs = r_state.grow(8 + 12 * int64_t(dict.size()));
		if (r_state.error != OK) {
			return 0;
		}
		r_state.put(ofs, DICTIONARY_TAG);
		r_state.put(ofs + 4, uint32_t(dict.size()));
		struct Entry {
			uint32_t hash;
			Variant key;
		};
		std::vector<Entry> entries;
		for (const Variant &key : dict.get_key_list()) {
			entries.push_back({ key.hash(), key });
		}
		// Lookups stop after the run of equal hashes; equal ones keep their order.
		std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.hash < b.hash; });
		for (size_t i = 0; i < entries.size(); i++) {
			const uint32_t at = ofs + 8 + 12 * uint32_t(i);
			r_state.put(at, entries[i].hash);
			const uint32_t key = _pack_value(entries[i].key, r_state, p_depth + 1);
			const uint32_t value = _pack_value(dict[entries[i].key], r_state, p_depth + 1);
			if (r_state.error != OK) {
				return 0;
			}
			r_state.put(at + 4, key);
			r_state.put(at + 8, value);
		}
		return ofs;
	}
	default: {
		// Equal Strings are stored once.
		const bool is_string = p_value.get_type() == Variant::STRING;
		if (is_string) {
			if (const uint32_t *known = r_state.string_offsets.getptr(String(p_value))) {
				return *known;
			}
		}
		int len = 0;
		Error err = encode_variant(p_value, nullptr, len, false);
		if (err != OK) {
			r_state.error = err;
			return 0;
		}
		const uint32_t ofs = r_state.grow(len);
		if (r_state.error != OK) {
			return 0;
		}
		encode_variant(p_value, r_state.bytes.ptrw() + ofs, len, false);
		if (is_string) {
			r_state.string_offsets.insert(String(p_value), ofs);
		}
		return ofs;
	}
	}
}

Error PackedDataContainer::pack(const Variant &p_data) {
	ERR_FAIL_COND_V_MSG(p_data.get_type() != Variant::ARRAY && p_data.get_type() != Variant::DICTIONARY, ERR_INVALID_DATA, "PackedDataContainer can pack only Array and Dictionary type.");
	PackState state;
	_pack_value(p_data, state, 0);
	if (state.error != OK) {
		return state.error;
	}
	_set_data(state.bytes);
	return OK;
}

void PackedDataContainer::_set_data(const PackedByteArray &p_data) {
	data = p_data;
	data_length = int32_t(MIN(p_data.size(), int64_t(INT32_MAX)));
}

PackedByteArray PackedDataContainer::_get_data() const {
	return data;
}

uint32_t PackedDataContainer::_word_at(uint32_t p_ofs) const {
	const uint8_t *at = data.ptr() + p_ofs;
	return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

bool PackedDataContainer::_container_at(uint32_t p_ofs, uint32_t &r_tag, uint32_t &r_count) const {
	r_tag = _word_at(p_ofs);
	if (r_tag != ARRAY_TAG && r_tag != DICTIONARY_TAG) {
		return false;
	}
	// Stored bytes may come from anywhere: the whole table must be inside.
	const uint64_t available = uint64_t(data_length) - p_ofs;
	ERR_FAIL_COND_V_MSG(available < 8, false, "PackedDataContainer data is corrupt: a container record is cut short.");
	r_count = _word_at(p_ofs + 4);
	const uint64_t entry = r_tag == ARRAY_TAG ? 4 : 12;
	ERR_FAIL_COND_V_MSG(8 + entry * r_count > available, false, "PackedDataContainer data is corrupt: a container's table runs past the end.");
	return true;
}

int PackedDataContainer::_size(uint32_t p_ofs) const {
	ERR_FAIL_COND_V(uint64_t(p_ofs) + 4 > uint64_t(data.size()), 0);
	uint32_t tag = 0;
	uint32_t count = 0;
	if (!_container_at(p_ofs, tag, count)) {
		return tag == ARRAY_TAG || tag == DICTIONARY_TAG ? 0 : -1;
	}
	return int(MIN(count, uint32_t(INT32_MAX)));
}

Variant PackedDataContainer::_get_at_ofs(uint32_t p_ofs, bool &r_err) const {
	ERR_FAIL_COND_V(uint64_t(p_ofs) + 4 > uint64_t(data.size()), Variant());
	const uint32_t tag = _word_at(p_ofs);
	if (tag == ARRAY_TAG || tag == DICTIONARY_TAG) {
		Ref<PackedDataContainerRef> view = Ref<PackedDataContainerRef>(memnew(PackedDataContainerRef));
		view->offset = p_ofs;
		view->source = Ref<PackedDataContainer>(const_cast<PackedDataContainer *>(this));
		return view;
	}
	Variant value;
	const Error err = decode_variant(value, data.ptr() + p_ofs, data_length - int(p_ofs), nullptr, false);
	if (err != OK) {
		r_err = true;
	}
	ERR_FAIL_COND_V_MSG(err != OK, Variant(), "Error when trying to decode Variant.");
	return value;
}

Variant PackedDataContainer::_key_at_ofs(uint32_t p_ofs, const Variant &p_key, bool &r_err) const {
	ERR_FAIL_COND_V(uint64_t(p_ofs) + 4 > uint64_t(data.size()), Variant());
	uint32_t tag = 0;
	uint32_t count = 0;
	if (!_container_at(p_ofs, tag, count)) {
		r_err = true;
		return Variant();
	}
	if (tag == ARRAY_TAG) {
		int64_t index = -1;
		if (p_key.get_type() == Variant::INT) {
			index = int64_t(p_key);
		} else if (p_key.get_type() == Variant::FLOAT) {
			const double real = double(p_key);
			// NaN and values beyond the table are no index.
			index = real > -1.0 && real < double(count) ? int64_t(real) : -1;
		} else {
			r_err = true;
			return Variant();
		}
		if (index < 0 || index >= int64_t(count)) {
			r_err = true;
			return Variant();
		}
		return _get_at_ofs(_word_at(p_ofs + 8 + 4 * uint32_t(index)), r_err);
	}

	const uint32_t hash = p_key.hash();
	bool hash_met = false;
	for (uint32_t i = 0; i < count; i++) {
		const uint32_t at = p_ofs + 8 + 12 * i;
		if (_word_at(at) != hash) {
			if (hash_met) {
				break; // past the run of entries with this hash
			}
			continue;
		}
		hash_met = true;
		bool err = false;
		const Variant key = _get_at_ofs(_word_at(at + 4), err);
		if (err) {
			r_err = true;
			return Variant();
		}
		if (key.get_type() == p_key.get_type() && key.hash_compare(p_key)) {
			return _get_at_ofs(_word_at(at + 8), r_err);
		}
	}
	r_err = true;
	return Variant();
}

Variant PackedDataContainer::_iter_init_ofs(const Array &p_iter, uint32_t p_ofs) const {
	Array ref = p_iter;
	if (_size(p_ofs) <= 0 || ref.size() != 1) {
		return false;
	}
	ref[0] = 0;
	return true;
}

Variant PackedDataContainer::_iter_next_ofs(const Array &p_iter, uint32_t p_ofs) const {
	Array ref = p_iter;
	if (ref.size() != 1) {
		return false;
	}
	const int64_t size = _size(p_ofs);
	const int64_t pos = pdc_position(ref[0]);
	if (pos < 0 || pos >= size) {
		return false;
	}
	ref[0] = pos + 1;
	return pos + 1 != size;
}

Variant PackedDataContainer::_iter_get_ofs(const Variant &p_iter, uint32_t p_ofs) const {
	const int64_t size = _size(p_ofs);
	const int64_t pos = pdc_position(p_iter);
	if (pos < 0 || pos >= size) {
		return Variant();
	}
	// _size accepted the record, so its table is inside the data.
	bool err = false;
	if (_word_at(p_ofs) == ARRAY_TAG) {
		return _get_at_ofs(_word_at(p_ofs + 8 + 4 * uint32_t(pos)), err);
	}
	return _get_at_ofs(_word_at(p_ofs + 8 + 12 * uint32_t(pos) + 4), err);
}

Variant PackedDataContainer::_iter_init(const Array &p_iter) {
	return _iter_init_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_next(const Array &p_iter) {
	return _iter_next_ofs(p_iter, 0);
}

Variant PackedDataContainer::_iter_get(const Variant &p_iter) {
	return _iter_get_ofs(p_iter, 0);
}

int PackedDataContainer::size() const {
	return _size(0);
}

Variant PackedDataContainer::get_by_key(const Variant &p_key, bool *r_valid) const {
	bool err = false;
	const Variant value = _key_at_ofs(0, p_key, err);
	if (err) {
		// A key that names a property still reads it.
		return Resource::get_by_key(p_key, r_valid);
	}
	if (r_valid) {
		*r_valid = true;
	}
	return value;
}

void PackedDataContainer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("_set_data", "data"), &PackedDataContainer::_set_data);
	ClassDB::bind_method(D_METHOD("_get_data"), &PackedDataContainer::_get_data);
	ClassDB::bind_method(D_METHOD("_iter_init", "iter"), &PackedDataContainer::_iter_init);
	ClassDB::bind_method(D_METHOD("_iter_get", "iter"), &PackedDataContainer::_iter_get);
	ClassDB::bind_method(D_METHOD("_iter_next", "iter"), &PackedDataContainer::_iter_next);
	ClassDB::bind_method(D_METHOD("pack", "value"), &PackedDataContainer::pack);
	ClassDB::bind_method(D_METHOD("size"), &PackedDataContainer::size);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::PACKED_BYTE_ARRAY, "__data__", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL), "_set_data", "_get_data");
}

Variant PackedDataContainerRef::_iter_init(const Array &p_iter) {
	return source->_iter_init_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_next(const Array &p_iter) {
	return source->_iter_next_ofs(p_iter, offset);
}

Variant PackedDataContainerRef::_iter_get(const Variant &p_iter) {
	return source->_iter_get_ofs(p_iter, offset);
}

int PackedDataContainerRef::size() const {
	return source->_size(offset);
}

Variant PackedDataContainerRef::get_by_key(const Variant &p_key, bool *r_valid) const {
	bool err = false;
	const Variant value = source->_key_at_ofs(offset, p_key, err);
	if (r_valid) {
		*r_valid = !err;
	}
	return value;
}

void PackedDataContainerRef::_bind_methods() {
	ClassDB::bind_method(D_METHOD("size"), &PackedDataContainerRef::size);
	ClassDB::bind_method(D_METHOD("_iter_init", "iter"), &PackedDataContainerRef::_iter_init);
	ClassDB::bind_method(D_METHOD("_iter_get", "iter"), &PackedDataContainerRef::_iter_get);
	ClassDB::bind_method(D_METHOD("_iter_next", "iter"), &PackedDataContainerRef::_iter_next);
}
