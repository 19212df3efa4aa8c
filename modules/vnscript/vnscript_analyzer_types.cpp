// The analyzer's type rules.

#include "modules/vnscript/vnscript_analyzer.h"

#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "modules/vnscript/vnscript_parser.h"

// Meta types of this language's classes and of engine classes are objects
// of these classes at run time.
static const StringName &vnscript_class_name() {
	static const StringName name("VNScript");
	return name;
}

static const StringName &native_class_wrapper_name() {
	static const StringName name("VNScriptNativeClass");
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
