#include "modules/vnscript/vnscript_utility_callable.h"

#include "core/error/error_macros.h"
#include "core/string/vformat.h"

static bool utility_compare_hashes(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() == p_b->hash();
}

static bool utility_less_by_hash(const CallableCustom *p_a, const CallableCustom *p_b) {
	return p_a->hash() < p_b->hash();
}

VNScriptUtilityCallable::VNScriptUtilityCallable(const StringName &p_name)
    : function_name(p_name) {
	if (VNScriptUtilityFunctions::function_exists(p_name)) {
		type = UTILITY_SCRIPT;
		script_function = VNScriptUtilityFunctions::get_function(p_name);
	} else if (Variant::has_utility_function(p_name)) {
		type = UTILITY_ENGINE;
	} else {
		ERR_PRINT(vformat("Unknown utility function \"%s\".", p_name));
	}
	hash_value = p_name.hash();
}

String VNScriptUtilityCallable::get_as_text() const {
	const char *scope = type == UTILITY_SCRIPT ? "@VNScript" : (type == UTILITY_ENGINE ? "@GlobalScope" : "<invalid scope>");
	return vformat("%s::%s", scope, function_name);
}

CallableCustom::CompareEqualFunc VNScriptUtilityCallable::get_compare_equal_func() const {
	return utility_compare_hashes;
}

CallableCustom::CompareLessFunc VNScriptUtilityCallable::get_compare_less_func() const {
	return utility_less_by_hash;
}

void VNScriptUtilityCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	switch (type) {
	case UTILITY_SCRIPT: {
		// The functions read as many arguments as they declare: refuse a
		// call that brings fewer.
		const MethodInfo info = VNScriptUtilityFunctions::get_function_info(function_name);
		if (!(info.flags & METHOD_FLAG_VARARG)) {
			const int required = info.arguments.size() - info.default_arguments.size();
			if (p_argcount < required) {
				r_call_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
				r_call_error.expected = required;
				return;
			}
			if (p_argcount > info.arguments.size()) {
				r_call_error.error = Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
				r_call_error.expected = info.arguments.size();
				return;
			}
		}
		r_call_error.error = Callable::CallError::CALL_OK;
		script_function(&r_return_value, p_arguments, p_argcount, r_call_error);
	} break;
	case UTILITY_ENGINE:
		Variant::call_utility_function(function_name, &r_return_value, p_arguments, p_argcount, r_call_error);
		break;
	case UTILITY_INVALID:
		r_return_value = vformat("Trying to call invalid utility function \"%s\".", function_name);
		r_call_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		r_call_error.argument = 0;
		r_call_error.expected = 0;
		break;
	}
}

int VNScriptUtilityCallable::get_argument_count(bool &r_is_valid) const {
	switch (type) {
	case UTILITY_SCRIPT:
		r_is_valid = true;
		return VNScriptUtilityFunctions::get_function_argument_count(function_name);
	case UTILITY_ENGINE:
		r_is_valid = true;
		return Variant::get_utility_function_argument_count(function_name);
	default:
		r_is_valid = false;
		return 0;
	}
}
