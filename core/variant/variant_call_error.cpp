// Texts of failed calls, as they appear in error reports and script errors.

#include "core/variant/variant.h"

#include "core/io/resource.h"
#include "core/object/object.h"

namespace variant_call_error {

// The kind's sentence; empty for a kind without one.
static String call_error_kind_text(const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error) {
	switch (p_error.error) {
	case Callable::CallError::CALL_OK:
		return "Call OK";
	case Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND:
		return "Method not found";
	case Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT: {
		const int index = p_error.argument;
		const String expected = Variant::get_type_name(Variant::Type(p_error.expected));
		// An index outside the list (or a missing entry) cannot name the
		// passed type; it is never read.
		const bool known = p_argptrs && index >= 0 && index < p_argcount && p_argptrs[index];
		const String passed = known ? Variant::get_type_name(p_argptrs[index]->get_type()) : String("[missing argptr, type unknown]");
		return "Cannot convert argument " + String::num_int64(int64_t(index) + 1) + " from " + passed + " to " + expected;
	}
	case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
	case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
		return "Method expected " + String::num_int64(p_error.expected) + " argument(s), but called with " + String::num_int64(p_argcount);
	case Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL:
		return "Instance is null";
	case Callable::CallError::CALL_ERROR_METHOD_NOT_CONST:
		return "Method not const in const instance";
	}
	return String();
}

// "Class::" or, with a script saved in a resource file,
// "Class(file.ext)::".
static String call_error_base_text(const Object *p_base) {
	String base = p_base->get_class_name();
	const Resource *script = Object::cast_to<Resource>(p_base->get_script().get_validated_object());
	if (script && script->get_path().is_resource_file()) {
		const String path = script->get_path();
		const int slash = MAX(path.rfind_char('/'), path.rfind_char('\\'));
		base += "(" + path.substr(slash + 1) + ")";
	}
	return base + "::";
}

} // namespace variant_call_error

String Variant::get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error) {
	if (p_error.error == Callable::CallError::CALL_OK) {
		return "Call OK";
	}
	const String kind = variant_call_error::call_error_kind_text(p_argptrs, p_argcount, p_error);
	const String base = p_base ? variant_call_error::call_error_base_text(p_base) : String();
	return "'" + base + String(p_method) + "': " + kind;
}

String Variant::get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error) {
	return get_call_error_text(nullptr, p_method, p_argptrs, p_argcount, p_error);
}

String Variant::get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error) {
	Vector<Variant> binds;
	int unbound = 0;
	if (p_callable.is_custom()) {
		const CallableCustom *custom = p_callable.get_custom();
		custom->get_bound_arguments(binds);
		unbound = custom->get_unbound_arguments_count();
	}

	const int64_t kept = int64_t(p_argcount) - unbound;
	if (kept < 0) {
		return "Callable unbinds " + String::num_int64(unbound) + " arguments, but called with " + String::num_int64(p_argcount);
	}

	// The arguments the target really received: the caller's that were not
	// dropped, then the bound ones.
	Vector<const Variant *> received;
	received.resize(kept + binds.size());
	const Variant **dst = received.ptrw();
	for (int64_t i = 0; i < kept; i++) {
		dst[i] = p_argptrs ? p_argptrs[i] : nullptr;
	}
	for (int64_t i = 0; i < binds.size(); i++) {
		dst[kept + i] = &binds[i];
	}
	return get_call_error_text(p_callable.get_object(), p_callable.get_method(), dst, int(received.size()), p_error);
}
