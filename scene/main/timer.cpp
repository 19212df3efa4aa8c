#include "scene/main/timer.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/string/translation_server.h"

void Timer::_notification(int p_what) {
	switch (p_what) {
	case NOTIFICATION_READY:
		if (autostart) {
			start();
			autostart = false;
		}
		break;
	case NOTIFICATION_INTERNAL_PROCESS:
		if (counting && process_callback != TIMER_PROCESS_PHYSICS && is_processing_internal()) {
			_count_down(get_process_delta_time());
		}
		break;
	case NOTIFICATION_INTERNAL_PHYSICS_PROCESS:
		if (counting && process_callback != TIMER_PROCESS_IDLE && is_physics_processing_internal()) {
			_count_down(get_physics_process_delta_time());
		}
		break;
	default:
		break;
	}
}

void Timer::_count_down(double p_step) {
	if (ignore_time_scale && Engine::get_singleton()) {
		p_step = Engine::get_singleton()->get_process_step();
	}
	time_left -= p_step;
	if (time_left >= 0) {
		return;
	}
	if (one_shot) {
		stop();
	} else {
		// The overshoot carries into the next period, so periods don't drift.
		time_left += wait_time;
	}
	emit_signal(SNAME("timeout"));
}

void Timer::set_wait_time(double p_time) {
	ERR_FAIL_COND_MSG(p_time <= 0, "Time should be greater than zero.");
	wait_time = p_time;
}

void Timer::_set_process(bool p_process) {
	if (process_callback == TIMER_PROCESS_PHYSICS) {
		set_physics_process_internal(p_process && !paused);
	} else if (process_callback == TIMER_PROCESS_IDLE) {
		set_process_internal(p_process && !paused);
	}
	counting = p_process;
}

void Timer::start(double p_time) {
	ERR_FAIL_COND_MSG(!is_inside_tree(), "Unable to start the timer because it's not inside the scene tree. Either add it or set autostart to true.");
	if (p_time > 0) {
		wait_time = p_time;
	}
	time_left = wait_time;
	_set_process(true);
}

void Timer::stop() {
	time_left = -1;
	_set_process(false);
	autostart = false;
}

void Timer::set_paused(bool p_paused) {
	if (paused == p_paused) {
		return;
	}
	paused = p_paused;
	if (process_callback == TIMER_PROCESS_PHYSICS) {
		set_physics_process_internal(counting && !paused);
	} else if (process_callback == TIMER_PROCESS_IDLE) {
		set_process_internal(counting && !paused);
	}
}

void Timer::set_timer_process_callback(TimerProcessCallback p_callback) {
	if (process_callback == p_callback) {
		return;
	}
	if (process_callback == TIMER_PROCESS_PHYSICS && is_physics_processing_internal()) {
		set_physics_process_internal(false);
		set_process_internal(true);
	} else if (process_callback == TIMER_PROCESS_IDLE && is_processing_internal()) {
		set_process_internal(false);
		set_physics_process_internal(true);
	}
	process_callback = p_callback;
}

PackedStringArray Timer::get_configuration_warnings() const {
	PackedStringArray warnings = Node::get_configuration_warnings();
	if (wait_time < 0.04999) {
		const String text = "Very low timer wait times (< 0.05 seconds) may behave in significantly different ways depending on the rendered or physics frame rate.\nConsider using a script's process loop instead of relying on a Timer for very low wait times.";
		TranslationServer *ts = TranslationServer::get_singleton();
		warnings.push_back(ts ? String(ts->translate(text)) : text);
	}
	return warnings;
}

void Timer::_bind_methods() {
	const StringName cls = get_class_static();
	ClassDB::bind_method(D_METHOD("set_wait_time"), &Timer::set_wait_time);
	ClassDB::bind_method(D_METHOD("get_wait_time"), &Timer::get_wait_time);
	ClassDB::bind_method(D_METHOD("set_one_shot"), &Timer::set_one_shot);
	ClassDB::bind_method(D_METHOD("is_one_shot"), &Timer::is_one_shot);
	ClassDB::bind_method(D_METHOD("set_autostart"), &Timer::set_autostart);
	ClassDB::bind_method(D_METHOD("has_autostart"), &Timer::has_autostart);
	ClassDB::bind_method(D_METHOD("start"), &Timer::start, -1);
	ClassDB::bind_method(D_METHOD("stop"), &Timer::stop);
	ClassDB::bind_method(D_METHOD("set_paused"), &Timer::set_paused);
	ClassDB::bind_method(D_METHOD("is_paused"), &Timer::is_paused);
	ClassDB::bind_method(D_METHOD("set_ignore_time_scale"), &Timer::set_ignore_time_scale);
	ClassDB::bind_method(D_METHOD("is_ignoring_time_scale"), &Timer::is_ignoring_time_scale);
	ClassDB::bind_method(D_METHOD("is_stopped"), &Timer::is_stopped);
	ClassDB::bind_method(D_METHOD("get_time_left"), &Timer::get_time_left);
	ClassDB::bind_method(D_METHOD("set_timer_process_callback"), &Timer::set_timer_process_callback);
	ClassDB::bind_method(D_METHOD("get_timer_process_callback"), &Timer::get_timer_process_callback);

	ClassDB::add_signal(cls, MethodInfo("timeout"));

	ClassDB::add_property(cls, PropertyInfo(Variant::INT, "process_callback", PROPERTY_HINT_ENUM, "Physics,Idle"), "set_timer_process_callback", "get_timer_process_callback");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "wait_time", PROPERTY_HINT_RANGE, "0.001,4096,0.001,or_greater,exp,suffix:s"), "set_wait_time", "get_wait_time");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "one_shot"), "set_one_shot", "is_one_shot");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "autostart"), "set_autostart", "has_autostart");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "paused", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_NONE), "set_paused", "is_paused");
	ClassDB::add_property(cls, PropertyInfo(Variant::BOOL, "ignore_time_scale"), "set_ignore_time_scale", "is_ignoring_time_scale");
	ClassDB::add_property(cls, PropertyInfo(Variant::FLOAT, "time_left", PROPERTY_HINT_NONE, "suffix:s", PROPERTY_USAGE_NONE), "", "get_time_left");

	ClassDB::bind_integer_constant(cls, "TimerProcessCallback", "TIMER_PROCESS_PHYSICS", TIMER_PROCESS_PHYSICS);
	ClassDB::bind_integer_constant(cls, "TimerProcessCallback", "TIMER_PROCESS_IDLE", TIMER_PROCESS_IDLE);
}
