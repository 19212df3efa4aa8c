#include "modules/vnscript/vnscript_native_class.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"

VNScriptNativeClass::VNScriptNativeClass(const StringName &p_name)
    : name(p_name) {
}

void VNScriptNativeClass::_bind_methods() {
	ClassDB::bind_method(D_METHOD("new"), &VNScriptNativeClass::_new);
}

bool VNScriptNativeClass::_get(const StringName &p_name, Variant &r_ret) const {
	bool ok = false;
	const int64_t value = ClassDB::get_integer_constant(name, p_name, &ok);
	if (ok) {
		r_ret = value;
		return true;
	}
	MethodBind *method = ClassDB::get_method(name, p_name);
	if (method != nullptr && method->is_static()) {
		r_ret = Callable(const_cast<VNScriptNativeClass *>(this), p_name);
		return true;
	}
	return false;
}

Variant VNScriptNativeClass::_new() {
	Object *o = ClassDB::instantiate(name);
	ERR_FAIL_NULL_V_MSG(o, Variant(), "Class type: '" + String(name) + "' is not instantiable.");
	RefCounted *ref = Object::cast_to<RefCounted>(o);
	if (ref != nullptr) {
		// The Variant holds the reference; the object goes with the last one.
		return Variant(static_cast<const Object *>(ref));
	}
	return Variant(o);
}

Variant VNScriptNativeClass::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_method == StringName("new")) {
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}
	MethodBind *method = ClassDB::get_method(name, p_method);
	if (method != nullptr && method->is_static()) {
		return method->call(nullptr, p_args, p_argcount, r_error);
	}
	r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	return Variant();
}
