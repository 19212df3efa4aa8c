#include "core/os/main_loop.h"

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
