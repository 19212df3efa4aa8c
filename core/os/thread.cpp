#include "core/os/thread.h"

#include "core/error/error_macros.h"
#include "core/os/memory.h"

#include <pthread.h>

static_assert(sizeof(pthread_t) <= sizeof(uint64_t), "the handle field holds a pthread_t");

static pthread_t to_pthread(uint64_t p_handle) {
	pthread_t t{};
	memcpy(&t, &p_handle, sizeof(pthread_t));
	return t;
}

// Identities are never reused; the first one handed out is 2.
std::atomic<Thread::ID> Thread::id_counter{Thread::MAIN_ID};
thread_local Thread::ID Thread::caller_id = Thread::UNASSIGNED_ID;
Thread::PlatformFunctions Thread::platform_functions;
Thread::ScriptHooks Thread::script_hooks;

// What the new thread needs; owned by it, since the Thread object may be
// destroyed (and its thread detached) before the callback even runs.
struct Thread::StartData {
	ID id;
	Settings settings;
	Callback callback;
	void *userdata;
};

void *Thread::thread_entry(void *p_data) {
	StartData data = *static_cast<StartData *>(p_data);
	memdelete(static_cast<StartData *>(p_data));

	caller_id = data.id;
	if (platform_functions.set_priority) {
		platform_functions.set_priority(data.settings.priority);
	}
	if (platform_functions.init) {
		platform_functions.init();
	}
	if (script_hooks.thread_enter) {
		script_hooks.thread_enter();
	}
	if (platform_functions.wrapper) {
		platform_functions.wrapper(data.callback, data.userdata);
	} else {
		data.callback(data.userdata);
	}
	if (script_hooks.thread_exit) {
		script_hooks.thread_exit();
	}
	if (platform_functions.term) {
		platform_functions.term();
	}
	return nullptr;
}

Thread::ID Thread::start(Callback p_callback, void *p_user, const Settings &p_settings) {
	ERR_FAIL_COND_V_MSG(id != UNASSIGNED_ID, UNASSIGNED_ID, "A Thread object has been re-started without wait_to_finish() having been called on it.");
	ERR_FAIL_NULL_V(p_callback, UNASSIGNED_ID);

	StartData *data = memnew(StartData);
	data->id = id_counter.fetch_add(1, std::memory_order_relaxed) + 1;
	data->settings = p_settings;
	data->callback = p_callback;
	data->userdata = p_user;

	// Set before the thread exists, so a callback that inspects its own
	// object (to refuse waiting on itself) sees its id.
	id = data->id;
	pthread_t handle{};
	int err = pthread_create(&handle, nullptr, &Thread::thread_entry, data);
	if (err != 0) {
		// Callers assume the thread runs; the id 0 tells them it does not.
		memdelete(data);
		id = UNASSIGNED_ID;
		ERR_FAIL_V_MSG(UNASSIGNED_ID, "Could not create an operating-system thread.");
	}
	memcpy(&native_thread, &handle, sizeof(pthread_t));
	has_native_thread = true;
	return id;
}

void Thread::wait_to_finish() {
	ERR_FAIL_COND_MSG(id == UNASSIGNED_ID, "Attempt of waiting to finish on a thread that was never started.");
	ERR_FAIL_COND_MSG(id == get_caller_id(), "Threads can't wait to finish on themselves, another thread must wait.");
	if (has_native_thread) {
		pthread_join(to_pthread(native_thread), nullptr);
	}
	native_thread = 0;
	has_native_thread = false;
	id = UNASSIGNED_ID;
}

Thread::ID Thread::get_caller_id() {
	if (likely(caller_id != UNASSIGNED_ID)) {
		return caller_id;
	}
	// A thread the engine did not start gets an identity on first use.
	caller_id = id_counter.fetch_add(1, std::memory_order_relaxed) + 1;
	return caller_id;
}

Error Thread::set_name(const String &p_name) {
	if (platform_functions.set_name) {
		return platform_functions.set_name(p_name);
	}
	return ERR_UNAVAILABLE;
}

void Thread::set_platform_functions(const PlatformFunctions &p_functions) {
	platform_functions = p_functions;
}

void Thread::set_script_hooks(const ScriptHooks &p_hooks) {
	script_hooks = p_hooks;
}

Thread::~Thread() {
	// Never waited for: the thread keeps running on its own.
	if (has_native_thread) {
		pthread_detach(to_pthread(native_thread));
	}
}
