#pragma once

// The static type record of every syntax-tree node. The analyzer copies it
// for every node it visits, so the rarely used heavy members (signature,
// enum values, element types, script) live in one shared block copied only
// when written.

#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/variant/variant.h"

#include <memory>

class Script;
class VNScriptParserClassNode;

struct VNScriptParserDataType {
	enum Kind : int32_t {
		BUILTIN,
		NATIVE,
		SCRIPT,
		CLASS,
		ENUM,
		VARIANT,
		RESOLVING,
		UNRESOLVED,
	};
	enum TypeSource : int32_t {
		UNDETECTED,
		INFERRED,
		ANNOTATED_EXPLICIT,
		ANNOTATED_INFERRED,
	};

	struct Shared {
		Vector<VNScriptParserDataType> container_element_types;
		Ref<Script> script_type;
		String script_path;
		MethodInfo method_info;
		HashMap<StringName, int64_t> enum_values;
	};

private:
	std::shared_ptr<Shared> shared;
	Shared &shared_w();
	static const Shared &empty_shared();

public:
	Kind kind = UNRESOLVED;
	TypeSource type_source = UNDETECTED;
	bool is_constant = false;
	bool is_read_only = false;
	bool is_meta_type = false;
	bool is_pseudo_type = false;
	bool is_coroutine = false;
	Variant::Type builtin_type = Variant::NIL;
	StringName native_type;
	StringName enum_type;
	VNScriptParserClassNode *class_type = nullptr;

	const Vector<VNScriptParserDataType> &get_container_element_types() const { return shared ? shared->container_element_types : empty_shared().container_element_types; }
	bool has_container_element_types() const { return shared && !shared->container_element_types.is_empty(); }
	VNScriptParserDataType get_container_element_type(int p_index) const;
	void set_container_element_type(int p_index, const VNScriptParserDataType &p_type);
	const Ref<Script> &get_script_type() const { return shared ? shared->script_type : empty_shared().script_type; }
	void set_script_type(const Ref<Script> &p_script);
	const String &get_script_path() const { return shared ? shared->script_path : empty_shared().script_path; }
	void set_script_path(const String &p_path) { shared_w().script_path = p_path; }
	const MethodInfo &get_method_info() const { return shared ? shared->method_info : empty_shared().method_info; }
	void set_method_info(const MethodInfo &p_info) { shared_w().method_info = p_info; }
	const HashMap<StringName, int64_t> &get_enum_values() const { return shared ? shared->enum_values : empty_shared().enum_values; }
	void set_enum_value(const StringName &p_name, int64_t p_value) { shared_w().enum_values[p_name] = p_value; }

	bool is_set() const { return kind != RESOLVING && kind != UNRESOLVED; }
	bool has_no_type() const { return type_source == UNDETECTED; }
	bool is_hard_type() const { return type_source > INFERRED; }
	bool is_variant() const { return kind == VARIANT || kind == RESOLVING || kind == UNRESOLVED; }

	String to_string() const;
	// The property description under which the object system sees a member,
	// parameter or return value of this type.
	PropertyInfo to_property_info(const String &p_name) const;
	// Whether a value typed p_other may be referenced where this type is
	// expected.
	bool can_reference(const VNScriptParserDataType &p_other) const;
	bool operator==(const VNScriptParserDataType &p_other) const;
	bool operator!=(const VNScriptParserDataType &p_other) const { return !(*this == p_other); }

	static VNScriptParserDataType make_variant(TypeSource p_source = INFERRED);
	static VNScriptParserDataType make_builtin(Variant::Type p_type, TypeSource p_source = ANNOTATED_EXPLICIT);
};
