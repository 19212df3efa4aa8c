// Access by a Variant key: Dictionary entries and Object properties.

#include "core/object/object.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_setget.h"

struct KeyedAccessors {
	Variant::ValidatedKeyedSetter setter = nullptr;
	Variant::ValidatedKeyedGetter getter = nullptr;
	Variant::ValidatedKeyedChecker checker = nullptr;
	Variant::PTRKeyedSetter ptr_setter = nullptr;
	Variant::PTRKeyedGetter ptr_getter = nullptr;
	Variant::PTRKeyedChecker ptr_checker = nullptr;
	bool keyed = false;
};

// Static storage starts zeroed; only Dictionary and Object are filled.
static KeyedAccessors keyed_accessor_table[Variant::VARIANT_MAX];

namespace {

struct KeyedDictionary {
	static void setter(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		*r_valid = VariantInternal::get<Dictionary>(*p_base).set(*p_key, *p_value);
	}
	static void getter(const Variant *p_base, const Variant *p_key, Variant *r_ret, bool *r_valid) {
		const Variant *value = VariantInternal::get<Dictionary>(*p_base).getptr(*p_key);
		*r_valid = value != nullptr;
		if (value) {
			*r_ret = *value;
		}
	}
	static bool checker(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		*r_valid = true;
		return VariantInternal::get<Dictionary>(*p_base).has(*p_key);
	}
	static void ptr_setter(void *p_base, const void *p_key, const void *p_value) {
		static_cast<Dictionary *>(p_base)->set(*static_cast<const Variant *>(p_key), *static_cast<const Variant *>(p_value));
	}
	// An absent key reads as Nil.
	static void ptr_getter(const void *p_base, const void *p_key, void *r_value) {
		*static_cast<Variant *>(r_value) = static_cast<const Dictionary *>(p_base)->get_valid(*static_cast<const Variant *>(p_key));
	}
	static bool ptr_checker(const void *p_base, const void *p_key) {
		return static_cast<const Dictionary *>(p_base)->has(*static_cast<const Variant *>(p_key));
	}
};

// The Variant forms resolve the object id on every call, so a Variant whose
// object was freed never reaches it; the pointer forms trust their pointer.
struct KeyedObject {
	static Object *live_object(const Variant *p_base) {
		return p_base->get_type() == Variant::OBJECT ? ObjectDB::get_instance(VariantInternal::get_obj(*p_base).id) : nullptr;
	}
	static void setter(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid) {
		Object *object = live_object(p_base);
		if (!object) {
			*r_valid = false;
			return;
		}
		object->set_by_key(*p_key, *p_value, r_valid);
	}
	static void getter(const Variant *p_base, const Variant *p_key, Variant *r_ret, bool *r_valid) {
		Object *object = live_object(p_base);
		if (!object) {
			*r_valid = false;
			*r_ret = Variant();
			return;
		}
		*r_ret = object->get_by_key(*p_key, r_valid);
	}
	static bool checker(const Variant *p_base, const Variant *p_key, bool *r_valid) {
		Object *object = live_object(p_base);
		if (!object) {
			*r_valid = false;
			return false;
		}
		*r_valid = true;
		bool found = false;
		object->get_by_key(*p_key, &found);
		return found;
	}
	static void ptr_setter(void *p_base, const void *p_key, const void *p_value) {
		Object *object = *static_cast<Object **>(p_base);
		ERR_FAIL_NULL(object);
		object->set_by_key(*static_cast<const Variant *>(p_key), *static_cast<const Variant *>(p_value));
	}
	static void ptr_getter(const void *p_base, const void *p_key, void *r_value) {
		const Object *object = *static_cast<Object *const *>(p_base);
		ERR_FAIL_NULL(object);
		*static_cast<Variant *>(r_value) = object->get_by_key(*static_cast<const Variant *>(p_key));
	}
	static bool ptr_has(const void *p_base, const void *p_key) {
		const Object *obj = p_base ? *static_cast<Object *const *>(p_base) : nullptr;
		ERR_FAIL_NULL_V(obj, false);
		bool found = false;
		obj->get_by_key(*static_cast<const Variant *>(p_key), &found);
		return found;
	}
	static bool ptr_checker(const void *p_base, const void *p_key) { return ptr_has(p_base, p_key); }
};

template <typename K>
void add_keyed(Variant::Type p_type) {
	KeyedAccessors &entry = keyed_accessor_table[p_type];
	entry.setter = K::setter;
	entry.getter = K::getter;
	entry.checker = K::checker;
	entry.ptr_setter = K::ptr_setter;
	entry.ptr_getter = K::ptr_getter;
	entry.ptr_checker = K::ptr_checker;
	entry.keyed = true;
}

} // namespace

void register_keyed_accessors() {
	add_keyed<KeyedDictionary>(Variant::DICTIONARY);
	add_keyed<KeyedObject>(Variant::OBJECT);
}

#define KEYED_LOOKUP(m_func, m_result, m_field)               \
	Variant::m_result Variant::m_func(Variant::Type p_type) { \
		ERR_FAIL_INDEX_V(p_type, VARIANT_MAX, nullptr);       \
		return keyed_accessor_table[p_type].m_field;          \
	}

KEYED_LOOKUP(get_member_validated_keyed_setter, ValidatedKeyedSetter, setter)
KEYED_LOOKUP(get_member_validated_keyed_getter, ValidatedKeyedGetter, getter)
KEYED_LOOKUP(get_member_ptr_keyed_setter, PTRKeyedSetter, ptr_setter)
KEYED_LOOKUP(get_member_ptr_keyed_getter, PTRKeyedGetter, ptr_getter)
KEYED_LOOKUP(get_member_ptr_keyed_checker, PTRKeyedChecker, ptr_checker)

#undef KEYED_LOOKUP

void Variant::set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid) {
	const KeyedAccessors &entry = keyed_accessor_table[type];
	if (!entry.keyed) {
		r_valid = false;
		return;
	}
	entry.setter(this, &p_key, &p_value, &r_valid);
}

Variant Variant::get_keyed(const Variant &p_key, bool &r_valid) const {
	Variant ret;
	const KeyedAccessors &entry = keyed_accessor_table[type];
	if (!entry.keyed) {
		r_valid = false;
		return ret;
	}
	entry.getter(this, &p_key, &ret, &r_valid);
	return ret;
}

bool Variant::has_key(const Variant &p_key, bool &r_valid) const {
	const KeyedAccessors &entry = keyed_accessor_table[type];
	if (!entry.keyed) {
		r_valid = false;
		return false;
	}
	return entry.checker(this, &p_key, &r_valid);
}
