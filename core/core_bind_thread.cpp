// Script threads: a callable run on an engine thread.

#include "core/core_bind.h"

#include "core/string/vformat.h"

namespace CoreBind {

void Thread::_start_func(void *p_userdata) {
	Ref<Thread> *heap_reference = static_cast<Ref<Thread> *>(p_userdata);
	Ref<Thread> self = *heap_reference;
	memdelete(heap_reference);

	const String id_text = String::num_uint64(::Thread::get_caller_id());
	if (!self->target_callable.is_valid()) {
		self->running.store(false);
		ERR_FAIL_MSG(vformat("Could not call function '%s' on previously freed instance to start thread %s.", String(self->target_callable.get_method()), id_text));
	}
	const String name = self->target_callable.is_custom() ? String(self->target_callable) : String(self->target_callable.get_method());
	::Thread::set_name(name);

	// The run holds no reference while the callable runs, so the callable's
	// object and this Thread cannot keep each other alive.
	const ObjectID self_id = self->get_instance_id();
	const Callable callable = self->target_callable;
	self.unref();

	Variant result;
	Callable::CallError ce;
	callable.callp(nullptr, 0, result, ce);

	Object *object = ObjectDB::get_instance_referenced(self_id);
	Thread *alive = Object::cast_to<Thread>(object);
	if (alive) {
		alive->ret = result;
		alive->running.store(false);
	}
	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_PRINT(vformat("Could not call function '%s' to start thread %s: %s.", name, id_text, Variant::get_callable_error_text(callable, nullptr, 0, ce)));
	}
	RefCounted *counted = Object::cast_to<RefCounted>(object);
	if (counted && counted->unreference()) {
		memdelete(counted);
	}
}

Error Thread::start(const Callable &p_callable, Priority p_priority) {
	ERR_FAIL_COND_V_MSG(is_started(), ERR_ALREADY_IN_USE, "Thread already started.");
	ERR_FAIL_COND_V(!p_callable.is_valid(), ERR_INVALID_PARAMETER);
	ERR_FAIL_INDEX_V(uint32_t(p_priority), uint32_t(PRIORITY_MAX), ERR_INVALID_PARAMETER);

	ret = Variant();
	target_callable = p_callable;
	running.store(true);
	Ref<Thread> *heap_reference = memnew(Ref<Thread>(this));
	if (thread.start(&Thread::_start_func, heap_reference, ::Thread::Settings(int32_t(p_priority))) == ::Thread::UNASSIGNED_ID) {
		memdelete(heap_reference);
		running.store(false);
		target_callable = Callable();
		return ERR_CANT_CREATE;
	}
	return OK;
}

String Thread::get_id() const {
	return String::num_uint64(thread.get_id());
}

bool Thread::is_started() const {
	return thread.is_started();
}

bool Thread::is_alive() const {
	return running.load();
}

Variant Thread::wait_to_finish() {
	ERR_FAIL_COND_V_MSG(!is_started(), Variant(), "Thread must have been started to wait for its completion.");
	thread.wait_to_finish();
	const Variant result = ret;
	target_callable = Callable();
	return result;
}

bool Thread::is_main_thread() {
	return ::Thread::is_main_thread();
}

void Thread::_bind_methods() {
	ClassDB::bind_method(D_METHOD("start", "callable", "priority"), &Thread::start, PRIORITY_NORMAL);
	ClassDB::bind_method(D_METHOD("get_id"), &Thread::get_id);
	ClassDB::bind_method(D_METHOD("is_started"), &Thread::is_started);
	ClassDB::bind_method(D_METHOD("is_alive"), &Thread::is_alive);
	ClassDB::bind_method(D_METHOD("wait_to_finish"), &Thread::wait_to_finish);
	ClassDB::bind_static_method<Thread>("is_main_thread", &Thread::is_main_thread);

	static const char *const priorities[] = { "PRIORITY_LOW", "PRIORITY_NORMAL", "PRIORITY_HIGH" };
	bind_enum_constants(get_class_static(), "Priority", priorities, 3);
}

} // namespace CoreBind
