#include "core/object/vnvirtual.h"

void report_missing_virtual(const Object *p_object, const StringName &p_name, const char *p_file, int p_line) {
	const String function = "_vnvirtual_" + String(p_name) + "_call";
	_report_text(function.utf8().get_data(), p_file, p_line, "Required virtual method " + String(p_object->get_class_name()) + "::" + String(p_name) + " must be overridden before calling.", false, ERR_HANDLER_ERROR);
}

void report_script_native_pointer(const StringName &p_name) {
	ERR_FAIL_MSG("A script answered the hook " + String(p_name) + " with an address; a native pointer cannot come from a script, so none is taken.");
}
