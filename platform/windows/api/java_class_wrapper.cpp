#include "platform/windows/api/java_class_wrapper.h"

#include "core/object/class_db.h"
#include "core/templates/singleton_slot.h"

JavaClassWrapper *JavaClassWrapper::singleton = nullptr;

Variant JavaClass::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	(void)p_method;
	(void)p_args;
	(void)p_argcount;
	(void)r_error;
	return Variant();
}

bool JavaClass::has_java_method(const StringName &p_method) const {
	(void)p_method;
	return false;
}

void JavaClass::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_java_class_name"), &JavaClass::get_java_class_name);
	ClassDB::bind_method(D_METHOD("get_java_method_list"), &JavaClass::get_java_method_list);
	ClassDB::bind_method(D_METHOD("get_java_parent_class"), &JavaClass::get_java_parent_class);
	ClassDB::bind_method(D_METHOD("has_java_method"), &JavaClass::has_java_method);
}

Variant JavaObject::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	(void)p_method;
	(void)p_args;
	(void)p_argcount;
	(void)r_error;
	return Variant();
}

bool JavaObject::has_java_method(const StringName &p_method) const {
	(void)p_method;
	return false;
}

void JavaObject::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_java_class"), &JavaObject::get_java_class);
	ClassDB::bind_method(D_METHOD("has_java_method"), &JavaObject::has_java_method);
}

Variant JNISingleton::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	Variant result = Object::callp(p_method, p_args, p_argcount, r_error);
	if (r_error.error == Callable::CallError::CALL_OK) {
		return result;
	}
	if (!method_table.has(p_method)) {
		return Variant();
	}
	if (target_instance.is_valid()) {
		return target_instance->callp(p_method, p_args, p_argcount, r_error);
	}
	r_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	return Variant();
}

JNISingleton::~JNISingleton() {
	method_table.clear();
	target_instance.unref();
}

void JNISingleton::_bind_methods() {
	ClassDB::bind_method(D_METHOD("has_java_method"), &JNISingleton::has_java_method);
}

JavaClassWrapper::JavaClassWrapper() {
	singleton_set(singleton, this);
}

JavaClassWrapper::~JavaClassWrapper() {
	exception.unref();
	// Cleared only while it is this one, so the pointer never outlives its object.
	singleton_clear(singleton, this);
}

Ref<JavaClass> JavaClassWrapper::wrap(const String &p_class) {
	(void)p_class;
	return Ref<JavaClass>();
}

void JavaClassWrapper::_bind_methods() {
	ClassDB::bind_method(D_METHOD("wrap"), &JavaClassWrapper::wrap);
	ClassDB::bind_method(D_METHOD("get_exception"), &JavaClassWrapper::get_exception);
}
