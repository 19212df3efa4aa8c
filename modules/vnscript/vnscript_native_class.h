#pragma once

// An engine class as a script value: creates its objects, reads its integer
// constants and hands out its static methods.

#include "core/object/ref_counted.h"

class VNScriptNativeClass : public RefCounted {
	VNCLASS(VNScriptNativeClass, RefCounted);

	StringName name;

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const override;
	static void _bind_methods();

public:
	const StringName &get_name() const { return name; }
	Variant _new();
	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override;

	explicit VNScriptNativeClass(const StringName &p_name = StringName());
};
