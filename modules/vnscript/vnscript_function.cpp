#include "modules/vnscript/vnscript_function.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "modules/vnscript/vnscript_language.h"

VNScriptDataType VNScriptDataType::get_container_element_type_or_variant(int p_index) const {
	if (!has_container_element_type(p_index)) {
		return VNScriptDataType();
	}
	return container_element_types[p_index];
}

// A typed container side (built-in type, class name, script) against one
// element type of the declared type.
static bool element_matches(const VNScriptDataType &p_element, uint32_t p_builtin, const StringName &p_class_name, const Variant &p_script) {
	const Script *script = Object::cast_to<Script>(p_script.get_validated_object());
	if (script != nullptr) {
		return (p_element.kind == VNScriptDataType::SCRIPT || p_element.kind == VNScriptDataType::VNSCRIPT) && p_element.script_type == script;
	}
	if (p_class_name != StringName()) {
		return p_element.kind == VNScriptDataType::NATIVE && p_element.native_type == p_class_name;
	}
	return p_element.kind == VNScriptDataType::BUILTIN && uint32_t(p_element.builtin_type) == p_builtin;
}

enum ObjectValue {
	OBJECT_PASSES,
	OBJECT_FAILS,
	OBJECT_TO_TEST,
};

// Nil and a null object pass a class or script type; a non-object and a
// freed object fail; a live object is left to the type's own test.
static ObjectValue check_object_value(const Variant &p_variant, Object *&r_object) {
	if (p_variant.get_type() == Variant::NIL) {
		return OBJECT_PASSES;
	}
	if (p_variant.get_type() != Variant::OBJECT) {
		return OBJECT_FAILS;
	}
	bool was_freed = false;
	r_object = p_variant.get_validated_object_with_check(was_freed);
	if (r_object == nullptr) {
		return was_freed ? OBJECT_FAILS : OBJECT_PASSES;
	}
	return OBJECT_TO_TEST;
}

bool VNScriptDataType::is_type(const Variant &p_variant, bool p_allow_implicit_conversion) const {
	switch (kind) {
	case VARIANT:
		return true;
	case BUILTIN: {
		const bool valid = p_variant.get_type() == builtin_type;
		if (valid && builtin_type == Variant::ARRAY && has_container_element_type(0)) {
			const Array array = p_variant;
			if (!array.is_typed()) {
				return false;
			}
			return element_matches(container_element_types[0], array.get_typed_builtin(), array.get_typed_class_name(), array.get_typed_script());
		}
		if (valid && builtin_type == Variant::DICTIONARY && has_container_element_type(0)) {
			const Dictionary dictionary = p_variant;
			const bool key_typed = dictionary.is_typed_key();
			if (key_typed && !element_matches(container_element_types[0], dictionary.get_typed_key_builtin(), dictionary.get_typed_key_class_name(), dictionary.get_typed_key_script())) {
				return false;
			}
			if (!dictionary.is_typed_value()) {
				return key_typed;
			}
			return element_matches(get_container_element_type_or_variant(1), dictionary.get_typed_value_builtin(), dictionary.get_typed_value_class_name(), dictionary.get_typed_value_script());
		}
		if (!valid && p_allow_implicit_conversion) {
			return Variant::can_convert_strict(p_variant.get_type(), builtin_type);
		}
		return valid;
	}
	case NATIVE: {
		Object *object = nullptr;
		const ObjectValue checked = check_object_value(p_variant, object);
		if (checked != OBJECT_TO_TEST) {
			return checked == OBJECT_PASSES;
		}
		return ClassDB::is_parent_class(object->get_class_name(), native_type);
	}
	case SCRIPT:
	case VNSCRIPT: {
		Object *object = nullptr;
		const ObjectValue checked = check_object_value(p_variant, object);
		if (checked != OBJECT_TO_TEST) {
			return checked == OBJECT_PASSES;
		}
		if (object->get_script_instance() == nullptr) {
			return false;
		}
		Ref<Script> script = object->get_script_instance()->get_script();
		while (script.is_valid()) {
			if (script.ptr() == script_type) {
				return true;
			}
			script = script->get_base_script();
		}
		return false;
	}
	}
	return false;
}

VNScriptFunction::VNScriptFunction(VNScript *p_script, const StringName &p_name)
    : name(p_name), _script(p_script) {
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	if (language != nullptr) {
		language->_link_function(this);
	}
}

VNScriptFunction::~VNScriptFunction() {
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	if (language != nullptr) {
		language->_unlink_function(this);
	}
}
