#pragma once

// Calls a bound method by name, as a script does, with positional arguments.

#include "core/object/object.h"

#include <initializer_list>
#include <vector>

inline Variant call_bound(Object *p_object, const char *p_method, std::initializer_list<Variant> p_args, Callable::CallError *r_error = nullptr) {
	std::vector<const Variant *> args;
	for (const Variant &arg : p_args) {
		args.push_back(&arg);
	}
	Callable::CallError ce;
	const Variant ret = p_object->callp(p_method, args.data(), int(args.size()), ce);
	if (r_error) {
		*r_error = ce;
	}
	return ret;
}
