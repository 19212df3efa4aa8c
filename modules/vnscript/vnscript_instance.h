#pragma once

// The state of one object running a script class: its owner, its class and
// the values of the class's member variables, which compiled code
// addresses by index. Every access walks the class chain: the instance's
// class, then its base, up to the root-most script.

#include "core/object/script_instance.h"
#include "core/templates/list.h"
#include "core/templates/vector.h"

class VNScript;
class VNScriptFunction;
class VNScriptFunctionState;

class VNScriptInstance : public ScriptInstance {
	ObjectID owner_id;
	Object *owner = nullptr;
	Ref<VNScript> script;

	friend class VNScript;
	friend class VNScriptFunctionState;

	// Type admission of a value for a declared variable: the value itself
	// or what the declared built-in type's constructor makes of it.
	static bool _admit(const struct VNScriptDataType &p_type, const Variant &p_value, Variant &r_candidate);

public:
	// Indexed by the class's member indices; compiled code writes them in
	// place, so the vector is made unique once per call.
	Vector<Variant> members;
	// Functions suspended while running on this instance; linked, not owned.
	List<VNScriptFunctionState *> pending_function_states;

	Object *get_owner() override { return owner; }
	ObjectID get_owner_id() const { return owner_id; }
	Ref<Script> get_script() const override;
	const Ref<VNScript> &get_vnscript() const { return script; }
	ScriptLanguage *get_language() override;
	Variant get_rpc_config() const override;

	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_properties) const override;
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	void validate_property(PropertyInfo &p_property) const override;
	bool property_can_revert(const StringName &p_name) const override;
	bool property_get_revert(const StringName &p_name, Variant &r_ret) const override;

	void get_method_list(List<MethodInfo> *p_list) const override;
	bool has_method(const StringName &p_method) const override;
	int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const override;
	// The nearest declaration of p_method along the class chain.
	VNScriptFunction *find_function(const StringName &p_method) const;
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	void notification(int p_notification, bool p_reversed = false) override;
	String to_string(bool *r_valid) override;

	// Disconnects and empties every suspended state of p_list; the caller
	// passes a list guarded by the language lock.
	static void cancel_function_states(List<VNScriptFunctionState *> &p_list, bool p_instance_list);

	// Attaches to p_owner, with members sized from the class table.
	VNScriptInstance(Object *p_owner, const Ref<VNScript> &p_script);
	~VNScriptInstance() override;
};
