#pragma once

// A built-in method of a value held as a callable: the method named on a
// copy of the value, e.g. "length" of a String or a method of a Vector2.
// Objects are called through standard callables instead.

#include "core/variant/callable.h"
#include "core/variant/variant.h"

class VariantCallable : public CallableCustom {
	Variant variant;
	StringName method;
	// Computed once: the value's hash mixed with the method signature's.
	uint32_t h = 0;

	static bool compare_equal(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool compare_less(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	uint32_t hash() const override;
	String get_as_text() const override;
	CompareEqualFunc get_compare_equal_func() const override;
	CompareLessFunc get_compare_less_func() const override;
	// Whether the value's type has the method.
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	const Variant &get_variant() const { return variant; }

	// A method the type lacks is accepted; the hash step reports it.
	VariantCallable(const Variant &p_variant, const StringName &p_method);
};

// While enabled, reading a built-in method's name from a value (get_named)
// gives a VariantCallable of that method on a copy of the value. Enabled
// with the method table and disabled before it goes away.
void variant_enable_builtin_method_callables(bool p_enable);
