#include "core/variant/callable_bind.h"

#include "core/variant/callable_args.h"

// --- Shared ------------------------------------------------------------------------------

bool CallableCustomWrapper::less_then(const CallableCustomWrapper *p_a, const CallableCustomWrapper *p_b, int64_t p_key_a, int64_t p_key_b) {
	if (p_a->callable < p_b->callable) {
		return true;
	}
	if (p_b->callable < p_a->callable) {
		return false;
	}
	return p_key_a < p_key_b;
}

uint32_t CallableCustomWrapper::hash() const {
	return callable.hash();
}

String CallableCustomWrapper::get_as_text() const {
	return callable;
}

bool CallableCustomWrapper::is_valid() const {
	return callable.is_valid();
}

StringName CallableCustomWrapper::get_method() const {
	return callable.get_method();
}

ObjectID CallableCustomWrapper::get_object() const {
	return callable.get_object_id();
}

const Callable *CallableCustomWrapper::get_base_comparator() const {
	return callable.get_base_comparator();
}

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
	return less_then(a, b, a->binds.size(), b->binds.size());
}

CallableCustom::CompareEqualFunc CallableCustomBind::get_compare_equal_func() const {
	return _equal_func;
}

CallableCustom::CompareLessFunc CallableCustomBind::get_compare_less_func() const {
	return _less_func;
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

// The caller's arguments followed by the bound values; returns their count.
static int _with_binds(CallArgumentPointers &r_args, const Variant **p_arguments, int p_argcount, const Vector<Variant> &p_binds) {
	const int bound = int(p_binds.size());
	for (int i = 0; i < p_argcount; i++) {
		r_args[i] = p_arguments[i];
	}
	for (int i = 0; i < bound; i++) {
		r_args[p_argcount + i] = &p_binds[i];
	}
	return p_argcount + bound;
}

void CallableCustomBind::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	CallArgumentPointers args(p_argcount + int(binds.size()));
	const int count = _with_binds(args, p_arguments, p_argcount, binds);
	callable.callp(args.ptr(), count, r_return_value, r_call_error);
}

Error CallableCustomBind::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	CallArgumentPointers args(p_argcount + int(binds.size()));
	const int count = _with_binds(args, p_arguments, p_argcount, binds);
	return callable.rpcp(p_peer_id, args.ptr(), count, r_call_error);
}

CallableCustomBind::CallableCustomBind(const Callable &p_callable, const Vector<Variant> &p_binds)
    : CallableCustomWrapper(p_callable), binds(p_binds) {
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
	return less_then(a, b, a->argcount, b->argcount);
}

CallableCustom::CompareEqualFunc CallableCustomUnbind::get_compare_equal_func() const {
	return _equal_func;
}

CallableCustom::CompareLessFunc CallableCustomUnbind::get_compare_less_func() const {
	return _less_func;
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

CallableCustomUnbind::CallableCustomUnbind(const Callable &p_callable, int p_argcount)
    : CallableCustomWrapper(p_callable), argcount(p_argcount) {
}
