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

void MainLoop::initialize() {
	_vnvirtual__initialize_call();
}

bool MainLoop::physics_process(double p_time) {
	bool quit = false;
	return _vnvirtual__physics_process_call(p_time, quit) && quit;
}

bool MainLoop::process(double p_time) {
	bool quit = false;
	return _vnvirtual__process_call(p_time, quit) && quit;
}

void MainLoop::finalize() {
	_vnvirtual__finalize_call();
	if (get_script_instance() != nullptr || get_script().get_type() != Variant::NIL) {
		set_script(Variant());
	}
}
