#include "core/object/script_language.h"

#include "core/config/project_settings.h"
#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/object/callable_method_pointer.h"
#include "core/object/class_db.h"
#include "core/object/message_queue.h"

#include "core/os/thread.h"
#include "core/string/vformat.h"

#include <algorithm>

Script::Script() {
	_define_ancestry(SCRIPT);
}

void Script::_notification(int p_what) {
	if (p_what != NOTIFICATION_POSTINITIALIZE || !EngineDebugger::is_active()) {
		return;
	}
	// Deferred: the language is known only once the subclass is built.
	CallQueue *queue = MessageQueue::get_current_queue();
	if (queue != nullptr) {
		queue->push_callable(callable_mp(this, &Script::_set_debugger_break_language));
	}
}

void Script::_set_debugger_break_language() {
	if (EngineDebugger::is_active()) {
		EngineDebugger::get_script_debugger()->set_break_language(get_language());
	}
}

void Script::_bind_methods() {
	ClassDB::bind_method(D_METHOD("can_instantiate"), &Script::can_instantiate);
	ClassDB::bind_method(D_METHOD("instance_has"), &Script::instance_has);
	ClassDB::bind_method(D_METHOD("has_source_code"), &Script::has_source_code);
	ClassDB::bind_method(D_METHOD("get_source_code"), &Script::get_source_code);
	ClassDB::bind_method(D_METHOD("set_source_code"), &Script::set_source_code);
	ClassDB::bind_method(D_METHOD("reload"), &Script::reload, false);
	ClassDB::bind_method(D_METHOD("get_base_script"), &Script::get_base_script);
	ClassDB::bind_method(D_METHOD("get_instance_base_type"), &Script::get_instance_base_type);
	ClassDB::bind_method(D_METHOD("get_global_name"), &Script::get_global_name);
	ClassDB::bind_method(D_METHOD("has_script_signal"), &Script::has_script_signal);
	ClassDB::bind_method(D_METHOD("get_script_property_list"), &Script::_get_script_property_list);
	ClassDB::bind_method(D_METHOD("get_script_method_list"), &Script::_get_script_method_list);
	ClassDB::bind_method(D_METHOD("get_script_signal_list"), &Script::_get_script_signal_list);
	ClassDB::bind_method(D_METHOD("get_script_constant_map"), &Script::_get_script_constant_map);
	ClassDB::bind_method(D_METHOD("get_property_default_value"), &Script::_get_property_default_value);
	ClassDB::bind_method(D_METHOD("is_tool"), &Script::is_tool);
	ClassDB::bind_method(D_METHOD("is_abstract"), &Script::is_abstract);
	ClassDB::bind_method(D_METHOD("get_rpc_config"), &Script::_get_rpc_config_bind);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "source_code", PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_NONE), "set_source_code", "get_source_code");
}

Array Script::_get_script_property_list() {
	List<PropertyInfo> list;
	get_script_property_list(&list);
	return convert_property_list(list);
}

Array Script::_get_script_method_list() {
	List<MethodInfo> list;
	get_script_method_list(&list);
	return convert_method_list(list);
}

Array Script::_get_script_signal_list() {
	List<MethodInfo> list;
	get_script_signal_list(&list);
	return convert_method_list(list);
}

Dictionary Script::_get_script_constant_map() {
	HashMap<StringName, Variant> constants;
	get_constants(&constants);
	Dictionary map;
	for (const KeyValue<StringName, Variant> &E : constants) {
		map[E.key] = E.value;
	}
	return map;
}

Variant Script::_get_property_default_value(const StringName &p_property) {
	// The value as the script left it, whatever the script answered.
	Variant value;
	get_property_default_value(p_property, value);
	return value;
}

Variant Script::_get_rpc_config_bind() const {
	return get_rpc_config().duplicate(true);
}

bool Script::inherits_script(const Ref<Script> &p_script) const {
	return p_script.ptr() == this;
}

ScriptInstance *Script::instance_create(Object *p_this) {
	VN_UNUSED(p_this);
	return nullptr;
}

ScriptInstance *Script::placeholder_instance_create(Object *p_this) {
	VN_UNUSED(p_this);
	return nullptr;
}

bool Script::instance_has(const Object *p_this) const {
	VN_UNUSED(p_this);
	return false;
}

Error Script::reload(bool p_keep_state) {
	VN_UNUSED(p_keep_state);
	return ERR_UNAVAILABLE;
}

bool Script::has_method(const StringName &p_method) const {
	VN_UNUSED(p_method);
	return false;
}

bool Script::has_static_method(const StringName &p_method) const {
	VN_UNUSED(p_method);
	return false;
}

int Script::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	const MethodInfo info = get_method_info(p_method);
	const bool found = !(info.id == 0 && info.name.is_empty());
	if (r_is_valid) {
		*r_is_valid = found;
	}
	return found ? int(info.arguments.size()) : 0;
}

MethodInfo Script::get_method_info(const StringName &p_method) const {
	VN_UNUSED(p_method);
	return MethodInfo();
}

bool Script::has_script_signal(const StringName &p_signal) const {
	VN_UNUSED(p_signal);
	return false;
}

bool Script::get_property_default_value(const StringName &p_property, Variant &r_value) const {
	VN_UNUSED(p_property);
	VN_UNUSED(r_value);
	return false;
}

int Script::get_member_line(const StringName &p_member) const {
	VN_UNUSED(p_member);
	return -1;
}

// --- ScriptLanguage ------------------------------------------------------------

static Array _int_array() {
	Array array;
	array.set_typed(Variant::INT, StringName(), Variant());
	return array;
}

ScriptLanguage::CodeCompletionOption::CodeCompletionOption()
    : cached_characteristics(_int_array()) {}
ScriptLanguage::CodeCompletionOption::CodeCompletionOption(const CodeCompletionOption &p_other) = default;
ScriptLanguage::CodeCompletionOption &ScriptLanguage::CodeCompletionOption::operator=(const CodeCompletionOption &p_other) = default;
ScriptLanguage::CodeCompletionOption::~CodeCompletionOption() {}

Array ScriptLanguage::CodeCompletionOption::get_option_characteristics(const String &p_base) {
	if (!matches_dirty) {
		return cached_characteristics.duplicate();
	}
	cached_characteristics.clear();
	// With nothing matched there is no first piece to rank by.
	if (p_base.is_empty() || matches.is_empty()) {
		cached_characteristics.push_back(location);
	} else {
		cached_characteristics.push_back(matches.size());
		cached_characteristics.push_back(matches[0].first == 0 ? 0 : 1);
		// Pieces walk the typed text in order; a position outside either
		// text counts as a mismatch.
		int mismatches = 0;
		int cursor = 0;
		for (const std::pair<int, int> &piece : matches) {
			for (int i = 0; i < piece.second; i++) {
				const int at = piece.first + i;
				const int typed = cursor + i;
				const bool inside = at >= 0 && at < display.length() && typed < p_base.length();
				if (!inside || display[at] != p_base[typed]) {
					mismatches++;
				}
			}
			cursor += MAX(piece.second, 0);
		}
		cached_characteristics.push_back(mismatches);
		cached_characteristics.push_back(location);
		cached_characteristics.push_back(matches[0].first);
	}
	matches_dirty = false;
	return cached_characteristics.duplicate();
}

void ScriptLanguage::CodeCompletionOption::clear_characteristics() {
	cached_characteristics = _int_array();
}

Array ScriptLanguage::CodeCompletionOption::get_option_cached_characteristics() const {
	if (matches_dirty) {
		WARN_PRINT("Characteristics are not up to date.");
	}
	return cached_characteristics.duplicate();
}

bool ScriptLanguage::CodeCompletionOptionCompare::operator()(const CodeCompletionOption &p_a, const CodeCompletionOption &p_b) const {
	const Array &key_a = p_a.cached_characteristics;
	const Array &key_b = p_b.cached_characteristics;
	if (!(key_a == key_b)) {
		return key_a < key_b;
	}
	// Equal keys hold equal piece counts whenever text was typed; otherwise
	// only the common pieces are compared.
	const int pieces = MIN(p_a.matches.size(), p_b.matches.size());
	for (int i = 0; i < pieces; i++) {
		const std::pair<int, int> &a = p_a.matches[i];
		const std::pair<int, int> &b = p_b.matches[i];
		if (a.first != b.first) {
			return a.first < b.first;
		}
		if (a.second != b.second) {
			return a.second > b.second;
		}
	}
	return p_a.display.naturalnocasecmp_to(p_b.display) < 0;
}

void ScriptLanguage::_bind_methods() {
	static const char *const casing_names[] = {"SCRIPT_NAME_CASING_AUTO", "SCRIPT_NAME_CASING_PASCAL_CASE", "SCRIPT_NAME_CASING_SNAKE_CASE", "SCRIPT_NAME_CASING_KEBAB_CASE", "SCRIPT_NAME_CASING_CAMEL_CASE"};
	for (int i = 0; i < int(std::size(casing_names)); i++) {
		ClassDB::bind_integer_constant(get_class_static(), "ScriptNameCasing", casing_names[i], i);
	}
}

// Neutral answers for a language that does not offer an operation.
bool ScriptLanguage::is_control_flow_keyword(const String &p_keyword) const {
	VN_UNUSED(p_keyword);
	return false;
}

Ref<Script> ScriptLanguage::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
	VN_UNUSED(p_template);
	VN_UNUSED(p_class_name);
	VN_UNUSED(p_base_class_name);
	return Ref<Script>();
}

bool ScriptLanguage::validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ScriptError> *r_errors, List<ScriptWarning> *r_warnings, HashMap<int, bool> *r_safe_lines) const {
	VN_UNUSED(p_script);
	VN_UNUSED(p_path);
	VN_UNUSED(r_functions);
	VN_UNUSED(r_errors);
	VN_UNUSED(r_warnings);
	VN_UNUSED(r_safe_lines);
	return false;
}

String ScriptLanguage::validate_path(const String &p_path) const {
	VN_UNUSED(p_path);
	return String();
}

int ScriptLanguage::find_function(const String &p_function, const String &p_code) const {
	VN_UNUSED(p_function);
	VN_UNUSED(p_code);
	return 0;
}

String ScriptLanguage::make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const {
	VN_UNUSED(p_class);
	VN_UNUSED(p_name);
	VN_UNUSED(p_args);
	return String();
}

Error ScriptLanguage::open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) {
	VN_UNUSED(p_script);
	VN_UNUSED(p_line);
	VN_UNUSED(p_col);
	return ERR_UNAVAILABLE;
}

Error ScriptLanguage::complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) {
	VN_UNUSED(p_code);
	VN_UNUSED(p_path);
	VN_UNUSED(p_owner);
	VN_UNUSED(r_options);
	VN_UNUSED(r_force);
	VN_UNUSED(r_call_hint);
	return ERR_UNAVAILABLE;
}

Error ScriptLanguage::lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, SymbolLookupResult &r_result) {
	VN_UNUSED(p_code);
	VN_UNUSED(p_symbol);
	VN_UNUSED(p_path);
	VN_UNUSED(p_owner);
	VN_UNUSED(r_result);
	return ERR_UNAVAILABLE;
}

void ScriptLanguage::auto_indent_code(String &p_code, int p_from_line, int p_to_line) const {
	VN_UNUSED(p_code);
	VN_UNUSED(p_from_line);
	VN_UNUSED(p_to_line);
}

void ScriptLanguage::add_global_constant(const StringName &p_variable, const Variant &p_value) {
	VN_UNUSED(p_variable);
	VN_UNUSED(p_value);
}

void ScriptLanguage::add_named_global_constant(const StringName &p_name, const Variant &p_value) {
	VN_UNUSED(p_name);
	VN_UNUSED(p_value);
}

void ScriptLanguage::remove_named_global_constant(const StringName &p_name) {
	VN_UNUSED(p_name);
}

int ScriptLanguage::debug_get_stack_level_line(int p_level) const {
	VN_UNUSED(p_level);
	return 0;
}

String ScriptLanguage::debug_get_stack_level_function(int p_level) const {
	VN_UNUSED(p_level);
	return String();
}

String ScriptLanguage::debug_get_stack_level_source(int p_level) const {
	VN_UNUSED(p_level);
	return String();
}

void ScriptLanguage::debug_get_stack_level_locals(int p_level, List<String> *r_locals, List<Variant> *r_values, int p_max_subitems, int p_max_depth) {
	VN_UNUSED(p_level);
	VN_UNUSED(r_locals);
	VN_UNUSED(r_values);
	VN_UNUSED(p_max_subitems);
	VN_UNUSED(p_max_depth);
}

void ScriptLanguage::debug_get_stack_level_members(int p_level, List<String> *r_members, List<Variant> *r_values, int p_max_subitems, int p_max_depth) {
	VN_UNUSED(p_level);
	VN_UNUSED(r_members);
	VN_UNUSED(r_values);
	VN_UNUSED(p_max_subitems);
	VN_UNUSED(p_max_depth);
}

ScriptInstance *ScriptLanguage::debug_get_stack_level_instance(int p_level) {
	VN_UNUSED(p_level);
	return nullptr;
}

void ScriptLanguage::debug_get_globals(List<String> *r_globals, List<Variant> *r_values, int p_max_subitems, int p_max_depth) {
	VN_UNUSED(r_globals);
	VN_UNUSED(r_values);
	VN_UNUSED(p_max_subitems);
	VN_UNUSED(p_max_depth);
}

String ScriptLanguage::debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth) {
	VN_UNUSED(p_level);
	VN_UNUSED(p_expression);
	VN_UNUSED(p_max_subitems);
	VN_UNUSED(p_max_depth);
	return String();
}

void ScriptLanguage::reload_scripts(const Array &p_scripts, bool p_soft_reload) {
	VN_UNUSED(p_scripts);
	VN_UNUSED(p_soft_reload);
}

void ScriptLanguage::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
	VN_UNUSED(p_script);
	VN_UNUSED(p_soft_reload);
}

void ScriptLanguage::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back(get_extension());
}

void ScriptLanguage::get_public_functions(List<MethodInfo> *p_functions) const {
	VN_UNUSED(p_functions);
}

void ScriptLanguage::get_public_constants(List<NamedValue> *p_constants) const {
	VN_UNUSED(p_constants);
}

void ScriptLanguage::get_public_annotations(List<MethodInfo> *p_annotations) const {
	VN_UNUSED(p_annotations);
}

void ScriptLanguage::profiling_set_save_native_calls(bool p_enable) {
	VN_UNUSED(p_enable);
}

int ScriptLanguage::profiling_get_accumulated_data(ScriptLanguageExtensionProfilingInfo *p_info_arr, int p_info_max) {
	VN_UNUSED(p_info_arr);
	VN_UNUSED(p_info_max);
	return 0;
}

int ScriptLanguage::profiling_get_frame_data(ScriptLanguageExtensionProfilingInfo *p_info_arr, int p_info_max) {
	VN_UNUSED(p_info_arr);
	VN_UNUSED(p_info_max);
	return 0;
}

bool ScriptLanguage::handles_global_class_type(const String &p_type) const {
	VN_UNUSED(p_type);
	return false;
}

String ScriptLanguage::get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const {
	VN_UNUSED(p_path);
	VN_UNUSED(r_base_type);
	VN_UNUSED(r_icon_path);
	VN_UNUSED(r_is_abstract);
	VN_UNUSED(r_is_tool);
	return String();
}

// --- ScriptServer ---------------------------------------------------------------

// Exit-time teardown runs in reverse definition order: the global classes
// go first, then the exit flag is raised, and the lock goes last.
Mutex ScriptServer::languages_mutex;
static bool script_server_exiting = false;
namespace {
struct ScriptServerExitFlag {
	~ScriptServerExitFlag() { script_server_exiting = true; }
} script_server_exit_flag;
} // namespace
HashMap<StringName, ScriptServer::GlobalScriptClass> ScriptServer::global_classes;

ScriptLanguage *ScriptServer::_languages[MAX_LANGUAGES] = {};
int ScriptServer::_language_count = 0;
bool ScriptServer::languages_ready = false;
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
	// A late language is set up at once.
	if (languages_ready) {
		p_language->init();
	}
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

Vector<ScriptLanguage *> ScriptServer::_copy_languages() {
	MutexLock lock(languages_mutex);
	Vector<ScriptLanguage *> languages;
	for (int i = 0; i < _language_count; i++) {
		if (_languages[i]) {
			languages.push_back(_languages[i]);
		}
	}
	return languages;
}

// A String is interned, a StringName kept; anything else is the empty name.
static StringName _class_entry_name(const Variant &p_value) {
	const Variant::Type type = p_value.get_type();
	return (type == Variant::STRING || type == Variant::STRING_NAME) ? StringName(p_value) : StringName();
}

void ScriptServer::_add_global_classes(const Array &p_list) {
	static const char *const keys[] = {"class", "language", "path", "base", "is_abstract", "is_tool"};
	for (int i = 0; i < p_list.size(); i++) {
		const Variant &element = p_list[i];
		const Dictionary entry = element.get_type() == Variant::DICTIONARY ? Dictionary(element) : Dictionary();
		bool complete = true;
		for (const char *key : keys) {
			complete = complete && entry.has(key);
		}
		if (!complete) {
			continue;
		}
		add_global_class(_class_entry_name(entry["class"]), _class_entry_name(entry["base"]), _class_entry_name(entry["language"]), entry["path"].stringify(), entry["is_abstract"].booleanize(), entry["is_tool"].booleanize());
	}
}

void ScriptServer::init_languages() {
	global_classes.clear();
	ProjectSettings *settings = ProjectSettings::get_singleton();
	// The older list is read once and then dropped, so it is not saved again.
	if (settings && settings->has_setting("_global_script_classes")) {
		const Variant legacy = settings->get_setting_with_override("_global_script_classes");
		_add_global_classes(legacy.get_type() == Variant::ARRAY ? Array(legacy) : Array());
		settings->set_setting("_global_script_classes", Variant());
	}

	// Every engine thread started from now on enters the languages.
	Thread::ScriptHooks hooks;
	hooks.thread_enter = &ScriptServer::thread_enter;
	hooks.thread_exit = &ScriptServer::thread_exit;
	Thread::set_script_hooks(hooks);

	// Unlocked, so a language's init may register or look up languages.
	for (ScriptLanguage *language : _copy_languages()) {
		language->init();
	}
	MutexLock lock(languages_mutex);
	languages_ready = true;
}

void ScriptServer::finish_languages() {
	for (ScriptLanguage *language : _copy_languages()) {
		language->finish();
	}
	{
		MutexLock lock(languages_mutex);
		languages_ready = false;
	}
	global_classes.clear();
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

void ScriptServer::add_global_class(const StringName &p_class, const StringName &p_base, const StringName &p_language, const String &p_path, bool p_is_abstract, bool p_is_tool) {
	ERR_FAIL_COND_MSG(p_class == p_base || (global_classes.has(p_base) && get_global_class_native_base(p_base) == p_class), "Cyclic inheritance in script class.");
	GlobalScriptClass *existing = global_classes.getptr(p_class);
	if (existing) {
		// The flags alone do not count as a change.
		if (existing->base == p_base && existing->path == p_path && existing->language == p_language) {
			return;
		}
		*existing = {p_language, p_path, p_base, p_is_abstract, p_is_tool};
		return;
	}
	global_classes.insert(p_class, {p_language, p_path, p_base, p_is_abstract, p_is_tool});
}

bool ScriptServer::is_global_class(const StringName &p_class) {
	return global_classes.has(p_class);
}

String ScriptServer::get_global_class_path(const String &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	return global_classes[p_class].path;
}

StringName ScriptServer::get_global_class_native_base(const String &p_class) {
	ERR_FAIL_COND_V(!global_classes.has(p_class), String());
	// Re-adding a class can close a loop the add check cannot see (A on B,
	// then B on A): each class is visited once.
	HashMap<StringName, bool> visited;
	StringName base = global_classes[p_class].base;
	while (global_classes.has(base)) {
		ERR_FAIL_COND_V_MSG(visited.has(base), StringName(), vformat("Cyclic inheritance in script class '%s'.", p_class));
		visited.insert(base, true);
		base = global_classes[base].base;
	}
	return base;
}

void ScriptServer::get_global_class_list(LocalVector<StringName> &r_global_classes) {
	const uint32_t first = r_global_classes.size();
	r_global_classes.reserve(first + global_classes.size());
	for (const KeyValue<StringName, GlobalScriptClass> &E : global_classes) {
		r_global_classes.push_back(E.key);
	}
	// Only the appended names are sorted, by their text.
	std::sort(r_global_classes.ptr() + first, r_global_classes.ptr() + r_global_classes.size(), [](const StringName &p_a, const StringName &p_b) {
		return String(p_a) < String(p_b);
	});
}

Vector<Ref<ScriptBacktrace>> ScriptServer::capture_script_backtraces(bool p_include_variables) {
	Vector<Ref<ScriptBacktrace>> result;
	// The lock may already be gone.
	if (script_server_exiting) {
		return result;
	}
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
