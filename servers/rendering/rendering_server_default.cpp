#include "servers/rendering/rendering_server_default.h"

#include "core/error/error_macros.h"
#include "servers/rendering/renderer_owners.h"

RenderingServerDefault::RenderingServerDefault(const Owners &p_owners)
    : owners(p_owners), server_thread(Thread::get_caller_id()) {
}

void RenderingServerDefault::_queue(void (RenderingServerDefault::*p_method)(RID), RID p_rid) {
	MutexLock lock(command_mutex);
	commands.push_back({p_method, p_rid});
}

void RenderingServerDefault::flush_command_queue() {
	ERR_FAIL_COND(!is_on_server_thread());
	MutexLock lock(command_mutex);
	// A command that calls back into the server on this thread (an owner's
	// release releasing more) must not start a second pass over the queue.
	if (flushing) {
		return;
	}
	flushing = true;
	// Commands queued while one runs join this pass, in order.
	for (uint32_t i = 0; i < commands.size(); i++) {
		const Command command = commands[i];
		command_mutex.unlock();
		(this->*command.method)(command.rid);
		command_mutex.lock();
	}
	commands.clear();
	flushing = false;
}

void RenderingServerDefault::free_rid(RID p_rid) {
	if (!is_on_server_thread()) {
		_queue(&RenderingServerDefault::_free_rid, p_rid);
		return;
	}
	// A release never overtakes what was queued before it.
	flush_command_queue();
	_free_rid(p_rid);
}

void RenderingServerDefault::_free_rid(RID p_rid) {
	if (p_rid.is_null()) {
		return;
	}
	if (owners.utilities->free(p_rid)) {
		return;
	}
	if (owners.canvas->free(p_rid)) {
		return;
	}
	if (owners.viewport->free(p_rid)) {
		return;
	}
	owners.scene->free(p_rid);
}
