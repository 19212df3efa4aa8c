#pragma once

// MethodBind: one engine method exposed by name, callable with Variants
// (converted leniently, trailing defaults filled in), with Variants of
// exactly the parameter types, or with native pointers. The concrete kinds
// are one class per signature; the owning class is data, and the method
// pointer is stored as bytes next to a typed invoker made per owner, so no
// member pointer is ever cast between classes.

#include "core/core_constants.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/variant/binder_common.h"

#include <cstring>
#include <type_traits>
#include <utility>

// Object pointers of a derived class: the object only when it is one.
template <typename T>
struct MethodArg<T *, std::enable_if_t<std::is_base_of_v<Object, T> && !std::is_same_v<T, Object>>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static _FORCE_INLINE_ T *from_variant(const Variant &p_v) { return Object::cast_to<T>(p_v.get_validated_object()); }
	static _FORCE_INLINE_ T *from_validated(const Variant *p_v) { return static_cast<T *>(MethodArg<Object *>::from_validated(p_v)); }
	static _FORCE_INLINE_ T *from_ptr(const void *p_ptr) { return static_cast<T *>(MethodArg<Object *>::from_ptr(p_ptr)); }
	static _FORCE_INLINE_ void to_validated(Variant *r_v, T *p_value) { MethodArg<Object *>::to_validated(r_v, p_value); }
	static _FORCE_INLINE_ void to_ptr(void *r_ptr, T *p_value) { MethodArg<Object *>::to_ptr(r_ptr, p_value); }
	static _FORCE_INLINE_ Variant to_variant(T *p_value) { return Variant(static_cast<Object *>(p_value)); }
};

// References to counted objects: the object when it is one of class T, else
// a null reference. The pointer-call encoding is the Ref itself, so a result
// written there keeps its object alive.
template <typename T>
struct MethodArg<Ref<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static Ref<T> from_variant(const Variant &p_v) { return Ref<T>(p_v); }
	static Ref<T> from_validated(const Variant *p_v) { return Ref<T>(*p_v); }
	static Ref<T> from_ptr(const void *p_ptr) { return *static_cast<const Ref<T> *>(p_ptr); }
	static void to_validated(Variant *r_v, const Ref<T> &p_value) { *r_v = Variant(p_value); }
	static void to_ptr(void *r_ptr, const Ref<T> &p_value) { *static_cast<Ref<T> *>(r_ptr) = p_value; }
	static Variant to_variant(const Ref<T> &p_value) { return Variant(p_value); }
};

template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
	typedef T Type;
};

// The qualified C++ name of an enum that bound methods describe as an enum
// (null for plain integers); specialised per enum.
template <typename T>
inline const char *method_enum_qualified_name() {
	return nullptr;
}
template <>
inline const char *method_enum_qualified_name<Error>() {
	return "Error";
}
template <>
inline const char *method_enum_qualified_name<Object::ConnectFlags>() {
	return "Object::ConnectFlags";
}

// The description of a parameter or result of declared type T; names are
// never kept.
template <typename T>
PropertyInfo type_property_info() {
	typedef std::remove_cvref_t<T> Bare;
	PropertyInfo info;
	if constexpr (!std::is_void_v<Bare>) {
		info.type = MethodArgOf<T>::VARIANT_TYPE;
		if constexpr (std::is_same_v<Bare, Variant>) {
			info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		} else if constexpr (std::is_same_v<Bare, ObjectID>) {
			info.hint = PROPERTY_HINT_INT_IS_OBJECTID;
		} else if constexpr (std::is_pointer_v<Bare> && std::is_base_of_v<Object, std::remove_pointer_t<Bare>>) {
			info.class_name = StringName(std::remove_pointer_t<Bare>::get_class_static());
		} else if constexpr (IsRef<Bare>::value) {
			info.class_name = StringName(IsRef<Bare>::Type::get_class_static());
		} else if constexpr (std::is_enum_v<Bare>) {
			if (const char *qualified = method_enum_qualified_name<Bare>()) {
				info.class_name = StringName(CoreConstants::enum_stored_name(qualified));
				info.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
			}
		}
	}
	return info;
}

class MethodBind {
	int32_t bind_id = 0;
	uint32_t method_flags = METHOD_FLAGS_DEFAULT;
	StringName name;
	StringName owner_class;
	Vector<Variant> default_args;
	int32_t default_arg_count = 0;
	int32_t argument_count = 0;
	bool static_flag = false;
	bool const_flag = false;
	bool return_flag = false;
	bool raw_object_return_flag = false;
	// [result type, parameter 0, ...], filled once by build_arg_types.
	Variant::Type *arg_type_table = nullptr;

	// Binds are made while classes register, one thread at a time.
	static int32_t bind_counter;

protected:
	void build_arg_types(int p_count);

public:
	// Index -1 is the result.
	virtual Variant::Type argument_type_at(int p_index) const = 0;
	virtual PropertyInfo argument_info_at(int p_index) const = 0;
	// Converts every argument; the trailing defaults fill missing ones.
	virtual Variant call(Object *p_object, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const = 0;
	// Exactly the parameter count, each Variant of its parameter's type; the
	// result Variant already holds the result type.
	virtual void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const = 0;
	virtual void ptrcall(Object *p_object, const void **p_args, void *r_ret) const = 0;
	virtual bool takes_vararg() const { return false; }

	const StringName &get_name() const { return name; }
	void set_name(const StringName &p_name);
	const StringName &get_instance_class() const { return owner_class; }
	void set_owner_class(const StringName &p_class) { owner_class = p_class; }
	int get_method_id() const { return bind_id; }

	void set_default_args(const Vector<Variant> &p_defargs);
	const Vector<Variant> &get_default_args() const { return default_args; }
	int get_default_argument_count() const { return default_arg_count; }
	bool has_default_arg(int p_index) const;
	Variant get_default_arg(int p_index) const;

	int get_argument_count() const { return argument_count; }
	// From the table: no virtual call. -1 is the result.
	Variant::Type get_argument_type(int p_index) const {
		return (p_index >= -1 && p_index < argument_count && arg_type_table) ? arg_type_table[p_index + 1] : Variant::NIL;
	}
	PropertyInfo get_argument_info(int p_argument) const;
	PropertyInfo get_return_value_info() const { return argument_info_at(-1); }

	uint32_t get_flags() const;
	void set_flags(uint32_t p_flags) { method_flags = p_flags; }
	bool is_const() const { return const_flag; }
	bool is_static() const { return static_flag; }
	bool has_return() const { return return_flag; }
	bool is_return_type_raw_object_ptr() const { return raw_object_return_flag; }
	void set_const(bool p_const) { const_flag = p_const; }
	void set_static(bool p_static) { static_flag = p_static; }
	void set_returns(bool p_returns) { return_flag = p_returns; }
	void set_return_type_is_raw_object_ptr(bool p_raw) { raw_object_return_flag = p_raw; }

	// The hash that tells this signature apart from an older one of the same
	// name.
	uint32_t get_compatibility_hash() const;

	MethodBind();
	virtual ~MethodBind();
	MethodBind(const MethodBind &) = delete;
	MethodBind &operator=(const MethodBind &) = delete;
};

// The description the class database gives of a bound method.
MethodInfo method_info_from_bind(const MethodBind *p_bind);

// The fixed-arity kinds: R (void for none) from parameters P, on a const or
// non-const method, or a static function.
template <bool CONST, bool STATIC, typename R, typename... P>
class MethodBindFixed : public MethodBind {
	static constexpr int ARG_COUNT = int(sizeof...(P));

	typedef R (*Invoker)(const void *p_target, Object *p_object, P... p_args);
	Invoker invoker = nullptr;
	// The member or function pointer, copied byte for byte; the invoker
	// knows its real type.
	alignas(void *) unsigned char target[4 * sizeof(void *)];

	const Variant &_select(int p_index, const Variant **p_args, int p_argcount) const {
		return p_index < p_argcount ? *p_args[p_index] : get_default_args()[p_index - (ARG_COUNT - get_default_argument_count())];
	}

	template <size_t... I>
	Variant _call(std::index_sequence<I...>, Object *p_object, const Variant **p_args, int p_argcount) const {
		VN_UNUSED(p_args);
		VN_UNUSED(p_argcount);
		if constexpr (std::is_void_v<R>) {
			invoker(target, p_object, MethodArgOf<P>::from_variant(_select(int(I), p_args, p_argcount))...);
			return Variant();
		} else {
			return MethodArgOf<R>::to_variant(invoker(target, p_object, MethodArgOf<P>::from_variant(_select(int(I), p_args, p_argcount))...));
		}
	}

	template <size_t... I>
	void _validated(std::index_sequence<I...>, Object *p_object, const Variant **p_args, Variant *r_ret) const {
		VN_UNUSED(p_args);
		if constexpr (std::is_void_v<R>) {
			VN_UNUSED(r_ret);
			invoker(target, p_object, MethodArgOf<P>::from_validated(p_args[I])...);
		} else {
			MethodArgOf<R>::to_validated(r_ret, invoker(target, p_object, MethodArgOf<P>::from_validated(p_args[I])...));
		}
	}

	template <size_t... I>
	void _ptr(std::index_sequence<I...>, Object *p_object, const void **p_args, void *r_ret) const {
		VN_UNUSED(p_args);
		if constexpr (std::is_void_v<R>) {
			VN_UNUSED(r_ret);
			invoker(target, p_object, MethodArgOf<P>::from_ptr(p_args[I])...);
		} else {
			MethodArgOf<R>::to_ptr(r_ret, invoker(target, p_object, MethodArgOf<P>::from_ptr(p_args[I])...));
		}
	}

public:
	Variant::Type argument_type_at(int p_index) const override {
		if constexpr (ARG_COUNT > 0) {
			static constexpr Variant::Type types[] = { MethodArgOf<P>::VARIANT_TYPE... };
			if (p_index >= 0 && p_index < ARG_COUNT) {
				return types[p_index];
			}
		}
		if constexpr (std::is_void_v<R>) {
			return Variant::NIL;
		} else {
			return MethodArgOf<R>::VARIANT_TYPE;
		}
	}

	PropertyInfo argument_info_at(int p_index) const override {
		if (p_index < 0 || p_index >= ARG_COUNT) {
			return type_property_info<R>();
		}
		PropertyInfo info;
		int position = 0;
		((position++ == p_index ? (void)(info = type_property_info<P>()) : (void)0), ...);
		return info;
	}

	Variant call(Object *p_object, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const override {
		// Fewer arguments than the defaults can fill would read before the
		// defaults: refused instead.
		if (p_argcount < ARG_COUNT - get_default_argument_count()) {
			r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
			r_error.expected = ARG_COUNT - get_default_argument_count();
			return Variant();
		}
		r_error.error = Callable::CallError::CALL_OK;
		return _call(std::index_sequence_for<P...>{}, p_object, p_args, p_argcount);
	}

	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
		_validated(std::index_sequence_for<P...>{}, p_object, p_args, r_ret);
	}

	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
		_ptr(std::index_sequence_for<P...>{}, p_object, p_args, r_ret);
	}

	// C: the class that declares the method; M: its member (or, for a static
	// kind, function) pointer type.
	template <typename C, typename M>
	static MethodBind *create(M p_method) {
		static_assert(sizeof(M) <= sizeof(target), "member pointer larger than the bind's storage");
		MethodBindFixed *bind = memnew(MethodBindFixed);
		memcpy(bind->target, &p_method, sizeof(M));
		bind->invoker = [](const void *p_target, Object *p_object, P... p_args) -> R {
			M method;
			memcpy(&method, p_target, sizeof(M));
			if constexpr (STATIC) {
				VN_UNUSED(p_object);
				return method(std::forward<P>(p_args)...);
			} else {
				return (static_cast<C *>(p_object)->*method)(std::forward<P>(p_args)...);
			}
		};
		bind->set_const(CONST);
		bind->set_static(STATIC);
		bind->set_returns(!std::is_void_v<R>);
		bind->build_arg_types(ARG_COUNT);
		bind->set_owner_class(StringName(C::get_class_static()));
		return bind;
	}
};

template <typename... P>
using MethodBindT = MethodBindFixed<false, false, void, P...>;
template <typename... P>
using MethodBindTC = MethodBindFixed<true, false, void, P...>;
template <typename R, typename... P>
using MethodBindTR = MethodBindFixed<false, false, R, P...>;
template <typename R, typename... P>
using MethodBindTRC = MethodBindFixed<true, false, R, P...>;
template <typename... P>
using MethodBindTS = MethodBindFixed<false, true, void, P...>;
template <typename R, typename... P>
using MethodBindTRS = MethodBindFixed<false, true, R, P...>;

template <typename C, typename R, typename... P>
MethodBind *create_method_bind(R (C::*p_method)(P...)) {
	return MethodBindFixed<false, false, R, P...>::template create<C>(p_method);
}

template <typename C, typename R, typename... P>
MethodBind *create_method_bind(R (C::*p_method)(P...) const) {
	return MethodBindFixed<true, false, R, P...>::template create<C>(p_method);
}

// A static function of class C.
template <typename C, typename R, typename... P>
MethodBind *create_static_method_bind(R (*p_function)(P...)) {
	return MethodBindFixed<false, true, R, P...>::template create<C>(p_function);
}
