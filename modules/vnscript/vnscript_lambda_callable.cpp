#include "modules/vnscript/vnscript_lambda_callable.h"

#include "core/object/object.h"
#include "core/object/script_instance.h"
#include "core/string/vformat.h"
#include "core/templates/hashfuncs.h"
#include "modules/vnscript/vnscript_instance.h"

// Lambda callables are equal only to themselves.
static bool compare_identity(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a == p_b;
}

static bool less_by_address(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a < p_b;
}

static uint32_t address_hash(const void *p_address) {
	return hash_murmur3_one_64(uint64_t(reinterpret_cast<uintptr_t>(p_address)));
}

static String lambda_text(const VNScriptFunction *p_function, const char *p_invalid, const char *p_named, const char *p_anonymous) {
	if (p_function == nullptr) {
		return p_invalid;
	}
	const String name = p_function->get_name();
	return name.is_empty() ? String(p_anonymous) : name + p_named;
}

// Captures first, then the caller's arguments; call errors are given back
// in the caller's numbering.
static void call_with_captures(VNScriptFunction *p_function, VNScriptInstance *p_instance, const Vector<Variant> &p_captures, const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) {
	const int captures_amount = p_captures.size();
	if (captures_amount == 0) {
		r_return_value = p_function->call(p_instance, p_arguments, p_argcount, r_call_error);
		return;
	}
	static const Variant nil;
	Vector<const Variant *> args;
	args.resize(captures_amount + p_argcount);
	for (int i = 0; i < captures_amount; i++) {
		const Variant &capture = p_captures[i];
		args.write[i] = &capture;
		if (capture.get_type() == Variant::OBJECT) {
			bool was_freed = false;
			capture.get_validated_object_with_check(was_freed);
			if (was_freed) {
				ERR_PRINT(vformat("Lambda capture at index %d was freed. Passed \"null\" instead.", i));
				args.write[i] = &nil;
			}
		}
	}
	for (int i = 0; i < p_argcount; i++) {
		args.write[captures_amount + i] = p_arguments[i];
	}
	r_return_value = p_function->call(p_instance, args.ptrw(), args.size(), r_call_error);
	switch (r_call_error.error) {
	case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
	case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
		r_call_error.expected -= captures_amount;
		break;
	case Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT:
		r_call_error.argument -= captures_amount;
		break;
	default:
		break;
	}
}

static int argument_count_without_captures(const VNScriptFunction *p_function, int p_captures, bool &r_is_valid) {
	if (p_function == nullptr) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return p_function->get_argument_count() - p_captures;
}

// -- plain lambda ----------------------------------------------------------------

VNScriptLambdaCallable::VNScriptLambdaCallable(const Ref<VNScript> &p_script, VNScriptFunction *p_function, const Vector<Variant> &p_captures)
    : function(p_function) {
	ERR_FAIL_COND(p_script.is_null());
	ERR_FAIL_NULL(p_function);
	script = p_script;
	captures = p_captures;
	hash_value = address_hash(this);
}

VNScriptLambdaCallable::~VNScriptLambdaCallable() {
	captures.clear();
	script = Ref<VNScript>();
}

String VNScriptLambdaCallable::get_as_text() const {
	return lambda_text(function.get_function(), "<invalid lambda>", "(lambda)", "(anonymous lambda)");
}

CallableCustom::CompareEqualFunc VNScriptLambdaCallable::get_compare_equal_func() const {
	return compare_identity;
}

CallableCustom::CompareLessFunc VNScriptLambdaCallable::get_compare_less_func() const {
	return less_by_address;
}

StringName VNScriptLambdaCallable::get_method() const {
	return function.get_function() != nullptr ? function.get_function()->get_name() : StringName();
}

ObjectID VNScriptLambdaCallable::get_object() const {
	return script.is_valid() ? script->get_instance_id() : ObjectID();
}

void VNScriptLambdaCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	VNScriptFunction *target = function.get_function();
	if (target == nullptr) {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	call_with_captures(target, nullptr, captures, p_arguments, p_argcount, r_return_value, r_call_error);
}

int VNScriptLambdaCallable::get_argument_count(bool &r_is_valid) const {
	return argument_count_without_captures(function.get_function(), captures.size(), r_is_valid);
}

// -- self lambda -------------------------------------------------------------------

VNScriptLambdaSelfCallable::VNScriptLambdaSelfCallable(const Ref<RefCounted> &p_self, VNScriptFunction *p_function, const Vector<Variant> &p_captures)
    : function(p_function) {
	ERR_FAIL_COND(p_self.is_null());
	ERR_FAIL_NULL(p_function);
	reference = p_self;
	object = p_self.ptr();
	object_id = object->get_instance_id();
	captures = p_captures;
	hash_value = address_hash(this);
}

VNScriptLambdaSelfCallable::VNScriptLambdaSelfCallable(Object *p_self, VNScriptFunction *p_function, const Vector<Variant> &p_captures)
    : function(p_function) {
	ERR_FAIL_NULL(p_self);
	ERR_FAIL_NULL(p_function);
	object = p_self;
	object_id = object->get_instance_id();
	captures = p_captures;
	hash_value = address_hash(this);
}

VNScriptLambdaSelfCallable::~VNScriptLambdaSelfCallable() {
	captures.clear();
	reference = Ref<RefCounted>();
}

String VNScriptLambdaSelfCallable::get_as_text() const {
	return lambda_text(function.get_function(), "<invalid self lambda>", "(self lambda)", "(anonymous self lambda)");
}

CallableCustom::CompareEqualFunc VNScriptLambdaSelfCallable::get_compare_equal_func() const {
	return compare_identity;
}

CallableCustom::CompareLessFunc VNScriptLambdaSelfCallable::get_compare_less_func() const {
	return less_by_address;
}

bool VNScriptLambdaSelfCallable::is_valid() const {
	return object_id.is_valid() && ObjectDB::get_instance(object_id) != nullptr && function.get_function() != nullptr;
}

StringName VNScriptLambdaSelfCallable::get_method() const {
	return function.get_function() != nullptr ? function.get_function()->get_name() : StringName();
}

void VNScriptLambdaSelfCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	VNScriptFunction *target = function.get_function();
	Object *self = object_id.is_valid() ? ObjectDB::get_instance(object_id) : nullptr;
	if (target == nullptr || self == nullptr) {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	// The object's script may have been replaced by one of another
	// language: then there is no instance this function can run on.
	VNScriptInstance *instance = dynamic_cast<VNScriptInstance *>(self->get_script_instance());
	if (instance == nullptr) {
		r_return_value = Variant();
		r_call_error.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
		return;
	}
	call_with_captures(target, instance, captures, p_arguments, p_argcount, r_return_value, r_call_error);
}

int VNScriptLambdaSelfCallable::get_argument_count(bool &r_is_valid) const {
	return argument_count_without_captures(function.get_function(), captures.size(), r_is_valid);
}
