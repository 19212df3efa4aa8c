#pragma once

// A utility function taken as a value: the script language's own functions
// first, then the engine's global ones.

#include "core/variant/callable.h"
#include "modules/vnscript/vnscript_utility_functions.h"

class VNScriptUtilityCallable : public CallableCustom {
public:
	enum UtilityType {
		UTILITY_INVALID = 0,
		UTILITY_ENGINE = 1,
		UTILITY_SCRIPT = 2,
	};

private:
	StringName function_name;
	UtilityType type = UTILITY_INVALID;
	VNScriptUtilityFunctions::FunctionPtr script_function = nullptr;
	uint32_t hash_value = 0;

public:
	uint32_t hash() const override { return hash_value; }
	String get_as_text() const override;
	CompareEqualFunc get_compare_equal_func() const override;
	CompareLessFunc get_compare_less_func() const override;
	bool is_valid() const override { return type != UTILITY_INVALID; }
	StringName get_method() const override { return function_name; }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	UtilityType get_utility_type() const { return type; }

	explicit VNScriptUtilityCallable(const StringName &p_name);
};
