#pragma once

// Calls of the constructor table by its three forms, for the constructor
// tests.

#include "tests/core/variant/test_variant_setget_env.h"
#include "tests/test_utils.h"

#include <initializer_list>
#include <vector>

struct Construction {
	Variant value;
	Callable::CallError error;
};

// construct() with a fresh call error and p_into as the incoming result.
inline Construction construct_call(Variant::Type p_type, const std::vector<Variant> &p_args, const Variant &p_into = Variant()) {
	std::vector<const Variant *> pointers = pointers_to(p_args);
	Construction c;
	c.value = p_into;
	Variant::construct(p_type, c.value, pointers.data(), int(pointers.size()), c.error);
	return c;
}

inline Variant construct_validated(Variant::Type p_type, int p_index, const std::vector<Variant> &p_args, const Variant &p_into = Variant()) {
	std::vector<const Variant *> pointers = pointers_to(p_args);
	Variant ret = p_into;
	Variant::get_validated_constructor(p_type, p_index)(&ret, pointers.data());
	return ret;
}

// The pointer form on raw arguments, into raw storage of R.
template <typename R>
R construct_ptr(Variant::Type p_type, int p_index, std::initializer_list<const void *> p_args) {
	std::vector<const void *> pointers(p_args);
	alignas(R) unsigned char storage[sizeof(R)];
	Variant::get_ptr_constructor(p_type, p_index)(storage, pointers.data());
	R *built = reinterpret_cast<R *>(storage);
	R value = *built;
	built->~R();
	return value;
}

class VariantConstructTest : public VariantTablesTest {};
