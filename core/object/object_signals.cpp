// Object's signals: user signals, connections between an emitter and the
// objects its callables target, and emission.

#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/ref_counted.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/string/vformat.h"
#include "core/variant/dictionary.h"

// Holds the signal locks of an emitter and of a callable's target, taken in
// ascending address order (the order every two-object operation uses); one
// lock when both are the same, none for an object without one.
class ObjectSignalLocks {
	Mutex *first = nullptr;
	Mutex *second = nullptr;

public:
	ObjectSignalLocks(const Object *p_emitter, const Object *p_target) {
		Mutex *a = p_emitter ? p_emitter->signal_lock : nullptr;
		Mutex *b = p_target ? p_target->signal_lock : nullptr;
		if (a == b) {
			b = nullptr;
		}
		if (a == nullptr) {
			a = b;
			b = nullptr;
		} else if (b != nullptr && uintptr_t(b) < uintptr_t(a)) {
			std::swap(a, b);
		}
		first = a;
		second = b;
		if (first) {
			first->lock();
		}
		if (second) {
			second->lock();
		}
	}
	~ObjectSignalLocks() {
		if (second) {
			second->unlock();
		}
		if (first) {
			first->unlock();
		}
	}
	ObjectSignalLocks(const ObjectSignalLocks &) = delete;
	ObjectSignalLocks &operator=(const ObjectSignalLocks &) = delete;
};

// --- Connections as values ------------------------------------------------------------

Object::Connection::operator Variant() const {
	Dictionary d;
	d["signal"] = signal;
	d["callable"] = callable;
	d["flags"] = flags;
	return d;
}

Object::Connection::Connection(const Variant &p_variant) {
	const Dictionary d = p_variant;
	if (d.has("signal")) {
		signal = d["signal"];
	}
	if (d.has("callable")) {
		callable = d["callable"];
	}
	if (d.has("flags")) {
		flags = d["flags"];
	}
}

// --- Methods by name -------------------------------------------------------------------

bool Object::has_method(const StringName &p_method) const {
	if (p_method == SNAME("free")) {
		return true;
	}
	if (script_instance && script_instance->has_method(p_method)) {
		return true;
	}
	if (ClassDB::has_method(get_class_name(), p_method)) {
		return true;
	}
	// A script object also answers for the static methods it declares.
	if (has_ancestry(SCRIPT) && static_cast<const Script *>(this)->has_static_method(p_method)) {
		return true;
	}
	return _has_method(p_method);
}

int Object::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	bool valid = false;
	int count = 0;
	if (p_method == SNAME("free")) {
		valid = true;
	} else {
		if (script_instance) {
			count = script_instance->get_method_argument_count(p_method, &valid);
		}
		if (!valid) {
			count = ClassDB::get_method_argument_count(get_class_name(), p_method, &valid);
		}
		// A script object: its own methods, then its base scripts'.
		if (!valid && has_ancestry(SCRIPT)) {
			Ref<Script> script(const_cast<Script *>(static_cast<const Script *>(this)));
			while (script.is_valid() && !valid) {
				count = script->get_script_method_argument_count(p_method, &valid);
				script = script->get_base_script();
			}
		}
		if (!valid) {
			count = _get_method_argument_count(p_method, valid);
		}
	}
	if (r_is_valid) {
		*r_is_valid = valid;
	}
	return count;
}

// --- Signal records -------------------------------------------------------------------------

static bool _script_declares_signal(const Object *p_object, const StringName &p_signal) {
	const ScriptInstance *instance = p_object->get_script_instance();
	if (instance == nullptr) {
		return false;
	}
	const Ref<Script> script = instance->get_script();
	return script.is_valid() && script->has_script_signal(p_signal);
}

// A name without a record is still a known signal when the class chain or
// the attached script declares it.
static bool _object_declares_signal(const Object *p_object, const StringName &p_signal) {
	return ClassDB::has_signal(p_object->get_class_name(), p_signal) || _script_declares_signal(p_object, p_signal);
}

void Object::add_user_signal(const MethodInfo &p_signal) {
	ERR_FAIL_COND_MSG(p_signal.name.is_empty(), "Signal name cannot be empty.");
	ERR_FAIL_COND_MSG(ClassDB::has_signal(get_class_name(), p_signal.name), vformat("User signal's name conflicts with a built-in signal of '%s'.", get_class_name()));
	ObjectSignalLocks locks(this, nullptr);
	ERR_FAIL_COND_MSG(signal_map.has(p_signal.name), vformat("Trying to add already existing signal '%s'.", p_signal.name));
	SignalData data;
	data.user = p_signal;
	signal_map[p_signal.name] = data;
}

void Object::add_user_signal(const StringName &p_name) {
	add_user_signal(MethodInfo(String(p_name)));
}

void Object::_add_user_signal(const String &p_name, const Array &p_arguments) {
	// Held across the inner add, so no other thread sees the entry before
	// it is marked.
	ObjectSignalLocks locks(this, nullptr);
	MethodInfo info(p_name);
	for (int64_t i = 0; i < p_arguments.size(); i++) {
		const Dictionary d = p_arguments[i];
		PropertyInfo argument;
		if (d.has("name")) {
			argument.name = d["name"];
		}
		if (d.has("type")) {
			argument.type = Variant::Type(int(d["type"]));
		}
		info.arguments.push_back(argument);
	}
	add_user_signal(info);
	// Also when the add was refused: the existing entry becomes removable.
	if (SignalData *s = signal_map.getptr(p_name)) {
		s->removable = true;
	}
}

bool Object::has_user_signal(const StringName &p_name) const {
	ObjectSignalLocks locks(this, nullptr);
	const SignalData *s = signal_map.getptr(p_name);
	return s && !s->user.name.is_empty();
}

void Object::_remove_user_signal(const StringName &p_name) {
	HashMap<Callable, SignalData::Slot> slots;
	{
		ObjectSignalLocks locks(this, nullptr);
		SignalData *s = signal_map.getptr(p_name);
		ERR_FAIL_NULL_MSG(s, "Provided signal does not exist.");
		ERR_FAIL_COND_MSG(!s->removable, "Signal is not removable (not added with add_user_signal).");
		slots = s->slot_map;
		signal_map.erase(p_name);
	}
	// Each target alone, with only its own lock held.
	for (const KeyValue<Callable, SignalData::Slot> &E : slots) {
		Object *target = E.value.conn.callable.get_object();
		if (target && E.value.target_entry) {
			ObjectSignalLocks locks(target, nullptr);
			target->incoming_connections.erase(E.value.target_entry);
		}
	}
}

bool Object::has_signal(const StringName &p_name) const {
	return _script_declares_signal(this, p_name) || ClassDB::has_signal(get_class_name(), p_name) || has_user_signal(p_name);
}

void Object::get_signal_list(List<MethodInfo> *p_signals) const {
	ObjectSignalLocks locks(this, nullptr);
	if (script_instance) {
		const Ref<Script> script = script_instance->get_script();
		if (script.is_valid()) {
			script->get_script_signal_list(p_signals);
		}
	}
	ClassDB::get_signal_list(get_class_name(), p_signals);
	for (const KeyValue<StringName, SignalData> &S : signal_map) {
		if (!S.value.user.name.is_empty()) {
			p_signals->push_back(S.value.user);
		}
	}
}

Error Object::connect(const StringName &p_signal, const Callable &p_callable, uint32_t p_flags) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), ERR_INVALID_PARAMETER, vformat("Cannot connect to '%s': the provided callable is null.", p_signal));

	Object *target_object = p_callable.get_object();
	ObjectSignalLocks locks(this, target_object);

	if (p_callable.is_standard()) {
		// The method itself is not checked: it may come with a script later.
		ERR_FAIL_NULL_V_MSG(target_object, ERR_INVALID_PARAMETER, vformat("Cannot connect to '%s' to callable '%s': the callable object is null.", p_signal, p_callable));
	} else {
		ERR_FAIL_COND_V_MSG(!p_callable.is_valid(), ERR_INVALID_PARAMETER, vformat("Cannot connect to '%s': the provided callable is not valid: '%s'.", p_signal, p_callable));
	}

	SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		const bool signal_is_valid = _object_declares_signal(this, p_signal);
		ERR_FAIL_COND_V_MSG(!signal_is_valid, ERR_INVALID_PARAMETER, vformat("In Object of type '%s': Attempt to connect nonexistent signal '%s' to callable '%s'.", get_class_name(), p_signal, p_callable));
		s = &signal_map[p_signal];
	}

	const Callable &key = *p_callable.get_base_comparator();
	SignalData::Slot *existing = s->slot_map.getptr(key);
	if (existing) {
		if (p_flags & CONNECT_REFERENCE_COUNTED) {
			existing->reference_count++;
			return OK;
		}
		ERR_FAIL_V_MSG(ERR_INVALID_PARAMETER, vformat("Signal '%s' is already connected to given callable '%s' in that object.", p_signal, p_callable));
	}

	SignalData::Slot slot;
	slot.conn.signal = ::Signal(this, p_signal);
	slot.conn.callable = p_callable;
	slot.conn.flags = p_flags;
	slot.reference_count = (p_flags & CONNECT_REFERENCE_COUNTED) ? 1 : 0;
	if (target_object) {
		slot.target_entry = target_object->incoming_connections.push_back(slot.conn);
	}
	s->slot_map.insert(key, slot);
	return OK;
}

void Object::disconnect(const StringName &p_signal, const Callable &p_callable) {
	_disconnect(p_signal, p_callable);
}

bool Object::_disconnect(const StringName &p_signal, const Callable &p_callable, bool p_force) {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, vformat("Cannot disconnect from '%s': the provided callable is null.", p_signal));

	Object *target_object = p_callable.get_object();
	ObjectSignalLocks locks(this, target_object);

	SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		const bool signal_is_valid = _object_declares_signal(this, p_signal);
		ERR_FAIL_COND_V_MSG(signal_is_valid, false, vformat("Attempt to disconnect a nonexistent connection from '%s'. Signal: '%s', callable: '%s'.", to_string(), p_signal, p_callable));
	}
	ERR_FAIL_NULL_V_MSG(s, false, vformat("Disconnecting nonexistent signal '%s' in '%s'.", p_signal, to_string()));

	ERR_FAIL_COND_V_MSG(!s->slot_map.has(*p_callable.get_base_comparator()), false, vformat("Attempt to disconnect a nonexistent connection from '%s'. Signal: '%s', callable: '%s'.", to_string(), p_signal, p_callable));

	const Callable key = *p_callable.get_base_comparator();
	SignalData::Slot *slot = s->slot_map.getptr(key);
	if (!p_force) {
		// A count of 0 (connected without counting) goes with one call.
		if (slot->reference_count-- > 1) {
			return false;
		}
	}

	if (target_object && slot->target_entry) {
		target_object->incoming_connections.erase(slot->target_entry);
	}
	s->slot_map.erase(key);
	// User and script signals keep their record without connections.
	if (s->slot_map.is_empty() && ClassDB::has_signal(get_class_name(), p_signal)) {
		signal_map.erase(p_signal);
	}
	return true;
}

bool Object::is_connected(const StringName &p_signal, const Callable &p_callable) const {
	ERR_FAIL_COND_V_MSG(p_callable.is_null(), false, vformat("Cannot determine if connected to '%s': the provided callable is null.", p_signal));
	ObjectSignalLocks locks(this, nullptr);
	const SignalData *s = signal_map.getptr(p_signal);
	if (s) {
		return s->slot_map.has(*p_callable.get_base_comparator());
	}
	if (!_object_declares_signal(this, p_signal)) {
		ERR_FAIL_V_MSG(false, vformat("Nonexistent signal: '%s'.", p_signal));
	}
	return false;
}

bool Object::has_connections(const StringName &p_signal) const {
	ObjectSignalLocks locks(this, nullptr);
	const SignalData *s = signal_map.getptr(p_signal);
	if (s) {
		return !s->slot_map.is_empty();
	}
	if (!_object_declares_signal(this, p_signal)) {
		ERR_FAIL_V_MSG(false, vformat("Nonexistent signal: '%s'.", p_signal));
	}
	return false;
}

void Object::get_signal_connection_list(const StringName &p_signal, Vector<Connection> *p_connections) const {
	ObjectSignalLocks locks(this, nullptr);
	const SignalData *s = signal_map.getptr(p_signal);
	if (s == nullptr) {
		return;
	}
	for (const KeyValue<Callable, SignalData::Slot> &E : s->slot_map) {
		p_connections->push_back(E.value.conn);
	}
}

void Object::get_all_signal_connections(Vector<Connection> *p_connections) const {
	ObjectSignalLocks locks(this, nullptr);
	for (const KeyValue<StringName, SignalData> &S : signal_map) {
		for (const KeyValue<Callable, SignalData::Slot> &E : S.value.slot_map) {
			p_connections->push_back(E.value.conn);
		}
	}
}

void Object::get_incoming_connection_list(Vector<Connection> *p_connections) const {
	ObjectSignalLocks locks(this, nullptr);
	for (const Connection &c : incoming_connections) {
		p_connections->push_back(c);
	}
}

// --- Destruction ---------------------------------------------------------------------------

void Object::_detach_signal_connections() {
	if (_emitting) {
		ERR_PRINT(vformat("Object '%s' was freed or unreferenced while a signal is being emitted from it. Try connecting to the signal using 'CONNECT_DEFERRED' flag, or use queue_free() to free the object (if this object is a Node) to avoid this error and potential crashes.", to_string()));
	}

	// Outgoing: drop each connection from its target's incoming list.
	for (const KeyValue<StringName, SignalData> &S : signal_map) {
		for (const KeyValue<Callable, SignalData::Slot> &E : S.value.slot_map) {
			Object *target = E.value.conn.callable.get_object();
			if (target && E.value.target_entry) {
				ObjectSignalLocks locks(this, target);
				target->incoming_connections.erase(E.value.target_entry);
			}
		}
	}
	signal_map.clear();

	// Incoming: each emitter disconnects by force, which also removes the
	// entry here; an entry no emitter takes back is dropped.
	while (incoming_connections.front()) {
		List<Connection>::Element *entry = incoming_connections.front();
		const Connection connection = entry->get();
		Object *emitter = connection.signal.get_object();
		if (emitter == nullptr || !emitter->_disconnect(connection.signal.get_name(), connection.callable, true)) {
			if (incoming_connections.front() == entry) {
				incoming_connections.erase(entry);
			}
		}
	}
}

// --- Emission -------------------------------------------------------------------------------

Error Object::emit_signalp(const StringName &p_name, const Variant **p_args, int p_argcount) {
	if (_block_signals) {
		return ERR_CANT_ACQUIRE_RESOURCE;
	}

	// Snapshot of the connections: callees may connect, disconnect and emit
	// freely while this emission runs.
	constexpr int MAX_STACK_CONNECTIONS = 5;
	Callable stack_callables[MAX_STACK_CONNECTIONS];
	uint32_t stack_flags[MAX_STACK_CONNECTIONS];
	Callable *callables = stack_callables;
	uint32_t *flags = stack_flags;
	int count = 0;
	{
		ObjectSignalLocks locks(this, nullptr);
		const SignalData *s = signal_map.getptr(p_name);
		if (s == nullptr) {
			return ERR_UNAVAILABLE;
		}
		count = int(s->slot_map.size());
		if (count > MAX_STACK_CONNECTIONS) {
			callables = memnew_arr(Callable, size_t(count));
			flags = memnew_arr(uint32_t, size_t(count));
		}
		int i = 0;
		for (const KeyValue<Callable, SignalData::Slot> &E : s->slot_map) {
			callables[i] = E.value.conn.callable;
			flags[i] = E.value.conn.flags;
			i++;
		}
	}

	// One-shot connections go before the first call, so a callee emitting
	// the same signal again does not reach them.
	for (int i = 0; i < count; i++) {
		if (flags[i] & CONNECT_ONE_SHOT) {
			_disconnect(p_name, callables[i], false);
		}
	}

	// A reference-counted emitter stays alive until the emission ends.
	RefCounted *keep_alive = nullptr;
	if (is_ref_counted()) {
		RefCounted *self = static_cast<RefCounted *>(this);
		if (self->reference()) {
			keep_alive = self;
		}
	}
	Variant source = this;
	Vector<const Variant *> append_buffer;

	Error err = OK;
	for (int i = 0; i < count; i++) {
		const Callable &callable = callables[i];
		// A gone target (possibly freed by an earlier callee) is skipped.
		// A custom callable checks it as it calls: one object lookup.
		const bool custom = callable.is_custom();
		if ((!custom || (flags[i] & CONNECT_DEFERRED)) && !callable.is_valid()) {
			continue;
		}

		const Variant **args = p_args;
		int argc = p_argcount;
		if (flags[i] & CONNECT_APPEND_SOURCE_OBJECT) {
			// The emitter goes before the trailing arguments an unbinding
			// callable drops, so that it reaches the target.
			const int kept = p_argcount - callable.get_unbound_arguments_count();
			if (kept >= 0) {
				append_buffer.resize(p_argcount + 1);
				const Variant **buffer = append_buffer.ptrw();
				for (int j = 0; j < kept; j++) {
					buffer[j] = p_args[j];
				}
				buffer[kept] = &source;
				for (int j = kept; j < p_argcount; j++) {
					buffer[j + 1] = p_args[j];
				}
				args = buffer;
				argc = p_argcount + 1;
			}
		}

		if (flags[i] & CONNECT_DEFERRED) {
			CallQueue *queue = MessageQueue::get_current_queue();
			ERR_CONTINUE(queue == nullptr);
			queue->push_callablep(callable, args, argc, true);
			continue;
		}

		Callable::CallError ce;
		Variant ret;
		_emitting = true;
		bool called = true;
		if (custom) {
			called = callable.get_custom()->call_if_valid(args, argc, ret, ce);
		} else {
			callable.callp(args, argc, ret, ce);
		}
		_emitting = false;
		if (!called) {
			continue;
		}

		if (ce.error != Callable::CallError::CALL_OK) {
			const Object *target = callable.get_object();
			// An object whose class is not registered yet is not reported.
			if (ce.error == Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND && target && !ClassDB::class_exists(target->get_class_name())) {
				continue;
			}
			ERR_PRINT(vformat("Error calling from signal '%s' to callable: %s.", String(p_name), Variant::get_callable_error_text(callable, args, argc, ce)));
			err = ERR_METHOD_NOT_FOUND;
		}
	}

	if (callables != stack_callables) {
		memdelete_arr(callables);
		memdelete_arr(flags);
	}
	append_buffer.clear();
	// The source value holds its own reference, so the keep-alive release
	// never deletes; clearing the source may, and nothing touches this after.
	if (keep_alive && keep_alive->unreference()) {
		ref_counted_delete(keep_alive);
	}
	source = Variant();
	return err;
}

Error Object::_emit_signal(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (unlikely(p_argcount < 1)) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}
	const Variant::Type name_type = p_args[0]->get_type();
	if (unlikely(name_type != Variant::STRING_NAME && name_type != Variant::STRING)) {
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		ERR_FAIL_V(Error::ERR_INVALID_PARAMETER);
	}
	r_error.error = Callable::CallError::CALL_OK;
	const StringName signal = *p_args[0];
	return emit_signalp(signal, p_argcount == 1 ? nullptr : p_args + 1, p_argcount - 1);
}

