#pragma once

// Wrappers that rewrite the argument list of every call and forward to the
// callable they wrap: a bind appends fixed values after the caller's
// arguments, an unbind drops the caller's last arguments. Both answer every
// other question (target, method, validity, hash, text) with the wrapped
// callable's answer, and are immutable once made.

#include "core/variant/callable.h"
#include "core/variant/variant.h"

// What both wrappers share: the wrapped callable, which answers every
// question other than the call and the argument counts.
class CallableCustomWrapper : public CallableCustom {
protected:
	Callable callable;

	explicit CallableCustomWrapper(const Callable &p_callable)
	    : callable(p_callable) {}

	// Ordered by the wrapped callable, then by the wrappers' own keys.
	static bool less_then(const CallableCustomWrapper *p_a, const CallableCustomWrapper *p_b, int64_t p_key_a, int64_t p_key_b);

public:
	uint32_t hash() const override;
	String get_as_text() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override;
	const Callable *get_base_comparator() const override;

	Callable get_callable() const { return callable; }
};

class CallableCustomBind : public CallableCustomWrapper {
	// Shared copy-on-write, never modified after construction.
	Vector<Variant> binds;

	static bool _equal_func(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool _less_func(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	CompareEqualFunc get_compare_equal_func() const override;
	CompareLessFunc get_compare_less_func() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;
	int get_bound_arguments_count() const override;
	void get_bound_arguments(Vector<Variant> &r_arguments) const override;
	int get_unbound_arguments_count() const override;

	Vector<Variant> get_binds() const { return binds; }

	CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds);
};

class CallableCustomUnbind : public CallableCustomWrapper {
	// At least 1.
	int argcount;

	static bool _equal_func(const CallableCustom *p_a, const CallableCustom *p_b);
	static bool _less_func(const CallableCustom *p_a, const CallableCustom *p_b);

public:
	CompareEqualFunc get_compare_equal_func() const override;
	CompareLessFunc get_compare_less_func() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;
	int get_bound_arguments_count() const override;
	void get_bound_arguments(Vector<Variant> &r_arguments) const override;
	int get_unbound_arguments_count() const override;

	int get_unbinds() const { return argcount; }

	CallableCustomUnbind(const Callable &p_callable, int p_argcount);
};
