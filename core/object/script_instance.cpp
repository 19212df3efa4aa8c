#include "core/object/script_instance.h"

#include "core/object/script_language.h"

int ScriptInstance::get_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	VN_UNUSED(p_method);
	if (r_is_valid) {
		*r_is_valid = false;
	}
	return 0;
}

String ScriptInstance::to_string(bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	return String();
}
