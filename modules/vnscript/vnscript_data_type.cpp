#include "modules/vnscript/vnscript_data_type.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/string/vformat.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_parser.h"

const VNScriptParserDataType::Shared &VNScriptParserDataType::empty_shared() {
	static const Shared empty;
	return empty;
}

VNScriptParserDataType::Shared &VNScriptParserDataType::shared_w() {
	if (!shared) {
		shared = std::make_shared<Shared>();
	} else if (shared.use_count() > 1) {
		shared = std::make_shared<Shared>(*shared);
	}
	return *shared;
}

VNScriptParserDataType VNScriptParserDataType::make_variant(TypeSource p_source) {
	VNScriptParserDataType type;
	type.kind = VARIANT;
	type.type_source = p_source;
	return type;
}

VNScriptParserDataType VNScriptParserDataType::make_builtin(Variant::Type p_type, TypeSource p_source) {
	VNScriptParserDataType type;
	type.kind = BUILTIN;
	type.builtin_type = p_type;
	type.type_source = p_source;
	return type;
}

VNScriptParserDataType VNScriptParserDataType::get_container_element_type(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, get_container_element_types().size(), make_variant(INFERRED));
	return get_container_element_types()[p_index];
}

void VNScriptParserDataType::set_container_element_type(int p_index, const VNScriptParserDataType &p_type) {
	ERR_FAIL_COND(p_index < 0);
	Vector<VNScriptParserDataType> &types = shared_w().container_element_types;
	while (types.size() <= p_index) {
		types.push_back(make_variant(INFERRED));
	}
	types.write[p_index] = p_type;
}

String VNScriptParserDataType::to_string() const {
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
			const VNScriptParserDataType value = get_container_element_types().size() > 1 ? get_container_element_types()[1] : make_variant(INFERRED);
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

bool VNScriptParserDataType::operator==(const VNScriptParserDataType &p_other) const {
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

void VNScriptParserDataType::set_script_type(const Ref<Script> &p_script) {
	shared_w().script_type = p_script;
}

// The class of a script file (itself or one of its inner classes) by fully
// qualified name.
static Ref<Script> find_class_by_qualified_name(const Ref<VNScript> &p_script, const String &p_qualified_name) {
	if (p_script->get_fully_qualified_name() == p_qualified_name) {
		return Ref<Script>(p_script.ptr());
	}
	for (const KeyValue<StringName, Ref<VNScript>> &subclass : p_script->get_subclasses()) {
		Ref<Script> found = find_class_by_qualified_name(subclass.value, p_qualified_name);
		if (found.is_valid()) {
			return found;
		}
	}
	return Ref<Script>();
}

// The script a type stands for; a class not yet compiled comes from the
// cache's parsed-only script. False when the cache fails.
static bool script_of_type(const VNScriptParserDataType &p_type, Ref<Script> &r_script) {
	r_script = p_type.get_script_type();
	if (r_script.is_valid() || p_type.kind != VNScriptParserDataType::CLASS) {
		return true;
	}
	Error err = OK;
	Ref<VNScript> shallow = VNScriptCache::get_shallow_script(p_type.get_script_path(), err);
	ERR_FAIL_COND_V_MSG(err, false, vformat("Error while getting cache for script \"%s\".", p_type.get_script_path()));
	if (shallow.is_valid() && p_type.class_type != nullptr) {
		r_script = find_class_by_qualified_name(shallow, p_type.class_type->fully_qualified_name);
	}
	return true;
}

bool VNScriptParserDataType::can_reference(const VNScriptParserDataType &p_other) const {
	if (p_other.is_meta_type) {
		return false;
	}
	if (builtin_type != p_other.builtin_type) {
		return false;
	}
	if (builtin_type != Variant::OBJECT) {
		return true;
	}
	if (native_type == StringName()) {
		return true;
	}
	if (p_other.native_type == StringName()) {
		return false;
	}
	if (native_type != p_other.native_type && !ClassDB::is_parent_class(p_other.native_type, native_type)) {
		return false;
	}
	Ref<Script> script;
	Ref<Script> other_script;
	if (!script_of_type(*this, script) || !script_of_type(p_other, other_script)) {
		return false;
	}
	if (script.is_null()) {
		return true;
	}
	if (other_script.is_null()) {
		return false;
	}
	return script == other_script || other_script->inherits_script(script);
}

// The name a container element type is published under.
static String element_type_name(const VNScriptParserDataType &p_type) {
	switch (p_type.kind) {
	case VNScriptParserDataType::BUILTIN:
		return Variant::get_type_name(p_type.builtin_type);
	case VNScriptParserDataType::NATIVE:
		return p_type.native_type;
	case VNScriptParserDataType::SCRIPT:
		if (p_type.get_script_type().is_valid() && !String(p_type.get_script_type()->get_global_name()).is_empty()) {
			return p_type.get_script_type()->get_global_name();
		}
		return p_type.native_type;
	case VNScriptParserDataType::CLASS:
		if (p_type.class_type != nullptr && p_type.class_type->outer == nullptr && p_type.class_type->identifier != nullptr && !String(p_type.class_type->identifier->name).is_empty()) {
			return p_type.class_type->identifier->name;
		}
		return p_type.native_type;
	case VNScriptParserDataType::ENUM:
		return String(p_type.native_type).replace("::", ".");
	default:
		return "Variant";
	}
}

PropertyInfo VNScriptParserDataType::to_property_info(const String &p_name) const {
	PropertyInfo result;
	result.name = p_name;
	result.usage = 0;
	if (!is_hard_type()) {
		result.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		return result;
	}
	switch (kind) {
	case BUILTIN:
		result.type = builtin_type;
		if (builtin_type == Variant::ARRAY && has_container_element_types()) {
			const VNScriptParserDataType element = get_container_element_types()[0];
			if (!element.is_variant()) {
				result.hint = PROPERTY_HINT_ARRAY_TYPE;
				result.hint_string = element_type_name(element);
			}
		} else if (builtin_type == Variant::DICTIONARY && has_container_element_types()) {
			const VNScriptParserDataType key = get_container_element_types()[0];
			const VNScriptParserDataType value = get_container_element_types().size() > 1 ? get_container_element_types()[1] : make_variant();
			const bool unresolved = key.kind == RESOLVING || key.kind == UNRESOLVED || value.kind == RESOLVING || value.kind == UNRESOLVED;
			if (!unresolved && !(key.kind == VARIANT && value.kind == VARIANT)) {
				result.hint = PropertyHint(38); // the typed-dictionary hint
				result.hint_string = element_type_name(key) + ";" + element_type_name(value);
			}
		}
		break;
	case NATIVE:
		result.type = Variant::OBJECT;
		result.class_name = is_meta_type ? StringName("VNScriptNativeClass") : native_type;
		break;
	case SCRIPT:
		result.type = Variant::OBJECT;
		if (is_meta_type) {
			result.class_name = get_script_type().is_valid() ? get_script_type()->get_class_name() : StringName("Script");
		} else if (get_script_type().is_valid() && !String(get_script_type()->get_global_name()).is_empty()) {
			result.class_name = get_script_type()->get_global_name();
		} else {
			result.class_name = native_type;
		}
		break;
	case CLASS:
		result.type = Variant::OBJECT;
		if (is_meta_type) {
			result.class_name = StringName("VNScript");
		} else if (class_type != nullptr && class_type->outer == nullptr && class_type->identifier != nullptr && !String(class_type->identifier->name).is_empty()) {
			result.class_name = class_type->identifier->name;
		} else {
			result.class_name = native_type;
		}
		break;
	case ENUM:
		if (is_meta_type) {
			result.type = Variant::DICTIONARY;
		} else {
			result.type = Variant::INT;
			result.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
			result.class_name = String(native_type).replace("::", ".");
		}
		break;
	default:
		result.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		break;
	}
	return result;
}
