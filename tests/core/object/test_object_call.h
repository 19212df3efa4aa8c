#pragma once

// Calls of an object's methods by name, as a script makes them.

#include "core/object/object.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace test_object_call {

struct CallResult {
	Variant value;
	Callable::CallError error;
};

inline CallResult call_method(Object *p_object, const char *p_method, const std::vector<Variant> &p_args) {
	std::vector<const Variant *> argptrs = pointers_to(p_args);
	CallResult result;
	result.value = p_object->callp(p_method, argptrs.data(), int(argptrs.size()), result.error);
	return result;
}

// The result of a call that must succeed.
inline Variant call_ok(Object *p_object, const char *p_method, const std::vector<Variant> &p_args = {}) {
	const CallResult result = call_method(p_object, p_method, p_args);
	EXPECT_EQ(result.error.error, Callable::CallError::CALL_OK) << p_method;
	return result.value;
}

} // namespace test_object_call
