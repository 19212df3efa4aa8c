#include "platform/windows/api/javascript_bridge.h"

#include "core/object/class_db.h"
#include "core/templates/singleton_slot.h"

JavaScriptBridge *JavaScriptBridge::singleton = nullptr;

JavaScriptBridge::JavaScriptBridge() {
	ERR_FAIL_COND_MSG(!singleton_claim(singleton, this), "JavaScriptBridge singleton already exists.");
}

JavaScriptBridge::~JavaScriptBridge() {
	singleton_clear(singleton, this);
}

Variant JavaScriptBridge::eval(const String &p_js, bool p_use_global_exec_context) {
	(void)p_js;
	(void)p_use_global_exec_context;
	return Variant();
}

Ref<JavaScriptObject> JavaScriptBridge::get_interface(const String &p_interface) {
	(void)p_interface;
	return Ref<JavaScriptObject>();
}

Ref<JavaScriptObject> JavaScriptBridge::create_callback(const Callable &p_callable) {
	(void)p_callable;
	return Ref<JavaScriptObject>();
}

bool JavaScriptBridge::is_js_buffer(Ref<JavaScriptObject> p_js_obj) {
	(void)p_js_obj;
	return false;
}

PackedByteArray JavaScriptBridge::js_buffer_to_packed_byte_array(Ref<JavaScriptObject> p_js_obj) {
	(void)p_js_obj;
	return PackedByteArray();
}

Variant JavaScriptBridge::_create_object_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
	} else if (p_args[0]->get_type() != Variant::STRING && p_args[0]->get_type() != Variant::STRING_NAME) {
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING;
	}
	return Variant(static_cast<Object *>(nullptr));
}

void JavaScriptBridge::download_buffer(const PackedByteArray &p_arr, const String &p_name, const String &p_mime) {
	(void)p_arr;
	(void)p_name;
	(void)p_mime;
}

void JavaScriptBridge::_bind_methods() {
	ClassDB::bind_method(D_METHOD("eval"), &JavaScriptBridge::eval, false);
	ClassDB::bind_method(D_METHOD("get_interface"), &JavaScriptBridge::get_interface);
	ClassDB::bind_method(D_METHOD("create_callback"), &JavaScriptBridge::create_callback);
	ClassDB::bind_method(D_METHOD("is_js_buffer"), &JavaScriptBridge::is_js_buffer);
	ClassDB::bind_method(D_METHOD("js_buffer_to_packed_byte_array"), &JavaScriptBridge::js_buffer_to_packed_byte_array);
	{
		MethodInfo info;
		info.name = "create_object";
		info.arguments.push_back(PropertyInfo(Variant::STRING, "object"));
		ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "create_object", &JavaScriptBridge::_create_object_bind, info);
	}
	ClassDB::bind_method(D_METHOD("download_buffer"), &JavaScriptBridge::download_buffer, String("application/octet-stream"));
	ClassDB::bind_method(D_METHOD("pwa_needs_update"), &JavaScriptBridge::pwa_needs_update);
	ClassDB::bind_method(D_METHOD("pwa_update"), &JavaScriptBridge::pwa_update);
	ClassDB::bind_method(D_METHOD("force_fs_sync"), &JavaScriptBridge::force_fs_sync);
	ClassDB::add_signal(get_class_static(), MethodInfo("pwa_update_available"));
}
