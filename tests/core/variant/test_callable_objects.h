#pragma once

// Objects and custom callables for the callable, signal and array tests: an
// object that answers a few methods by name and records each call.

#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/object/script_language.h"
#include "tests/core/object/test_objects.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace callable_test {

// Methods with their argument counts; -1 takes any number.
class CallTarget : public Object {
	VNCLASS(CallTarget, Object);

	struct MethodEntry {
		const char *name;
		int argcount;
	};
	static constexpr MethodEntry METHODS[] = {
		{ "none", 0 },
		{ "one", 1 },
		{ "two", 2 },
		{ "three", 3 },
		{ "add", 2 },
		{ "less", 2 },
		{ "is_even", 1 },
		{ "constant", 2 },
		{ "record", -1 },
		{ "rpc_id", -1 },
	};

	static const MethodEntry *_find(const StringName &p_method) {
		for (const MethodEntry &entry : METHODS) {
			if (p_method == StringName(entry.name)) {
				return &entry;
			}
		}
		return nullptr;
	}

protected:
	bool _has_method(const StringName &p_method) const override { return _find(p_method) != nullptr; }
	int _get_method_argument_count(const StringName &p_method, bool &r_is_valid) const override {
		const MethodEntry *entry = _find(p_method);
		r_is_valid = entry != nullptr && entry->argcount >= 0;
		return r_is_valid ? entry->argcount : 0;
	}

public:
	// Each call as [method name, arguments...].
	std::vector<Array> calls;
	// What "constant" and "rpc_id" return.
	Variant result;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		const MethodEntry *entry = _find(p_method);
		if (entry == nullptr) {
			return Object::callp(p_method, p_args, p_argcount, r_error);
		}
		if (entry->argcount >= 0 && p_argcount != entry->argcount) {
			r_error.error = p_argcount > entry->argcount ? Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS : Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = entry->argcount;
			return Variant();
		}
		r_error.error = Callable::CallError::CALL_OK;
		Array record({ String(p_method) });
		for (int i = 0; i < p_argcount; i++) {
			record.push_back(*p_args[i]);
		}
		calls.push_back(record);

		const String name = p_method;
		if (name == "add") {
			return int64_t(*p_args[0]) + int64_t(*p_args[1]);
		}
		if (name == "less") {
			return *p_args[0] < *p_args[1];
		}
		if (name == "is_even") {
			return int64_t(*p_args[0]) % 2 == 0;
		}
		if (name == "constant" || name == "rpc_id") {
			return result;
		}
		return p_argcount;
	}
};

class CallTargetRef : public RefCounted {
	VNCLASS(CallTargetRef, RefCounted);
};

// A script with a global class name.
class NamedScript : public TestScript {
	VNCLASS(NamedScript, TestScript);

public:
	StringName global_name;
	StringName get_global_name() const override { return global_name; }
};

// A custom callable with every default kept but the required operations;
// it acts on p_target (or on nothing) and counts its calls.
class PlainCustom : public CallableCustom {
	ObjectID target;
	uint32_t h;

public:
	mutable int call_count = 0;

	uint32_t hash() const override { return h; }
	String get_as_text() const override { return "PlainCustom"; }
	CompareEqualFunc get_compare_equal_func() const override {
		return [](const CallableCustom *p_a, const CallableCustom *p_b) { return p_a->hash() == p_b->hash(); };
	}
	CompareLessFunc get_compare_less_func() const override {
		return [](const CallableCustom *p_a, const CallableCustom *p_b) { return p_a->hash() < p_b->hash(); };
	}
	ObjectID get_object() const override { return target; }
	void call(const Variant **, int, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		call_count++;
		r_return_value = "called";
		r_call_error.error = Callable::CallError::CALL_OK;
	}

	explicit PlainCustom(ObjectID p_target = ObjectID(), uint32_t p_hash = 7) :
			target(p_target), h(p_hash) {}
};

// A valid custom callable running a C++ function; acts on no object.
class FunctionCustom : public CallableCustom {
public:
	typedef std::function<Variant(const Variant **p_args, int p_argcount, Callable::CallError &r_error)> Function;

private:
	Function function;

public:
	mutable int call_count = 0;

	uint32_t hash() const override { return uint32_t(uintptr_t(this)); }
	String get_as_text() const override { return "FunctionCustom"; }
	CompareEqualFunc get_compare_equal_func() const override {
		return [](const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; };
	}
	CompareLessFunc get_compare_less_func() const override {
		return [](const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; };
	}
	bool is_valid() const override { return true; }
	StringName get_method() const override { return StringName("function"); }
	ObjectID get_object() const override { return ObjectID(); }
	void call(const Variant **p_args, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		call_count++;
		r_call_error.error = Callable::CallError::CALL_OK;
		r_return_value = function(p_args, p_argcount, r_call_error);
	}

	explicit FunctionCustom(const Function &p_function) :
			function(p_function) {}
};

inline Callable function_callable(const FunctionCustom::Function &p_function) {
	return Callable(memnew(FunctionCustom(p_function)));
}

inline int function_call_count(const Callable &p_callable) {
	return static_cast<const FunctionCustom *>(p_callable.get_custom())->call_count;
}

// Fixture owning one CallTarget; method() makes callables on it.
class CallTargetTest : public testing::Test {
protected:
	CallTarget *target = nullptr;

	void SetUp() override { target = memnew(CallTarget); }
	void TearDown() override { memdelete_notnull(target); }

	Callable method(const char *p_name) const { return Callable(target, StringName(p_name)); }
};

} // namespace callable_test
