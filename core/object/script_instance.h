#pragma once

// ScriptInstance: what a script attaches to one object. The object asks it
// first for properties, method calls and notifications, and falls back to
// its class when the instance does not answer.

#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/templates/list.h"

class Script;

class ScriptInstance {
public:
	// True when the script took the value.
	virtual bool set(const StringName &p_name, const Variant &p_value) = 0;
	// True when the script has the property; its value in r_ret.
	virtual bool get(const StringName &p_name, Variant &r_ret) const = 0;
	virtual void get_property_list(List<PropertyInfo> *p_properties) const = 0;
	virtual void validate_property(PropertyInfo &p_property) const { VN_UNUSED(p_property); }

	virtual bool has_method(const StringName &p_method) const = 0;
	// r_is_valid false when the script has no such method.
	virtual int get_method_argument_count(const StringName &p_method, bool *r_is_valid = nullptr) const;
	// CALL_ERROR_METHOD_NOT_FOUND when the script lacks the method, so the
	// object's class is asked next.
	virtual Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) = 0;
	// A call made through a const object; scripts do not mark methods const,
	// so by default it is the ordinary call.
	virtual Variant call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) { return callp(p_method, p_args, p_argcount, r_error); }
	virtual void notification(int p_notification, bool p_reversed = false) = 0;
	// The script's text for the object; r_valid false to keep the class's.
	virtual String to_string(bool *r_valid);

	virtual Object *get_owner() { return nullptr; }
	virtual Ref<Script> get_script() const = 0;

	// For a RefCounted owner: its count went from 1 to 2.
	virtual void refcount_incremented() {}
	// For a RefCounted owner: its count dropped to 1 or 0; false keeps the
	// owner from being deleted at 0.
	virtual bool refcount_decremented() { return true; }
	void reference_added() { refcount_incremented(); }
	bool reference_released() { return refcount_decremented(); }

	virtual ~ScriptInstance() {}
};
