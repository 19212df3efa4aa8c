// The per-thread chain of running script calls and the debugger's queries
// about it.

#include "modules/vnscript/vnscript_language.h"

#include "core/config/engine.h"
#include "core/core_constants.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/object/class_db.h"
#include "core/os/thread.h"
#include "core/string/vformat.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_function.h"
#include "modules/vnscript/vnscript_instance.h"
#include "modules/vnscript/vnscript_native_class.h"

thread_local VNScriptLanguage::CallLevel *VNScriptLanguage::_call_stack = nullptr;
thread_local uint32_t VNScriptLanguage::_call_stack_size = 0;
thread_local String VNScriptLanguage::_debug_error;
thread_local String VNScriptLanguage::_debug_parse_err_file;
thread_local int VNScriptLanguage::_debug_parse_err_line = -1;

bool VNScriptLanguage::enter_function(CallLevel *p_level, VNScriptInstance *p_instance, VNScriptFunction *p_function, Variant *p_stack, int *p_ip, int *p_line) {
	if (_call_stack_size >= _debug_max_call_stack) {
		_debug_error = vformat("Stack overflow (stack size: %s). Check for infinite recursion in your script.", _debug_max_call_stack);
		return false;
	}
	p_level->stack = p_stack;
	p_level->instance = p_instance;
	p_level->function = p_function;
	p_level->ip = p_ip;
	p_level->line = p_line;
	p_level->prev = _call_stack;
	_call_stack = p_level;
	_call_stack_size++;
	return true;
}

void VNScriptLanguage::exit_function() {
	if (_call_stack_size == 0) {
		ERR_PRINT("Stack underflow! (Engine Bug)");
		return;
	}
	_call_stack_size--;
	_call_stack = _call_stack->prev;
}

VNScriptLanguage::CallLevel *VNScriptLanguage::_get_stack_level(uint32_t p_level) {
	ERR_FAIL_UNSIGNED_INDEX_V(p_level, _call_stack_size, nullptr);
	CallLevel *level = _call_stack;
	for (uint32_t i = 0; i < p_level; i++) {
		level = level->prev;
	}
	return level;
}

// The level for a query outside parse-error mode, with the standard index
// report when it is out of range.
static VNScriptLanguage::CallLevel *query_level(int p_level) {
	ERR_FAIL_INDEX_V(p_level, (int)VNScriptLanguage::_call_stack_size, nullptr);
	VNScriptLanguage::CallLevel *level = VNScriptLanguage::_call_stack;
	for (int i = 0; i < p_level; i++) {
		level = level->prev;
	}
	return level;
}

String VNScriptLanguage::debug_get_error() const {
	return _debug_error;
}

int VNScriptLanguage::debug_get_stack_level_count() const {
	if (_debug_parse_err_line >= 0) {
		return 1;
	}
	return _call_stack_size;
}

int VNScriptLanguage::debug_get_stack_level_line(int p_level) const {
	if (_debug_parse_err_line >= 0) {
		return _debug_parse_err_line;
	}
	const CallLevel *level = query_level(p_level);
	return level != nullptr ? *level->line : -1;
}

String VNScriptLanguage::debug_get_stack_level_function(int p_level) const {
	if (_debug_parse_err_line >= 0) {
		return String();
	}
	const CallLevel *level = query_level(p_level);
	return level != nullptr && level->function != nullptr ? String(level->function->get_name()) : String();
}

String VNScriptLanguage::debug_get_stack_level_source(int p_level) const {
	if (_debug_parse_err_line >= 0) {
		return _debug_parse_err_file;
	}
	const CallLevel *level = query_level(p_level);
	return level != nullptr && level->function != nullptr ? String(level->function->get_source()) : String();
}

void VNScriptLanguage::debug_get_stack_level_members(int p_level, List<String> *r_members, List<Variant> *r_values, int p_max_subitems, int p_max_depth) {
	VN_UNUSED(p_max_subitems);
	VN_UNUSED(p_max_depth);
	if (_debug_parse_err_line >= 0) {
		return;
	}
	const CallLevel *level = query_level(p_level);
	if (level == nullptr || level->instance == nullptr) {
		return;
	}
	Ref<VNScript> scr = level->instance->get_vnscript();
	ERR_FAIL_COND(scr.is_null());
	const Vector<Variant> &members = level->instance->members;
	for (const KeyValue<StringName, VNScript::MemberInfo> &member : scr->get_member_indices()) {
		// An index past the values would read outside them.
		if (member.value.index < 0 || member.value.index >= members.size()) {
			continue;
		}
		r_members->push_back(String(member.key));
		r_values->push_back(members[member.value.index]);
	}
}

ScriptInstance *VNScriptLanguage::debug_get_stack_level_instance(int p_level) {
	if (_debug_parse_err_line >= 0) {
		return nullptr;
	}
	const CallLevel *level = query_level(p_level);
	return level != nullptr ? level->instance : nullptr;
}

void VNScriptLanguage::debug_get_globals(List<String> *r_globals, List<Variant> *r_values, int p_max_subitems, int p_max_depth) {
	VN_UNUSED(p_max_subitems);
	VN_UNUSED(p_max_depth);
	static const char *const public_constants[] = {"PI", "TAU", "INF", "NAN"};
	for (const KeyValue<StringName, int> &global : globals) {
		if ((ClassDB::class_exists(global.key) && ClassDB::is_class_exposed(global.key)) || (Engine::get_singleton() != nullptr && Engine::get_singleton()->has_singleton(global.key))) {
			continue;
		}
		bool is_public_constant = false;
		for (const char *constant : public_constants) {
			is_public_constant = is_public_constant || global.key == StringName(constant);
		}
		if (is_public_constant) {
			continue;
		}
		const Variant &value = get_global(global.value);
		if (value.get_type() == Variant::OBJECT && Object::cast_to<VNScriptNativeClass>(value.get_validated_object()) != nullptr) {
			continue;
		}
		if (CoreConstants::has_global_constant(global.key)) {
			continue;
		}
		r_globals->push_back(String(global.key));
		r_values->push_back(value);
	}
}

Vector<ScriptLanguage::StackInfo> VNScriptLanguage::debug_get_current_stack_info() {
	Vector<StackInfo> result;
	result.resize(_call_stack_size);
	const CallLevel *level = _call_stack;
	for (uint32_t i = 0; i < _call_stack_size && level != nullptr; i++, level = level->prev) {
		StackInfo &info = result.write[i];
		info.line = *level->line;
		if (level->function != nullptr) {
			info.func = level->function->get_name();
			if (level->function->get_script() != nullptr) {
				info.file = level->function->get_script()->get_script_path();
			}
		}
	}
	return result;
}

bool VNScriptLanguage::debugger_break(const String &p_error, bool p_allow_continue) {
	if (!EngineDebugger::is_active()) {
		return false;
	}
	_debug_parse_err_line = -1;
	_debug_parse_err_file = String();
	_debug_error = p_error;
	// Only the exact word is a plain breakpoint; anything else is an error.
	const bool is_error_breakpoint = p_error != "Breakpoint";
	EngineDebugger::get_script_debugger()->enter_break(this, p_allow_continue, is_error_breakpoint);
	_debug_parse_err_file = String();
	_debug_error = String();
	return true;
}

bool VNScriptLanguage::debugger_break_on_parse_error(const String &p_file, int p_line, const String &p_error) {
	if (!EngineDebugger::is_active() || !Thread::is_main_thread()) {
		return false;
	}
	_debug_parse_err_line = p_line;
	_debug_parse_err_file = p_file;
	_debug_error = p_error;
	EngineDebugger::get_script_debugger()->enter_break(this, false, true);
	_debug_parse_err_file = String();
	_debug_error = String();
	return true;
}
