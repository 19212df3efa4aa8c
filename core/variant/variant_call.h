#pragma once

// The built-in method tables of the Variant types: one record per (type,
// method) with three call forms, and the templates that make a record from
// a C++ function. Each type group registers its methods from its own file
// (variant_call_string.cpp, ...) through bind_builtin_method and friends;
// the call entry points and queries are declared on Variant.

#include "core/object/property_info.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/list.h"
#include "core/variant/binder_common.h"

#include <functional>
#include <utility>

struct BuiltinMethodInfo {
	// General call: converts any arguments, fills missing ones from the
	// defaults. Callers have checked that enough arguments are given.
	typedef void (*Call)(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error);
	typedef Variant::Type (*ArgumentType)(int p_arg);

	Call call = nullptr;
	Variant::ValidatedBuiltInMethod validated_call = nullptr;
	Variant::PTRBuiltInMethod ptrcall = nullptr;
	// Defaults of the trailing parameters, in parameter order.
	Vector<Variant> default_arguments;
	Vector<String> argument_names;
	bool is_const = false;
	bool is_static = false;
	bool has_return_type = false;
	bool is_vararg = false;
	// Nil with has_return_type means "any Variant".
	Variant::Type return_type = Variant::NIL;
	int argument_count = 0;
	ArgumentType get_argument_type = nullptr;

	// Identifies the exact signature (flags, result and argument types).
	uint32_t signature_hash() const;
	MethodInfo to_method_info(const StringName &p_name) const;
};
// Three entries (24), two vectors (16), four flags + two 32-bit words (12,
// padded to 16), the type getter (8): one cache line.
static_assert(sizeof(BuiltinMethodInfo) == 64);

typedef AHashMap<StringName, BuiltinMethodInfo> BuiltinMethodMap;
typedef AHashMap<StringName, Vector<BuiltinMethodInfo>> BuiltinCompatMethodMap;

// The tables, one element per Variant type; null outside registration.
extern BuiltinMethodMap *builtin_method_info;
extern List<StringName> *builtin_method_names;
extern BuiltinCompatMethodMap *builtin_compat_method_info;

// Names a Variant type for the registration checks.
template <Variant::Type p_type>
struct BuiltinType {
	static constexpr Variant::Type get_base_type() { return p_type; }
};

// Adds a method to T's table and name list; the first registration of a
// name stays in force.
template <typename T>
void register_builtin_method(const StringName &name, const BuiltinMethodInfo &p_info) {
	ERR_FAIL_COND(builtin_method_info[T::get_base_type()].has(name));
	builtin_method_info[T::get_base_type()].insert_new(name, p_info);
	builtin_method_names[T::get_base_type()].push_back(name);
}

// Adds an alternative signature of a method T already has; only the lookup
// by signature hash finds it.
template <typename T>
void register_builtin_compat_method(const StringName &name, const BuiltinMethodInfo &p_info) {
	ERR_FAIL_COND(!builtin_method_info[T::get_base_type()].has(name));
	builtin_compat_method_info[T::get_base_type()][name].push_back(p_info);
}

// How the receiver is reached from a base value of type BaseT: the value
// itself, or for a StringName the String of its text (shared, not copied).
template <typename BaseT, typename Receiver>
struct BuiltinReceiver {
	static_assert(std::is_same_v<BaseT, Receiver>);
	static _FORCE_INLINE_ Receiver &from_variant(Variant *p_base) { return VariantInternal::get<Receiver>(*p_base); }
	static _FORCE_INLINE_ Receiver &from_ptr(void *p_base) { return *static_cast<Receiver *>(p_base); }
};

template <>
struct BuiltinReceiver<StringName, String> {
	static _FORCE_INLINE_ String from_variant(Variant *p_base) { return VariantInternal::get<StringName>(*p_base); }
	static _FORCE_INLINE_ String from_ptr(void *p_base) { return *static_cast<const StringName *>(p_base); }
};

// The argument-type getter of a parameter list.
template <typename... A>
struct BuiltinArgumentTypes {
	static Variant::Type get(int p_arg) {
		if constexpr (sizeof...(A) == 0) {
			VN_UNUSED(p_arg);
			return Variant::NIL;
		} else {
			static constexpr Variant::Type types[] = {MethodArgOf<A>::VARIANT_TYPE...};
			return (p_arg >= 0 && p_arg < int(sizeof...(A))) ? types[p_arg] : Variant::NIL;
		}
	}
};

// The three call forms of F, a method with receiver (Receiver non-void) or
// a static one (Receiver void), on base values of type BaseT.
template <auto F, typename BaseT, typename Receiver, typename R, typename... A>
struct BuiltinMethodForms {
	static constexpr int ARG_COUNT = sizeof...(A);

	// Parameter i from argument i, or from the defaults when not given.
	static _FORCE_INLINE_ const Variant &_select(int p_index, const Variant **p_args, int p_argcount, const Vector<Variant> &p_defvals) {
		return p_index < p_argcount ? *p_args[p_index] : p_defvals[p_index - (ARG_COUNT - p_defvals.size())];
	}

	// Calls F on the receiver that p_get_receiver yields (not called for a
	// static F).
	template <typename G, typename... P>
	static _FORCE_INLINE_ decltype(auto) _invoke(const G &p_get_receiver, P &&...p_params) {
		if constexpr (std::is_void_v<Receiver>) {
			return std::invoke(F, std::forward<P>(p_params)...);
		} else {
			decltype(auto) receiver = p_get_receiver();
			return std::invoke(F, receiver, std::forward<P>(p_params)...);
		}
	}

	static _FORCE_INLINE_ auto _on_variant(Variant *p_base) {
		return [p_base]() -> decltype(auto) {
			if constexpr (!std::is_void_v<Receiver>) {
				return BuiltinReceiver<BaseT, Receiver>::from_variant(p_base);
			}
		};
	}
	static _FORCE_INLINE_ auto _on_ptr(void *p_base) {
		return [p_base]() -> decltype(auto) {
			if constexpr (!std::is_void_v<Receiver>) {
				return BuiltinReceiver<BaseT, Receiver>::from_ptr(p_base);
			}
		};
	}

	template <size_t... I>
	static _FORCE_INLINE_ void _call(std::index_sequence<I...>, Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		if constexpr (std::is_void_v<R>) {
			r_ret = Variant();
		}
		r_error.error = Callable::CallError::CALL_OK;
		if constexpr (std::is_void_v<R>) {
			_invoke(_on_variant(p_base), MethodArgOf<A>::from_variant(_select(int(I), p_args, p_argcount, p_defvals))...);
		} else {
			r_ret = MethodArgOf<R>::to_variant(_invoke(_on_variant(p_base), MethodArgOf<A>::from_variant(_select(int(I), p_args, p_argcount, p_defvals))...));
		}
	}

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		_call(std::index_sequence_for<A...>{}, p_base, p_args, p_argcount, r_ret, p_defvals, r_error);
	}

	template <size_t... I>
	static _FORCE_INLINE_ void _validated(std::index_sequence<I...>, Variant *p_base, const Variant **p_args, Variant *r_ret) {
		VN_UNUSED(p_args);
		if constexpr (std::is_void_v<R>) {
			VN_UNUSED(r_ret);
			_invoke(_on_variant(p_base), MethodArgOf<A>::from_validated(p_args[I])...);
		} else {
			MethodArgOf<R>::to_validated(r_ret, _invoke(_on_variant(p_base), MethodArgOf<A>::from_validated(p_args[I])...));
		}
	}

	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
		VN_UNUSED(p_argcount);
		_validated(std::index_sequence_for<A...>{}, p_base, p_args, r_ret);
	}

	template <size_t... I>
	static _FORCE_INLINE_ void _ptr(std::index_sequence<I...>, void *p_base, const void **p_args, void *r_ret) {
		VN_UNUSED(p_args);
		if constexpr (std::is_void_v<R>) {
			VN_UNUSED(r_ret);
			_invoke(_on_ptr(p_base), MethodArgOf<A>::from_ptr(p_args[I])...);
		} else {
			MethodArgOf<R>::to_ptr(r_ret, _invoke(_on_ptr(p_base), MethodArgOf<A>::from_ptr(p_args[I])...));
		}
	}

	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		VN_UNUSED(p_argcount);
		_ptr(std::index_sequence_for<A...>{}, p_base, p_args, r_ret);
	}

	static BuiltinMethodInfo make_info(const Vector<Variant> &p_defaults, bool p_is_const, bool p_is_static) {
		BuiltinMethodInfo info;
		info.call = &call;
		info.validated_call = &validated_call;
		info.ptrcall = &ptrcall;
		info.default_arguments = p_defaults;
		info.is_const = p_is_const;
		info.is_static = p_is_static;
		info.has_return_type = !std::is_void_v<R>;
		info.is_vararg = false;
		info.return_type = MethodArgOf<R>::VARIANT_TYPE;
		info.argument_count = ARG_COUNT;
		info.get_argument_type = &BuiltinArgumentTypes<A...>::get;
		return info;
	}
};

template <auto M, typename BaseT, typename Signature = MethodSignature<decltype(M)>, typename Args = typename Signature::Args>
struct BuiltinMethodBinder;

template <auto M, typename BaseT, typename Signature, typename... A>
struct BuiltinMethodBinder<M, BaseT, Signature, TypeList<A...>> {
	typedef BuiltinMethodForms<M, BaseT, typename Signature::Receiver, typename Signature::Return, A...> Forms;
	static BuiltinMethodInfo make_info(const Vector<Variant> &p_defaults) { return Forms::make_info(p_defaults, Signature::IS_CONST, false); }
};

template <auto F, typename BaseT, typename Signature = StaticSignature<decltype(F)>, typename Args = typename Signature::Args>
struct BuiltinStaticBinder;

template <auto F, typename BaseT, typename Signature, typename... A>
struct BuiltinStaticBinder<F, BaseT, Signature, TypeList<A...>> {
	typedef BuiltinMethodForms<F, BaseT, void, typename Signature::Return, A...> Forms;
	static BuiltinMethodInfo make_info(const Vector<Variant> &p_defaults) { return Forms::make_info(p_defaults, false, true); }
};

// Vararg methods: F is R (*)(BaseT &p_self, const Variant **p_args, int
// p_argcount, Callable::CallError &r_error), R being Variant or void. The
// operation reports its own call errors; one without a result leaves the
// result untouched.
template <auto F, typename BaseT, typename R>
struct BuiltinVarargForms {
	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		VN_UNUSED(p_defvals);
		if constexpr (std::is_void_v<R>) {
			F(VariantInternal::get<BaseT>(*p_base), p_args, p_argcount, r_error);
		} else {
			r_ret = F(VariantInternal::get<BaseT>(*p_base), p_args, p_argcount, r_error);
		}
	}
	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
		Callable::CallError scratch;
		call(p_base, p_args, p_argcount, *r_ret, Vector<Variant>(), scratch);
	}
	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		Vector<const Variant *> pointers;
		pointers.resize(p_argcount);
		for (int i = 0; i < p_argcount; i++) {
			pointers.write[i] = static_cast<const Variant *>(p_args[i]);
		}
		Callable::CallError scratch;
		BaseT &self = *static_cast<BaseT *>(p_base);
		if constexpr (std::is_void_v<R>) {
			VN_UNUSED(r_ret);
			F(self, pointers.ptrw(), p_argcount, scratch);
		} else {
			*static_cast<Variant *>(r_ret) = F(self, pointers.ptrw(), p_argcount, scratch);
		}
	}
	static BuiltinMethodInfo make_info(bool p_is_const) {
		BuiltinMethodInfo info;
		info.call = &call;
		info.validated_call = &validated_call;
		info.ptrcall = &ptrcall;
		info.is_const = p_is_const;
		info.has_return_type = !std::is_void_v<R>;
		info.is_vararg = true;
		info.return_type = Variant::NIL;
		info.argument_count = 0;
		info.get_argument_type = &BuiltinArgumentTypes<>::get;
		return info;
	}
};

// The record of M (member function or free function taking the receiver
// first) called on base values of type BaseT.
template <auto M, typename BaseT = typename MethodSignature<decltype(M)>::Receiver>
BuiltinMethodInfo make_builtin_method_info(const Vector<Variant> &p_defaults = Vector<Variant>()) {
	return BuiltinMethodBinder<M, BaseT>::make_info(p_defaults);
}

template <typename BaseT, auto F>
BuiltinMethodInfo make_builtin_static_method_info(const Vector<Variant> &p_defaults = Vector<Variant>()) {
	return BuiltinStaticBinder<F, BaseT>::make_info(p_defaults);
}

template <auto M, typename BaseT = typename MethodSignature<decltype(M)>::Receiver>
void bind_builtin_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	register_builtin_method<BuiltinType<MethodArg<BaseT>::VARIANT_TYPE>>(StringName(p_name), make_builtin_method_info<M, BaseT>(p_defaults));
}

template <typename BaseT, auto F>
void bind_builtin_static_method(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	register_builtin_method<BuiltinType<MethodArg<BaseT>::VARIANT_TYPE>>(StringName(p_name), make_builtin_static_method_info<BaseT, F>(p_defaults));
}

template <typename BaseT, auto F, typename R = decltype(F(std::declval<BaseT &>(), nullptr, 0, std::declval<Callable::CallError &>()))>
void bind_builtin_vararg_method(const char *p_name, bool p_is_const = true) {
	register_builtin_method<BuiltinType<MethodArg<BaseT>::VARIANT_TYPE>>(StringName(p_name), BuiltinVarargForms<F, BaseT, R>::make_info(p_is_const));
}

// Registration steps of the type groups, in start-up order.
void register_builtin_string_methods();
void register_builtin_vector2_methods();
void register_builtin_rect2_methods();
void register_builtin_vector3_methods();
void register_builtin_vector4_methods();
void register_builtin_plane_quaternion_methods();
void register_builtin_color_methods();
void register_builtin_packed_array_methods();
void register_builtin_constants();

// The constant and enum tables: made before the method tables, freed after.
void create_builtin_constant_tables();
void destroy_builtin_constant_tables();
