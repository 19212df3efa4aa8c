#include "modules/vnscript/vnscript_function_state.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_instance.h"
#include "modules/vnscript/vnscript_language.h"

#include <cstring>

void VNScriptFunctionState::_bind_methods() {
	ClassDB::bind_method(D_METHOD("resume", "value"), &VNScriptFunctionState::resume, Variant());
	ClassDB::bind_method(D_METHOD("is_valid", "extended_check"), &VNScriptFunctionState::is_valid, false);
	ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "_signal_callback", &VNScriptFunctionState::_signal_callback, MethodInfo("_signal_callback"));
	PropertyInfo result(Variant::NIL, "result");
	result.usage = PROPERTY_USAGE_NIL_IS_VARIANT;
	ClassDB::add_signal(get_class_static(), MethodInfo("completed", result));
}

void VNScriptFunctionState::_unlink(bool p_instance_list) {
	if (p_instance_list) {
		if (instance_link != nullptr && saved_call.instance != nullptr) {
			saved_call.instance->pending_function_states.erase(instance_link);
		}
		instance_link = nullptr;
	} else {
		if (script_link != nullptr && saved_call.script != nullptr) {
			saved_call.script->pending_function_states.erase(script_link);
		}
		script_link = nullptr;
	}
}

void VNScriptFunctionState::_unlink_all() {
	_unlink(false);
	_unlink(true);
}

Ref<VNScriptFunctionState> VNScriptFunctionState::suspend(VNScriptFunction *p_function, VNScriptInstance *p_instance, const Variant *p_stack, size_t p_frame_bytes, int p_ip, int p_line, int p_defarg, const SuspendedCall *p_resumed, const Signal &p_signal) {
	Ref<VNScriptFunctionState> state = Ref<VNScriptFunctionState>::instantiate();
	state->function = p_function;
	SuspendedCall &call = state->saved_call;
	call.stack.resize(p_frame_bytes);
	memset(call.stack.ptrw(), 0, p_frame_bytes);
	Variant *saved = reinterpret_cast<Variant *>(call.stack.ptrw());
	const int stack_size = p_function->get_max_stack_size();
	for (int i = VNScriptFunction::FIXED_ADDRESSES_MAX; i < stack_size; i++) {
		memnew_placement(&saved[i], Variant(p_stack[i]));
	}
	call.stack_size = stack_size;
	call.ip = p_ip;
	call.line = p_line;
	call.defarg = p_defarg;
	call.script = p_function->get_script();

	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	if (language != nullptr && call.script != nullptr) {
		std::lock_guard<std::recursive_mutex> guard(language->mutex);
		state->script_link = call.script->pending_function_states.push_back(state.ptr());
		if (p_instance != nullptr) {
			call.instance = p_instance;
			state->instance_link = p_instance->pending_function_states.push_back(state.ptr());
		}
	} else {
		call.instance = p_instance;
	}

	// A continuation that awaits again completes the first state of its chain.
	call.completed = p_resumed != nullptr ? p_resumed->completed : Signal(state.ptr(), SNAME("completed"));

	const Variant bound = Variant(static_cast<Object *>(state.ptr()));
	Signal signal = p_signal;
	signal.connect(Callable(state.ptr(), SNAME("_signal_callback")).bind(bound), Object::CONNECT_ONE_SHOT);
	return state;
}

Variant VNScriptFunctionState::_signal_callback(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	if (p_argcount == 0) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return Variant();
	}
	Variant value;
	if (p_argcount == 2) {
		value = *p_args[0];
	} else if (p_argcount > 2) {
		Array values;
		for (int i = 0; i < p_argcount - 1; i++) {
			values.push_back(*p_args[i]);
		}
		value = values;
	}
	Ref<VNScriptFunctionState> self = Object::cast_to<VNScriptFunctionState>(p_args[p_argcount - 1]->get_validated_object());
	if (self.is_null()) {
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = p_argcount - 1;
		r_error.expected = Variant::OBJECT;
		return Variant();
	}
	return resume(value);
}

Variant VNScriptFunctionState::resume(const Variant &p_value) {
	ERR_FAIL_NULL_V(function, Variant());
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	if (language != nullptr) {
		std::lock_guard<std::recursive_mutex> guard(language->mutex);
		if (script_link == nullptr || (saved_call.instance != nullptr && instance_link == nullptr)) {
			// The script or the instance went away while this waited.
			return Variant();
		}
		_unlink_all();
	}

	// The continuation may drop the last outside reference to this state.
	Ref<VNScriptFunctionState> keep(this);
	saved_call.result = p_value;
	Callable::CallError ce;
	const Variant ret = function->call(nullptr, nullptr, 0, ce, &saved_call);

	bool completed = true;
	VNScriptFunctionState *next = Object::cast_to<VNScriptFunctionState>(ret.get_validated_object());
	if (next != nullptr && next->function == function) {
		completed = false;
		next->chain_root = chain_root.is_valid() ? chain_root : Ref<VNScriptFunctionState>(this);
	}
	function = nullptr;
	saved_call.result = Variant();
	if (completed) {
		clear_stack();
	}
	return ret;
}

bool VNScriptFunctionState::is_valid(bool p_extended_check) const {
	if (function == nullptr) {
		return false;
	}
	if (!p_extended_check) {
		return true;
	}
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	if (language == nullptr) {
		return false;
	}
	std::lock_guard<std::recursive_mutex> guard(language->mutex);
	return script_link != nullptr && (saved_call.instance == nullptr || instance_link != nullptr);
}

void VNScriptFunctionState::clear_stack() {
	if (saved_call.stack_size == 0) {
		return;
	}
	Variant *saved = reinterpret_cast<Variant *>(saved_call.stack.ptrw());
	for (int i = VNScriptFunction::FIXED_ADDRESSES_MAX; i < saved_call.stack_size; i++) {
		saved[i].~Variant();
	}
	saved_call.stack_size = 0;
}

void VNScriptFunctionState::clear_connections() {
	Vector<Object::Connection> connections;
	get_incoming_connection_list(&connections);
	for (const Object::Connection &connection : connections) {
		Signal signal = connection.signal;
		signal.disconnect(connection.callable);
	}
}

VNScriptFunctionState::~VNScriptFunctionState() {
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	if (language != nullptr) {
		std::lock_guard<std::recursive_mutex> guard(language->mutex);
		_unlink_all();
	} else {
		_unlink_all();
	}
	// A state dropped while still suspended (its signal's emitter was
	// freed) would otherwise leak the values it saved.
	clear_stack();
}
