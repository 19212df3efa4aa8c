#include "core/variant/variant_setget.h"

#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/variant_internal.h"

// --- Member registry -----------------------------------------------------------

struct MemberAccessors {
	VariantMemberSetter setter = nullptr;
	VariantMemberGetter getter = nullptr;
	Variant::ValidatedSetter validated_setter = nullptr;
	Variant::ValidatedGetter validated_getter = nullptr;
	Variant::PTRSetter ptr_setter = nullptr;
	Variant::PTRGetter ptr_getter = nullptr;
	Variant::Type member_type = Variant::NIL;
};

// Entry i of a type's name list and of its accessor list describe the same
// member, in registration order (which property lists show).
static LocalVector<MemberAccessors> member_accessor_table[Variant::VARIANT_MAX];
static LocalVector<StringName> member_name_table[Variant::VARIANT_MAX];

void variant_add_member(Variant::Type p_type, const StringName &p_name, Variant::Type p_member_type, VariantMemberSetter p_setter, VariantMemberGetter p_getter, Variant::ValidatedSetter p_validated_setter, Variant::ValidatedGetter p_validated_getter, Variant::PTRSetter p_ptr_setter, Variant::PTRGetter p_ptr_getter) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	MemberAccessors accessors;
	accessors.setter = p_setter;
	accessors.getter = p_getter;
	accessors.validated_setter = p_validated_setter;
	accessors.validated_getter = p_validated_getter;
	accessors.ptr_setter = p_ptr_setter;
	accessors.ptr_getter = p_ptr_getter;
	accessors.member_type = p_member_type;
	member_accessor_table[p_type].push_back(accessors);
	member_name_table[p_type].push_back(p_name);
}

// Names compare by identity of the interned entry; the lists are short.
static const MemberAccessors *_find_member(Variant::Type p_type, const StringName &p_member) {
	const LocalVector<StringName> &names = member_name_table[p_type];
	for (uint32_t i = 0; i < names.size(); i++) {
		if (names[i] == p_member) {
			return &member_accessor_table[p_type][i];
		}
	}
	return nullptr;
}

bool Variant::has_member(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return _find_member(p_type, p_member) != nullptr;
}

Variant::Type Variant::get_member_type(Variant::Type p_type, const StringName &p_member) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	const MemberAccessors *member = _find_member(p_type, p_member);
	return member ? member->member_type : Variant::NIL;
}

#define MEMBER_LOOKUP(m_func, m_result, m_field)                                          \
	Variant::m_result Variant::m_func(Variant::Type p_type, const StringName &p_member) { \
		ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);                          \
		const MemberAccessors *member = _find_member(p_type, p_member);                   \
		return member ? member->m_field : nullptr;                                        \
	}

MEMBER_LOOKUP(get_member_validated_setter, ValidatedSetter, validated_setter)
MEMBER_LOOKUP(get_member_validated_getter, ValidatedGetter, validated_getter)
MEMBER_LOOKUP(get_member_ptr_setter, PTRSetter, ptr_setter)
MEMBER_LOOKUP(get_member_ptr_getter, PTRGetter, ptr_getter)

#undef MEMBER_LOOKUP

// --- Access by name ---------------------------------------------------------------

static VariantHasBuiltinMethodFunc has_builtin_method_func = nullptr;
static VariantBuiltinMethodCallableFunc builtin_method_callable_func = nullptr;

void variant_set_builtin_method_callables(VariantHasBuiltinMethodFunc p_has_method, VariantBuiltinMethodCallableFunc p_make_callable) {
	has_builtin_method_func = p_has_method;
	builtin_method_callable_func = p_make_callable;
}

void Variant::set_named(const StringName &p_member, const Variant &p_value, bool &r_valid) {
	if (!member_accessor_table[type].is_empty()) {
		const MemberAccessors *member = _find_member(type, p_member);
		if (member) {
			member->setter(this, &p_value, r_valid);
		} else {
			r_valid = false;
		}
		return;
	}
	if (type == DICTIONARY) {
		r_valid = _dictionary()->set(Variant(p_member), p_value);
	} else if (type == OBJECT) {
		// The id is resolved, never the stored pointer: the object may be gone.
		Object *object = ObjectDB::get_instance(_get_obj().id);
		if (object) {
			object->set(p_member, p_value, &r_valid);
		} else {
			r_valid = false;
		}
	} else {
		r_valid = false;
	}
}

Variant Variant::get_named(const StringName &p_member, bool &r_valid) const {
	Variant ret;
	if (!member_accessor_table[type].is_empty()) {
		const MemberAccessors *member = _find_member(type, p_member);
		if (member) {
			member->getter(this, &ret);
			r_valid = true;
			return ret;
		}
	} else if (type == DICTIONARY) {
		const Variant *value = _dictionary()->getptr(Variant(p_member));
		r_valid = value != nullptr;
		if (value) {
			ret = *value;
		}
		return ret;
	} else if (type == OBJECT) {
		Object *object = ObjectDB::get_instance(_get_obj().id);
		if (!object) {
			r_valid = false;
			return "Instance base is null.";
		}
		return object->get(p_member, &r_valid);
	}
	if (has_builtin_method_func && builtin_method_callable_func && has_builtin_method_func(type, p_member)) {
		r_valid = true;
		return builtin_method_callable_func(*this, p_member);
	}
	r_valid = false;
	return ret;
}

// --- Access by any key ------------------------------------------------------------

void Variant::set(const Variant &p_key, const Variant &p_value, bool *r_valid) {
	bool valid = false;
	if (type == DICTIONARY || type == OBJECT) {
		set_keyed(p_key, p_value, valid);
	} else {
		switch (p_key.type) {
		case STRING_NAME: {
			set_named(*p_key._string_name(), p_value, valid);
		} break;
		case STRING: {
			set_named(StringName(*p_key._string()), p_value, valid);
		} break;
		case INT:
		case FLOAT: {
			const int64_t index = p_key.type == INT ? p_key._data._int : Math::real_to_int64(p_key._data._float);
			bool oob = false;
			set_indexed(index, p_value, valid, oob);
			if (oob) {
				valid = false;
			}
		} break;
		default: {
		}
		}
	}
	if (r_valid) {
		*r_valid = valid;
	}
}

Variant Variant::get(const Variant &p_key, bool *r_valid) const {
	bool valid = false;
	Variant ret;
	if (type == DICTIONARY || type == OBJECT) {
		ret = get_keyed(p_key, valid);
	} else {
		switch (p_key.type) {
		case STRING_NAME: {
			ret = get_named(*p_key._string_name(), valid);
		} break;
		case STRING: {
			ret = get_named(StringName(*p_key._string()), valid);
		} break;
		case INT:
		case FLOAT: {
			const int64_t index = p_key.type == INT ? p_key._data._int : Math::real_to_int64(p_key._data._float);
			bool oob = false;
			ret = get_indexed(index, valid, oob);
		} break;
		default: {
		}
		}
	}
	if (r_valid) {
		*r_valid = valid;
	}
	return ret;
}

void Variant::get_property_list(List<PropertyInfo> *p_list) const {
	if (type == OBJECT) {
		Object *obj = ObjectDB::get_instance(_get_obj().id);
		ERR_FAIL_NULL(obj);
		obj->get_property_list(p_list);
		return;
	}
	if (type == DICTIONARY) {
		const Dictionary dictionary = *_dictionary();
		for (const KeyValue<Variant, Variant> &entry : dictionary) {
			if (entry.key.type == STRING || entry.key.type == STRING_NAME) {
				const Variant value = dictionary.get_valid(entry.key);
				p_list->push_back(PropertyInfo(value.type, entry.key.operator String()));
			}
		}
		return;
	}
	for (const StringName &name : member_name_table[type]) {
		p_list->push_back(PropertyInfo(get_member_type(type, name), String(name)));
	}
}

// --- Registration -------------------------------------------------------------------

void register_variant_accessors() {
	register_named_members();
	register_indexed_accessors();
	register_keyed_accessors();
}

void unregister_variant_accessors() {
	for (int i = 0; i < Variant::VARIANT_MAX; i++) {
		member_accessor_table[i].reset();
		// Names outliving the name table's clean-up stay valid until released.
		member_name_table[i].reset();
	}
}
