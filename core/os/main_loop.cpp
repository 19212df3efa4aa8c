#include "core/os/main_loop.h"

#include "core/object/class_db.h"

// Scripts see the notification numbers and the permission signal; the hooks
// are found by name, not registered.
void MainLoop::_bind_methods() {
	const struct {
		const char *name;
		int64_t value;
	} notifications[] = {
		{ "NOTIFICATION_OS_MEMORY_WARNING", NOTIFICATION_OS_MEMORY_WARNING },
		{ "NOTIFICATION_TRANSLATION_CHANGED", NOTIFICATION_TRANSLATION_CHANGED },
		{ "NOTIFICATION_WM_ABOUT", NOTIFICATION_WM_ABOUT },
		{ "NOTIFICATION_CRASH", NOTIFICATION_CRASH },
		{ "NOTIFICATION_OS_IME_UPDATE", NOTIFICATION_OS_IME_UPDATE },
		{ "NOTIFICATION_APPLICATION_RESUMED", NOTIFICATION_APPLICATION_RESUMED },
		{ "NOTIFICATION_APPLICATION_PAUSED", NOTIFICATION_APPLICATION_PAUSED },
		{ "NOTIFICATION_APPLICATION_FOCUS_IN", NOTIFICATION_APPLICATION_FOCUS_IN },
		{ "NOTIFICATION_APPLICATION_FOCUS_OUT", NOTIFICATION_APPLICATION_FOCUS_OUT },
		{ "NOTIFICATION_TEXT_SERVER_CHANGED", NOTIFICATION_TEXT_SERVER_CHANGED },
	};
	for (const auto &notification : notifications) {
		ClassDB::bind_integer_constant(get_class_static(), StringName(), StringName(notification.name), notification.value);
	}
	ClassDB::add_signal(get_class_static(), MethodInfo("on_request_permissions_result", PropertyInfo(Variant::STRING, "permission"), PropertyInfo(Variant::BOOL, "granted")));
}

bool MainLoop::_call_hook(const StringName &p_hook, const Variant **p_args, int p_argcount, Variant &r_result) {
	Callable::CallError ce;
	r_result = callp(p_hook, p_args, p_argcount, ce);
	return ce.error == Callable::CallError::CALL_OK;
}

bool MainLoop::_call_frame_hook(const StringName &p_hook, double p_time) {
	const Variant time = p_time;
	const Variant *args[] = {&time};
	Variant result;
	return _call_hook(p_hook, args, 1, result) && result.booleanize();
}

void MainLoop::initialize() {
	// Interned once: the hooks run every frame.
	static const StringName hook("_initialize", true);
	Variant result;
	_call_hook(hook, nullptr, 0, result);
}

bool MainLoop::physics_process(double p_time) {
	static const StringName hook("_physics_process", true);
	return _call_frame_hook(hook, p_time);
}

bool MainLoop::process(double p_time) {
	static const StringName hook("_process", true);
	return _call_frame_hook(hook, p_time);
}

void MainLoop::finalize() {
	static const StringName hook("_finalize", true);
	Variant result;
	_call_hook(hook, nullptr, 0, result);
	if (get_script().get_type() != Variant::NIL) {
		set_script(Variant());
	}
}
