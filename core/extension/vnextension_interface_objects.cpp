// The object and reference entries of the function table.

#include "core/extension/vnextension_interface.h"
#include "core/extension/vnextension_interface_entries.h"

#include "core/config/engine.h"
#include "core/object/method_bind.h"
#include "core/object/ref_counted.h"

void vnextension_object_method_bind_call(MethodBind *p_method_bind, Object *p_instance, const Variant **p_args, int64_t p_arg_count, Variant *r_return, VNExtensionCallError *r_error) {
	if (!vnextension_argument_count_fits(p_arg_count, r_error)) {
		memnew_placement(r_return, Variant);
		return;
	}
	Callable::CallError ce;
	memnew_placement(r_return, Variant(p_method_bind->call(p_instance, p_args, int(p_arg_count), ce)));
	vnextension_copy_call_error(ce, r_error);
}

void vnextension_object_method_bind_ptrcall(MethodBind *p_method_bind, Object *p_instance, const void **p_args, void *r_ret) {
	p_method_bind->ptrcall(p_instance, p_args, r_ret);
}

Object *vnextension_global_get_singleton(const StringName *p_name) {
	return Engine::get_singleton()->get_singleton_object(*p_name);
}

void *vnextension_object_get_instance_binding(Object *p_object, void *p_token, const VNExtensionInstanceBindingCallbacks *p_callbacks) {
	return p_object->get_instance_binding(p_token, p_callbacks);
}

void vnextension_object_set_instance_binding(Object *p_object, void *p_token, void *p_binding, const VNExtensionInstanceBindingCallbacks *p_callbacks) {
	p_object->set_instance_binding(p_token, p_binding, p_callbacks);
}

void vnextension_object_free_instance_binding(Object *p_object, void *p_token) {
	p_object->free_instance_binding(p_token);
}

Object *vnextension_object_get_instance_from_id(uint64_t p_id) {
	return ObjectDB::get_instance(ObjectID(p_id));
}

Object *vnextension_ref_get_object(const Ref<RefCounted> *p_ref) {
	return (p_ref == nullptr || p_ref->is_null()) ? nullptr : p_ref->ptr();
}

void vnextension_ref_set_object(Ref<RefCounted> *p_ref, Object *p_object) {
	ERR_FAIL_NULL(p_ref);
	// Referenced before the old object is released, so re-setting the same
	// object through another path never frees it in between.
	*p_ref = Object::cast_to<RefCounted>(p_object);
}
