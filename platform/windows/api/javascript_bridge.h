#pragma once

// The script-facing classes that reach a JavaScript host on the web platform.
// Here there is no host: queries answer null or false and actions do nothing
// or return ERR_UNAVAILABLE.

#include "core/object/ref_counted.h"

class JavaScriptObject : public RefCounted {
	VNCLASS(JavaScriptObject, RefCounted);
};

class JavaScriptBridge : public Object {
	VNCLASS(JavaScriptBridge, Object);

	static JavaScriptBridge *singleton;

protected:
	static void _bind_methods();

public:
	static JavaScriptBridge *get_singleton() { return singleton; }

	Variant eval(const String &p_js, bool p_use_global_exec_context = false);
	Ref<JavaScriptObject> get_interface(const String &p_interface);
	Ref<JavaScriptObject> create_callback(const Callable &p_callable);
	bool is_js_buffer(Ref<JavaScriptObject> p_js_obj);
	PackedByteArray js_buffer_to_packed_byte_array(Ref<JavaScriptObject> p_js_obj);
	Variant _create_object_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	void download_buffer(const PackedByteArray &p_arr, const String &p_name, const String &p_mime = "application/octet-stream");
	bool pwa_needs_update() const { return false; }
	Error pwa_update() { return ERR_UNAVAILABLE; }
	void force_fs_sync() {}

	JavaScriptBridge();
	~JavaScriptBridge() override;
};
