#pragma once

// Callable: a method of an object (method name + object id) or a custom
// callable object; Signal: a signal name + the emitting object's id. Both
// fit the 16-byte Variant payload.

#include "core/object/object_id.h"
#include "core/string/string_name.h"
#include "core/templates/vector.h"

#include <atomic>

class Object;
class Variant;
class CallableCustom;

// Takes a reference on a count unless it is 0 (the holder is being
// destroyed) or taking one would wrap it to 0.
inline bool reference_unless_zero_or_full(std::atomic<uint32_t> &r_count) {
	uint32_t count = r_count.load(std::memory_order_acquire);
	while (count != 0 && count != UINT32_MAX) {
		if (r_count.compare_exchange_weak(count, count + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
			return true;
		}
	}
	return false;
}

class Callable {
	alignas(8) StringName method;
	// Standard callable: the target's ObjectID. Custom (empty method, word
	// not 0): the CallableCustom.
	union {
		uint64_t object = 0;
		CallableCustom *custom;
	};

public:
	struct CallError {
		enum Error {
			CALL_OK,
			CALL_ERROR_METHOD_NOT_FOUND,
			CALL_ERROR_CANNOT_CONVERT_ARGUMENT,
			CALL_ERROR_TOO_MANY_ARGUMENTS,
			CALL_ERROR_TOO_FEW_ARGUMENTS,
			CALL_ERROR_INSTANCE_IS_NULL,
			CALL_ERROR_METHOD_NOT_CONST,
		};
		Error error = Error::CALL_OK;
		int argument = 0;
		int expected = 0;
	};

	void callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const;

	_FORCE_INLINE_ bool is_null() const { return method == StringName() && object == 0; }
	_FORCE_INLINE_ bool is_custom() const { return method == StringName() && custom != nullptr; }
	_FORCE_INLINE_ bool is_standard() const { return method != StringName(); }

	Object *get_object() const;
	ObjectID get_object_id() const;
	StringName get_method() const;
	CallableCustom *get_custom() const;

	uint32_t hash() const;

	bool operator==(const Callable &p_callable) const;
	bool operator!=(const Callable &p_callable) const;
	bool operator<(const Callable &p_callable) const;

	void operator=(const Callable &p_callable);

	operator String() const;

	Callable(const Object *p_object, const StringName &p_method);
	Callable(ObjectID p_object, const StringName &p_method);
	Callable(CallableCustom *p_custom);
	Callable(const Callable &p_callable);
	Callable() {}
	~Callable();
};

static_assert(sizeof(Callable) == 16, "method name (8) + object word (8)");

// Base of every callable that is not a method name on an object id. Held by
// Callables through its own atomic reference count.
class CallableCustom {
	friend class Callable;
	std::atomic<uint32_t> ref_count{1};
	bool referenced = false;

public:
	typedef bool (*CompareEqualFunc)(const CallableCustom *p_a, const CallableCustom *p_b);
	typedef bool (*CompareLessFunc)(const CallableCustom *p_a, const CallableCustom *p_b);

	// Conditional increment: never revives an object whose count reached 0.
	bool reference();
	// True when this released the last reference.
	bool unreference();
	uint32_t get_reference_count() const { return ref_count.load(std::memory_order_acquire); }
	bool is_referenced() const { return referenced; }

	virtual uint32_t hash() const = 0;
	virtual String get_as_text() const = 0;
	virtual CompareEqualFunc get_compare_equal_func() const = 0;
	virtual CompareLessFunc get_compare_less_func() const = 0;
	virtual bool is_valid() const;
	virtual StringName get_method() const;
	virtual ObjectID get_object() const = 0;
	virtual void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const = 0;
	virtual Error rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const;
	virtual const Callable *get_base_comparator() const;
	virtual int get_argument_count(bool &r_is_valid) const;
	virtual int get_bound_arguments_count() const;
	virtual void get_bound_arguments(Vector<Variant> &r_arguments) const;
	virtual int get_unbound_arguments_count() const;

	CallableCustom() {}
	virtual ~CallableCustom() {}
};

class Signal {
	alignas(8) StringName name;
	ObjectID object;

public:
	_FORCE_INLINE_ bool is_null() const { return object.is_null() && name == StringName(); }
	Object *get_object() const;
	ObjectID get_object_id() const { return object; }
	StringName get_name() const { return name; }

	bool operator==(const Signal &p_signal) const { return object == p_signal.object && name == p_signal.name; }
	bool operator!=(const Signal &p_signal) const { return !(*this == p_signal); }
	bool operator<(const Signal &p_signal) const;

	operator String() const;

	Signal(const Object *p_object, const StringName &p_name);
	Signal(ObjectID p_object, const StringName &p_name);
	Signal() {}
};

static_assert(sizeof(Signal) == 16, "name (8) + object id (8)");
