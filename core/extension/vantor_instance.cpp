#include "core/extension/vantor_instance.h"

#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"

VantorInstance::EngineStages VantorInstance::stages;

bool VantorInstance::start() {
	print_verbose("VantorInstance::start()");
	ERR_FAIL_COND_V_MSG(!stages.setup2 || !stages.start, false, "The engine's start-up stages are not installed.");
	// The first stage (command line, core) is the host's: it ran before this.
	if (stages.setup2(true) != OK) {
		return false;
	}
	started = stages.start() == 0;
	if (started) {
		MainLoop *main_loop = OS::get_singleton() ? OS::get_singleton()->get_main_loop() : nullptr;
		if (main_loop) {
			main_loop->initialize();
		}
	}
	return started;
}

bool VantorInstance::iteration() {
	ERR_FAIL_COND_V_MSG(!stages.iteration, true, "The engine's frame stage is not installed.");
	if (stages.process_events) {
		stages.process_events();
	}
	return stages.iteration();
}

void VantorInstance::_send_to_main_loop(const char *p_name, int p_notification) {
	print_verbose(vformat("VantorInstance::%s()", p_name));
	if (!started || OS::get_singleton() == nullptr) {
		return;
	}
	if (MainLoop *main_loop = OS::get_singleton()->get_main_loop()) {
		main_loop->notification(p_notification);
	}
}

void VantorInstance::focus_in() {
	_send_to_main_loop("focus_in", MainLoop::NOTIFICATION_APPLICATION_FOCUS_IN);
}

void VantorInstance::focus_out() {
	_send_to_main_loop("focus_out", MainLoop::NOTIFICATION_APPLICATION_FOCUS_OUT);
}

void VantorInstance::pause() {
	_send_to_main_loop("pause", MainLoop::NOTIFICATION_APPLICATION_PAUSED);
}

void VantorInstance::resume() {
	_send_to_main_loop("resume", MainLoop::NOTIFICATION_APPLICATION_RESUMED);
}

void VantorInstance::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start"), &VantorInstance::start);
	ClassDB::bind_method(D_METHOD("is_started"), &VantorInstance::is_started);
	ClassDB::bind_method(D_METHOD("iteration"), &VantorInstance::iteration);
	ClassDB::bind_method(D_METHOD("focus_in"), &VantorInstance::focus_in);
	ClassDB::bind_method(D_METHOD("focus_out"), &VantorInstance::focus_out);
	ClassDB::bind_method(D_METHOD("pause"), &VantorInstance::pause);
	ClassDB::bind_method(D_METHOD("resume"), &VantorInstance::resume);
}
