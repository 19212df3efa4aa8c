#include "core/variant/callable.h"

#include "core/io/resource.h"
#include "core/object/message_queue.h"
#include "core/object/object.h"
#include "core/object/script_language.h"
#include "core/string/vformat.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/callable_args.h"
#include "core/variant/callable_bind.h"
#include "core/variant/variant_callable.h"
#include "core/variant/variant.h"

// The live object with p_id, or null; id 0 names no object.
static Object *_callable_lookup(ObjectID p_id) {
	return p_id.is_null() ? nullptr : ObjectDB::get_instance(p_id);
}

// --- CallableCustom ---------------------------------------------------------------------

bool CallableCustom::reference() {
	return reference_unless_zero_or_full(ref_count);
}

bool CallableCustom::unreference() {
	return ref_count.fetch_sub(1, std::memory_order_acq_rel) == 1;
}

bool CallableCustom::is_valid() const {
	return _callable_lookup(get_object()) != nullptr;
}

bool CallableCustom::call_if_valid(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	if (!is_valid()) {
		return false;
	}
	call(p_arguments, p_argcount, r_return_value, r_call_error);
	return true;
}

StringName CallableCustom::get_method() const {
	ERR_FAIL_V_MSG(StringName(), vformat("Can't get method on CallableCustom \"%s\".", get_as_text()));
}

Error CallableCustom::rpc(int p_peer_id, const Variant **p_arguments, int p_argcount, Callable::CallError &r_call_error) const {
	VN_UNUSED(p_peer_id);
	VN_UNUSED(p_arguments);
	VN_UNUSED(p_argcount);
	r_call_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	r_call_error.argument = 0;
	r_call_error.expected = 0;
	return ERR_UNCONFIGURED;
}

const Callable *CallableCustom::get_base_comparator() const {
	return nullptr;
}

int CallableCustom::get_argument_count(bool &r_is_valid) const {
	r_is_valid = false;
	return 0;
}

int CallableCustom::get_bound_arguments_count() const {
	return 0;
}

void CallableCustom::get_bound_arguments(Vector<Variant> &r_arguments) const {
	r_arguments.clear();
}

int CallableCustom::get_unbound_arguments_count() const {
	return 0;
}

// --- Callable ------------------------------------------------------------------------------

Callable::Callable(const Object *p_object, const StringName &p_method) {
	if (unlikely(p_method == StringName())) {
		object = 0;
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	if (unlikely(p_object == nullptr)) {
		object = 0;
		ERR_FAIL_MSG("Object argument to Callable constructor must be non-null.");
	}
	object = uint64_t(p_object->get_instance_id());
	method = p_method;
}

Callable::Callable(ObjectID p_object, const StringName &p_method) {
	if (unlikely(p_method == StringName())) {
		object = 0;
		ERR_FAIL_MSG("Method argument to Callable constructor must be a non-empty string.");
	}
	object = uint64_t(p_object);
	method = p_method;
}

Callable::Callable(CallableCustom *p_custom) {
	if (unlikely(p_custom->referenced)) {
		object = 0;
		ERR_FAIL_MSG("Callable custom is already referenced.");
	}
	// Takes over the reference the custom object was created with.
	p_custom->referenced = true;
	object = 0;
	custom = p_custom;
}

Callable::Callable(const Callable &p_callable) {
	if (p_callable.is_custom()) {
		if (!p_callable.custom->reference()) {
			object = 0;
		} else {
			custom = p_callable.custom;
		}
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}
}

Callable::~Callable() {
	if (is_custom()) {
		if (custom->unreference()) {
			memdelete(custom);
		}
	}
}

void Callable::operator=(const Callable &p_callable) {
	CallableCustom *cleanup_ref = nullptr;
	if (is_custom()) {
		if (p_callable.is_custom() && custom == p_callable.custom) {
			return;
		}
		cleanup_ref = custom;
		custom = nullptr;
	}

	if (p_callable.is_custom()) {
		method = StringName();
		object = 0;
		if (p_callable.custom->reference()) {
			custom = p_callable.custom;
		}
	} else {
		method = p_callable.method;
		object = p_callable.object;
	}

	// Released last: the source may have been reached through it.
	if (cleanup_ref != nullptr && cleanup_ref->unreference()) {
		memdelete(cleanup_ref);
	}
}

void Callable::callp(const Variant **p_arguments, int p_argcount, Variant &r_return_value, CallError &r_call_error) const {
	// A custom callable checks its target as it calls (one lookup).
	if (is_null() || (is_custom() && !custom->call_if_valid(p_arguments, p_argcount, r_return_value, r_call_error))) {
		r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		r_return_value = Variant();
		return;
	}
	if (is_custom()) {
		return;
	}
	Object *target = _callable_lookup(ObjectID(object));
	if (target == nullptr) {
		r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		r_return_value = Variant();
		return;
	}
	r_return_value = target->callp(method, p_arguments, p_argcount, r_call_error);
}

Callable Callable::create(const Variant &p_variant, const StringName &p_method) {
	ERR_FAIL_COND_V_MSG(p_method == StringName(), Callable(), "Method argument to Callable::create method must be a non-empty string.");
	switch (p_variant.get_type()) {
		case Variant::NIL:
			return Callable(ObjectID(), p_method);
		case Variant::OBJECT:
			// The stored id, not checked: a freed object gives a callable
			// that reaches nothing.
			return Callable(p_variant.operator ObjectID(), p_method);
		default:
			return Callable(memnew(VariantCallable(p_variant, p_method)));
	}
}

Variant Callable::callv(const Array &p_arguments) const {
	const int argcount = p_arguments.size();
	CallArgumentPointers args(argcount);
	for (int i = 0; i < argcount; i++) {
		args[i] = &p_arguments[i];
	}
	Variant ret;
	CallError ce;
	callp(args.ptr(), argcount, ret, ce);
	return ret;
}

void Callable::call_deferredp(const Variant **p_arguments, int p_argcount) const {
	CallQueue *queue = MessageQueue::get_current_queue();
	ERR_FAIL_NULL(queue);
	queue->push_callablep(*this, p_arguments, p_argcount, true);
}

Error Callable::rpcp(int p_peer_id, const Variant **p_arguments, int p_argcount, CallError &r_call_error) const {
	if (is_null()) {
		r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		return ERR_UNCONFIGURED;
	}
	if (is_custom()) {
		return custom->rpc(p_peer_id, p_arguments, p_argcount, r_call_error);
	}
	Object *target = _callable_lookup(ObjectID(object));
	if (target == nullptr) {
		r_call_error.error = CallError::CALL_ERROR_INSTANCE_IS_NULL;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		return ERR_UNCONFIGURED;
	}

	// rpc_id(peer, method, arguments...).
	const Variant peer = int64_t(p_peer_id);
	const Variant method_name = method;
	CallArgumentPointers args(p_argcount + 2);
	args[0] = &peer;
	args[1] = &method_name;
	for (int i = 0; i < p_argcount; i++) {
		args[i + 2] = p_arguments[i];
	}
	CallError ce;
	const Variant ret = target->callp(SNAME("rpc_id"), args.ptr(), p_argcount + 2, ce);
	// A target without a working rpc_id must not look like a sent call.
	r_call_error = ce;
	return Error(int(ret));
}

Callable Callable::bindp(const Variant **p_arguments, int p_argcount) const {
	Vector<Variant> binds;
	binds.resize(p_argcount);
	Variant *write = binds.ptrw();
	for (int i = 0; i < p_argcount; i++) {
		write[i] = *p_arguments[i];
	}
	return Callable(memnew(CallableCustomBind(*this, binds)));
}

Callable Callable::bindv(const Array &p_arguments) const {
	if (p_arguments.is_empty()) {
		return *this;
	}
	const int argcount = p_arguments.size();
	Vector<Variant> binds;
	binds.resize(argcount);
	Variant *write = binds.ptrw();
	for (int i = 0; i < argcount; i++) {
		write[i] = p_arguments[i];
	}
	return Callable(memnew(CallableCustomBind(*this, binds)));
}

Callable Callable::unbind(int p_argcount) const {
	ERR_FAIL_COND_V_MSG(p_argcount <= 0, Callable(*this), "Amount of unbind() arguments must be 1 or greater.");
	return Callable(memnew(CallableCustomUnbind(*this, p_argcount)));
}

bool Callable::is_valid() const {
	if (is_custom()) {
		return custom->is_valid();
	}
	const Object *target = get_object();
	return target != nullptr && target->has_method(get_method());
}

int Callable::get_argument_count(bool *r_is_valid) const {
	if (is_custom()) {
		bool valid = false;
		const int count = custom->get_argument_count(valid);
		if (r_is_valid) {
			*r_is_valid = valid;
		}
		return count;
	}
	if (is_valid()) {
		return get_object()->get_method_argument_count(method, r_is_valid);
	}
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

int Callable::get_bound_arguments_count() const {
	return is_custom() ? custom->get_bound_arguments_count() : 0;
}

int Callable::get_unbound_arguments_count() const {
	return is_custom() ? custom->get_unbound_arguments_count() : 0;
}

void Callable::get_bound_arguments(Vector<Variant> &r_arguments) const {
	if (is_custom()) {
		custom->get_bound_arguments(r_arguments);
	} else {
		r_arguments.clear();
	}
}

Array Callable::get_bound_arguments() const {
	Vector<Variant> arguments;
	get_bound_arguments(arguments);
	Array result;
	result.resize(int(arguments.size()));
	for (int i = 0; i < int(arguments.size()); i++) {
		result[i] = arguments[i];
	}
	return result;
}

const Callable *Callable::get_base_comparator() const {
	if (is_custom()) {
		const Callable *base = custom->get_base_comparator();
		if (base) {
			return base;
		}
	}
	return this;
}

Object *Callable::get_object() const {
	if (is_null()) {
		return nullptr;
	}
	if (is_custom()) {
		return _callable_lookup(custom->get_object());
	}
	return _callable_lookup(ObjectID(object));
}

ObjectID Callable::get_object_id() const {
	if (is_custom()) {
		return custom->get_object();
	}
	return ObjectID(object);
}

StringName Callable::get_method() const {
	if (is_custom()) {
		return custom->get_method();
	}
	return method;
}

CallableCustom *Callable::get_custom() const {
	ERR_FAIL_COND_V_MSG(!is_custom(), nullptr, vformat("Can't get custom on non-CallableCustom \"%s\".", operator String()));
	return custom;
}

uint32_t Callable::hash() const {
	if (is_custom()) {
		return custom->hash();
	}
	return hash_fmix32(hash_murmur3_one_64(object, method.hash()));
}

bool Callable::operator==(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();
	if (custom_a != custom_b) {
		return false;
	}
	if (!custom_a) {
		return method == p_callable.method && object == p_callable.object;
	}
	if (custom == p_callable.custom) {
		return true;
	}
	const CallableCustom::CompareEqualFunc equal_a = custom->get_compare_equal_func();
	const CallableCustom::CompareEqualFunc equal_b = p_callable.custom->get_compare_equal_func();
	if (equal_a != equal_b) {
		return false;
	}
	return equal_a(custom, p_callable.custom);
}

bool Callable::operator!=(const Callable &p_callable) const {
	return !(*this == p_callable);
}

bool Callable::operator<(const Callable &p_callable) const {
	const bool custom_a = is_custom();
	const bool custom_b = p_callable.is_custom();
	if (custom_a != custom_b) {
		// Standard and null callables sort before custom ones.
		return custom_b;
	}
	if (!custom_a) {
		if (object != p_callable.object) {
			return object < p_callable.object;
		}
		return uintptr_t(method.data_unique_pointer()) < uintptr_t(p_callable.method.data_unique_pointer());
	}
	if (custom == p_callable.custom) {
		return false;
	}
	const CallableCustom::CompareLessFunc less_a = custom->get_compare_less_func();
	const CallableCustom::CompareLessFunc less_b = p_callable.custom->get_compare_less_func();
	if (less_a == less_b) {
		return less_a(custom, p_callable.custom);
	}
	// Different kinds keep a fixed but arbitrary order.
	return uintptr_t(less_a) < uintptr_t(less_b);
}

// "(name)" after the class name for an object with a script: its global
// class name when p_global_name allows and it has one, else the file name of
// a script that lives at a resource path.
static String _callable_script_suffix(const Object *p_object, bool p_global_name) {
	const Variant script_value = p_object->get_script();
	const Object *script_object = script_value.get_validated_object();
	if (script_object == nullptr) {
		return String();
	}
	if (p_global_name) {
		const Script *script = Object::cast_to<Script>(script_object);
		if (script && script->get_global_name() != StringName()) {
			return "(" + String(script->get_global_name()) + ")";
		}
	}
	const Resource *resource = Object::cast_to<Resource>(script_object);
	if (resource && resource->get_path().is_resource_file()) {
		return "(" + resource->get_path().get_file() + ")";
	}
	return String();
}

Callable::operator String() const {
	if (is_custom()) {
		return custom->get_as_text();
	}
	if (is_null()) {
		return "null::null";
	}
	const Object *target = get_object();
	if (target == nullptr) {
		return "null::" + String(method);
	}
	return String(target->get_class_name()) + _callable_script_suffix(target, true) + "::" + String(method);
}

bool CallableComparator::operator()(const Variant &p_l, const Variant &p_r) const {
	const Variant *args[2] = { &p_l, &p_r };
	Callable::CallError err;
	Variant res;
	func.callp(args, 2, res, err);
	ERR_FAIL_COND_V_MSG(err.error != Callable::CallError::CALL_OK, false, "Error calling compare method: " + Variant::get_callable_error_text(func, args, 2, err));
	return res.booleanize();
}

// --- Signal ----------------------------------------------------------------------------------------

Signal::Signal(const Object *p_object, const StringName &p_name) {
	ERR_FAIL_NULL_MSG(p_object, "Object argument to Signal constructor must be non-null.");
	object = p_object->get_instance_id();
	name = p_name;
}

Signal::Signal(ObjectID p_object, const StringName &p_name) {
	object = p_object;
	name = p_name;
}

Object *Signal::get_object() const {
	return _callable_lookup(object);
}

bool Signal::operator<(const Signal &p_signal) const {
	if (object != p_signal.object) {
		return uint64_t(object) < uint64_t(p_signal.object);
	}
	return uintptr_t(name.data_unique_pointer()) < uintptr_t(p_signal.name.data_unique_pointer());
}

Signal::operator String() const {
	const Object *target = get_object();
	if (target == nullptr) {
		return "null::[signal]" + String(name);
	}
	return String(target->get_class_name()) + _callable_script_suffix(target, false) + "::[signal]" + String(name);
}

Error Signal::emit(const Variant **p_arguments, int p_argcount) const {
	Object *obj = get_object();
	if (obj == nullptr) {
		return ERR_INVALID_DATA;
	}
	return obj->emit_signalp(name, p_arguments, p_argcount);
}

Error Signal::connect(const Callable &p_callable, uint32_t p_flags) {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, ERR_UNCONFIGURED);
	return obj->connect(name, p_callable, p_flags);
}

void Signal::disconnect(const Callable &p_callable) {
	Object *obj = get_object();
	ERR_FAIL_NULL(obj);
	obj->_disconnect(name, p_callable);
}

bool Signal::is_connected(const Callable &p_callable) const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->is_connected(name, p_callable);
}

bool Signal::has_connections() const {
	Object *obj = get_object();
	ERR_FAIL_NULL_V(obj, false);
	return obj->has_connections(name);
}

Array Signal::get_connections() const {
	Array result;
	const Object *obj = get_object();
	if (obj == nullptr) {
		return result;
	}
	Vector<Object::Connection> connections;
	obj->get_signal_connection_list(name, &connections);
	for (const Object::Connection &connection : connections) {
		result.push_back(connection);
	}
	return result;
}
