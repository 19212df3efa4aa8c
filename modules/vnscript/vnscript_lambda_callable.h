#pragma once

// The Callable values that running code makes of lambdas: the compiled
// function (through a handle that follows recompilation) and the values
// captured when the lambda expression was evaluated, which are passed as
// the function's leading arguments.

#include "core/variant/callable.h"
#include "modules/vnscript/vnscript.h"

class VNScriptLambdaCallable : public CallableCustom {
	VNScript::UpdatableFuncPtr function;
	Ref<VNScript> script;
	uint32_t hash_value = 0;
	Vector<Variant> captures;

public:
	uint32_t hash() const override { return hash_value; }
	String get_as_text() const override;
	CompareEqualFunc get_compare_equal_func() const override;
	CompareLessFunc get_compare_less_func() const override;
	bool is_valid() const override { return function.get_function() != nullptr; }
	StringName get_method() const override;
	ObjectID get_object() const override;
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	VNScriptLambdaCallable(const Ref<VNScript> &p_script, VNScriptFunction *p_function, const Vector<Variant> &p_captures);
	~VNScriptLambdaCallable() override;
};

// A lambda that uses self: it runs on the script instance its object holds
// at the time of the call.
class VNScriptLambdaSelfCallable : public CallableCustom {
	VNScript::UpdatableFuncPtr function;
	Ref<RefCounted> reference;
	Object *object = nullptr;
	// Kept apart so a freed object is never read.
	ObjectID object_id;
	uint32_t hash_value = 0;
	Vector<Variant> captures;

public:
	uint32_t hash() const override { return hash_value; }
	String get_as_text() const override;
	CompareEqualFunc get_compare_equal_func() const override;
	CompareLessFunc get_compare_less_func() const override;
	bool is_valid() const override;
	StringName get_method() const override;
	ObjectID get_object() const override { return object_id; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	VNScriptLambdaSelfCallable(const Ref<RefCounted> &p_self, VNScriptFunction *p_function, const Vector<Variant> &p_captures);
	VNScriptLambdaSelfCallable(Object *p_self, VNScriptFunction *p_function, const Vector<Variant> &p_captures);
	~VNScriptLambdaSelfCallable() override;
};
