#pragma once

// ScriptInstance: what a script attaches to one object. The object asks it
// first for properties, method calls and notifications, and falls back to
// its class when the instance does not answer. PlaceHolderScriptInstance
// stands in for a running instance: it keeps property values and refuses
// every call.

#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"

#include <utility>

class Script;
class ScriptLanguage;

class ScriptInstance {
public:
	// True when the script took the value.
	virtual bool set(const StringName &p_name, const Variant &p_value) = 0;
	// True when the script has the property; its value in r_ret.
	virtual bool get(const StringName &p_name, Variant &r_ret) const = 0;
	virtual void get_property_list(List<PropertyInfo> *p_properties) const = 0;
	// NIL with r_is_valid false when the script has no such property.
	virtual Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const;
	virtual void validate_property(PropertyInfo &p_property) const { VN_UNUSED(p_property); }
	virtual bool property_can_revert(const StringName &p_name) const;
	virtual bool property_get_revert(const StringName &p_name, Variant &r_ret) const;

	virtual Object *get_owner() { return nullptr; }
	// Appends (name, value) for every stored property whose get succeeds.
	virtual void get_property_state(List<std::pair<StringName, Variant>> &r_state);

	virtual void get_method_list(List<MethodInfo> *p_list) const { VN_UNUSED(p_list); }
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

	// For a RefCounted owner: its count went from 1 to 2.
	virtual void refcount_incremented() {}
	// For a RefCounted owner: its count dropped to 1 or 0; false keeps the
	// owner from being deleted at 0.
	virtual bool refcount_decremented() { return true; }
	void reference_added() { refcount_incremented(); }
	bool reference_released() { return refcount_decremented(); }

	virtual Ref<Script> get_script() const = 0;
	virtual bool is_placeholder() const { return false; }
	// Assignment and read of properties the script does not declare; by
	// default nothing is stored and r_valid is false.
	virtual void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid);
	virtual Variant property_get_fallback(const StringName &p_name, bool *r_valid);
	// The remote-call configuration of the instance's script.
	virtual Variant get_rpc_config() const;
	virtual ScriptLanguage *get_language() { return nullptr; }

	virtual ~ScriptInstance() {}
};

// Carried by an object in place of a running instance of its script, e.g.
// while the script cannot run. In normal mode it keeps only the values that
// differ from the script's defaults; when the script asks for fallback mode
// it is a plain store of whatever property_set_fallback assigns.
class PlaceHolderScriptInstance : public ScriptInstance {
	Object *owner = nullptr;
	List<PropertyInfo> properties;
	HashMap<StringName, Variant> values;
	HashMap<StringName, Variant> constants;
	ScriptLanguage *language = nullptr;
	Ref<Script> script;

	// Asked anew each time: the script may switch modes.
	bool _is_fallback() const;
	bool _get_default(const StringName &p_name, Variant &r_value) const;

public:
	bool set(const StringName &p_name, const Variant &p_value) override;
	bool get(const StringName &p_name, Variant &r_ret) const override;
	void get_property_list(List<PropertyInfo> *p_properties) const override;
	Variant::Type get_property_type(const StringName &p_name, bool *r_is_valid = nullptr) const override;
	Object *get_owner() override { return owner; }
	// Reverting, argument counts and the text form keep the base's
	// neutral answers.

	void get_method_list(List<MethodInfo> *p_list) const override;
	bool has_method(const StringName &p_method) const override;
	// Always the invalid-method error: a placeholder runs no code.
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;
	void notification(int p_notification, bool p_reversed = false) override;

	Ref<Script> get_script() const override;
	bool is_placeholder() const override { return true; }
	void property_set_fallback(const StringName &p_name, const Variant &p_value, bool *r_valid = nullptr) override;
	Variant property_get_fallback(const StringName &p_name, bool *r_valid = nullptr) override;
	ScriptLanguage *get_language() override { return language; }

	// Takes the script's current property list, values for the properties
	// whose stored value is missing or of another type, and its constants.
	void update(const List<PropertyInfo> &p_properties, const HashMap<StringName, Variant> &p_values);

	PlaceHolderScriptInstance(ScriptLanguage *p_language, const Ref<Script> &p_script, Object *p_owner);
	~PlaceHolderScriptInstance() override;
};
