// The analyzer's type rules.

#include "modules/vnscript/vnscript_analyzer.h"

#include "core/core_constants.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/string/vformat.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_parser.h"

// Meta types of this language's classes and of engine classes are objects
// of these classes at run time.
static const StringName &vnscript_class_name() {
	static const StringName name("VNScript", true);
	return name;
}

static const StringName &native_class_wrapper_name() {
	static const StringName name("VNScriptNativeClass", true);
	return name;
}

static bool builtin_compatible(const VNScriptParserDataType &p_target, const VNScriptParserDataType &p_source, bool p_allow_implicit_conversion) {
	bool valid = p_source.kind == VNScriptParserDataType::BUILTIN && p_source.builtin_type == p_target.builtin_type;
	if (p_allow_implicit_conversion && !valid) {
		valid = Variant::can_convert_strict(p_source.builtin_type, p_target.builtin_type);
	}
	// A value of an enumeration fits int; the enumeration itself does not.
	if (p_target.builtin_type == Variant::INT && p_source.kind == VNScriptParserDataType::ENUM && !p_source.is_meta_type) {
		return true;
	}
	if (valid && p_target.builtin_type == Variant::ARRAY && p_source.builtin_type == Variant::ARRAY) {
		if (!p_target.has_container_element_types() || !p_source.has_container_element_types()) {
			return true;
		}
		return p_target.get_container_element_types()[0] == p_source.get_container_element_types()[0];
	}
	if (valid && p_target.builtin_type == Variant::DICTIONARY && p_source.builtin_type == Variant::DICTIONARY) {
		if (!p_target.has_container_element_types()) {
			return true;
		}
		const Vector<VNScriptParserDataType> &target_types = p_target.get_container_element_types();
		const Vector<VNScriptParserDataType> &source_types = p_source.get_container_element_types();
		if (!source_types.is_empty() && !(target_types[0] == source_types[0])) {
			return false;
		}
		if (target_types.size() < 2 || source_types.size() < 2) {
			return true;
		}
		return target_types[1] == source_types[1];
	}
	return valid;
}

bool VNScriptAnalyzer::check_type_compatibility(const DataType &p_target, const DataType &p_source, bool p_allow_implicit_conversion) {
	ERR_FAIL_COND_V_MSG(!p_target.is_set(), true, "Parser bug (please report): Trying to check compatibility of unset target type");
	ERR_FAIL_COND_V_MSG(!p_source.is_set(), true, "Parser bug (please report): Trying to check compatibility of unset value type");

	if (p_target.kind == DataType::VARIANT || p_source.kind == DataType::VARIANT) {
		return true;
	}
	if (p_target.kind == DataType::ENUM) {
		if (p_source.kind == DataType::BUILTIN && p_source.builtin_type == Variant::INT) {
			return true;
		}
		return p_source.kind == DataType::ENUM && p_source.native_type == p_target.native_type;
	}
	if (p_target.kind == DataType::BUILTIN) {
		return builtin_compatible(p_target, p_source, p_allow_implicit_conversion);
	}
	if (p_target.kind != DataType::NATIVE && p_target.kind != DataType::SCRIPT && p_target.kind != DataType::CLASS) {
		return false;
	}
	if (p_source.kind == DataType::BUILTIN && p_source.builtin_type == Variant::NIL) {
		return true; // null is a valid object value
	}

	StringName source_native;
	Ref<Script> source_script;
	const VNScriptParserClassNode *source_class = nullptr;
	switch (p_source.kind) {
	case DataType::CLASS:
		if (p_source.is_meta_type) {
			source_native = vnscript_class_name();
		} else {
			source_class = p_source.class_type;
			const VNScriptParserClassNode *current = source_class;
			while (current != nullptr && current->base_type.kind == DataType::CLASS) {
				current = current->base_type.class_type;
			}
			if (current != nullptr) {
				source_native = current->base_type.native_type;
				source_script = current->base_type.get_script_type();
			}
		}
		break;
	case DataType::SCRIPT:
		if (p_target.kind == DataType::CLASS || p_source.get_script_type().is_null()) {
			return false;
		}
		if (p_source.is_meta_type) {
			source_native = p_source.get_script_type()->get_class_name();
		} else {
			source_script = p_source.get_script_type();
			source_native = source_script->get_instance_base_type();
		}
		break;
	case DataType::NATIVE:
		if (p_target.kind != DataType::NATIVE) {
			return false;
		}
		source_native = p_source.is_meta_type ? native_class_wrapper_name() : p_source.native_type;
		break;
	default:
		break;
	}

	switch (p_target.kind) {
	case DataType::NATIVE:
		return ClassDB::is_parent_class(source_native, p_target.is_meta_type ? native_class_wrapper_name() : p_target.native_type);
	case DataType::SCRIPT:
		if (p_target.is_meta_type) {
			return p_target.get_script_type().is_valid() && ClassDB::is_parent_class(source_native, p_target.get_script_type()->get_class_name());
		}
		for (Ref<Script> script = source_script; script.is_valid(); script = script->get_base_script()) {
			if (script == p_target.get_script_type()) {
				return true;
			}
		}
		return false;
	case DataType::CLASS:
		if (p_target.is_meta_type) {
			return ClassDB::is_parent_class(source_native, vnscript_class_name());
		}
		for (const VNScriptParserClassNode *current = source_class; current != nullptr; current = current->base_type.class_type) {
			if (current == p_target.class_type || (p_target.class_type != nullptr && current->fully_qualified_name == p_target.class_type->fully_qualified_name)) {
				return true;
			}
			if (current->base_type.kind != DataType::CLASS) {
				break;
			}
		}
		return false;
	default:
		return false;
	}
}

VNScriptAnalyzer::DataType VNScriptAnalyzer::operation_result_type(Variant::Operator p_operation, const DataType &p_a, const DataType &p_b, bool &r_valid) {
	DataType result;
	if (p_operation == Variant::OP_AND || p_operation == Variant::OP_OR) {
		// Short-circuiting: never looked up in the operator table.
		r_valid = true;
		result.kind = DataType::BUILTIN;
		result.builtin_type = Variant::BOOL;
		result.type_source = DataType::ANNOTATED_INFERRED;
		return result;
	}
	const bool hybrid = !p_a.is_hard_type() || !p_b.is_hard_type();
	auto code_of = [](const DataType &p_type) {
		if (p_type.kind == DataType::ENUM) {
			return p_type.is_meta_type ? Variant::DICTIONARY : Variant::INT;
		}
		return p_type.builtin_type;
	};
	const Variant::Type a = code_of(p_a);
	const Variant::Type b = code_of(p_b);
	const DataType::TypeSource source = hybrid ? DataType::INFERRED : DataType::ANNOTATED_INFERRED;

	if (p_operation == Variant::OP_ADD && a == Variant::ARRAY && b == Variant::ARRAY && p_a.has_container_element_types() && p_b.has_container_element_types() && p_a.get_container_element_types()[0] == p_b.get_container_element_types()[0]) {
		r_valid = true;
		result = p_a;
		result.type_source = source;
		return result;
	}

	const bool in_range = p_operation >= 0 && p_operation < Variant::OP_MAX && a >= 0 && a < Variant::VARIANT_MAX && b >= 0 && b < Variant::VARIANT_MAX;
	if (in_range && Variant::get_validated_operator_evaluator(p_operation, a, b) != nullptr) {
		r_valid = true;
		result.kind = DataType::BUILTIN;
		result.builtin_type = Variant::get_operator_return_type(p_operation, a, b);
		result.type_source = source;
		return result;
	}
	r_valid = hybrid;
	result.kind = DataType::VARIANT;
	result.type_source = DataType::UNDETECTED;
	return result;
}

VNScriptAnalyzer::DataType VNScriptAnalyzer::operation_result_type(Variant::Operator p_operation, const DataType &p_a, bool &r_valid) {
	DataType none;
	none.kind = DataType::UNRESOLVED;
	none.type_source = DataType::ANNOTATED_INFERRED;
	none.builtin_type = Variant::NIL;
	return operation_result_type(p_operation, p_a, none, r_valid);
}

// -- type builders ------------------------------------------------------------------

VNScriptAnalyzer::DataType VNScriptAnalyzer::type_from_metatype(const DataType &p_meta_type) {
	DataType result = p_meta_type;
	result.is_meta_type = false;
	result.is_pseudo_type = false;
	if (result.kind == DataType::ENUM) {
		result.builtin_type = Variant::INT;
	} else {
		result.is_constant = false;
	}
	return result;
}

VNScriptAnalyzer::DataType VNScriptAnalyzer::make_builtin_meta_type(Variant::Type p_type) {
	DataType result = DataType::make_builtin(p_type, DataType::ANNOTATED_EXPLICIT);
	result.is_constant = true;
	result.is_meta_type = true;
	return result;
}

VNScriptAnalyzer::DataType VNScriptAnalyzer::make_native_meta_type(const StringName &p_class) {
	DataType result;
	result.kind = DataType::NATIVE;
	result.type_source = DataType::ANNOTATED_EXPLICIT;
	result.builtin_type = Variant::OBJECT;
	result.native_type = p_class;
	result.is_constant = true;
	result.is_meta_type = true;
	return result;
}

VNScriptAnalyzer::DataType VNScriptAnalyzer::make_script_meta_type(const Ref<Script> &p_script) {
	DataType result;
	result.kind = DataType::SCRIPT;
	result.type_source = DataType::ANNOTATED_EXPLICIT;
	result.builtin_type = Variant::OBJECT;
	result.is_constant = true;
	result.is_meta_type = true;
	if (p_script.is_valid()) {
		result.native_type = p_script->get_instance_base_type();
		result.set_script_type(p_script);
		result.set_script_path(p_script->get_path());
	}
	return result;
}

VNScriptAnalyzer::DataType VNScriptAnalyzer::make_enum_type(const StringName &p_enum_name, const String &p_owner, bool p_meta) {
	DataType result;
	result.kind = DataType::ENUM;
	result.type_source = DataType::ANNOTATED_EXPLICIT;
	result.builtin_type = p_meta ? Variant::DICTIONARY : Variant::INT;
	result.enum_type = p_enum_name;
	result.native_type = p_owner.is_empty() ? p_enum_name : StringName(p_owner + "." + String(p_enum_name));
	result.is_constant = true;
	result.is_meta_type = p_meta;
	return result;
}

VNScriptAnalyzer::DataType VNScriptAnalyzer::make_native_enum_type(const StringName &p_enum_name, const StringName &p_native_class, bool p_meta) {
	StringName declaring = p_native_class;
	while (declaring != StringName() && !ClassDB::has_enum(declaring, p_enum_name, true)) {
		declaring = ClassDB::get_parent_class(declaring);
	}
	DataType result = make_enum_type(p_enum_name, declaring, p_meta);
	if (p_meta) {
		result.builtin_type = Variant::NIL;
		result.is_pseudo_type = true;
	}
	if (declaring != StringName()) {
		List<StringName> constants;
		ClassDB::get_enum_constants(declaring, p_enum_name, &constants);
		for (const StringName &constant : constants) {
			result.set_enum_value(constant, ClassDB::get_integer_constant(declaring, constant));
		}
	}
	return result;
}

VNScriptAnalyzer::DataType VNScriptAnalyzer::make_builtin_enum_type(const StringName &p_enum_name, Variant::Type p_type, bool p_meta) {
	DataType result = make_enum_type(p_enum_name, Variant::get_type_name(p_type), p_meta);
	if (p_meta) {
		result.builtin_type = Variant::NIL;
		result.is_pseudo_type = true;
	}
	List<StringName> values;
	Variant::get_enumerations_for_enum(p_type, p_enum_name, &values);
	for (const StringName &value : values) {
		result.set_enum_value(value, Variant::get_enum_value(p_type, p_enum_name, value));
	}
	return result;
}

VNScriptAnalyzer::DataType VNScriptAnalyzer::make_global_enum_type(const StringName &p_enum_name, const StringName &p_owner, bool p_meta) {
	DataType result = make_enum_type(p_enum_name, p_owner, p_meta);
	if (p_meta) {
		result.builtin_type = Variant::NIL;
		result.is_pseudo_type = true;
	}
	HashMap<StringName, int64_t> values;
	CoreConstants::get_enum_values(result.native_type, &values);
	for (const KeyValue<StringName, int64_t> &value : values) {
		result.set_enum_value(value.key, value.value);
	}
	return result;
}

VNScriptAnalyzer::DataType VNScriptAnalyzer::make_class_enum_type(const StringName &p_enum_name, const ClassNode *p_class, const String &p_script_path, bool p_meta) {
	DataType result = make_enum_type(p_enum_name, p_class->fully_qualified_name, p_meta);
	result.class_type = const_cast<ClassNode *>(p_class);
	result.set_script_path(p_script_path);
	return result;
}

VNScriptAnalyzer::DataType VNScriptAnalyzer::make_callable_type(const MethodInfo &p_info) {
	DataType result = DataType::make_builtin(Variant::CALLABLE, DataType::ANNOTATED_EXPLICIT);
	result.is_constant = true;
	result.set_method_info(p_info);
	return result;
}

VNScriptAnalyzer::DataType VNScriptAnalyzer::make_signal_type(const MethodInfo &p_info) {
	DataType result = DataType::make_builtin(Variant::SIGNAL, DataType::ANNOTATED_EXPLICIT);
	result.is_constant = true;
	result.set_method_info(p_info);
	return result;
}

MethodInfo VNScriptAnalyzer::info_from_utility_func(const StringName &p_function) {
	ERR_FAIL_COND_V(!Variant::has_utility_function(p_function), MethodInfo());
	MethodInfo info(p_function);
	if (Variant::has_utility_function_return_value(p_function)) {
		info.return_val.type = Variant::get_utility_function_return_type(p_function);
		if (info.return_val.type == Variant::NIL) {
			info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		}
	}
	if (Variant::is_utility_function_vararg(p_function)) {
		info.flags |= METHOD_FLAG_VARARG;
	} else {
		for (int i = 0; i < Variant::get_utility_function_argument_count(p_function); i++) {
			PropertyInfo argument;
			argument.name = "arg" + String::num_int64(i + 1);
			argument.type = Variant::get_utility_function_argument_type(p_function, i);
			info.arguments.push_back(argument);
		}
	}
	return info;
}

// A type name found in a property hint: a built-in type, an engine class or
// a global script class.
static bool element_type_from_name(const String &p_name, VNScriptParserDataType &r_type) {
	r_type = VNScriptParserDataType();
	r_type.type_source = VNScriptParserDataType::ANNOTATED_EXPLICIT;
	const Variant::Type builtin = VNScriptParser::get_builtin_type(p_name);
	if (builtin < Variant::VARIANT_MAX) {
		r_type.kind = VNScriptParserDataType::BUILTIN;
		r_type.builtin_type = builtin;
		return true;
	}
	if (ClassDB::class_exists(p_name) && ClassDB::is_class_exposed(p_name)) {
		r_type.kind = VNScriptParserDataType::NATIVE;
		r_type.builtin_type = Variant::OBJECT;
		r_type.native_type = p_name;
		return true;
	}
	if (ScriptServer::is_global_class(p_name)) {
		Ref<Script> script = Ref<Script>(Object::cast_to<Script>(ResourceLoader::load(ScriptServer::get_global_class_path(p_name), "Script").ptr()));
		r_type.kind = VNScriptParserDataType::SCRIPT;
		r_type.builtin_type = Variant::OBJECT;
		if (script.is_valid()) {
			r_type.set_script_type(script);
			r_type.native_type = script->get_instance_base_type();
		}
		return true;
	}
	return false;
}

VNScriptAnalyzer::DataType VNScriptAnalyzer::type_from_property(const PropertyInfo &p_property, bool p_is_arg, bool p_is_readonly) const {
	DataType result;
	result.type_source = DataType::ANNOTATED_EXPLICIT;
	result.is_read_only = p_is_readonly;
	result.builtin_type = p_property.type;
	if (p_property.type == Variant::NIL) {
		result.kind = (p_is_arg || (p_property.usage & PROPERTY_USAGE_NIL_IS_VARIANT)) ? DataType::VARIANT : DataType::BUILTIN;
		return result;
	}
	if (p_property.type == Variant::OBJECT) {
		if (ScriptServer::is_global_class(p_property.class_name)) {
			result.kind = DataType::SCRIPT;
			const String path = ScriptServer::get_global_class_path(p_property.class_name);
			result.set_script_path(path);
			result.native_type = ScriptServer::get_global_class_native_base(p_property.class_name);
			Ref<Script> script = Ref<Script>(Object::cast_to<Script>(ResourceLoader::load(path).ptr()));
			if (script.is_valid()) {
				result.set_script_type(script);
			}
		} else {
			result.kind = DataType::NATIVE;
			result.native_type = p_property.class_name == StringName() ? StringName("Object") : p_property.class_name;
		}
		return result;
	}
	result.kind = DataType::BUILTIN;
	if (p_property.type == Variant::ARRAY && p_property.hint == PROPERTY_HINT_ARRAY_TYPE) {
		DataType element;
		if (!element_type_from_name(p_property.hint_string, element)) {
			ERR_FAIL_V_MSG(result, "Could not find element type from property hint of a typed array.");
		}
		result.set_container_element_type(0, element);
	} else if (p_property.type == Variant::DICTIONARY && int(p_property.hint) == 38) {
		const String &hint = p_property.hint_string;
		const int separator = hint.find(";");
		const String key_text = separator < 0 ? hint : hint.substr(0, separator);
		const String value_text = separator < 0 ? String() : hint.substr(separator + 1).get_slice(";", 0);
		DataType key;
		DataType value;
		if (!element_type_from_name(key_text, key) || !element_type_from_name(value_text, value)) {
			ERR_FAIL_V_MSG(result, "Could not find element type from property hint of a typed dictionary.");
		}
		result.set_container_element_type(0, key);
		result.set_container_element_type(1, value);
	} else if (p_property.type == Variant::INT && (p_property.usage & PROPERTY_USAGE_CLASS_IS_ENUM) && p_property.class_name != StringName()) {
		if (CoreConstants::has_global_enum(p_property.class_name)) {
			result = make_global_enum_type(p_property.class_name, StringName(), false);
			result.is_constant = false;
		} else {
			const Vector<String> parts = String(p_property.class_name).split(".");
			if (parts.size() == 2) {
				result = make_enum_type(parts[1], parts[0], false);
				result.is_constant = false;
			}
		}
		result.is_read_only = p_is_readonly;
	}
	return result;
}

Ref<VNScript> VNScriptAnalyzer::load_dependency_shallow_script(const String &p_path, Error &r_error) {
	// A script naming its own classes must not depend on itself: the
	// parser would hold its own reference and never be freed.
	if (p_path != parser->script_path) {
		parser->get_depended_parser_for(p_path);
	}
	return VNScriptCache::get_shallow_script(p_path, r_error, parser->script_path);
}

VNScriptAnalyzer::DataType VNScriptAnalyzer::type_from_variant(const Variant &p_value, const P::Node *p_source) {
	DataType result = DataType::make_builtin(p_value.get_type(), DataType::ANNOTATED_EXPLICIT);
	result.is_constant = true;
	auto element_of = [](const Ref<Script> &p_script, const StringName &p_class, Variant::Type p_builtin, DataType &r_element) {
		if (p_script.is_valid()) {
			r_element = type_from_metatype(make_script_meta_type(p_script));
			return true;
		}
		if (p_class != StringName()) {
			r_element = type_from_metatype(make_native_meta_type(p_class));
			return true;
		}
		if (p_builtin != Variant::NIL) {
			r_element = type_from_metatype(make_builtin_meta_type(p_builtin));
			return true;
		}
		return false;
	};
	if (p_value.get_type() == Variant::ARRAY) {
		const Array array = p_value;
		DataType element;
		if (element_of(array.get_typed_script(), array.get_typed_class_name(), Variant::Type(array.get_typed_builtin()), element)) {
			result.set_container_element_type(0, element);
		}
	} else if (p_value.get_type() == Variant::DICTIONARY) {
		const Dictionary dictionary = p_value;
		DataType key;
		if (element_of(dictionary.get_typed_key_script(), dictionary.get_typed_key_class_name(), Variant::Type(dictionary.get_typed_key_builtin()), key)) {
			result.set_container_element_type(0, key);
		}
		DataType value;
		if (element_of(dictionary.get_typed_value_script(), dictionary.get_typed_value_class_name(), Variant::Type(dictionary.get_typed_value_builtin()), value)) {
			result.set_container_element_type(1, value);
		}
	} else if (p_value.get_type() == Variant::OBJECT) {
		result.kind = DataType::NATIVE;
		Object *object = p_value;
		if (object == nullptr) {
			return DataType();
		}
		result.native_type = object->get_class_name();
		Ref<Script> script = Ref<Script>(Object::cast_to<Script>(object));
		if (script.is_valid()) {
			result.is_meta_type = true;
		} else {
			result.is_meta_type = false;
			script = object->get_script();
		}
		if (script.is_null()) {
			result.is_meta_type = result.native_type == native_class_wrapper_name();
			return result;
		}
		Ref<VNScript> vnscript = Ref<VNScript>(Object::cast_to<VNScript>(script.ptr()));
		if (vnscript.is_valid()) {
			const String path = vnscript->get_script_path();
			Ref<VNScriptParserRef> ref = parser->get_depended_parser_for(path);
			if (ref.is_null()) {
				push_error(vformat(R"*(Could not find script "%s".)*", path), p_source);
				return DataType::make_variant(DataType::UNDETECTED);
			}
			bool ok = ref->raise_status(VNScriptParserRef::INHERITANCE_RESOLVED) == OK;
			ClassNode *found = ok ? ref->get_parser()->find_class(vnscript->get_fully_qualified_name()) : nullptr;
			if (found != nullptr) {
				ok = resolve_class_inheritance(found, p_source) == OK;
			}
			if (!ok || found == nullptr) {
				push_error(vformat(R"*(Could not resolve script "%s".)*", path), p_source);
				return DataType::make_variant(DataType::UNDETECTED);
			}
			result.kind = DataType::CLASS;
			result.native_type = found->get_datatype().native_type;
			result.class_type = found;
			result.set_script_path(ref->get_parser()->script_path);
		} else {
			result.kind = DataType::SCRIPT;
			result.native_type = script->get_instance_base_type();
			result.set_script_path(script->get_path());
		}
		result.set_script_type(script);
	}
	return result;
}
