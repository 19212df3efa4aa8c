#pragma once

// MethodBind: one engine method exposed by name, callable with Variants
// (converted leniently, trailing defaults filled in), with Variants of
// exactly the parameter types, or with native pointers. The concrete kinds
// are one class per signature; the owning class is data.

#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/object/ref_counted.h"
#include "core/variant/typed_array.h"
#include "core/variant/binder_common.h"

#include <atomic>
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

// An object argument a method requires: the object when it is a T, else
// null. Counted classes are found through the object database by id.
template <typename T>
class RequiredParam {
	T *value = nullptr;

public:
	RequiredParam() = default;
	RequiredParam(T *p_value) :
			value(p_value) {}
	T *ptr() const { return value; }
	T *operator->() const { return value; }
	operator T *() const { return value; }
	bool is_null() const { return value == nullptr; }
};

template <typename T>
struct MethodArg<RequiredParam<T>> {
	static constexpr Variant::Type VARIANT_TYPE = Variant::OBJECT;
	static RequiredParam<T> from_variant(const Variant &p_v) { return Object::cast_to<T>(p_v.get_validated_object()); }
	static RequiredParam<T> from_validated(const Variant *p_v) { return Object::cast_to<T>(MethodArg<Object *>::from_validated(p_v)); }
	static RequiredParam<T> from_ptr(const void *p_ptr) { return static_cast<T *>(MethodArg<Object *>::from_ptr(p_ptr)); }
	static void to_validated(Variant *r_v, RequiredParam<T> p_value) { MethodArg<Object *>::to_validated(r_v, p_value.ptr()); }
	static void to_ptr(void *r_ptr, RequiredParam<T> p_value) { MethodArg<Object *>::to_ptr(r_ptr, p_value.ptr()); }
	static Variant to_variant(RequiredParam<T> p_value) { return Variant(static_cast<Object *>(p_value.ptr())); }
};

template <typename T>
struct IsRequiredParam : std::false_type {};
template <typename T>
struct IsRequiredParam<RequiredParam<T>> : std::true_type {
	typedef T Type;
};

template <typename T>
struct IsBitField : std::false_type {};
template <typename E>
struct IsBitField<BitField<E>> : std::true_type {
	typedef E Enum;
};

template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
	typedef T Type;
};

// The description of an enum (or, p_bitfield, a set of its flags) from the
// compiler's spelling of the type: "Q::E" becomes the class name "Q.E".
PropertyInfo enum_property_info(const char *p_pretty_function, bool p_bitfield);
// "A::B::C" -> "B.C"; "Q::E" -> "Q.E"; "E" stays.
String enum_qualified_name_to_info_name(const String &p_qualified);

template <typename E>
const char *enum_type_spelling() {
	// The function's own signature names E fully qualified.
	return __PRETTY_FUNCTION__;
}

// The description of a parameter or result of declared type T; names are
// never kept.
template <typename T>
PropertyInfo type_property_info() {
	typedef std::remove_cvref_t<T> Bare;
	if constexpr (std::is_enum_v<Bare>) {
		return enum_property_info(enum_type_spelling<Bare>(), false);
	} else if constexpr (IsBitField<Bare>::value) {
		return enum_property_info(enum_type_spelling<typename IsBitField<Bare>::Enum>(), true);
	} else {
		PropertyInfo info;
		if constexpr (!std::is_void_v<Bare>) {
			info.type = MethodArgOf<T>::VARIANT_TYPE;
			if constexpr (std::is_same_v<Bare, Variant>) {
				info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
			} else if constexpr (std::is_same_v<Bare, ObjectID>) {
				info.hint = PROPERTY_HINT_INT_IS_OBJECTID;
			} else if constexpr (std::is_pointer_v<Bare> && std::is_base_of_v<Object, std::remove_pointer_t<Bare>>) {
				info.class_name = std::remove_pointer_t<Bare>::get_type_record_static()->name;
			} else if constexpr (IsRef<Bare>::value) {
				info.hint = PROPERTY_HINT_RESOURCE_TYPE;
				info.class_name = IsRef<Bare>::Type::get_type_record_static()->name;
				info.hint_string = info.class_name;
			} else if constexpr (IsRequiredParam<Bare>::value) {
				typedef typename IsRequiredParam<Bare>::Type Required;
				info.class_name = Required::get_type_record_static()->name;
				if constexpr (std::is_base_of_v<RefCounted, Required>) {
					info.hint = PROPERTY_HINT_RESOURCE_TYPE;
					info.hint_string = info.class_name;
				}
			} else if constexpr (IsTypedArray<Bare>::value) {
				info.hint = PROPERTY_HINT_ARRAY_TYPE;
				info.hint_string = Variant::get_type_name(IsTypedArray<Bare>::ELEMENT_TYPE);
			} else if constexpr (requires { MethodArg<Bare>::POINTER_TYPE_NAME; }) {
				// A native pointer travels as an integer; the hint names its type.
				info.hint = PROPERTY_HINT_INT_IS_POINTER;
				info.hint_string = MethodArg<Bare>::POINTER_TYPE_NAME;
			}
		}
		return info;
	}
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

	// Atomic so that a bind made off the main thread cannot share an id.
	static std::atomic<int32_t> bind_counter;

protected:
	void build_arg_types(int p_count);
	void generate_argument_types(int p_count) { build_arg_types(p_count); }

	// The shared part of every fixed-arity Variant call, kept out of the
	// per-signature code: refuses a call that the defaults cannot complete
	// (it would read before them), else marks the call OK.
	bool _call_prologue(int p_param_count, int p_argcount, Callable::CallError &r_error) const;
	// Argument p_index of a call: the caller's, else its trailing default.
	const Variant &_arg_or_default(int p_param_count, int p_index, const Variant **p_args, int p_argcount) const {
		return p_index < p_argcount ? *p_args[p_index] : default_args[p_index - (p_param_count - default_arg_count)];
	}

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
	bool is_vararg() const { return takes_vararg(); }

	const StringName &get_name() const { return name; }
	void set_name(const StringName &p_name);
	// The declaring class; "instance class" and "owner class" name the same
	// field.
	const StringName &get_instance_class() const { return owner_class; }
	const StringName &get_owner_class() const { return owner_class; }
	void set_owner_class(const StringName &p_class) { owner_class = p_class; }
	void set_instance_class(const StringName &p_class) { owner_class = p_class; }
	int get_method_id() const { return bind_id; }
	int get_bind_id() const { return bind_id; }

	void set_default_args(const Vector<Variant> &p_defargs);
	void set_default_arguments(const Vector<Variant> &p_defargs) { set_default_args(p_defargs); }
	const Vector<Variant> &get_default_args() const { return default_args; }
	const Vector<Variant> &get_default_arguments() const { return default_args; }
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
	PropertyInfo get_return_info() const { return argument_info_at(-1); }

	uint32_t get_flags() const;
	void set_flags(uint32_t p_flags) { method_flags = p_flags; }
	uint32_t get_hint_flags() const { return method_flags; }
	void set_hint_flags(uint32_t p_flags) { method_flags = p_flags; }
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
	uint32_t get_hash() const { return get_compatibility_hash(); }

	MethodBind();
	virtual ~MethodBind();
	MethodBind(const MethodBind &) = delete;
	MethodBind &operator=(const MethodBind &) = delete;
};

// The description the class database gives of a bound method.
MethodInfo method_info_from_bind(const MethodBind *p_bind);

// The fixed-arity kinds: R (void for none) from parameters P, on a const or
// non-const method, or a static function. One class per signature serves
// every owning class: the member pointer is held as a member of Object
// (static_cast up the hierarchy is well defined and keeps the member), and
// the owner is data. So a class's registration makes no code of its own
// beyond the call to create(), and the commonest signatures are compiled
// once (method_bind_common.h).
template <bool CONST, bool STATIC, typename R, typename... P>
class MethodBindFixed : public MethodBind {
	static constexpr int ARG_COUNT = int(sizeof...(P));

public:
	typedef std::conditional_t<STATIC, R (*)(P...), std::conditional_t<CONST, R (Object::*)(P...) const, R (Object::*)(P...)>> Target;

private:
	Target target = nullptr;

	template <typename... A>
	_FORCE_INLINE_ R _invoke(Object *p_object, A &&...p_args) const {
		if constexpr (STATIC) {
			VN_UNUSED(p_object);
			return target(std::forward<A>(p_args)...);
		} else {
			return (p_object->*target)(std::forward<A>(p_args)...);
		}
	}

	template <size_t... I>
	Variant _call(std::index_sequence<I...>, Object *p_object, const Variant **p_args, int p_argcount) const {
		VN_UNUSED(p_args);
		VN_UNUSED(p_argcount);
		if constexpr (std::is_void_v<R>) {
			_invoke(p_object, MethodArgOf<P>::from_variant(_arg_or_default(ARG_COUNT, int(I), p_args, p_argcount))...);
			return Variant();
		} else {
			return MethodArgOf<R>::to_variant(_invoke(p_object, MethodArgOf<P>::from_variant(_arg_or_default(ARG_COUNT, int(I), p_args, p_argcount))...));
		}
	}

	template <size_t... I>
	void _validated(std::index_sequence<I...>, Object *p_object, const Variant **p_args, Variant *r_ret) const {
		VN_UNUSED(p_args);
		if constexpr (std::is_void_v<R>) {
			VN_UNUSED(r_ret);
			_invoke(p_object, MethodArgOf<P>::from_validated(p_args[I])...);
		} else {
			MethodArgOf<R>::to_validated(r_ret, _invoke(p_object, MethodArgOf<P>::from_validated(p_args[I])...));
		}
	}

	template <size_t... I>
	void _ptr(std::index_sequence<I...>, Object *p_object, const void **p_args, void *r_ret) const {
		VN_UNUSED(p_args);
		if constexpr (std::is_void_v<R>) {
			VN_UNUSED(r_ret);
			_invoke(p_object, MethodArgOf<P>::from_ptr(p_args[I])...);
		} else {
			MethodArgOf<R>::to_ptr(r_ret, _invoke(p_object, MethodArgOf<P>::from_ptr(p_args[I])...));
		}
	}

public:
	Variant::Type argument_type_at(int p_index) const override;
	PropertyInfo argument_info_at(int p_index) const override;
	Variant call(Object *p_object, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const override;
	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override;
	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override;

	// A new bind of p_target, declared by the class p_owner names.
	static MethodBind *create(Target p_target, const StringName &p_owner);
};

template <bool CONST, bool STATIC, typename R, typename... P>
Variant::Type MethodBindFixed<CONST, STATIC, R, P...>::argument_type_at(int p_index) const {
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

template <bool CONST, bool STATIC, typename R, typename... P>
PropertyInfo MethodBindFixed<CONST, STATIC, R, P...>::argument_info_at(int p_index) const {
	if (p_index < 0 || p_index >= ARG_COUNT) {
		return type_property_info<R>();
	}
	PropertyInfo info;
	int position = 0;
	((position++ == p_index ? (void)(info = type_property_info<P>()) : (void)0), ...);
	return info;
}

template <bool CONST, bool STATIC, typename R, typename... P>
Variant MethodBindFixed<CONST, STATIC, R, P...>::call(Object *p_object, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const {
	if (!_call_prologue(ARG_COUNT, p_argcount, r_error)) {
		return Variant();
	}
	return _call(std::index_sequence_for<P...>{}, p_object, p_args, p_argcount);
}

template <bool CONST, bool STATIC, typename R, typename... P>
void MethodBindFixed<CONST, STATIC, R, P...>::validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const {
	_validated(std::index_sequence_for<P...>{}, p_object, p_args, r_ret);
}

template <bool CONST, bool STATIC, typename R, typename... P>
void MethodBindFixed<CONST, STATIC, R, P...>::ptrcall(Object *p_object, const void **p_args, void *r_ret) const {
	_ptr(std::index_sequence_for<P...>{}, p_object, p_args, r_ret);
}

template <bool CONST, bool STATIC, typename R, typename... P>
MethodBind *MethodBindFixed<CONST, STATIC, R, P...>::create(Target p_target, const StringName &p_owner) {
	MethodBindFixed *bind = memnew(MethodBindFixed);
	bind->target = p_target;
	bind->set_const(CONST);
	bind->set_static(STATIC);
	bind->set_returns(!std::is_void_v<R>);
	bind->build_arg_types(ARG_COUNT);
	bind->set_owner_class(p_owner);
	return bind;
}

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
	typedef MethodBindFixed<false, false, R, P...> Bind;
	return Bind::create(static_cast<typename Bind::Target>(p_method), C::get_type_record_static()->name);
}

template <typename C, typename R, typename... P>
MethodBind *create_method_bind(R (C::*p_method)(P...) const) {
	typedef MethodBindFixed<true, false, R, P...> Bind;
	return Bind::create(static_cast<typename Bind::Target>(p_method), C::get_type_record_static()->name);
}

// A static function of class C.
template <typename C, typename R, typename... P>
MethodBind *create_static_method_bind(R (*p_function)(P...)) {
	return MethodBindFixed<false, true, R, P...>::create(p_function, C::get_type_record_static()->name);
}

// An undeclared extra argument of a vararg bind: any Variant, named by its
// position.
PropertyInfo vararg_extra_argument_info(int p_index);

// The vararg kinds: the method takes the argument array as it comes and
// reports its own call errors. The declared arguments are descriptions only.
template <typename Derived, typename C, typename R, bool RETURNS>
class MethodBindVarArgBase : public MethodBind {
protected:
	typedef R (C::*Method)(const Variant **, int, Callable::CallError &);
	Method method = nullptr;
	MethodInfo method_info;

public:
	Variant::Type argument_type_at(int p_index) const override { return argument_info_at(p_index).type; }
	PropertyInfo argument_info_at(int p_index) const override {
		if (p_index < 0) {
			if constexpr (RETURNS) {
				return type_property_info<R>();
			} else {
				return PropertyInfo();
			}
		}
		if (p_index < method_info.arguments.size()) {
			return method_info.arguments[p_index];
		}
		return vararg_extra_argument_info(p_index);
	}
	void validated_call(Object *p_object, const Variant **p_args, Variant *r_ret) const override {
		VN_UNUSED(p_object);
		VN_UNUSED(p_args);
		VN_UNUSED(r_ret);
		ERR_FAIL_MSG("Validated call can't be used with vararg methods. This is a bug.");
	}
	void ptrcall(Object *p_object, const void **p_args, void *r_ret) const override {
		VN_UNUSED(p_object);
		VN_UNUSED(p_args);
		VN_UNUSED(r_ret);
		ERR_FAIL_MSG("ptrcall can't be used with vararg methods. This is a bug.");
	}
	bool takes_vararg() const override { return true; }
	virtual bool vararg_const_flag() const { return false; }

	// p_info declares the fixed arguments (and, for a void method, whether a
	// Nil result stands for any Variant).
	static MethodBind *create(Method p_method, const MethodInfo &p_info, bool p_return_nil_is_variant = false) {
		Derived *bind = memnew(Derived);
		bind->method = p_method;
		bind->method_info = p_info;
		if constexpr (!RETURNS) {
			if (p_return_nil_is_variant) {
				bind->method_info.return_val.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
			}
		}
		bind->set_returns(RETURNS);
		bind->build_arg_types(int(p_info.arguments.size()));
		bind->set_owner_class(C::get_type_record_static()->name);
		return bind;
	}
};

template <typename C>
class MethodBindVarArgT : public MethodBindVarArgBase<MethodBindVarArgT<C>, C, void, false> {
	typedef MethodBindVarArgBase<MethodBindVarArgT<C>, C, void, false> Base;

public:
	Variant call(Object *p_object, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const override {
		(static_cast<C *>(p_object)->*Base::method)(p_args, p_argcount, r_error);
		return Variant();
	}
};

template <typename C, typename R>
class MethodBindVarArgTR : public MethodBindVarArgBase<MethodBindVarArgTR<C, R>, C, R, true> {
	typedef MethodBindVarArgBase<MethodBindVarArgTR<C, R>, C, R, true> Base;

public:
	Variant call(Object *p_object, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const override {
		return MethodArgOf<R>::to_variant((static_cast<C *>(p_object)->*Base::method)(p_args, p_argcount, r_error));
	}
};

template <typename C, typename R>
MethodBind *create_vararg_method_bind(R (C::*p_method)(const Variant **, int, Callable::CallError &), const MethodInfo &p_info, bool p_return_nil_is_variant) {
	if constexpr (std::is_void_v<R>) {
		return MethodBindVarArgT<C>::create(p_method, p_info, p_return_nil_is_variant);
	} else {
		return MethodBindVarArgTR<C, R>::create(p_method, p_info, p_return_nil_is_variant);
	}
}

#include "core/object/method_bind_common.h"
