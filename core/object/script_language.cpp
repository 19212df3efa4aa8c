#include "core/object/script_language.h"

Script::Script() {
	_define_ancestry(SCRIPT);
}

bool Script::inherits_script(const Ref<Script> &p_script) const {
	return p_script.ptr() == this;
}
