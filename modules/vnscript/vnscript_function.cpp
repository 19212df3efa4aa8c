#include "modules/vnscript/vnscript_function.h"

#include "core/variant/variant_internal.h"

#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/string/vformat.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "modules/vnscript/vnscript_language.h"

#include <array>
#include <utility>

VNScriptDataType VNScriptDataType::get_container_element_type(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, container_element_types.size(), VNScriptDataType());
	return container_element_types[p_index];
}

bool VNScriptDataType::can_contain_object() const {
	if (kind != BUILTIN) {
		return true;
	}
	switch (builtin_type) {
	case Variant::NIL:
	case Variant::OBJECT:
		return true;
	case Variant::ARRAY:
		return has_container_element_type(0) ? container_element_types[0].can_contain_object() : true;
	case Variant::DICTIONARY:
		if (!has_container_element_type(0) || container_element_types[0].can_contain_object()) {
			return true;
		}
		return get_container_element_type_or_variant(1).can_contain_object();
	default:
		return false;
	}
}

bool VNScriptDataType::operator==(const VNScriptDataType &p_other) const {
	return kind == p_other.kind && builtin_type == p_other.builtin_type && native_type == p_other.native_type && (script_type == p_other.script_type || script_type_ref == p_other.script_type_ref) && container_element_types == p_other.container_element_types;
}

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

void VNScriptFunction::update_table_caches() {
	_code_size = code.size();
	_default_arg_count = default_arguments.is_empty() ? 0 : default_arguments.size() - 1;
	_constant_count = constants.size();
	_global_names_count = global_names.size();
	_operator_funcs_count = operator_funcs.size();
	_setters_count = setters.size();
	_getters_count = getters.size();
	_keyed_setters_count = keyed_setters.size();
	_keyed_getters_count = keyed_getters.size();
	_indexed_setters_count = indexed_setters.size();
	_indexed_getters_count = indexed_getters.size();
	_builtin_methods_count = builtin_methods.size();
	_constructors_count = constructors.size();
	_utilities_count = utilities.size();
	_script_utilities_count = script_utilities.size();
	_methods_count = methods.size();
	_lambdas_count = lambdas.size();

	_code_ptr = code.is_empty() ? nullptr : code.ptr();
	_default_arg_ptr = default_arguments.is_empty() ? nullptr : default_arguments.ptr();
	_constants_ptr = constants.is_empty() ? nullptr : constants.ptrw();
	_global_names_ptr = global_names.is_empty() ? nullptr : global_names.ptr();
	_operator_funcs_ptr = operator_funcs.is_empty() ? nullptr : operator_funcs.ptr();
	_setters_ptr = setters.is_empty() ? nullptr : setters.ptr();
	_getters_ptr = getters.is_empty() ? nullptr : getters.ptr();
	_keyed_setters_ptr = keyed_setters.is_empty() ? nullptr : keyed_setters.ptr();
	_keyed_getters_ptr = keyed_getters.is_empty() ? nullptr : keyed_getters.ptr();
	_indexed_setters_ptr = indexed_setters.is_empty() ? nullptr : indexed_setters.ptr();
	_indexed_getters_ptr = indexed_getters.is_empty() ? nullptr : indexed_getters.ptr();
	_builtin_methods_ptr = builtin_methods.is_empty() ? nullptr : builtin_methods.ptr();
	_constructors_ptr = constructors.is_empty() ? nullptr : constructors.ptr();
	_utilities_ptr = utilities.is_empty() ? nullptr : utilities.ptr();
	_script_utilities_ptr = script_utilities.is_empty() ? nullptr : script_utilities.ptr();
	_methods_ptr = methods.is_empty() ? nullptr : methods.ptr();
	_lambdas_ptr = lambdas.is_empty() ? nullptr : lambdas.ptr();
}

int VNScriptFunction::get_table_count(Table p_table) const {
	const int counts[TABLE_MAX] = {_code_size, _default_arg_count, _constant_count, _global_names_count, _operator_funcs_count, _setters_count, _getters_count, _keyed_setters_count, _keyed_getters_count, _indexed_setters_count, _indexed_getters_count, _builtin_methods_count, _constructors_count, _utilities_count, _script_utilities_count, _methods_count, _lambdas_count};
	ERR_FAIL_INDEX_V(p_table, TABLE_MAX, 0);
	return counts[p_table];
}

const void *VNScriptFunction::get_table_pointer(Table p_table) const {
	const void *pointers[TABLE_MAX] = {_code_ptr, _default_arg_ptr, _constants_ptr, _global_names_ptr, _operator_funcs_ptr, _setters_ptr, _getters_ptr, _keyed_setters_ptr, _keyed_getters_ptr, _indexed_setters_ptr, _indexed_getters_ptr, _builtin_methods_ptr, _constructors_ptr, _utilities_ptr, _script_utilities_ptr, _methods_ptr, _lambdas_ptr};
	ERR_FAIL_INDEX_V(p_table, TABLE_MAX, nullptr);
	return pointers[p_table];
}

String _get_call_error(const String &p_where, const Variant **p_argptrs, int p_argcount, const Variant &p_ret, const Callable::CallError &p_err) {
	switch (p_err.error) {
	case Callable::CallError::CALL_OK:
		return String();
	case Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND:
		if (p_ret.get_type() == Variant::STRING && !String(p_ret).is_empty()) {
			return "Invalid call " + p_where + ": " + String(p_ret);
		}
		return "Invalid call. Nonexistent " + p_where + ".";
	case Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT:
		ERR_FAIL_INDEX_V_MSG(p_err.argument, p_argcount, "Bug: Invalid call error argument index.", "Bug: Invalid call error argument index.");
		ERR_FAIL_NULL_V_MSG(p_argptrs[p_err.argument], "Bug: Argument is null pointer.", "Bug: Argument is null pointer.");
		return "Invalid type in " + p_where + ". Cannot convert argument " + String::itos(p_err.argument + 1) + " from " + Variant::get_type_name(p_argptrs[p_err.argument]->get_type()) + " to " + Variant::get_type_name(Variant::Type(p_err.expected)) + ".";
	case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
	case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
		return "Invalid call to " + p_where + ". Expected " + String::itos(p_err.expected) + " argument(s).";
	case Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL:
		return "Attempt to call " + p_where + " on a null instance.";
	case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
		return "Attempt to call " + p_where + " on a const instance.";
	}
	return "Bug: Invalid call error code " + String::itos(int(p_err.error)) + ".";
}

Variant _get_default_variant_for_data_type(const VNScriptCompiledType &p_type) {
	if (p_type.kind != VNScriptDataType::BUILTIN) {
		return Variant();
	}
	if (p_type.builtin_type == Variant::DICTIONARY) {
		Dictionary dictionary;
		if (p_type.has_container_element_type(0)) {
			const VNScriptDataType key = p_type.container_element_types[0];
			const VNScriptDataType value = p_type.get_container_element_type_or_variant(1);
			dictionary.set_typed(key.builtin_type, key.native_type, key.script_type_ref.is_valid() ? Variant(key.script_type_ref) : Variant(), value.builtin_type, value.native_type, value.script_type_ref.is_valid() ? Variant(value.script_type_ref) : Variant());
		}
		return dictionary;
	}
	if (p_type.builtin_type == Variant::ARRAY) {
		Array array;
		if (p_type.has_container_element_type(0)) {
			const VNScriptDataType &element = p_type.container_element_types[0];
			array.set_typed(element.builtin_type, element.native_type, element.script_type_ref.is_valid() ? Variant(element.script_type_ref) : Variant());
		}
		return array;
	}
	Callable::CallError ce;
	Variant result;
	Variant::construct(p_type.builtin_type, result, nullptr, 0, ce);
	ERR_FAIL_COND_V(ce.error != Callable::CallError::CALL_OK, Variant());
	return result;
}

// Scalars get their type tag only: the code writes them before reading.
template <int T>
static void initialize_slot(Variant *r_slot) {
	if constexpr (T == Variant::BOOL || T == Variant::INT || T == Variant::FLOAT) {
		VariantInternal::initialize(r_slot, Variant::Type(T));
	} else if constexpr (T != Variant::NIL) {
		Callable::CallError ce;
		Variant::construct(Variant::Type(T), *r_slot, nullptr, 0, ce);
	}
}

template <int... T>
static constexpr std::array<VariantInitializer, sizeof...(T)> make_initializers(std::integer_sequence<int, T...>) {
	return {(T == Variant::NIL ? nullptr : &initialize_slot<T>)...};
}

static constexpr std::array<VariantInitializer, Variant::VARIANT_MAX> initializer_table = make_initializers(std::make_integer_sequence<int, Variant::VARIANT_MAX>());
const VariantInitializer variant_initializers[Variant::VARIANT_MAX] = {
#define VNSCRIPT_INITIALIZER_ITEM(m_code, m_name, m_type, m_storage) initializer_table[Variant::m_code],
    VARIANT_TYPE_LIST(VNSCRIPT_INITIALIZER_ITEM)
#undef VNSCRIPT_INITIALIZER_ITEM
};

VNScriptFunction::VNScriptFunction(VNScript *p_script, const StringName &p_name)
    : name(p_name), _script(p_script) {
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	if (language != nullptr) {
		language->_link_function(this);
	}
}

VNScriptFunction::~VNScriptFunction() {
	// Lambdas written in this function die with it, depth first.
	for (VNScriptFunction *lambda : lambdas) {
		memdelete(lambda);
	}
	lambdas.clear();
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	if (language != nullptr) {
		language->_unlink_function(this);
	}
}
