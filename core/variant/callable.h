#pragma once

// Callable: a method of an object (method name + object id) or a custom
// callable object; Signal: a signal name + the emitting object's id. Both
// fit the 16-byte Variant payload.

#include "core/object/object_id.h"
#include "core/string/string_name.h"
#include "core/templates/vector.h"

#include <atomic>

class Array;
class CallableCustom;
class Object;
class Variant;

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

	// Calls now, on the calling thread. The outcome is in r_call_error; a
	// null callable, an invalid custom one or a vanished object give
	// CALL_ERROR_INSTANCE_IS_NULL and Nil.
	void callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const;
	// The array's elements as arguments; the call error is dropped.
	Variant callv(const Array &p_arguments) const;
	// Queues the call on the calling thread's deferred-call queue, else on
	// the main message queue; the arguments are copied.
	void call_deferredp(const Variant **p_arguments, int p_argcount) const;
	// Asks the target to call the method on remote peers (its "rpc_id").
	Error rpcp(int p_peer_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const;

	// The templates are resolved where Variant is complete (V is Variant).
	template <typename V = Variant, typename... VarArgs>
	V call(VarArgs... p_args) const {
		const V args[sizeof...(p_args) + 1] = { V(p_args)..., V() };
		const V *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		V ret;
		CallError ce;
		callp(sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args), ret, ce);
		return ret;
	}
	template <typename V = Variant, typename... VarArgs>
	void call_deferred(VarArgs... p_args) const {
		const V args[sizeof...(p_args) + 1] = { V(p_args)..., V() };
		const V *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		call_deferredp(sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
	}

	// Wrappers: a new custom callable that appends the values after the
	// arguments of every call, or drops the last p_argcount arguments.
	Callable bindp(const Variant **p_arguments, int p_argcount) const;
	Callable bindv(const Array &p_arguments) const;
	Callable unbind(int p_argcount) const;
	template <typename V = Variant, typename... VarArgs>
	Callable bind(VarArgs... p_args) const {
		const V args[sizeof...(p_args) + 1] = { V(p_args)..., V() };
		const V *argptrs[sizeof...(p_args) + 1];
		for (uint32_t i = 0; i < sizeof...(p_args); i++) {
			argptrs[i] = &args[i];
		}
		return bindp(sizeof...(p_args) == 0 ? nullptr : argptrs, sizeof...(p_args));
	}

	// A standard callable on an Object value, or on id 0 for Nil; for any
	// other value, a callable of that value's built-in method.
	static Callable create(const Variant &p_variant, const StringName &p_method);

	_FORCE_INLINE_ bool is_null() const { return method == StringName() && object == 0; }
	_FORCE_INLINE_ bool is_custom() const { return method == StringName() && custom != nullptr; }
	_FORCE_INLINE_ bool is_standard() const { return method != StringName(); }
	// Whether a call could reach its target.
	bool is_valid() const;

	Object *get_object() const;
	ObjectID get_object_id() const;
	StringName get_method() const;
	CallableCustom *get_custom() const;
	int get_argument_count(bool *r_is_valid = nullptr) const;
	int get_bound_arguments_count() const;
	int get_unbound_arguments_count() const;
	void get_bound_arguments(Vector<Variant> &r_arguments) const;
	Array get_bound_arguments() const;
	// The callable that stands for this one when connections are looked up:
	// the innermost of a chain of wrappers, else this callable.
	const Callable *get_base_comparator() const;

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
	// is_valid then call, for callers that skip a gone target silently (an
	// emission); false when nothing was called. A kind that checks its
	// target in call anyway answers with one check instead of two.
	virtual bool call_if_valid(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const;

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

	// Each forwards to the emitting object, looked up by id.
	Error emit(const Variant **p_arguments, int p_argcount) const;
	Error connect(const Callable &p_callable, uint32_t p_flags = 0);
	void disconnect(const Callable &p_callable);
	bool is_connected(const Callable &p_callable) const;
	bool has_connections() const;
	// One Dictionary per connection: "signal", "callable" and "flags".
	Array get_connections() const;

	bool operator==(const Signal &p_signal) const { return object == p_signal.object && name == p_signal.name; }
	bool operator!=(const Signal &p_signal) const { return !(*this == p_signal); }
	bool operator<(const Signal &p_signal) const;

	operator String() const;

	Signal(const Object *p_object, const StringName &p_name);
	Signal(ObjectID p_object, const StringName &p_name);
	Signal() {}
};

static_assert(sizeof(Signal) == 16, "name (8) + object id (8)");

// The ordering of sort_custom and bsearch_custom: the callable tells whether
// its first argument goes before its second. A failed call is reported and
// counts as false.
struct CallableComparator {
	const Callable &func;

	bool operator()(const Variant &p_l, const Variant &p_r) const;
};
