#pragma once

// A script method with a remote-call configuration, taken as a value: a
// local call goes to the object, a remote one through the node's
// multiplayer interface.

#include "core/variant/callable.h"

class VNScriptRPCCallable : public CallableCustom {
	Object *object = nullptr;
	// The same object when it is a node; remote calls need one.
	Object *node = nullptr;
	// Kept apart so a freed object is never read.
	ObjectID object_id;
	StringName method_name;
	uint32_t hash_value = 0;

	Object *_get_live_object() const;

public:
	uint32_t hash() const override { return hash_value; }
	String get_as_text() const override;
	CompareEqualFunc get_compare_equal_func() const override;
	CompareLessFunc get_compare_less_func() const override;
	StringName get_method() const override { return method_name; }
	ObjectID get_object() const override { return object_id; }
	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override;
	Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const override;
	int get_argument_count(bool &r_is_valid) const override;

	VNScriptRPCCallable(Object *p_object, const StringName &p_method);
};
