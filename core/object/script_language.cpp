#include "core/object/script_language.h"

#include "core/os/thread.h"
#include "core/string/vformat.h"

Script::Script() {
	_define_ancestry(SCRIPT);
}

bool Script::inherits_script(const Ref<Script> &p_script) const {
	return p_script.ptr() == this;
}

ScriptInstance *Script::instance_create(Object *p_this) {
	VN_UNUSED(p_this);
	return nullptr;
}

// --- ScriptBacktrace --------------------------------------------------------------

ScriptBacktrace::ScriptBacktrace(ScriptLanguage *p_language, bool p_include_variables) {
	// Variables are not captured: no language offers them yet.
	VN_UNUSED(p_include_variables);
	language_name = p_language->get_name();
	stack_frames = p_language->debug_get_current_stack_info();
}

String ScriptBacktrace::get_frame_function(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, int(stack_frames.size()), String());
	return stack_frames[p_index].func;
}

String ScriptBacktrace::get_frame_file(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, int(stack_frames.size()), String());
	return stack_frames[p_index].file;
}

int ScriptBacktrace::get_frame_line(int p_index) const {
	ERR_FAIL_INDEX_V(p_index, int(stack_frames.size()), -1);
	return stack_frames[p_index].line;
}

// --- ScriptServer ---------------------------------------------------------------

ScriptLanguage *ScriptServer::_languages[MAX_LANGUAGES] = {};
int ScriptServer::_language_count = 0;
bool ScriptServer::languages_ready = false;
Mutex ScriptServer::languages_mutex;
thread_local bool ScriptServer::thread_entered = false;

Error ScriptServer::register_language(ScriptLanguage *p_language) {
	MutexLock lock(languages_mutex);
	ERR_FAIL_NULL_V(p_language, ERR_INVALID_PARAMETER);
	ERR_FAIL_COND_V_MSG(_language_count >= MAX_LANGUAGES, ERR_UNAVAILABLE, "Script languages limit has been reach, cannot register more.");
	for (int i = 0; i < _language_count; i++) {
		const ScriptLanguage *other_language = _languages[i];
		ERR_FAIL_COND_V_MSG(other_language->get_extension() == p_language->get_extension(), ERR_ALREADY_EXISTS, vformat("A script language with extension '%s' is already registered.", p_language->get_extension()));
		ERR_FAIL_COND_V_MSG(other_language->get_name() == p_language->get_name(), ERR_ALREADY_EXISTS, vformat("A script language with name '%s' is already registered.", p_language->get_name()));
		ERR_FAIL_COND_V_MSG(other_language->get_type() == p_language->get_type(), ERR_ALREADY_EXISTS, vformat("A script language with type '%s' is already registered.", p_language->get_type()));
	}
	_languages[_language_count++] = p_language;
	return OK;
}

Error ScriptServer::unregister_language(const ScriptLanguage *p_language) {
	MutexLock lock(languages_mutex);
	for (int i = 0; i < _language_count; i++) {
		if (_languages[i] == p_language) {
			_language_count--;
			if (i < _language_count) {
				_languages[i] = _languages[_language_count];
			}
			return OK;
		}
	}
	return ERR_DOES_NOT_EXIST;
}

ScriptLanguage *ScriptServer::get_language(int p_idx) {
	MutexLock lock(languages_mutex);
	ERR_FAIL_INDEX_V(p_idx, _language_count, nullptr);
	return _languages[p_idx];
}

void ScriptServer::init_languages() {
	// Every engine thread started from now on enters the languages.
	Thread::ScriptHooks hooks;
	hooks.thread_enter = &ScriptServer::thread_enter;
	hooks.thread_exit = &ScriptServer::thread_exit;
	Thread::set_script_hooks(hooks);
	MutexLock lock(languages_mutex);
	for (int i = 0; i < _language_count; i++) {
		_languages[i]->init();
	}
	languages_ready = true;
}

void ScriptServer::finish_languages() {
	MutexLock lock(languages_mutex);
	for (int i = 0; i < _language_count; i++) {
		_languages[i]->finish();
	}
	languages_ready = false;
}

bool ScriptServer::are_languages_initialized() {
	MutexLock lock(languages_mutex);
	return languages_ready;
}

void ScriptServer::thread_enter() {
	if (thread_entered) {
		return;
	}
	MutexLock lock(languages_mutex);
	if (!languages_ready) {
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		_languages[i]->thread_enter();
	}
	thread_entered = true;
}

void ScriptServer::thread_exit() {
	if (!thread_entered) {
		return;
	}
	MutexLock lock(languages_mutex);
	if (!languages_ready) {
		return;
	}
	for (int i = 0; i < _language_count; i++) {
		_languages[i]->thread_exit();
	}
	thread_entered = false;
}

Vector<Ref<ScriptBacktrace>> ScriptServer::capture_script_backtraces(bool p_include_variables) {
	Vector<Ref<ScriptBacktrace>> result;
	MutexLock lock(languages_mutex);
	if (!languages_ready) {
		return result;
	}
	result.resize(_language_count);
	for (int i = 0; i < _language_count; i++) {
		result.write[i] = Ref<ScriptBacktrace>(memnew(ScriptBacktrace(_languages[i], p_include_variables)));
	}
	return result;
}
