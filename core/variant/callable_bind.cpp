#include "core/variant/callable_bind.h"

#include "core/variant/callable_args.h"

// --- Bind --------------------------------------------------------------------------------

bool CallableCustomBind::_equal_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomBind *a = static_cast<const CallableCustomBind *>(p_a);
	const CallableCustomBind *b = static_cast<const CallableCustomBind *>(p_b);
	// The bound values themselves are not compared, only their count.
	return a->callable == b->callable && a->binds.size() == b->binds.size();
}

bool CallableCustomBind::_less_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomBind *a = static_cast<const CallableCustomBind *>(p_a);
	const CallableCustomBind *b = static_cast<const CallableCustomBind *>(p_b);
	if (a->callable < b->callable) {
		return true;
	}
	if (b->callable < a->callable) {
		return false;
	}
	return a->binds.size() < b->binds.size();
}

uint32_t CallableCustomBind::hash() const {
	return callable.hash();
}

String CallableCustomBind::get_as_text() const {
	return callable;
}

CallableCustom::CompareEqualFunc CallableCustomBind::get_compare_equal_func() const {
	return _equal_func;
}

CallableCustom::CompareLessFunc CallableCustomBind::get_compare_less_func() const {
	return _less_func;
}

bool CallableCustomBind::is_valid() const {
	return callable.is_valid();
}

StringName CallableCustomBind::get_method() const {
	return callable.get_method();
}

ObjectID CallableCustomBind::get_object() const {
	return callable.get_object_id();
}

const Callable *CallableCustomBind::get_base_comparator() const {
	return callable.get_base_comparator();
}

int CallableCustomBind::get_argument_count(bool &r_is_valid) const {
	const int count = callable.get_argument_count(&r_is_valid);
	return r_is_valid ? count - int(binds.size()) : 0;
}

int CallableCustomBind::get_bound_arguments_count() const {
	return callable.get_bound_arguments_count() + MAX(0, int(binds.size()) - callable.get_unbound_arguments_count());
}

int CallableCustomBind::get_unbound_arguments_count() const {
	return MAX(0, callable.get_unbound_arguments_count() - int(binds.size()));
}

void CallableCustomBind::get_bound_arguments(Vector<Variant> &r_arguments) const {
	Vector<Variant> inner;
	callable.get_bound_arguments(inner);
	const int inner_unbound = callable.get_unbound_arguments_count();

	if (inner.is_empty() && inner_unbound == 0) {
		r_arguments = binds;
		return;
	}

	// The wrapped callable drops the last arguments it receives, and this
	// wrapper's values are the last ones: only the first `kept` survive.
	const int kept = MAX(0, int(binds.size()) - inner_unbound);
	if (kept == 0) {
		r_arguments = inner;
		return;
	}
	r_arguments.resize(kept + inner.size());
	Variant *write = r_arguments.ptrw();
	for (int i = 0; i < kept; i++) {
		write[i] = binds[i];
	}
	for (int64_t i = 0; i < inner.size(); i++) {
		write[kept + i] = inner[i];
	}
}

void CallableCustomBind::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	const int bound = int(binds.size());
	CallArgumentPointers args(p_argcount + bound);
	for (int i = 0; i < p_argcount; i++) {
		args[i] = p_arguments[i];
	}
	for (int i = 0; i < bound; i++) {
		args[p_argcount + i] = &binds[i];
	}
	callable.callp(args.ptr(), p_argcount + bound, r_return_value, r_call_error);
}

Error CallableCustomBind::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	const int bound = int(binds.size());
	CallArgumentPointers args(p_argcount + bound);
	for (int i = 0; i < p_argcount; i++) {
		args[i] = p_arguments[i];
	}
	for (int i = 0; i < bound; i++) {
		args[p_argcount + i] = &binds[i];
	}
	return callable.rpcp(p_peer_id, args.ptr(), p_argcount + bound, r_call_error);
}

CallableCustomBind::CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds) :
		callable(p_callable), binds(p_binds) {
}

// --- Unbind -----------------------------------------------------------------------------------

bool CallableCustomUnbind::_equal_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomUnbind *a = static_cast<const CallableCustomUnbind *>(p_a);
	const CallableCustomUnbind *b = static_cast<const CallableCustomUnbind *>(p_b);
	return a->callable == b->callable && a->argcount == b->argcount;
}

bool CallableCustomUnbind::_less_func(const CallableCustom *p_a, const CallableCustom *p_b) {
	const CallableCustomUnbind *a = static_cast<const CallableCustomUnbind *>(p_a);
	const CallableCustomUnbind *b = static_cast<const CallableCustomUnbind *>(p_b);
	if (a->callable < b->callable) {
		return true;
	}
	if (b->callable < a->callable) {
		return false;
	}
	return a->argcount < b->argcount;
}

uint32_t CallableCustomUnbind::hash() const {
	return callable.hash();
}

String CallableCustomUnbind::get_as_text() const {
	return callable;
}

CallableCustom::CompareEqualFunc CallableCustomUnbind::get_compare_equal_func() const {
	return _equal_func;
}

CallableCustom::CompareLessFunc CallableCustomUnbind::get_compare_less_func() const {
	return _less_func;
}

bool CallableCustomUnbind::is_valid() const {
	return callable.is_valid();
}

StringName CallableCustomUnbind::get_method() const {
	return callable.get_method();
}

ObjectID CallableCustomUnbind::get_object() const {
	return callable.get_object_id();
}

const Callable *CallableCustomUnbind::get_base_comparator() const {
	return callable.get_base_comparator();
}

int CallableCustomUnbind::get_argument_count(bool &r_is_valid) const {
	const int count = callable.get_argument_count(&r_is_valid);
	return r_is_valid ? count + argcount : 0;
}

int CallableCustomUnbind::get_bound_arguments_count() const {
	return callable.get_bound_arguments_count();
}

int CallableCustomUnbind::get_unbound_arguments_count() const {
	return callable.get_unbound_arguments_count() + argcount;
}

void CallableCustomUnbind::get_bound_arguments(Vector<Variant> &r_arguments) const {
	callable.get_bound_arguments(r_arguments);
}

void CallableCustomUnbind::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	if (p_argcount < argcount) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_call_error.expected = argcount;
		return;
	}
	callable.callp(p_arguments, p_argcount - argcount, r_return_value, r_call_error);
}

Error CallableCustomUnbind::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	if (p_argcount < argcount) {
		r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_call_error.expected = argcount;
		return ERR_UNCONFIGURED;
	}
	return callable.rpcp(p_peer_id, p_arguments, p_argcount - argcount, r_call_error);
}

CallableCustomUnbind::CallableCustomUnbind(const Callable &p_callable, int p_argcount) :
		callable(p_callable), argcount(p_argcount) {
}
