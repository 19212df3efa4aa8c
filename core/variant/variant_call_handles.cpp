// The method tables of the types that refer to something outside the value:
// RID, NodePath, Callable and Signal. Most methods bind straight to the
// type's own operation; the wrappers below exist where the script-facing
// signature differs (ids as ints, flags that differ from the C++ constness)
// or where the method takes any number of arguments.

#include "core/string/node_path.h"
#include "core/templates/rid.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/variant_call.h"

namespace {

// --- Callable ---------------------------------------------------------------

int64_t callable_get_object_id(const Callable &p_self) {
	return int64_t(uint64_t(p_self.get_object_id()));
}

int callable_get_argument_count(const Callable &p_self) {
	return p_self.get_argument_count();
}

Array callable_get_bound_arguments(const Callable &p_self) {
	return p_self.get_bound_arguments();
}

// Scripts see bindv as a method that may change its receiver; the flag is
// part of its signature hash.
Callable callable_bindv(Callable &p_self, const Array &p_arguments) {
	return p_self.bindv(p_arguments);
}

Variant callable_call(const Callable &p_self, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	Variant ret;
	p_self.callp(p_args, p_argcount, ret, r_error);
	return ret;
}

// Failures of the queue are reported by the queue.
void callable_call_deferred(const Callable &p_self, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(r_error);
	p_self.call_deferredp(p_args, p_argcount);
}

void callable_rpc(const Callable &p_self, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	p_self.rpcp(0, p_args, p_argcount, r_error);
}

// The peer id must be given and be an int: a float or a numeric text is
// refused, since a truncated id would address the wrong peer.
void callable_rpc_id(const Callable &p_self, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount == 0) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	if (p_args[0]->get_type() != Variant::INT) {
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::INT;
		return;
	}
	const int peer_id = MethodArg<int>::from_validated(p_args[0]);
	p_self.rpcp(peer_id, p_args + 1, p_argcount - 1, r_error);
}

Variant::Type rpc_id_argument_type(int p_arg) {
	VN_UNUSED(p_arg);
	return Variant::INT;
}

Callable callable_bind(const Callable &p_self, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(r_error);
	return p_self.bindp(p_args, p_argcount);
}

// --- Signal -----------------------------------------------------------------

int64_t signal_get_object_id(const Signal &p_self) {
	return int64_t(uint64_t(p_self.get_object_id()));
}

// A vanished emitter is silent; the emission's own result is dropped.
void signal_emit(const Signal &p_self, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(r_error);
	p_self.emit(p_args, p_argcount);
}

} // namespace

void register_builtin_handle_methods() {
	bind_builtin_method<&RID::is_valid>("is_valid");
	bind_builtin_method<&RID::get_id>("get_id");

	bind_builtin_method<&NodePath::is_absolute>("is_absolute");
	bind_builtin_method<&NodePath::get_name_count>("get_name_count");
	bind_builtin_method<&NodePath::get_name>("get_name");
	bind_builtin_method<&NodePath::get_subname_count>("get_subname_count");
	bind_builtin_method<&NodePath::hash>("hash");
	bind_builtin_method<&NodePath::get_subname>("get_subname");
	bind_builtin_method<&NodePath::get_concatenated_names>("get_concatenated_names");
	bind_builtin_method<&NodePath::get_concatenated_subnames>("get_concatenated_subnames");
	bind_builtin_method<&NodePath::slice>("slice", {INT32_MAX});
	bind_builtin_method<&NodePath::get_as_property_path>("get_as_property_path");
	bind_builtin_method<&NodePath::is_empty>("is_empty");

	bind_builtin_static_method<Callable, &Callable::create>("create");
	bind_builtin_method<&Callable::callv>("callv");
	bind_builtin_method<&Callable::is_null>("is_null");
	bind_builtin_method<&Callable::is_custom>("is_custom");
	bind_builtin_method<&Callable::is_standard>("is_standard");
	bind_builtin_method<&Callable::is_valid>("is_valid");
	bind_builtin_method<&Callable::get_object>("get_object");
	bind_builtin_method<&callable_get_object_id>("get_object_id");
	bind_builtin_method<&Callable::get_method>("get_method");
	bind_builtin_method<&callable_get_argument_count>("get_argument_count");
	bind_builtin_method<&Callable::get_bound_arguments_count>("get_bound_arguments_count");
	bind_builtin_method<&callable_get_bound_arguments>("get_bound_arguments");
	bind_builtin_method<&Callable::get_unbound_arguments_count>("get_unbound_arguments_count");
	bind_builtin_method<&Callable::hash>("hash");
	bind_builtin_method<&callable_bindv>("bindv");
	bind_builtin_method<&Callable::unbind>("unbind");
	bind_builtin_vararg_method<Callable, &callable_call>("call");
	bind_builtin_vararg_method<Callable, &callable_call_deferred>("call_deferred");
	bind_builtin_vararg_method<Callable, &callable_rpc>("rpc");
	BuiltinVarargShape rpc_id_shape;
	rpc_id_shape.argument_count = 1;
	rpc_id_shape.argument_type = &rpc_id_argument_type;
	rpc_id_shape.argument_names.push_back("peer_id");
	bind_builtin_vararg_method<Callable, &callable_rpc_id>("rpc_id", rpc_id_shape);
	bind_builtin_vararg_method<Callable, &callable_bind>("bind");

	bind_builtin_method<&Signal::is_null>("is_null");
	bind_builtin_method<&Signal::get_object>("get_object");
	bind_builtin_method<&signal_get_object_id>("get_object_id");
	bind_builtin_method<&Signal::get_name>("get_name");
	bind_builtin_method<&Signal::connect>("connect", {0});
	bind_builtin_method<&Signal::disconnect>("disconnect");
	bind_builtin_method<&Signal::is_connected>("is_connected");
	bind_builtin_method<&Signal::get_connections>("get_connections");
	bind_builtin_method<&Signal::has_connections>("has_connections");
	bind_builtin_vararg_method<Signal, &signal_emit>("emit");
}
