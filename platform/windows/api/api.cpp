#include "platform/windows/api/api.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "platform/windows/api/java_class_wrapper.h"
#include "platform/windows/api/javascript_bridge.h"

namespace {
JavaClassWrapper *java_class_wrapper = nullptr;
JavaScriptBridge *javascript_bridge = nullptr;
} // namespace

void register_java_bridge_api() {
	java_class_wrapper = memnew(JavaClassWrapper);
	ClassDB::register_class<JNISingleton>();
	ClassDB::register_class<JavaClass>();
	ClassDB::register_class<JavaObject>();
	ClassDB::register_class<JavaClassWrapper>();
	Engine::get_singleton()->add_singleton(Engine::Singleton("JavaClassWrapper", JavaClassWrapper::get_singleton()));
}

void register_web_bridge_api() {
	ClassDB::register_abstract_class<JavaScriptObject>();
	ClassDB::register_abstract_class<JavaScriptBridge>();
	javascript_bridge = memnew(JavaScriptBridge);
	Engine::get_singleton()->add_singleton(Engine::Singleton("JavaScriptBridge", javascript_bridge));
}

void unregister_java_bridge_api() {
	if (java_class_wrapper) {
		memdelete(java_class_wrapper);
		java_class_wrapper = nullptr;
	}
}

void unregister_web_bridge_api() {
	if (javascript_bridge) {
		memdelete(javascript_bridge);
		javascript_bridge = nullptr;
	}
}
