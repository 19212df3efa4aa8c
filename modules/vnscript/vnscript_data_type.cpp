#include "modules/vnscript/vnscript_data_type.h"

#include "core/error/error_macros.h"
#include "core/object/script_language.h"
#include "core/string/vformat.h"
#include "modules/vnscript/vnscript_parser.h"

const VNScriptDataType::Shared &VNScriptDataType::empty_shared() {
	static const Shared empty;
	return empty;
}

VNScriptDataType::Shared &VNScriptDataType::shared_w() {
	if (!shared) {
		shared = std::make_shared<Shared>();
	} else if (shared.use_count() > 1) {
		shared = std::make_shared<Shared>(*shared);
	}
	return *shared;
}

VNScriptDataType VNScriptDataType::make_variant(TypeSource p_source) {
	VNScriptDataType type;
	type.kind = VARIANT;
	type.type_source = p_source;
	return type;
}

VNScriptDataType VNScriptDataType::make_builtin(Variant::Type p_type, TypeSource p_source) {
	VNScriptDataType type;
	type.kind = BUILTIN;
	type.builtin_type = p_type;
	type.type_source = p_source;
	return type;
}

VNScriptDataType VNScriptDataType::get_container_element_type(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, get_container_element_types().size(), make_variant(INFERRED));
	return get_container_element_types()[p_index];
}

void VNScriptDataType::set_container_element_type(int p_index, const VNScriptDataType &p_type) {
	ERR_FAIL_COND(p_index < 0);
	Vector<VNScriptDataType> &types = shared_w().container_element_types;
	while (types.size() <= p_index) {
		types.push_back(make_variant(INFERRED));
	}
	types.write[p_index] = p_type;
}

String VNScriptDataType::to_string() const {
	switch (kind) {
	case VARIANT:
		return "Variant";
	case BUILTIN: {
		if (builtin_type == Variant::NIL) {
			return "null";
		}
		const String name = Variant::get_type_name(builtin_type);
		if (builtin_type == Variant::ARRAY && has_container_element_types()) {
			return vformat("Array[%s]", get_container_element_types()[0].to_string());
		}
		if (builtin_type == Variant::DICTIONARY && has_container_element_types()) {
			const VNScriptDataType value = get_container_element_types().size() > 1 ? get_container_element_types()[1] : make_variant(INFERRED);
			return vformat("Dictionary[%s, %s]", get_container_element_types()[0].to_string(), value.to_string());
		}
		return name;
	}
	case NATIVE:
		if (is_meta_type) {
			return "VNScriptNativeClass";
		}
		return native_type;
	case CLASS:
		if (class_type != nullptr && class_type->identifier != nullptr) {
			return class_type->identifier->name;
		}
		if (class_type != nullptr) {
			return class_type->fully_qualified_name;
		}
		return native_type;
	case SCRIPT: {
		const Ref<Script> &script = get_script_type();
		if (script.is_valid()) {
			const StringName name = script->get_global_name();
			if (name != StringName()) {
				return name;
			}
			return script->get_path();
		}
		return get_script_path().is_empty() ? String(native_type) : get_script_path();
	}
	case ENUM:
		return String(native_type).replace("::", ".");
	case RESOLVING:
	case UNRESOLVED:
		return "<unresolved type>";
	}
	return "<unresolved type>";
}

bool VNScriptDataType::operator==(const VNScriptDataType &p_other) const {
	if (type_source == UNDETECTED || p_other.type_source == UNDETECTED || type_source == INFERRED || p_other.type_source == INFERRED) {
		return true; // Weak types match anything.
	}
	if (kind != p_other.kind) {
		return false;
	}
	switch (kind) {
	case BUILTIN:
		return builtin_type == p_other.builtin_type;
	case NATIVE:
	case ENUM:
		return native_type == p_other.native_type;
	case SCRIPT:
		return get_script_type() == p_other.get_script_type();
	case CLASS:
		return class_type == p_other.class_type || (class_type && p_other.class_type && class_type->fully_qualified_name == p_other.class_type->fully_qualified_name);
	case VARIANT:
		return true;
	case RESOLVING:
	case UNRESOLVED:
		return false;
	}
	return false;
}

void VNScriptDataType::set_script_type(const Ref<Script> &p_script) {
	shared_w().script_type = p_script;
}
