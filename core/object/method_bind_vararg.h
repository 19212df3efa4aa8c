#pragma once

// Bound methods that take any number of arguments: the method gets the
// argument array, the count and the call error as they came and checks
// them itself. Only the dynamic call exists; the validated and pointer
// calls, which need fixed parameter types, refuse.

#include "core/object/method_bind.h"

// Derived: the concrete kind; T: the declaring class; R: the result (void
// for none).
template <typename Derived, typename T, typename R, bool RETURNS>
class MethodBindVarArgBase : public MethodBind {
public:
	typedef R (T::*Method)(const Variant **, int, Callable::CallError &);

protected:
	Method method = nullptr;
	// The declared leading arguments; further ones are described by index.
	MethodInfo method_info;

public:
	Variant::Type argument_type_at(int p_index) const override { return argument_info_at(p_index).type; }

	PropertyInfo argument_info_at(int p_index) const override {
		if (p_index < 0) {
			return type_property_info<R>();
		}
		if (p_index < method_info.arguments.size()) {
			return method_info.arguments[p_index];
		}
		return PropertyInfo(Variant::NIL, "arg_" + String::itos(p_index), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
	}

	// The call error is the method's to set, CALL_OK included.
	Variant call(Object *p_object, const Variant **p_args, int p_argcount, Callable::CallError &r_error) const override {
		T *instance = static_cast<T *>(p_object);
		if constexpr (std::is_void_v<R>) {
			(instance->*method)(p_args, p_argcount, r_error);
			return Variant();
		} else {
			return MethodArgOf<R>::to_variant((instance->*method)(p_args, p_argcount, r_error));
		}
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

	// p_info names the method and describes its leading arguments.
	static MethodBind *create(Method p_method, const MethodInfo &p_info) {
		Derived *bind = memnew(Derived);
		bind->method = p_method;
		bind->method_info = p_info;
		bind->set_returns(RETURNS);
		bind->build_arg_types(int(p_info.arguments.size()));
		bind->set_owner_class(StringName(T::get_class_static()));
		return bind;
	}
};

template <typename T, typename R>
class MethodBindVarArgTR : public MethodBindVarArgBase<MethodBindVarArgTR<T, R>, T, R, true> {};

template <typename T>
class MethodBindVarArgT : public MethodBindVarArgBase<MethodBindVarArgT<T>, T, void, false> {};
