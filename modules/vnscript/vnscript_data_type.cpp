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
