#pragma once

// The run-time type record of compiled code and the compiled function
// object. The code generator and the virtual machine fill these out; the
// script resource only owns functions and tests values against types.

#include "core/object/ref_counted.h"
#include "core/string/string_name.h"
#include "core/templates/list.h"
#include "core/variant/variant.h"

class Script;
class VNScript;

struct VNScriptDataType {
	enum Kind : int32_t {
		VARIANT,
		BUILTIN,
		NATIVE,
		SCRIPT,
		VNSCRIPT,
	};

	Vector<VNScriptDataType> container_element_types;
	Kind kind = VARIANT;
	Variant::Type builtin_type = Variant::NIL;
	StringName native_type;
	Script *script_type = nullptr;
	// Set when the type keeps its script alive; released to break cycles.
	Ref<Script> script_type_ref;

	bool has_container_element_type(int p_index) const { return p_index >= 0 && p_index < container_element_types.size(); }
	// The element type, or an untyped record when there is none.
	VNScriptDataType get_container_element_type_or_variant(int p_index) const;

	// Whether a value may be stored under this type; with implicit
	// conversion, a built-in value that converts strictly also passes.
	bool is_type(const Variant &p_variant, bool p_allow_implicit_conversion = false) const;
};

class VNScriptFunction {
	StringName name;
	VNScript *_script = nullptr;
	// Membership in the language's list of live functions.
	List<VNScriptFunction *>::Element *function_list_element = nullptr;

	friend class VNScriptLanguage;

public:
	Vector<VNScriptDataType> argument_types;
	VNScriptDataType return_type;

	const StringName &get_name() const { return name; }
	VNScript *get_script() const { return _script; }

	VNScriptFunction(VNScript *p_script, const StringName &p_name);
	~VNScriptFunction();
};
