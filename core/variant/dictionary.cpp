#include "core/variant/dictionary.h"

#include "core/io/resource.h"
#include "core/templates/hashfuncs.h"
#include "core/templates/safe_refcount.h"
#include "core/variant/array_private.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant.h"
#include "core/variant/variant_internal.h"

#include <mutex>

// Keys compare as Variant::string_like_equal does; ints and Strings, the
// common keys, are compared here without the call. An int key equals only
// an int of the same value, so it may hash differently from Variant::hash:
// the low half plus the high half times an odd constant. Dense keys (indices,
// ids, small negatives) then take distinct, neighbouring slots of the
// prime-sized table and their lookups rarely probe, while keys packing two
// numbers into the halves still spread. Other keys hash as Variant::hash
// does.
struct DictionaryKeyHasher {
	static _FORCE_INLINE_ uint32_t hash_int(int64_t p_key) {
		// The offset keeps dense keys off hash 0, which the table moves onto
		// 1: key 0 would share key 1's home and push every following dense
		// key one slot past its own, so each lookup would probe twice.
		const uint64_t value = uint64_t(p_key);
		return uint32_t(value) + uint32_t(value >> 32) * 0x9E3779B1u + 0x80000000u;
	}
	static _FORCE_INLINE_ uint32_t hash(const Variant &p_key) {
		if (p_key.get_type() == Variant::INT) {
			return hash_int(VariantInternal::get<int64_t>(p_key));
		}
		return p_key.hash();
	}
	// Containers hash by contents their other handles may change.
	static bool key_may_change(const Variant &p_key) {
		return p_key.get_type() == Variant::ARRAY || p_key.get_type() == Variant::DICTIONARY;
	}
};

struct DictionaryKeyComparator {
	static _FORCE_INLINE_ bool compare(const Variant &p_a, const Variant &p_b) {
		const Variant::Type type = p_a.get_type();
		if (type == p_b.get_type()) {
			if (type == Variant::INT) {
				return VariantInternal::get<int64_t>(p_a) == VariantInternal::get<int64_t>(p_b);
			}
			if (type == Variant::STRING) {
				return VariantInternal::get<String>(p_a) == VariantInternal::get<String>(p_b);
			}
		}
		return Variant::string_like_equal(p_a, p_b);
	}
};

typedef HashMap<Variant, Variant, DictionaryKeyHasher, DictionaryKeyComparator, HashMapPooledElements> VariantMap;

// The shared record behind every handle of one dictionary.
class DictionaryPrivate {
public:
	SafeRefCount refcount;
	// Non-null: read-only, and this is the scratch value reads fill.
	Variant *read_only = nullptr;
	VariantMap variant_map;
	ContainerTypeValidate typed_key;
	ContainerTypeValidate typed_value;
	// What operator[] hands out for a key the typed key refuses.
	Variant *fallback_value = nullptr;

	~DictionaryPrivate() {
		if (read_only) {
			memdelete(read_only);
		}
		if (fallback_value) {
			memdelete(fallback_value);
		}
	}

	// The value type's default, replacing whatever the value held.
	void reset_to_default(Variant &r_value) const {
		r_value = Variant::default_of(typed_value.type);
	}

	// What operator[] hands out for a refused key, reset each time.
	Variant &reset_fallback() {
		if (unlikely(!fallback_value)) {
			fallback_value = memnew(Variant);
		}
		reset_to_default(*fallback_value);
		return *fallback_value;
	}
};

// --- Lifetime --------------------------------------------------------------------------

void Dictionary::_ref(const Dictionary &p_from) const {
	if (p_from._p == nullptr || !p_from._p->refcount.ref()) {
		// Data being freed is never shared.
		return;
	}
	if (p_from._p == _p) {
		_p->refcount.unref();
		return;
	}
	if (_p) {
		_unref();
	}
	_p = p_from._p;
}

static void _dictionary_free(void *p_record) {
	memdelete(static_cast<DictionaryPrivate *>(p_record));
}

void Dictionary::_unref() const {
	ERR_FAIL_NULL(_p);
	if (_p->refcount.unref()) {
		container_release(_p, _dictionary_free);
	}
	_p = nullptr;
}

Dictionary::Dictionary() {
	_p = memnew(DictionaryPrivate);
}

Dictionary::Dictionary(const Dictionary &p_from) {
	_p = nullptr;
	_ref(p_from);
	if (unlikely(_p == nullptr)) {
		// The source was already being destroyed: the copy starts empty.
		_p = memnew(DictionaryPrivate);
	}
}

Dictionary::Dictionary(const Dictionary &p_base, uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	_p = memnew(DictionaryPrivate);
	set_typed(p_key_type, p_key_class_name, p_key_script, p_value_type, p_value_class_name, p_value_script);
	assign(p_base);
}

Dictionary::~Dictionary() {
	if (_p) {
		_unref();
	}
}

void Dictionary::operator=(const Dictionary &p_dictionary) {
	if (this == &p_dictionary) {
		return;
	}
	_ref(p_dictionary);
}

const void *Dictionary::id() const {
	return _p;
}

bool Dictionary::is_held_elsewhere() const {
	return _p->refcount.get() > 1;
}

// --- Iteration ---------------------------------------------------------------------------

const KeyValue<Variant, Variant> &Dictionary::ConstIterator::operator*() const {
	return E->data;
}

const KeyValue<Variant, Variant> *Dictionary::ConstIterator::operator->() const {
	return &E->data;
}

Dictionary::ConstIterator &Dictionary::ConstIterator::operator++() {
	E = E->next;
	return *this;
}

Dictionary::ConstIterator Dictionary::begin() const {
	return ConstIterator{_p->variant_map.begin().E};
}

Dictionary::ConstIterator Dictionary::end() const {
	return ConstIterator{nullptr};
}

Variant Dictionary::get_value_at_index(int p_index) const {
	if (p_index < 0) {
		return Variant();
	}
	int index = 0;
	for (const KeyValue<Variant, Variant> &entry : _p->variant_map) {
		if (index == p_index) {
			return entry.value;
		}
		index++;
	}
	return Variant();
}

LocalVector<Variant> Dictionary::get_key_list() const {
	LocalVector<Variant> keys;
	keys.reserve(_p->variant_map.size());
	for (const KeyValue<Variant, Variant> &entry : _p->variant_map) {
		keys.push_back(entry.key);
	}
	return keys;
}

// --- Key access ----------------------------------------------------------------------------

// Untyped keys need no check, so lookups use the argument itself; typed
// keys use a copy in r_key that the check may convert.
static _FORCE_INLINE_ const Variant &_lookup_key(const DictionaryPrivate *p_data, const Variant &p_key, Variant &r_key) {
	if (p_data->typed_key.type == Variant::NIL) {
		return p_key;
	}
	r_key = p_key;
	return r_key;
}

Variant &Dictionary::operator[](const Variant &p_key) {
	Variant key;
	const Variant &lookup = _lookup_key(_p, p_key, key);
	if (unlikely(!_p->typed_key.validate(key, "use `operator[]`"))) {
		return _p->reset_fallback();
	}
	if (unlikely(_p->read_only)) {
		const Variant *value = _p->variant_map.getptr(lookup);
		if (value) {
			*_p->read_only = *value;
		} else {
			_p->reset_to_default(*_p->read_only);
		}
		return *_p->read_only;
	}
	const uint32_t old_size = _p->variant_map.size();
	Variant &value = _p->variant_map[lookup];
	if (_p->variant_map.size() > old_size) {
		_p->reset_to_default(value);
	}
	return value;
}

// One Nil for every failed read, made on first use, destroyed at exit.
static const Variant &_dictionary_empty_value() {
	static const Variant empty;
	return empty;
}

const Variant &Dictionary::operator[](const Variant &p_key) const {
	Variant key;
	const Variant &lookup = _lookup_key(_p, p_key, key);
	if (unlikely(!_p->typed_key.validate(key, "use `operator[]`"))) {
		return _p->reset_fallback();
	}
	const Variant &empty = _dictionary_empty_value();
	const Variant *value = _p->variant_map.getptr(lookup);
	ERR_FAIL_COND_V_MSG(!value, empty, "Bug: Dictionary::operator[] used when there was no value for the given key \"" + lookup.stringify() + "\". Please report.");
	return *value;
}

// An int key equals only an int of the same value, so its lookup compares
// inline and makes no call. The common read stays short that way: lookups
// of a large map overlap their cache misses only while each takes few
// instructions.
static _FORCE_INLINE_ Variant *_dictionary_find_int(DictionaryPrivate *p_data, const Variant &p_key) {
	const int64_t key = VariantInternal::get<int64_t>(p_key);
	return p_data->variant_map.getptr_matching(DictionaryKeyHasher::hash_int(key), [key](const Variant &p_resident) {
		return p_resident.get_type() == Variant::INT && VariantInternal::get<int64_t>(p_resident) == key;
	});
}

// The reads of other keys and of typed or read-only dictionaries.
static _NO_INLINE_ Variant *_dictionary_getptr_checked(DictionaryPrivate *p_data, const Variant &p_key, bool p_copy_read_only) {
	Variant key;
	const Variant &lookup = _lookup_key(p_data, p_key, key);
	if (unlikely(!p_data->typed_key.validate(key, "getptr"))) {
		return nullptr;
	}
	Variant *value = p_data->variant_map.getptr(lookup);
	if (value == nullptr || p_data->read_only == nullptr || !p_copy_read_only) {
		return value;
	}
	*p_data->read_only = *value;
	return p_data->read_only;
}

const Variant *Dictionary::getptr(const Variant &p_key) const {
	if (likely(p_key.get_type() == Variant::INT && _p->typed_key.type == Variant::NIL)) {
		return _dictionary_find_int(_p, p_key);
	}
	return _dictionary_getptr_checked(_p, p_key, false);
}

Variant *Dictionary::getptr(const Variant &p_key) {
	if (likely(p_key.get_type() == Variant::INT && _p->typed_key.type == Variant::NIL && _p->read_only == nullptr)) {
		return _dictionary_find_int(_p, p_key);
	}
	return _dictionary_getptr_checked(_p, p_key, true);
}

Variant Dictionary::get_valid(const Variant &p_key) const {
	Variant key;
	const Variant &lookup = _lookup_key(_p, p_key, key);
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get_valid"), Variant());
	const Variant *value = _p->variant_map.getptr(lookup);
	return value ? *value : Variant();
}

Variant Dictionary::get(const Variant &p_key, const Variant &p_default) const {
	Variant key;
	const Variant &lookup = _lookup_key(_p, p_key, key);
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *value = getptr(lookup);
	return value ? *value : p_default;
}

Variant Dictionary::get_or_add(const Variant &p_key, const Variant &p_default) {
	Variant key;
	const Variant &lookup = _lookup_key(_p, p_key, key);
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "get"), p_default);
	const Variant *stored = getptr(lookup);
	if (stored) {
		return *stored;
	}
	Variant value = p_default;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "add"), value);
	// Adding is a write: a read-only dictionary refuses it out loud, and
	// still answers with the default converted to the value type.
	ERR_FAIL_COND_V_MSG(_p->read_only, value, "Dictionary is in read-only state.");
	operator[](lookup) = value;
	return value;
}

bool Dictionary::set(const Variant &p_key, const Variant &p_value) {
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	Variant key;
	const Variant &lookup = _lookup_key(_p, p_key, key);
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "set"), false);
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "set"), false);
	_p->variant_map[lookup] = std::move(value);
	return true;
}

bool Dictionary::has(const Variant &p_key) const {
	Variant key;
	const Variant &lookup = _lookup_key(_p, p_key, key);
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has'"), false);
	return _p->variant_map.has(lookup);
}

bool Dictionary::has_all(const Array &p_keys) const {
	for (int i = 0; i < p_keys.size(); i++) {
		Variant key = p_keys[i];
		ERR_FAIL_COND_V(!_p->typed_key.validate(key, "use 'has_all'"), false);
		if (!_p->variant_map.has(key)) {
			return false;
		}
	}
	return true;
}

Variant Dictionary::find_key(const Variant &p_value) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed_value.validate(value, "find_key"), Variant());
	for (const KeyValue<Variant, Variant> &entry : _p->variant_map) {
		if (entry.value.hash_compare(value, 0, true)) {
			return entry.key;
		}
	}
	return Variant();
}

int Dictionary::size() const {
	return int(_p->variant_map.size());
}

bool Dictionary::is_empty() const {
	return _p->variant_map.is_empty();
}

void Dictionary::reserve(int p_new_capacity) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(p_new_capacity < 0, "New capacity must be non-negative.");
	_p->variant_map.reserve(uint32_t(p_new_capacity));
}

// --- Edits ---------------------------------------------------------------------------------------

bool Dictionary::erase(const Variant &p_key) {
	Variant key = p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "erase"), false);
	ERR_FAIL_COND_V_MSG(_p->read_only, false, "Dictionary is in read-only state.");
	return _p->variant_map.erase(key);
}

void Dictionary::clear() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.clear();
}

// A valid, true less-than between the keys; an invalid comparison counts as
// not less.
struct DictionaryKeyLess {
	bool operator()(const HashMapElement<Variant, Variant> &p_a, const HashMapElement<Variant, Variant> &p_b) const {
		bool valid = false;
		Variant result;
		Variant::evaluate(Variant::OP_LESS, p_a.data.key, p_b.data.key, result, valid);
		return valid && result.booleanize();
	}
};

void Dictionary::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	_p->variant_map.sort_elements(DictionaryKeyLess());
}

void Dictionary::merge(const Dictionary &p_dictionary, bool p_overwrite) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	for (const KeyValue<Variant, Variant> &entry : p_dictionary._p->variant_map) {
		Variant key = entry.key;
		Variant value = entry.value;
		ERR_FAIL_COND(!_p->typed_key.validate(key, "merge"));
		ERR_FAIL_COND(!_p->typed_value.validate(value, "merge"));
		if (p_overwrite || !has(key)) {
			operator[](key) = value;
		}
	}
}

Dictionary Dictionary::merged(const Dictionary &p_dictionary, bool p_overwrite) const {
	Dictionary result = duplicate(false);
	result.merge(p_dictionary, p_overwrite);
	return result;
}

// The keys or the values as an Array, typed like that side.
static Array _dictionary_side(const VariantMap &p_map, const ContainerTypeValidate &p_typed, bool p_keys) {
	Array result;
	if (p_typed.type != Variant::NIL) {
		result.set_typed(p_typed.get_element_type());
	}
	if (p_map.is_empty()) {
		return result;
	}
	result.resize(int(p_map.size()));
	int index = 0;
	for (const KeyValue<Variant, Variant> &entry : p_map) {
		result[index++] = p_keys ? entry.key : entry.value;
	}
	return result;
}

Array Dictionary::keys() const {
	return _dictionary_side(_p->variant_map, _p->typed_key, true);
}

Array Dictionary::values() const {
	return _dictionary_side(_p->variant_map, _p->typed_value, false);
}

const Variant *Dictionary::next(const Variant *p_key) const {
	if (p_key == nullptr) {
		return _p->variant_map.is_empty() ? nullptr : &_p->variant_map.begin()->key;
	}
	Variant key = *p_key;
	ERR_FAIL_COND_V(!_p->typed_key.validate(key, "next"), nullptr);
	const VariantMap &map = _p->variant_map;
	VariantMap::ConstIterator it = map.find(key);
	if (!it) {
		return nullptr;
	}
	++it;
	return it ? &it->key : nullptr;
}

Dictionary Dictionary::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0, 0);
}

Dictionary Dictionary::duplicate_deep(int p_mode) const {
	return recursive_duplicate(true, p_mode, 0);
}

// The depth cut is reported here, where the report names this function; a
// record reached again at the same depth gets the same copy.
Dictionary Dictionary::recursive_duplicate(bool p_deep, int p_mode, int recursion_count) const {
	if (unlikely(recursion_count > 100)) {
		Dictionary copy;
		copy._p->typed_key = _p->typed_key;
		copy._p->typed_value = _p->typed_value;
		ERR_PRINT("Max recursion reached");
		return copy;
	}
	if (!p_deep) {
		return _duplicate(false, p_mode, recursion_count);
	}
	const ContainerMemoKey key{ _p, nullptr, recursion_count, p_mode };
	return ContainerMemo<Variant>::get(key, is_held_elsewhere(), [&]() { return Variant(_duplicate(true, p_mode, recursion_count)); });
}

Dictionary Dictionary::_duplicate(bool p_deep, int p_mode, int recursion_count) const {
	Dictionary copy;
	copy._p->typed_key = _p->typed_key;
	copy._p->typed_value = _p->typed_value;
	copy._p->variant_map.reserve(_p->variant_map.size());
	for (const KeyValue<Variant, Variant> &entry : _p->variant_map) {
		if (p_deep) {
			// The value first, then the key.
			Variant value = entry.value.recursive_duplicate(true, p_mode, recursion_count + 1);
			const Variant key = entry.key.recursive_duplicate(true, p_mode, recursion_count + 1);
			copy[key] = std::move(value);
		} else {
			copy[entry.key] = entry.value;
		}
	}
	if (p_deep && recursion_count == 0) {
		Resource::end_duplicate_from_variant();
	}
	return copy;
}

// --- Equality and hashing ---------------------------------------------------------------------------

bool Dictionary::operator==(const Dictionary &p_dictionary) const {
	return recursive_equal(p_dictionary, 0);
}

bool Dictionary::operator!=(const Dictionary &p_dictionary) const {
	return !recursive_equal(p_dictionary, 0);
}

bool Dictionary::recursive_equal(const Dictionary &p_dictionary, int recursion_count) const {
	if (_p == p_dictionary._p) {
		return true;
	}
	if (_p->variant_map.size() != p_dictionary._p->variant_map.size()) {
		return false;
	}
	if (unlikely(recursion_count > 100)) {
		ERR_PRINT("Max recursion reached");
		return true;
	}
	const ContainerMemoKey key{ _p, p_dictionary._p, recursion_count };
	return ContainerMemo<bool>::get(key, is_held_elsewhere() || p_dictionary.is_held_elsewhere(), [&]() { return _entries_equal(p_dictionary, recursion_count + 1); });
}

bool Dictionary::_entries_equal(const Dictionary &p_dictionary, int recursion_count) const {
	for (const KeyValue<Variant, Variant> &entry : _p->variant_map) {
		const Variant *other = p_dictionary._p->variant_map.getptr(entry.key);
		if (other == nullptr || !entry.value.hash_compare(*other, recursion_count, false)) {
			return false;
		}
	}
	return true;
}

uint32_t Dictionary::hash() const {
	return recursive_hash(0);
}

// Equal dictionaries may hold their entries in different orders, so the
// entry hashes are combined by a sum, which does not depend on the order.
uint32_t Dictionary::recursive_hash(int recursion_count) const {
	if (unlikely(recursion_count > 100)) {
		ERR_PRINT("Max recursion reached");
		return 0;
	}
	const ContainerMemoKey key{ _p, nullptr, recursion_count };
	return ContainerMemo<uint32_t>::get(key, is_held_elsewhere(), [&]() { return _entries_hash(recursion_count); });
}

uint32_t Dictionary::_entries_hash(int recursion_count) const {
	uint32_t h = hash_murmur3_one_32(Variant::DICTIONARY);
	if (_p->variant_map.is_empty()) {
		return hash_fmix32(h);
	}
	uint32_t entries = 0;
	for (const KeyValue<Variant, Variant> &entry : _p->variant_map) {
		uint32_t entry_hash = hash_murmur3_one_32(entry.key.recursive_hash(recursion_count + 1));
		entry_hash = hash_murmur3_one_32(entry.value.recursive_hash(recursion_count + 1), entry_hash);
		entries += hash_fmix32(entry_hash);
	}
	return hash_fmix32(hash_murmur3_one_32(entries, h));
}

// --- Read-only state and typing --------------------------------------------------------------------

void Dictionary::make_read_only() {
	if (_p->read_only == nullptr) {
		_p->read_only = memnew(Variant);
	}
}

bool Dictionary::is_read_only() const {
	return _p->read_only != nullptr;
}

static Variant _dictionary_script_value(const Ref<Script> &p_script) {
	return Variant(static_cast<const Object *>(p_script.ptr()));
}

void Dictionary::set_typed(const ContainerElementType &p_key_type, const ContainerElementType &p_value_type) {
	set_typed(p_key_type.type, p_key_type.class_name, _dictionary_script_value(p_key_type.script), p_value_type.type, p_value_type.class_name, _dictionary_script_value(p_value_type.script));
}

void Dictionary::set_typed(uint32_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, uint32_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	ERR_FAIL_COND_MSG(_p->variant_map.size() > 0, "Type can only be set when dictionary is empty.");
	ERR_FAIL_COND_MSG(_p->refcount.get() > 1, "Type can only be set when dictionary has no more than one user.");
	ERR_FAIL_COND_MSG(_p->typed_key.type != Variant::NIL || _p->typed_value.type != Variant::NIL, "Type can only be set once.");
	// Validators index per-type tables by these codes.
	ERR_FAIL_COND_MSG(p_key_type >= Variant::VARIANT_MAX || p_value_type >= Variant::VARIANT_MAX, "Type code is out of range.");
	ERR_FAIL_COND_MSG((p_key_class_name != StringName() && p_key_type != Variant::OBJECT) || (p_value_class_name != StringName() && p_value_type != Variant::OBJECT), "Class names can only be set for type OBJECT.");
	Ref<Script> key_script = p_key_script;
	ERR_FAIL_COND_MSG(key_script.is_valid() && p_key_class_name == StringName(), "Script class can only be set together with base class name.");
	Ref<Script> value_script = p_value_script;
	ERR_FAIL_COND_MSG(value_script.is_valid() && p_value_class_name == StringName(), "Script class can only be set together with base class name.");

	_p->typed_key.type = Variant::Type(p_key_type);
	_p->typed_key.class_name = p_key_class_name;
	_p->typed_key.script = key_script;
	_p->typed_key.container_label = "TypedDictionary.Key";

	_p->typed_value.type = Variant::Type(p_value_type);
	_p->typed_value.class_name = p_value_class_name;
	_p->typed_value.script = value_script;
	_p->typed_value.container_label = "TypedDictionary.Value";
}

bool Dictionary::is_typed() const {
	return is_typed_key() || is_typed_value();
}

bool Dictionary::is_typed_key() const {
	return _p->typed_key.type != Variant::NIL;
}

bool Dictionary::is_typed_value() const {
	return _p->typed_value.type != Variant::NIL;
}

bool Dictionary::is_same_typed(const Dictionary &p_other) const {
	return is_same_typed_key(p_other) && is_same_typed_value(p_other);
}

bool Dictionary::is_same_typed_key(const Dictionary &p_other) const {
	return _p->typed_key == p_other._p->typed_key;
}

bool Dictionary::is_same_typed_value(const Dictionary &p_other) const {
	return _p->typed_value == p_other._p->typed_value;
}

uint32_t Dictionary::get_typed_key_builtin() const {
	return _p->typed_key.type;
}

uint32_t Dictionary::get_typed_value_builtin() const {
	return _p->typed_value.type;
}

StringName Dictionary::get_typed_key_class_name() const {
	return _p->typed_key.class_name;
}

StringName Dictionary::get_typed_value_class_name() const {
	return _p->typed_value.class_name;
}

Variant Dictionary::get_typed_key_script() const {
	return _dictionary_script_value(_p->typed_key.script);
}

Variant Dictionary::get_typed_value_script() const {
	return _dictionary_script_value(_p->typed_value.script);
}

ContainerElementType Dictionary::get_typed_key_type() const {
	return _p->typed_key.get_element_type();
}

ContainerElementType Dictionary::get_typed_value_type() const {
	return _p->typed_value.get_element_type();
}

// --- Typed assignment -----------------------------------------------------------------------------------

enum DictionaryConvertResult {
	DICTIONARY_CONVERT_OK,
	// The element does not fit; reported with the element message.
	DICTIONARY_CONVERT_ELEMENT,
	// The two sides' types cannot meet; reported with the contents message.
	DICTIONARY_CONVERT_CONTENTS,
};

static bool _dictionary_plain_copy(const ContainerTypeValidate &p_target, const ContainerTypeValidate &p_source) {
	return p_target == p_source || p_target.type == Variant::NIL || (p_source.type == Variant::OBJECT && p_target.accepts_type(p_source));
}

// Converts the keys (or values) of p_source into r_out, in order; at the
// first failure gives the element's index and type.
static DictionaryConvertResult _dictionary_convert_side(const VariantMap &p_source, bool p_keys, const ContainerTypeValidate &p_target, const ContainerTypeValidate &p_from, Vector<Variant> &r_out, int &r_failed, Variant::Type &r_failed_type) {
	const bool plain = _dictionary_plain_copy(p_target, p_from);
	const bool objects_only = !plain && ((p_from.type == Variant::NIL && p_target.type == Variant::OBJECT) || (p_from.type == Variant::OBJECT && p_target.type == Variant::OBJECT && p_from.accepts_type(p_target)));
	if (!plain && !objects_only) {
		if (p_target.type == Variant::OBJECT || p_from.type == Variant::OBJECT) {
			return DICTIONARY_CONVERT_CONTENTS;
		}
		if (p_from.type != Variant::NIL && !Variant::can_convert_strict(p_from.type, p_target.type)) {
			return DICTIONARY_CONVERT_CONTENTS;
		}
	}
	r_out.resize(int64_t(p_source.size()));
	Variant *write = r_out.ptrw();
	int index = 0;
	for (const KeyValue<Variant, Variant> &entry : p_source) {
		const Variant &element = p_keys ? entry.key : entry.value;
		bool ok = true;
		if (plain || element.get_type() == p_target.type) {
			write[index] = element;
		} else if (objects_only) {
			ok = element.get_type() == Variant::NIL || (element.get_type() == Variant::OBJECT && p_target._internal_validate_object(element, "assign"));
			if (ok) {
				write[index] = element;
			}
		} else if (Variant::can_convert_strict(element.get_type(), p_target.type)) {
			write[index] = container_construct_from(p_target.type, element);
		} else {
			ok = false;
		}
		if (!ok) {
			r_failed = index;
			r_failed_type = element.get_type();
			return DICTIONARY_CONVERT_ELEMENT;
		}
		index++;
	}
	return DICTIONARY_CONVERT_OK;
}

void Dictionary::assign(const Dictionary &p_dictionary) {
	// Replacing every entry is a write like any other.
	ERR_FAIL_COND_MSG(_p->read_only, "Dictionary is in read-only state.");
	const ContainerTypeValidate &key_target = _p->typed_key;
	const ContainerTypeValidate &value_target = _p->typed_value;
	const ContainerTypeValidate &key_source = p_dictionary._p->typed_key;
	const ContainerTypeValidate &value_source = p_dictionary._p->typed_value;

	if (_dictionary_plain_copy(key_target, key_source) && _dictionary_plain_copy(value_target, value_source)) {
		_p->variant_map = p_dictionary._p->variant_map;
		return;
	}

	const VariantMap &source = p_dictionary._p->variant_map;
	Vector<Variant> keys;
	Vector<Variant> values;
	int failed = 0;
	Variant::Type failed_type = Variant::NIL;

	// Keys are converted completely before any value is looked at.
	DictionaryConvertResult result = _dictionary_convert_side(source, true, key_target, key_source, keys, failed, failed_type);
	if (result == DICTIONARY_CONVERT_OK) {
		result = _dictionary_convert_side(source, false, value_target, value_source, values, failed, failed_type);
		if (result == DICTIONARY_CONVERT_ELEMENT) {
			ERR_FAIL_MSG("Unable to convert value at key \"" + keys[failed].stringify() + "\" from \"" + Variant::get_type_name(failed_type) + "\" to \"" + Variant::get_type_name(value_target.type) + "\".");
		}
	} else if (result == DICTIONARY_CONVERT_ELEMENT) {
		ERR_FAIL_MSG("Unable to convert key from \"" + Variant::get_type_name(failed_type) + "\" to \"" + Variant::get_type_name(key_target.type) + "\".");
	}
	if (result == DICTIONARY_CONVERT_CONTENTS) {
		ERR_FAIL_MSG("Cannot assign contents of \"Dictionary[" + Variant::get_type_name(key_source.type) + ", " + Variant::get_type_name(value_source.type) + "]\" to \"Dictionary[" + Variant::get_type_name(key_target.type) + ", " + Variant::get_type_name(value_target.type) + "]\".");
	}

	// Keys made equal by the conversion: the later value wins, the entry
	// keeps the earlier place.
	VariantMap converted;
	converted.reserve(source.size());
	for (int64_t i = 0; i < keys.size(); i++) {
		converted._insert(keys[i], values[i]);
	}
	_p->variant_map = converted;
}
