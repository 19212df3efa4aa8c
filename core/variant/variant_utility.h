#pragma once

// The global utility functions that scripts call without an object (sin,
// max, str, ...): one registry keyed by name, filled once at start-up by
// Variant::register_utility_functions and read by everyone after that.
// The lookup and call interface is declared on Variant (variant.h).

#include "core/variant/variant.h"

enum UtilityFunctionCategory {
	CATEGORY_MATH,
	CATEGORY_RANDOM,
	CATEGORY_GENERAL,
};

// The call form of a function: Variant arguments, result and call error.
typedef void (*UtilityFunctionCall)(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
typedef Variant::Type (*UtilityFunctionArgumentType)(int p_arg);

struct UtilityFunctionBinding {
	UtilityFunctionCall call = nullptr;
	// Same conversions as call, no error record.
	Variant::ValidatedUtilityFunction validated_call = nullptr;
	// Native arguments and result, nothing checked.
	Variant::PTRUtilityFunction ptrcall = nullptr;
	// Null answers Nil for every argument.
	UtilityFunctionArgumentType get_argument_type = nullptr;
	bool is_vararg = false;
	bool returns_value = false;
	// For a vararg function a nominal count that calls do not check.
	int argcount = 0;
	// Nil both for any Variant and for no result.
	Variant::Type return_type = Variant::NIL;
	UtilityFunctionCategory category = CATEGORY_MATH;
};

// Registers one function; a leading '_' of the name is dropped, so
// names that clash with C++ keywords can be written "_typeof".
void register_utility_function(const char *p_name, const Vector<String> &p_argnames, const UtilityFunctionBinding &p_binding);

// The families, registered in this order (variant_utility_*.cpp).
void register_utility_math_functions();
void register_utility_general_functions();
