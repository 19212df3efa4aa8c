// Object's scripts, calls by name, notifications and message translation.

#include "core/object/object.h"

#include "core/object/class_db.h"
#include "core/object/message_queue.h"
#include "core/object/property_info.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/string/translation_domain.h"
#include "core/string/translation_server.h"
#include "core/string/vformat.h"
#include "core/templates/list.h"
#include "core/variant/array.h"

// --- Notifications ---------------------------------------------------------------

void Object::_extension_notification(int p_what, bool p_reversed) {
	if (_extension == nullptr) {
		return;
	}
	if (_extension->notification2) {
		_extension->notification2(_extension_instance, p_what, p_reversed);
	} else if (_extension->notification) {
		_extension->notification(_extension_instance, p_what);
	}
}

// The script sees a forward notification last and a reversed one first.
void Object::notification(int p_what, bool p_reversed) {
	if (p_reversed) {
		if (script_instance) {
			script_instance->notification(p_what, true);
		}
		_extension_notification(p_what, true);
		_notification_in_chain_reversed(p_what);
	} else {
		_notification_in_chain(p_what);
		_extension_notification(p_what, false);
		if (script_instance) {
			script_instance->notification(p_what, false);
		}
	}
}

// --- Calls by name ------------------------------------------------------------------

// A script call answers unless the script lacks the method (or has no
// instance to run it on); then the class's bound method is asked.
static bool _script_answered(Variant &&p_result, const Callable::CallError &p_error, Variant &r_ret) {
	if (p_error.error == Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND || p_error.error == Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL) {
		return false;
	}
	r_ret = std::move(p_result);
	return true;
}

Variant Object::callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;

	if (p_method == SNAME("free")) {
		// Other holders would be left with a freed object.
		if (is_ref_counted()) {
			r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
			ERR_FAIL_V_MSG(Variant(), "Can't free a RefCounted object.");
		}
		memdelete(this);
		return Variant();
	}

	Variant ret;
	if (script_instance && _script_answered(script_instance->callp(p_method, p_args, p_argcount, r_error), r_error, ret)) {
		return ret;
	}

	// The record's own name: no reference-counted copy per call.
	const VNType *record = _type_record ? _type_record : get_type_record();
	MethodBind *method = ClassDB::get_method(record->name, p_method);
	if (method) {
		r_error.error = Callable::CallError::CALL_OK;
		return method->call(this, p_args, p_argcount, r_error);
	}
	r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	return Variant();
}

Variant Object::callp_const(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;

	if (p_method == SNAME("free")) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return Variant();
	}

	Variant ret;
	if (script_instance && _script_answered(script_instance->call_const(p_method, p_args, p_argcount, r_error), r_error, ret)) {
		// A script method that is not const leaves the class's const one to answer.
		if (r_error.error != Callable::CallError::CALL_ERROR_METHOD_NOT_CONST) {
			return ret;
		}
	}

	const VNType *record = _type_record ? _type_record : get_type_record();
	MethodBind *method = ClassDB::get_method(record->name, p_method);
	if (method == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return Variant();
	}
	if (!method->is_const()) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	return method->call(this, p_args, p_argcount, r_error);
}

Variant Object::callv(const StringName &p_method, const Array &p_args) {
	const int count = int(p_args.size());
	const Variant **argptrs = count > 0 ? static_cast<const Variant **>(alloca(sizeof(Variant *) * count)) : nullptr;
	for (int i = 0; i < count; i++) {
		argptrs[i] = &p_args[i];
	}
	Callable::CallError ce;
	const Variant ret = callp(p_method, argptrs, count, ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		ERR_FAIL_V_MSG(Variant(), vformat("Error calling method from 'callv': %s.", Variant::get_call_error_text(this, p_method, argptrs, count, ce)));
	}
	return ret;
}

bool Object::_vararg_name(const Variant **p_args, int p_argcount, Callable::CallError &r_error, StringName &r_name) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return false;
	}
	if (p_args[0]->get_type() != Variant::STRING && p_args[0]->get_type() != Variant::STRING_NAME) {
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::STRING_NAME;
		return false;
	}
	r_error.error = Callable::CallError::CALL_OK;
	r_name = *p_args[0];
	return true;
}

Variant Object::_call_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	StringName method;
	if (!_vararg_name(p_args, p_argcount, r_error, method)) {
		return Variant();
	}
	return callp(method, &p_args[1], p_argcount - 1, r_error);
}

void Object::_call_deferred_bind(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	StringName method;
	if (!_vararg_name(p_args, p_argcount, r_error, method)) {
		return;
	}
	r_error.error = Callable::CallError::CALL_OK;
	CallQueue *queue = MessageQueue::get_current_queue();
	ERR_FAIL_NULL(queue);
	queue->push_callp(get_instance_id(), method, &p_args[1], p_argcount - 1, true);
}

void Object::set_deferred(const StringName &p_property, const Variant &p_value) {
	CallQueue *queue = MessageQueue::get_current_queue();
	ERR_FAIL_NULL(queue);
	const Variant name = p_property;
	const Variant *args[] = {&name, &p_value};
	queue->push_callp(get_instance_id(), SNAME("set"), args, 2);
}

void Object::get_method_list(List<MethodInfo> *p_list) const {
	ClassDB::get_method_list(get_class_name(), p_list);
	if (script_instance) {
		List<MethodInfo> script_methods;
		ScriptInstance *instance = script_instance;
		Ref<Script> script = instance->get_script();
		if (script.is_valid()) {
			script->get_script_method_list(&script_methods);
		}
		for (const MethodInfo &info : script_methods) {
			p_list->push_back(info);
		}
	}
}

// --- Scripts ---------------------------------------------------------------------------

void Object::set_script(const Variant &p_script) {
	if (get_script() == p_script) {
		return;
	}
	const Ref<Script> s = p_script;
	if (p_script.get_type() == Variant::OBJECT && p_script.get_validated_object() != nullptr) {
		ERR_FAIL_COND_MSG(s.is_null(), "Cannot set object script. Parameter should be null or a reference to a valid script.");
		ERR_FAIL_COND_MSG(s->is_abstract(), vformat("Cannot set object script. Script '%s' should not be abstract.", s->get_path()));
	}
	// Any other value (Nil, a null object, a value that is no object)
	// removes the script.
	if (script_instance) {
		memdelete(script_instance);
		script_instance = nullptr;
	}
	if (s.is_valid() && s->can_instantiate()) {
		script_instance = s->instance_create(this);
	}
	notify_property_list_changed();
	emit_signal(SNAME("script_changed"));
}

// The object keeps no reference of its own: the instance names the script.
Variant Object::get_script() const {
	if (script_instance) {
		return Variant(script_instance->get_script().ptr());
	}
	return Variant();
}

void Object::set_script_instance(ScriptInstance *p_instance) {
	if (script_instance == p_instance) {
		return;
	}
	if (script_instance) {
		memdelete(script_instance);
	}
	script_instance = p_instance;
}

// --- Message translation -----------------------------------------------------------------

void Object::set_translation_domain(const StringName &p_domain) {
	if (&p_domain != &translation_domain) {
		translation_domain = p_domain;
	}
}

String Object::tr(const StringName &p_message, const StringName &p_context) const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!_can_translate || server == nullptr) {
		return p_message;
	}
	const Ref<TranslationDomain> domain = server->get_or_add_domain(get_translation_domain());
	return domain->translate(p_message, p_context);
}

String Object::tr_n(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	TranslationServer *server = TranslationServer::get_singleton();
	if (!_can_translate || server == nullptr) {
		return p_n == 1 ? p_message : p_message_plural;
	}
	const Ref<TranslationDomain> domain = server->get_or_add_domain(get_translation_domain());
	return domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}

String Object::get_effective_locale() const {
	TranslationServer *server = TranslationServer::get_singleton();
	ERR_FAIL_NULL_V(server, String());
	const StringName domain_name = get_translation_domain();
	if (server->has_domain(domain_name)) {
		const Ref<TranslationDomain> domain = server->get_or_add_domain(domain_name);
		const String override_locale = domain->get_locale_override();
		if (!override_locale.is_empty()) {
			return override_locale;
		}
	}
	return server->get_locale();
}
