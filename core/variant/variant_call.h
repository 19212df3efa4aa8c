#pragma once

// The built-in method tables of the Variant types: one record per (type,
// method) with three call forms, and the templates that make a record from
// a C++ function. Each type group registers its methods from its own file
// (variant_call_string.cpp, ...) through bind_builtin_method and friends;
// the call entry points and queries are declared on Variant.

#include "core/object/property_info.h"
#include "core/templates/a_hash_map.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"
#include "core/variant/binder_common.h"

#include <utility>

struct BuiltinMethodInfo {
	// General call: converts any arguments, fills missing ones from the
	// defaults; a parameter left with neither is refused with
	// CALL_ERROR_TOO_FEW_ARGUMENTS (vararg methods count for themselves).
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

// A record from its parts; out of line, so that each method's registration
// is only the call.
BuiltinMethodInfo make_builtin_method_record(BuiltinMethodInfo::Call p_call, Variant::ValidatedBuiltInMethod p_validated, Variant::PTRBuiltInMethod p_ptrcall, const Vector<Variant> &p_defaults, bool p_is_const, bool p_is_static, bool p_has_return, Variant::Type p_return_type, int p_argument_count, BuiltinMethodInfo::ArgumentType p_argument_type);

// What every method of one C++ signature shares: reaching the receiver and
// the arguments, and the general call, which takes the method as a runtime
// pointer so that one copy serves all methods of that signature. FType is
// a member function pointer, or a function pointer taking the receiver
// first (Receiver non-void) or no receiver (Receiver void, static).
template <typename FType, typename BaseT, typename Receiver, typename R, typename... A>
struct BuiltinSignature {
	static constexpr int ARG_COUNT = sizeof...(A);

	// Parameter i from argument i, or from the defaults when not given.
	static _FORCE_INLINE_ const Variant &_select(int p_index, const Variant **p_args, int p_argcount, const Vector<Variant> &p_defvals) {
		return p_index < p_argcount ? *p_args[p_index] : p_defvals[p_index - (ARG_COUNT - p_defvals.size())];
	}

	// The receiver of a call on a base Variant or a raw base value; nothing
	// for a static method.
	static _FORCE_INLINE_ decltype(auto) on_variant(Variant *p_base) {
		if constexpr (std::is_void_v<Receiver>) {
			VN_UNUSED(p_base);
			return nullptr;
		} else {
			return BuiltinReceiver<BaseT, Receiver>::from_variant(p_base);
		}
	}
	static _FORCE_INLINE_ decltype(auto) on_ptr(void *p_base) {
		if constexpr (std::is_void_v<Receiver>) {
			VN_UNUSED(p_base);
			return nullptr;
		} else {
			return BuiltinReceiver<BaseT, Receiver>::from_ptr(p_base);
		}
	}

	// Calls p_f. Written out rather than through std::invoke: no helper
	// functions per method in unoptimised builds.
	template <typename Rec, typename... P>
	static _FORCE_INLINE_ decltype(auto) apply(FType p_f, Rec &&p_receiver, P &&...p_params) {
		if constexpr (std::is_void_v<Receiver>) {
			VN_UNUSED(p_receiver);
			return p_f(static_cast<P &&>(p_params)...);
		} else if constexpr (std::is_member_function_pointer_v<FType>) {
			return (p_receiver.*p_f)(static_cast<P &&>(p_params)...);
		} else {
			return p_f(p_receiver, static_cast<P &&>(p_params)...);
		}
	}

	template <size_t... I>
	static _FORCE_INLINE_ void _call(std::index_sequence<I...>, FType p_f, Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		if constexpr (std::is_void_v<R>) {
			r_ret = Variant();
		}
		r_error.error = Callable::CallError::CALL_OK;
		if constexpr (std::is_void_v<R>) {
			apply(p_f, on_variant(p_base), MethodArgOf<A>::from_variant(_select(int(I), p_args, p_argcount, p_defvals))...);
		} else {
			MethodArgOf<R>::to_result(r_ret, apply(p_f, on_variant(p_base), MethodArgOf<A>::from_variant(_select(int(I), p_args, p_argcount, p_defvals))...));
		}
	}

	static _NO_INLINE_ void call(FType p_f, Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		// A parameter with neither argument nor default would be read from
		// before the defaults; refused, leaving the base and result alone.
		if (unlikely(p_argcount < ARG_COUNT) && p_argcount + int(p_defvals.size()) < ARG_COUNT) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = ARG_COUNT;
			return;
		}
		_call(std::index_sequence_for<A...>{}, p_f, p_base, p_args, p_argcount, r_ret, p_defvals, r_error);
	}
};

// The three call forms of F on base values of type BaseT. The general call
// forwards to its signature's shared routine; the validated and pointer
// calls, which callers that know the types use in hot code, run F inline.
template <auto F, typename BaseT, typename Receiver, typename R, typename... A>
struct BuiltinMethodForms {
	typedef BuiltinSignature<decltype(F), BaseT, Receiver, R, A...> Sig;

	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		Sig::call(F, p_base, p_args, p_argcount, r_ret, p_defvals, r_error);
	}

	template <size_t... I>
	static _FORCE_INLINE_ void _validated(std::index_sequence<I...>, Variant *p_base, const Variant **p_args, Variant *r_ret) {
		VN_UNUSED(p_args);
		if constexpr (std::is_void_v<R>) {
			VN_UNUSED(r_ret);
			Sig::apply(F, Sig::on_variant(p_base), MethodArgOf<A>::from_validated(p_args[I])...);
		} else {
			MethodArgOf<R>::to_validated(r_ret, Sig::apply(F, Sig::on_variant(p_base), MethodArgOf<A>::from_validated(p_args[I])...));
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
			Sig::apply(F, Sig::on_ptr(p_base), MethodArgOf<A>::from_ptr(p_args[I])...);
		} else {
			MethodArgOf<R>::to_ptr(r_ret, Sig::apply(F, Sig::on_ptr(p_base), MethodArgOf<A>::from_ptr(p_args[I])...));
		}
	}

	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		VN_UNUSED(p_argcount);
		_ptr(std::index_sequence_for<A...>{}, p_base, p_args, r_ret);
	}

	static BuiltinMethodInfo make_info(const Vector<Variant> &p_defaults, bool p_is_const, bool p_is_static) {
		return make_builtin_method_record(&call, &validated_call, &ptrcall, p_defaults, p_is_const, p_is_static, !std::is_void_v<R>, MethodArgOf<R>::VARIANT_TYPE, Sig::ARG_COUNT, &BuiltinArgumentTypes<A...>::get);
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

// The arguments of a vararg pointer call, copied into Variants of their own
// (with their pointer list) so the operation cannot see them change or go
// away while it runs. Out of line: one copy loop for every vararg method.
class BuiltinVarargArguments {
	LocalVector<Variant> values;
	LocalVector<const Variant *> pointers;

public:
	BuiltinVarargArguments(const void **p_args, int p_argcount);
	~BuiltinVarargArguments();
	const Variant **ptr() { return pointers.ptr(); }
};

// Vararg methods: F is R (*)(BaseT &p_self, const Variant **p_args, int
// p_argcount, Callable::CallError &r_error), R being Variant, Callable or
// void. No defaults and no conversion: the arguments reach F as given. The
// operation reports its own call errors; one without a result leaves the
// result untouched.
template <auto F, typename BaseT, typename R>
struct BuiltinVarargForms {
	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		VN_UNUSED(p_defvals);
		if constexpr (std::is_void_v<R>) {
			F(VariantInternal::get<BaseT>(*p_base), p_args, p_argcount, r_error);
		} else if constexpr (std::is_same_v<R, Variant>) {
			r_ret = F(VariantInternal::get<BaseT>(*p_base), p_args, p_argcount, r_error);
		} else {
			MethodArg<R>::to_result(r_ret, F(VariantInternal::get<BaseT>(*p_base), p_args, p_argcount, r_error));
		}
	}
	// The call error stays here.
	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
		Callable::CallError scratch;
		if constexpr (std::is_void_v<R>) {
			VN_UNUSED(r_ret);
			F(VariantInternal::get<BaseT>(*p_base), p_args, p_argcount, scratch);
		} else {
			MethodArg<R>::to_validated(r_ret, F(VariantInternal::get<BaseT>(*p_base), p_args, p_argcount, scratch));
		}
	}
	// Runs on copies of the receiver and of the arguments (each a Variant).
	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		BuiltinVarargArguments args(p_args, p_argcount);
		BaseT self = *static_cast<BaseT *>(p_base);
		Callable::CallError scratch;
		if constexpr (std::is_void_v<R>) {
			VN_UNUSED(r_ret);
			F(self, args.ptr(), p_argcount, scratch);
		} else {
			MethodArg<R>::to_ptr(r_ret, F(self, args.ptr(), p_argcount, scratch));
		}
	}
};

// How a vararg method is described beyond its entry points: the fixed
// leading arguments (their count, types and names) and constness.
struct BuiltinVarargShape {
	bool is_const = true;
	int argument_count = 0;
	BuiltinMethodInfo::ArgumentType argument_type = &BuiltinArgumentTypes<>::get;
	Vector<String> argument_names;
};

BuiltinMethodInfo make_builtin_vararg_info(BuiltinMethodInfo::Call p_call, Variant::ValidatedBuiltInMethod p_validated, Variant::PTRBuiltInMethod p_ptrcall, bool p_has_return, Variant::Type p_return_type, const BuiltinVarargShape &p_shape);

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
void bind_builtin_vararg_method(const char *p_name, const BuiltinVarargShape &p_shape = BuiltinVarargShape()) {
	typedef BuiltinVarargForms<F, BaseT, R> Forms;
	register_builtin_method<BuiltinType<MethodArg<BaseT>::VARIANT_TYPE>>(StringName(p_name), make_builtin_vararg_info(&Forms::call, &Forms::validated_call, &Forms::ptrcall, !std::is_void_v<R>, MethodArg<R>::VARIANT_TYPE, p_shape));
}

// Registration steps of the type groups, in start-up order.
void register_builtin_string_methods();
void register_builtin_vector2_methods();
void register_builtin_rect2_methods();
void register_builtin_vector3_methods();
void register_builtin_vector4_methods();
void register_builtin_plane_quaternion_methods();
void register_builtin_color_methods();
void register_builtin_handle_methods();
// Transform2D and Basis, then (from a second unit) AABB, Transform3D and
// Projection.
void register_builtin_transform_methods();
void register_builtin_aabb_transform3d_projection_methods();
void register_builtin_dictionary_methods();
void register_builtin_array_methods();
void register_builtin_packed_byte_array_methods();
void register_builtin_packed_array_methods();
void register_builtin_constants();

// The constant and enum tables: made before the method tables, freed after.
void create_builtin_constant_tables();
void destroy_builtin_constant_tables();
