#pragma once

// Callables that bind an engine method to its object, or a free function.
// Every signature gets a class of its own, but all of them share one
// identity: a hash, an equality and an order over a small block of
// comparison words naming the target (object pointer and id plus the
// method pointer, or the function address).

#include "core/object/object.h"
#include "core/variant/callable.h"
#include "core/variant/variant.h"

#include <cstring>
#include <type_traits>
#include <utility>

class CallableCustomMethodPointerBase : public CallableCustom {
	// The block lives in the derived object, which outlives these fields.
	const uint32_t *comparison_words = nullptr;
	uint32_t word_count = 0;
	uint32_t hash_value = 0;

protected:
	// Called once by each derived constructor after it filled its block;
	// p_byte_size is a multiple of 4.
	void setup(const void *p_block, uint32_t p_byte_size);

public:
	static bool equal_words(const CallableCustom *p_a, const CallableCustom *p_b);
	// An arbitrary but stable strict order: the shorter block first, then
	// the block's bytes in memory order.
	static bool less_words(const CallableCustom *p_a, const CallableCustom *p_b);

	uint32_t hash() const override { return hash_value; }
	CompareEqualFunc get_compare_equal_func() const override { return equal_words; }
	CompareLessFunc get_compare_less_func() const override { return less_words; }
};

// A call argument converted to the parameter's type: an object pointer
// parameter takes the live object when it is of that class, else null.
template <typename P>
struct MethodPointerArgument {
	typedef std::remove_cv_t<std::remove_reference_t<P>> Decayed;

	static Decayed convert(const Variant &p_value) {
		if constexpr (std::is_pointer_v<Decayed> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<Decayed>>>) {
			return Object::cast_to<std::remove_cv_t<std::remove_pointer_t<Decayed>>>(p_value.get_validated_object());
		} else {
			return static_cast<Decayed>(p_value);
		}
	}
};

// Checks the argument count, then calls p_call with the converted arguments
// and stores what it returns.
template <typename R, typename... P, typename F, size_t... I>
void method_pointer_call(const F &p_call, const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error, std::index_sequence<I...>) {
	constexpr int expected = int(sizeof...(P));
	if (p_argcount != expected) {
		r_call_error.error = p_argcount > expected ? Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS : Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_call_error.expected = expected;
		return;
	}
	r_call_error.error = Callable::CallError::CALL_OK;
	if constexpr (std::is_void_v<R>) {
		p_call(MethodPointerArgument<P>::convert(*p_arguments[I])...);
		r_return_value = Variant();
	} else {
		r_return_value = Variant(p_call(MethodPointerArgument<P>::convert(*p_arguments[I])...));
	}
}

// M is the member function pointer type, const or not.
template <typename T, typename M, typename R, typename... P>
class CallableCustomMethodPointerOf : public CallableCustomMethodPointerBase {
	// The comparison block: 8 + 8 + the platform's member pointer (16 bytes
	// where it carries a this-adjustment). Zeroed first so padding compares
	// equal.
	struct Data {
		T *instance;
		uint64_t object_id;
		M method;
	} data;
	static_assert(sizeof(Data) % 4 == 0);

	const char *text;

	void _invoke(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
		T *instance = data.instance;
		const M method = data.method;
		method_pointer_call<R, P...>([instance, method](auto &&...p_args) -> R { return (instance->*method)(std::forward<decltype(p_args)>(p_args)...); },
		                             p_arguments, p_argcount, r_return_value, r_call_error, std::index_sequence_for<P...>());
	}

public:
	String get_as_text() const override { return String(text); }
	ObjectID get_object() const override {
		return ObjectDB::get_instance(ObjectID(data.object_id)) ? ObjectID(data.object_id) : ObjectID();
	}
	// One database lookup; the default asks get_object and then looks the
	// id up again, twice per call of every connection of an emission.
	bool is_valid() const override { return ObjectDB::get_instance(ObjectID(data.object_id)) != nullptr; }
	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return int(sizeof...(P));
	}

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		ERR_FAIL_NULL_MSG(ObjectDB::get_instance(ObjectID(data.object_id)), "Invalid Object id '" + String::num_uint64(data.object_id) + "', can't call method.");
		_invoke(p_arguments, p_argcount, r_return_value, r_call_error);
	}

	bool call_if_valid(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		if (ObjectDB::get_instance(ObjectID(data.object_id)) == nullptr) {
			return false;
		}
		_invoke(p_arguments, p_argcount, r_return_value, r_call_error);
		return true;
	}

	CallableCustomMethodPointerOf(T *p_instance, M p_method, const char *p_text)
	    : text(p_text ? p_text : T::get_class_static()) {
		memset(static_cast<void *>(&data), 0, sizeof(Data));
		data.instance = p_instance;
		data.object_id = uint64_t(p_instance->get_instance_id());
		data.method = p_method;
		setup(&data, sizeof(Data));
	}
};

template <typename T, typename R, typename... P>
using CallableCustomMethodPointer = CallableCustomMethodPointerOf<T, R (T::*)(P...), R, P...>;
template <typename T, typename R, typename... P>
using CallableCustomMethodPointerC = CallableCustomMethodPointerOf<T, R (T::*)(P...) const, R, P...>;

template <typename R, typename... P>
class CallableCustomStaticMethodPointer : public CallableCustomMethodPointerBase {
	// The comparison block: the function's code address.
	struct Data {
		R (*method)
		(P...);
	} data;

	const char *text;

public:
	String get_as_text() const override { return String(text); }
	ObjectID get_object() const override { return ObjectID(); }
	bool is_valid() const override { return true; }
	int get_argument_count(bool &r_is_valid) const override {
		r_is_valid = true;
		return int(sizeof...(P));
	}

	void call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const override {
		method_pointer_call<R, P...>(data.method, p_arguments, p_argcount, r_return_value, r_call_error, std::index_sequence_for<P...>());
	}

	CallableCustomStaticMethodPointer(R (*p_method)(P...), const char *p_text)
	    : text(p_text ? p_text : "static function") {
		memset(static_cast<void *>(&data), 0, sizeof(Data));
		data.method = p_method;
		setup(&data, sizeof(Data));
	}
};

// A Callable of a method on its object, or of a free function; p_text names
// it in the callable's text.
template <typename T, typename R, typename... P>
Callable callable_mp(T *p_instance, R (T::*p_method)(P...), const char *p_text = nullptr) {
	return Callable(memnew((CallableCustomMethodPointer<T, R, P...>)(p_instance, p_method, p_text)));
}

template <typename T, typename R, typename... P>
Callable callable_mp(T *p_instance, R (T::*p_method)(P...) const, const char *p_text = nullptr) {
	return Callable(memnew((CallableCustomMethodPointerC<T, R, P...>)(p_instance, p_method, p_text)));
}

template <typename R, typename... P>
Callable callable_mp_static(R (*p_method)(P...), const char *p_text = nullptr) {
	return Callable(memnew((CallableCustomStaticMethodPointer<R, P...>)(p_method, p_text)));
}
