#pragma once

// The table of Variant constructors and the families that generate them.
// Each constructor has a general form (any admissible Variants, converted,
// with a call error), a validated form (exact types), a pointer form (raw
// values into raw storage) and an argument-type query. Rows are addressed
// by (type, index); the order of registration is part of the interface.

#include "core/string/vformat.h"
#include "core/variant/variant_internal.h"

#include <type_traits>
#include <utility>

typedef void (*VariantConstructFunc)(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error);
typedef Variant::Type (*VariantArgumentTypeFunc)(int p_argument);

void variant_add_constructor_record(Variant::Type p_type, VariantConstructFunc p_construct, Variant::ValidatedConstructor p_validated, Variant::PTRConstructor p_ptr, VariantArgumentTypeFunc p_argument_type, int p_argument_count, const Vector<String> &p_arg_names);

// Registers one constructor; a names list of the wrong size is refused.
template <typename T>
void add_constructor(const Vector<String> &arg_names) {
	ERR_FAIL_COND_MSG(arg_names.size() != T::get_argument_count(), vformat("Argument names size mismatch for '%s'.", Variant::get_type_name(T::get_base_type())));
	variant_add_constructor_record(T::get_base_type(), T::construct, T::validated_construct, T::ptr_construct, T::get_argument_type, T::get_argument_count(), arg_names);
}

// Fills the table once at start-up; it stays for the whole run.
void register_constructors();

_FORCE_INLINE_ void variant_invalid_argument(Callable::CallError &r_error, int p_argument, Variant::Type p_expected) {
	r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
}

// The declared type of argument p_argument of P..., Nil past the last.
template <typename... P>
Variant::Type variant_argument_type(int p_argument) {
	static constexpr Variant::Type types[] = {VariantArg<std::remove_cvref_t<P>>::TYPE..., Variant::NIL};
	return p_argument >= 0 && p_argument < int(sizeof...(P)) ? types[p_argument] : Variant::NIL;
}

// The converting family: a row is a builder function R(P...). The general
// form converts each argument to its declared type, the validated form reads
// the payloads, the pointer form the raw values; the value is built before
// the result is touched, so the result may be one of the arguments.
template <auto F>
struct VariantConstructor;

template <typename R, typename... P, R (*F)(P...)>
struct VariantConstructor<F> {
	template <typename A>
	using Arg = VariantArg<std::remove_cvref_t<A>>;
	typedef std::index_sequence_for<P...> Indices;

	template <size_t... I>
	static _FORCE_INLINE_ R build_converted(const Variant **p_args, std::index_sequence<I...>) {
		return F(Arg<P>::convert(*p_args[I])...);
	}
	template <size_t... I>
	static _FORCE_INLINE_ R build_validated(const Variant **p_args, std::index_sequence<I...>) {
		return F(Arg<P>::validated(*p_args[I])...);
	}
	template <size_t... I>
	static _FORCE_INLINE_ R build_raw(const void **p_args, std::index_sequence<I...>) {
		return F(Arg<P>::from_ptr(p_args[I])...);
	}

	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		VariantArg<R>::store(&r_ret, build_converted(p_args, Indices()));
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		VariantArg<R>::store(r_ret, build_validated(p_args, Indices()));
	}
	static void ptr_construct(void *r_ret, const void **p_args) {
		new (r_ret) R(build_raw(p_args, Indices()));
	}
	static constexpr int get_argument_count() { return int(sizeof...(P)); }
	static Variant::Type get_argument_type(int p_argument) { return variant_argument_type<P...>(p_argument); }
	static Variant::Type get_base_type() { return VariantArg<R>::TYPE; }
};

template <typename T>
T variant_construct_default() {
	return T();
}
template <typename T>
T variant_construct_copy(T p_from) {
	return p_from;
}

// Row registration, type by type in table order (variant_construct_rows*).
void register_scalar_and_vector_constructors(); // Nil ... Quaternion
void register_value_and_handle_constructors();  // AABB ... Signal
void register_container_constructors();         // Dictionary, Array, packed arrays

// Registers constructor C with its argument names; the count is checked at
// compile time here and again at run time by add_constructor.
template <typename C, size_t N>
void variant_register(const char *const (&p_names)[N]) {
	static_assert(int(N) == C::get_argument_count(), "one name per argument");
	Vector<String> names;
	for (size_t i = 0; i < N; i++) {
		String name;
		name.append_latin1(p_names[i], String::Size(strlen(p_names[i])));
		names.push_back(name);
	}
	add_constructor<C>(names);
}
template <typename C>
void variant_register() {
	static_assert(C::get_argument_count() == 0, "one name per argument");
	add_constructor<C>(Vector<String>());
}

// The no-argument row of T.
template <typename T>
void variant_register_default() {
	variant_register<VariantConstructor<&variant_construct_default<T>>>();
}
// The copy row of T: the general form converts any admissible value.
template <typename T>
void variant_register_copy() {
	variant_register<VariantConstructor<&variant_construct_copy<T>>>({"from"});
}
