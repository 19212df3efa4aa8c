#pragma once

// The state of one object running a script class: its owner, its class and
// the values of the class's member variables, which compiled code
// addresses by index.

#include "core/object/script_instance.h"
#include "core/templates/vector.h"

class VNScript;
class VNScriptFunction;

class VNScriptInstance : public ScriptInstance {
	Object *owner = nullptr;
	Ref<VNScript> script;

public:
	// Indexed by the class's member indices; compiled code writes them in
	// place, so the vector is made unique once per call.
	Vector<Variant> members;

	Object *get_owner() override { return owner; }
	Ref<Script> get_script() const override;
	const Ref<VNScript> &get_vnscript() const { return script; }
	ScriptLanguage *get_language() override;

	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_properties) const override;
	bool has_method(const StringName &p_method) const override;
	// The nearest declaration of p_method along the class chain.
	VNScriptFunction *find_function(const StringName &p_method) const;
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	void notification(int p_notification, bool p_reversed = false) override;

	// Attaches to p_owner, with members sized from the class table.
	VNScriptInstance(Object *p_owner, const Ref<VNScript> &p_script);
	~VNScriptInstance() override;
};
