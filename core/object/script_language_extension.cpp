#include "core/object/script_language_extension.h"

#include "core/io/resource.h"
#include "core/object/class_db.h"

void ScriptLanguageExtension::_bind_methods() {
	static const char *const lookup_names[] = {"LOOKUP_RESULT_SCRIPT_LOCATION", "LOOKUP_RESULT_CLASS", "LOOKUP_RESULT_CLASS_CONSTANT", "LOOKUP_RESULT_CLASS_PROPERTY", "LOOKUP_RESULT_CLASS_METHOD", "LOOKUP_RESULT_CLASS_SIGNAL", "LOOKUP_RESULT_CLASS_ENUM", "LOOKUP_RESULT_CLASS_TBD_GLOBALSCOPE", "LOOKUP_RESULT_CLASS_ANNOTATION", "LOOKUP_RESULT_LOCAL_CONSTANT", "LOOKUP_RESULT_LOCAL_VARIABLE", "LOOKUP_RESULT_MAX"};
	static const char *const kind_names[] = {"CODE_COMPLETION_KIND_CLASS", "CODE_COMPLETION_KIND_FUNCTION", "CODE_COMPLETION_KIND_SIGNAL", "CODE_COMPLETION_KIND_VARIABLE", "CODE_COMPLETION_KIND_MEMBER", "CODE_COMPLETION_KIND_ENUM", "CODE_COMPLETION_KIND_CONSTANT", "CODE_COMPLETION_KIND_NODE_PATH", "CODE_COMPLETION_KIND_FILE_PATH", "CODE_COMPLETION_KIND_PLAIN_TEXT", "CODE_COMPLETION_KIND_MAX"};
	const StringName self = get_class_static();
	for (int i = 0; i < int(std::size(lookup_names)); i++) {
		ClassDB::bind_integer_constant(self, "LookupResultType", lookup_names[i], i);
	}
	ClassDB::bind_integer_constant(self, "CodeCompletionLocation", "LOCATION_LOCAL", LOCATION_LOCAL);
	ClassDB::bind_integer_constant(self, "CodeCompletionLocation", "LOCATION_PARENT_MASK", LOCATION_PARENT_MASK);
	ClassDB::bind_integer_constant(self, "CodeCompletionLocation", "LOCATION_OTHER_USER_CODE", LOCATION_OTHER_USER_CODE);
	ClassDB::bind_integer_constant(self, "CodeCompletionLocation", "LOCATION_OTHER", LOCATION_OTHER);
	for (int i = 0; i < int(std::size(kind_names)); i++) {
		ClassDB::bind_integer_constant(self, "CodeCompletionKind", kind_names[i], i);
	}
}

// --- Conversions of hook answers ---------------------------------------------------

// Each element as a Dictionary; anything else counts as an empty one.
static Dictionary _element_dictionary(const Variant &p_value) {
	return p_value.get_type() == Variant::DICTIONARY ? Dictionary(p_value) : Dictionary();
}

static void _append_method_infos(const Array &p_array, List<MethodInfo> *r_list) {
	for (int i = 0; i < p_array.size(); i++) {
		r_list->push_back(MethodInfo::from_dict(_element_dictionary(p_array[i])));
	}
}

// Names from one key, values from "values"; neither count is checked
// against the other.
static void _append_names_and_values(const Dictionary &p_reply, const char *p_names_key, List<String> *r_names, List<Variant> *r_values) {
	if (p_reply.is_empty()) {
		return;
	}
	if (r_names && p_reply.has(p_names_key)) {
		const PackedStringArray names = p_reply[p_names_key];
		for (const String &name : names) {
			r_names->push_back(name);
		}
	}
	if (r_values && p_reply.has("values")) {
		const Array values = p_reply["values"];
		for (int i = 0; i < values.size(); i++) {
			r_values->push_back(values[i]);
		}
	}
}

// Forwards to a hook and answers its result, or p_default when nobody did.
#define _FORWARD(m_type, m_default, m_hook, ...) \
	m_type ret = m_default;                      \
	_vnvirtual_##m_hook##_call(__VA_ARGS__ ret); \
	return ret;

// A key of a script's constants or members: a String is interned, a
// StringName kept, anything else is the empty name.
static StringName _member_name(const Variant &p_key) {
	const Variant::Type type = p_key.get_type();
	return (type == Variant::STRING || type == Variant::STRING_NAME) ? StringName(p_key) : StringName();
}

// --- ScriptExtension -----------------------------------------------------------------------

bool ScriptExtension::editor_can_reload_from_file() {
	_FORWARD(bool, false, _editor_can_reload_from_file)
}
void ScriptExtension::placeholder_erased(ScriptInstance *p_placeholder) {
	_vnvirtual__placeholder_erased_call(static_cast<void *>(p_placeholder));
}
bool ScriptExtension::can_instantiate() const {_FORWARD(bool, false, _can_instantiate)} Ref<Script> ScriptExtension::get_base_script() const {_FORWARD(Ref<Script>, Ref<Script>(), _get_base_script)} StringName ScriptExtension::get_global_name() const {
	_FORWARD(StringName, StringName(), _get_global_name)
}
bool ScriptExtension::inherits_script(const Ref<Script> &p_script) const {_FORWARD(bool, false, _inherits_script, p_script, )} StringName ScriptExtension::get_instance_base_type() const {_FORWARD(StringName, StringName(), _get_instance_base_type)}

ScriptInstance *ScriptExtension::instance_create(Object *p_this) {
	void *instance = nullptr;
	_vnvirtual__instance_create_call(p_this, instance);
	return static_cast<ScriptInstance *>(instance);
}

ScriptInstance *ScriptExtension::placeholder_instance_create(Object *p_this) {
	void *instance = nullptr;
	_vnvirtual__placeholder_instance_create_call(p_this, instance);
	return static_cast<ScriptInstance *>(instance);
}

bool ScriptExtension::instance_has(const Object *p_this) const {
	_FORWARD(bool, false, _instance_has, const_cast<Object *>(p_this), )
}
bool ScriptExtension::has_source_code() const {_FORWARD(bool, false, _has_source_code)} String ScriptExtension::get_source_code() const {
	_FORWARD(String, String(), _get_source_code)
}
void ScriptExtension::set_source_code(const String &p_code) {
	_vnvirtual__set_source_code_call(p_code);
}
// Nobody reloading the script is a failure, not success.
Error ScriptExtension::reload(bool p_keep_state) {
	_FORWARD(Error, ERR_UNAVAILABLE, _reload, p_keep_state, )
}
bool ScriptExtension::has_method(const StringName &p_method) const {
	_FORWARD(bool, false, _has_method, p_method, )
}
bool ScriptExtension::has_static_method(const StringName &p_method) const {
	_FORWARD(bool, false, _has_static_method, p_method, )
}

int ScriptExtension::get_script_method_argument_count(const StringName &p_method, bool *r_is_valid) const {
	Variant count;
	_vnvirtual__get_script_method_argument_count_call(p_method, count);
	if (count.get_type() != Variant::INT) {
		return Script::get_script_method_argument_count(p_method, r_is_valid);
	}
	if (r_is_valid) {
		*r_is_valid = true;
	}
	return count;
}

MethodInfo ScriptExtension::get_method_info(const StringName &p_method) const {
	Dictionary info;
	_vnvirtual__get_method_info_call(p_method, info);
	return MethodInfo::from_dict(info);
}

bool ScriptExtension::is_tool() const {
	_FORWARD(bool, false, _is_tool)
}
bool ScriptExtension::is_valid() const {
	_FORWARD(bool, false, _is_valid)
}
bool ScriptExtension::is_abstract() const {_FORWARD(bool, false, _is_abstract)} ScriptLanguage *ScriptExtension::get_language() const {
	_FORWARD(ScriptLanguage *, nullptr, _get_language)
}
bool ScriptExtension::has_script_signal(const StringName &p_signal) const {
	_FORWARD(bool, false, _has_script_signal, p_signal, )
}

void ScriptExtension::get_script_signal_list(List<MethodInfo> *r_signals) const {
	Array signals;
	_vnvirtual__get_script_signal_list_call(signals);
	_append_method_infos(signals, r_signals);
}

bool ScriptExtension::get_property_default_value(const StringName &p_property, Variant &r_value) const {
	bool has_default = false;
	if (!_vnvirtual__has_property_default_value_call(p_property, has_default) || !has_default) {
		return false;
	}
	Variant value;
	_vnvirtual__get_property_default_value_call(p_property, value);
	r_value = value;
	return true;
}

void ScriptExtension::update_exports() {
	_vnvirtual__update_exports_call();
}

void ScriptExtension::get_script_method_list(List<MethodInfo> *p_list) const {
	Array methods;
	_vnvirtual__get_script_method_list_call(methods);
	_append_method_infos(methods, p_list);
}

void ScriptExtension::get_script_property_list(List<PropertyInfo> *p_list) const {
	Array properties;
	_vnvirtual__get_script_property_list_call(properties);
	for (int i = 0; i < properties.size(); i++) {
		p_list->push_back(PropertyInfo::from_dict(_element_dictionary(properties[i])));
	}
}

int ScriptExtension::get_member_line(const StringName &p_member) const {
	_FORWARD(int, 0, _get_member_line, p_member, )
}

void ScriptExtension::get_constants(HashMap<StringName, Variant> *p_constants) {
	Dictionary constants;
	_vnvirtual__get_constants_call(constants);
	for (const KeyValue<Variant, Variant> &entry : constants) {
		(*p_constants)[_member_name(entry.key)] = entry.value;
	}
}

void ScriptExtension::get_members(HashMap<StringName, bool> *p_members) {
	Array members;
	_vnvirtual__get_members_call(members);
	for (int i = 0; i < members.size(); i++) {
		p_members->insert(_member_name(members[i]), true);
	}
}

bool ScriptExtension::is_placeholder_fallback_enabled() const {_FORWARD(bool, false, _is_placeholder_fallback_enabled)} Variant ScriptExtension::get_rpc_config() const {_FORWARD(Variant, Variant(), _get_rpc_config)}

// --- Identity, keywords and delimiters --------------------------------------------------

String ScriptLanguageExtension::get_name() const {
	_FORWARD(String, String(), _get_name)
}
void ScriptLanguageExtension::init() {
	_vnvirtual__init_call();
}
String ScriptLanguageExtension::get_type() const {_FORWARD(String, String(), _get_type)} String ScriptLanguageExtension::get_extension() const {
	_FORWARD(String, String(), _get_extension)
}
void ScriptLanguageExtension::finish() {
	_vnvirtual__finish_call();
}
Vector<String> ScriptLanguageExtension::get_reserved_words() const {
	_FORWARD(PackedStringArray, PackedStringArray(), _get_reserved_words)
}
bool ScriptLanguageExtension::is_control_flow_keyword(const String &p_keyword) const {_FORWARD(bool, false, _is_control_flow_keyword, p_keyword, )} Vector<String> ScriptLanguageExtension::get_comment_delimiters() const {_FORWARD(PackedStringArray, PackedStringArray(), _get_comment_delimiters)} Vector<String> ScriptLanguageExtension::get_doc_comment_delimiters() const {_FORWARD(PackedStringArray, PackedStringArray(), _get_doc_comment_delimiters)} Vector<String> ScriptLanguageExtension::get_string_delimiters() const {_FORWARD(PackedStringArray, PackedStringArray(), _get_string_delimiters)}

// --- Templates, validation and script creation -------------------------------------------

Ref<Script> ScriptLanguageExtension::make_template(const String &p_template, const String &p_class_name, const String &p_base_class_name) const {
    _FORWARD(Ref<Script>, Ref<Script>(), _make_template, p_template, p_class_name, p_base_class_name, )}

Vector<ScriptLanguage::ScriptTemplate> ScriptLanguageExtension::get_built_in_templates(const StringName &p_object) {
	Array templates;
	_vnvirtual__get_built_in_templates_call(p_object, templates);
	Vector<ScriptTemplate> result;
	for (int i = 0; i < templates.size(); i++) {
		const Dictionary d = _element_dictionary(templates[i]);
		ERR_CONTINUE(!d.has("inherit"));
		ERR_CONTINUE(!d.has("name"));
		ERR_CONTINUE(!d.has("description"));
		ERR_CONTINUE(!d.has("content"));
		ERR_CONTINUE(!d.has("id"));
		ERR_CONTINUE(!d.has("origin"));
		ScriptTemplate script_template;
		script_template.inherit = d["inherit"];
		script_template.name = d["name"];
		script_template.description = d["description"];
		script_template.content = d["content"];
		script_template.id = d["id"];
		script_template.origin = d["origin"];
		result.push_back(script_template);
	}
	return result;
}

bool ScriptLanguageExtension::is_using_templates() {
	_FORWARD(bool, false, _is_using_templates)
}

bool ScriptLanguageExtension::validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ScriptError> *r_errors, List<ScriptWarning> *r_warnings, HashMap<int, bool> *r_safe_lines) const {
	Dictionary reply;
	_vnvirtual__validate_call(p_script, p_path, r_functions != nullptr, r_errors != nullptr, r_warnings != nullptr, r_safe_lines != nullptr, reply);
	if (!reply.has("valid")) {
		return false;
	}
	if (r_functions && reply.has("functions")) {
		const PackedStringArray functions = reply["functions"];
		for (const String &function : functions) {
			r_functions->push_back(function);
		}
	}
	if (r_errors && reply.has("errors")) {
		const Array errors = reply["errors"];
		for (int i = 0; i < errors.size(); i++) {
			const Dictionary err = _element_dictionary(errors[i]);
			ERR_CONTINUE(!err.has("line"));
			ERR_CONTINUE(!err.has("column"));
			ERR_CONTINUE(!err.has("message"));
			ScriptError error;
			if (err.has("path")) {
				error.path = err["path"];
			}
			error.line = err["line"];
			error.column = err["column"];
			error.message = err["message"];
			r_errors->push_back(error);
		}
	}
	if (r_warnings && reply.has("warnings")) {
		const Array warnings = reply["warnings"];
		for (int i = 0; i < warnings.size(); i++) {
			const Dictionary warn = _element_dictionary(warnings[i]);
			ERR_CONTINUE(!warn.has("start_line"));
			ERR_CONTINUE(!warn.has("end_line"));
			ERR_CONTINUE(!warn.has("code"));
			ERR_CONTINUE(!warn.has("string_code"));
			ERR_CONTINUE(!warn.has("message"));
			ScriptWarning warning;
			warning.start_line = warn["start_line"];
			warning.end_line = warn["end_line"];
			warning.code = warn["code"];
			warning.string_code = warn["string_code"];
			warning.message = warn["message"];
			r_warnings->push_back(warning);
		}
	}
	if (r_safe_lines && reply.has("safe_lines")) {
		const PackedInt32Array safe_lines = reply["safe_lines"];
		for (int32_t line : safe_lines) {
			r_safe_lines->insert(line, true);
		}
	}
	return reply["valid"];
}

String ScriptLanguageExtension::validate_path(const String &p_path) const {_FORWARD(String, String(), _validate_path, p_path, )}

Script *ScriptLanguageExtension::create_script() const {
	Object *script = nullptr;
	_vnvirtual__create_script_call(script);
	return Object::cast_to<Script>(script);
}

// --- Editing ----------------------------------------------------------------------------

bool ScriptLanguageExtension::supports_builtin_mode() const {
	_FORWARD(bool, false, _supports_builtin_mode)
}
bool ScriptLanguageExtension::supports_documentation() const {
	_FORWARD(bool, false, _supports_documentation)
}
bool ScriptLanguageExtension::can_inherit_from_file() const {
	_FORWARD(bool, false, _can_inherit_from_file)
}
int ScriptLanguageExtension::find_function(const String &p_function, const String &p_code) const {_FORWARD(int, 0, _find_function, p_function, p_code, )} String ScriptLanguageExtension::make_function(const String &p_class, const String &p_name, const PackedStringArray &p_args) const {
	_FORWARD(String, String(), _make_function, p_class, p_name, p_args, )
}
bool ScriptLanguageExtension::can_make_function() const {_FORWARD(bool, false, _can_make_function)}
// Nobody opening the script is a failure, not success.
Error ScriptLanguageExtension::open_in_external_editor(const Ref<Script> &p_script, int p_line, int p_col) {
	_FORWARD(Error, ERR_UNAVAILABLE, _open_in_external_editor, p_script, p_line, p_col, )
}
bool ScriptLanguageExtension::overrides_external_editor(){_FORWARD(bool, false, _overrides_external_editor)} ScriptLanguage::ScriptNameCasing ScriptLanguageExtension::preferred_file_name_casing() const {_FORWARD(ScriptNameCasing, SCRIPT_NAME_CASING_SNAKE_CASE, _preferred_file_name_casing)}

// --- Completion and lookup -----------------------------------------------------------------

Error ScriptLanguageExtension::complete_code(const String &p_code, const String &p_path, Object *p_owner, List<CodeCompletionOption> *r_options, bool &r_force, String &r_call_hint) {
	Dictionary ret;
	_vnvirtual__complete_code_call(p_code, p_path, p_owner, ret);
	if (!ret.has("result")) {
		return ERR_UNAVAILABLE;
	}
	if (r_options && ret.has("options")) {
		const Array options = ret["options"];
		for (int i = 0; i < options.size(); i++) {
			const Dictionary op = _element_dictionary(options[i]);
			ERR_CONTINUE(!op.has("kind"));
			ERR_CONTINUE(!op.has("display"));
			ERR_CONTINUE(!op.has("insert_text"));
			ERR_CONTINUE(!op.has("font_color"));
			ERR_CONTINUE(!op.has("icon"));
			ERR_CONTINUE(!op.has("default_value"));
			ERR_CONTINUE(!op.has("location"));
			CodeCompletionOption option;
			option.kind = op["kind"];
			option.display = op["display"];
			option.insert_text = op["insert_text"];
			option.font_color = op["font_color"];
			option.icon = Ref<Resource>(op["icon"]);
			option.default_value = op["default_value"];
			option.location = op["location"];
			if (op.has("matches")) {
				const PackedInt32Array matches = op["matches"];
				ERR_CONTINUE(matches.size() & 1);
				for (int j = 0; j < int(matches.size()); j += 2) {
					option.matches.push_back(std::make_pair(int(matches[j]), int(matches[j + 1])));
				}
			}
			option.matches_dirty = true;
			r_options->push_back(option);
		}
	}
	ERR_FAIL_COND_V(!ret.has("force"), ERR_UNAVAILABLE);
	r_force = ret["force"];
	ERR_FAIL_COND_V(!ret.has("call_hint"), ERR_UNAVAILABLE);
	r_call_hint = ret["call_hint"];
	return Error(int(ret["result"]));
}

Error ScriptLanguageExtension::lookup_code(const String &p_code, const String &p_symbol, const String &p_path, Object *p_owner, SymbolLookupResult &r_result) {
	Dictionary ret;
	_vnvirtual__lookup_code_call(p_code, p_symbol, p_path, p_owner, ret);
	ERR_FAIL_COND_V(!ret.has("result"), ERR_UNAVAILABLE);
	const Error result = Error(int(ret["result"]));
	ERR_FAIL_COND_V(!ret.has("type"), ERR_UNAVAILABLE);
	r_result.type = ret["type"];
	r_result.class_name = ret.get("class_name", String());
	r_result.class_member = ret.get("class_member", String());
	r_result.description = ret.get("description", String());
	r_result.is_deprecated = ret.get("is_deprecated", false);
	r_result.deprecated_message = ret.get("deprecated_message", String());
	r_result.is_experimental = ret.get("is_experimental", false);
	r_result.experimental_message = ret.get("experimental_message", String());
	r_result.doc_type = ret.get("doc_type", String());
	r_result.enumeration = ret.get("enumeration", String());
	r_result.is_bitfield = ret.get("is_bitfield", false);
	r_result.value = ret.get("value", String());
	r_result.script = Ref<Script>(ret.get("script", Variant(static_cast<Object *>(nullptr))));
	r_result.script_path = ret.get("script_path", String());
	r_result.location = ret.get("location", -1);
	return result;
}

// --- Indentation, global constants and threads ---------------------------------------------

void ScriptLanguageExtension::auto_indent_code(String &p_code, int p_from_line, int p_to_line) const {
	String indented;
	_vnvirtual__auto_indent_code_call(p_code, p_from_line, p_to_line, indented);
	p_code = indented;
}

void ScriptLanguageExtension::add_global_constant(const StringName &p_variable, const Variant &p_value) {
	_vnvirtual__add_global_constant_call(p_variable, p_value);
}
void ScriptLanguageExtension::add_named_global_constant(const StringName &p_name, const Variant &p_value) {
	_vnvirtual__add_named_global_constant_call(p_name, p_value);
}
void ScriptLanguageExtension::remove_named_global_constant(const StringName &p_name) {
	_vnvirtual__remove_named_global_constant_call(p_name);
}
void ScriptLanguageExtension::thread_enter() {
	_vnvirtual__thread_enter_call();
}
void ScriptLanguageExtension::thread_exit() {
	_vnvirtual__thread_exit_call();
}

// --- Debugger ------------------------------------------------------------------------------

String ScriptLanguageExtension::debug_get_error() const {
	_FORWARD(String, String(), _debug_get_error)
}
int ScriptLanguageExtension::debug_get_stack_level_count() const {
	_FORWARD(int, 0, _debug_get_stack_level_count)
}
int ScriptLanguageExtension::debug_get_stack_level_line(int p_level) const {_FORWARD(int, 0, _debug_get_stack_level_line, p_level, )} String ScriptLanguageExtension::debug_get_stack_level_function(int p_level) const {_FORWARD(String, String(), _debug_get_stack_level_function, p_level, )} String ScriptLanguageExtension::debug_get_stack_level_source(int p_level) const {
	_FORWARD(String, String(), _debug_get_stack_level_source, p_level, )
}

void ScriptLanguageExtension::debug_get_stack_level_locals(int p_level, List<String> *r_locals, List<Variant> *r_values, int p_max_subitems, int p_max_depth) {
	Dictionary reply;
	_vnvirtual__debug_get_stack_level_locals_call(p_level, p_max_subitems, p_max_depth, reply);
	_append_names_and_values(reply, "locals", r_locals, r_values);
}

void ScriptLanguageExtension::debug_get_stack_level_members(int p_level, List<String> *r_members, List<Variant> *r_values, int p_max_subitems, int p_max_depth) {
	Dictionary reply;
	_vnvirtual__debug_get_stack_level_members_call(p_level, p_max_subitems, p_max_depth, reply);
	_append_names_and_values(reply, "members", r_members, r_values);
}

ScriptInstance *ScriptLanguageExtension::debug_get_stack_level_instance(int p_level) {
	void *instance = nullptr;
	_vnvirtual__debug_get_stack_level_instance_call(p_level, instance);
	return static_cast<ScriptInstance *>(instance);
}

void ScriptLanguageExtension::debug_get_globals(List<String> *r_globals, List<Variant> *r_values, int p_max_subitems, int p_max_depth) {
	Dictionary reply;
	_vnvirtual__debug_get_globals_call(p_max_subitems, p_max_depth, reply);
	_append_names_and_values(reply, "globals", r_globals, r_values);
}

String ScriptLanguageExtension::debug_parse_stack_level_expression(int p_level, const String &p_expression, int p_max_subitems, int p_max_depth){
    _FORWARD(String, String(), _debug_parse_stack_level_expression, p_level, p_expression, p_max_subitems, p_max_depth, )}

Vector<ScriptLanguage::StackFrameInfo> ScriptLanguageExtension::debug_get_current_stack_info() {
	Array stack;
	_vnvirtual__debug_get_current_stack_info_call(stack);
	Vector<StackFrameInfo> result;
	for (int i = 0; i < stack.size(); i++) {
		const Dictionary d = _element_dictionary(stack[i]);
		ERR_CONTINUE(!d.has("file"));
		ERR_CONTINUE(!d.has("func"));
		ERR_CONTINUE(!d.has("line"));
		StackFrameInfo frame;
		frame.file = d["file"];
		frame.func = d["func"];
		frame.line = d["line"];
		result.push_back(frame);
	}
	return result;
}

// --- Reloading, public API, profiling and global classes -----------------------------------

void ScriptLanguageExtension::reload_all_scripts() {
	_vnvirtual__reload_all_scripts_call();
}
void ScriptLanguageExtension::reload_scripts(const Array &p_scripts, bool p_soft_reload) {
	_vnvirtual__reload_scripts_call(p_scripts, p_soft_reload);
}
void ScriptLanguageExtension::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
	_vnvirtual__reload_tool_script_call(p_script, p_soft_reload);
}

void ScriptLanguageExtension::get_recognized_extensions(List<String> *p_extensions) const {
	PackedStringArray extensions;
	_vnvirtual__get_recognized_extensions_call(extensions);
	for (const String &extension : extensions) {
		p_extensions->push_back(extension);
	}
}

void ScriptLanguageExtension::get_public_functions(List<MethodInfo> *p_functions) const {
	Array functions;
	_vnvirtual__get_public_functions_call(functions);
	_append_method_infos(functions, p_functions);
}

void ScriptLanguageExtension::get_public_constants(List<NamedValue> *p_constants) const {
	Dictionary constants;
	_vnvirtual__get_public_constants_call(constants);
	// Read as a sequence under the keys 0 .. n - 1.
	const int count = constants.size();
	for (int i = 0; i < count; i++) {
		const Variant *entry = constants.getptr(Variant(int64_t(i)));
		const Dictionary d = entry ? _element_dictionary(*entry) : Dictionary();
		ERR_CONTINUE(!d.has("name"));
		ERR_CONTINUE(!d.has("value"));
		p_constants->push_back({d["name"], d["value"]});
	}
}

void ScriptLanguageExtension::get_public_annotations(List<MethodInfo> *p_annotations) const {
	Array annotations;
	_vnvirtual__get_public_annotations_call(annotations);
	_append_method_infos(annotations, p_annotations);
}

void ScriptLanguageExtension::profiling_start() {
	_vnvirtual__profiling_start_call();
}
void ScriptLanguageExtension::profiling_stop() {
	_vnvirtual__profiling_stop_call();
}
void ScriptLanguageExtension::profiling_set_save_native_calls(bool p_enable) {
	_vnvirtual__profiling_set_save_native_calls_call(p_enable);
}

// The caller's array holds p_info_max records: a larger count from the
// language would send the caller reading past it.
static int _clamp_profiling_count(int p_count, int p_info_max) {
	return CLAMP(p_count, 0, MAX(p_info_max, 0));
}

int ScriptLanguageExtension::profiling_get_accumulated_data(ScriptLanguageExtensionProfilingInfo *p_info_arr, int p_info_max) {
	int count = 0;
	_vnvirtual__profiling_get_accumulated_data_call(p_info_arr, p_info_max, count);
	return _clamp_profiling_count(count, p_info_max);
}

int ScriptLanguageExtension::profiling_get_frame_data(ScriptLanguageExtensionProfilingInfo *p_info_arr, int p_info_max) {
	int count = 0;
	_vnvirtual__profiling_get_frame_data_call(p_info_arr, p_info_max, count);
	return _clamp_profiling_count(count, p_info_max);
}

void ScriptLanguageExtension::frame() {
	_vnvirtual__frame_call();
}
bool ScriptLanguageExtension::handles_global_class_type(const String &p_type) const {_FORWARD(bool, false, _handles_global_class_type, p_type, )}

String ScriptLanguageExtension::get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const {
	Dictionary ret;
	_vnvirtual__get_global_class_name_call(p_path, ret);
	if (!ret.has("name")) {
		return String();
	}
	if (r_base_type && ret.has("base_type")) {
		*r_base_type = ret["base_type"];
	}
	if (r_icon_path && ret.has("icon_path")) {
		*r_icon_path = ret["icon_path"];
	}
	if (r_is_abstract && ret.has("is_abstract")) {
		*r_is_abstract = ret["is_abstract"];
	}
	if (r_is_tool && ret.has("is_tool")) {
		*r_is_tool = ret["is_tool"];
	}
	return ret["name"];
}

#undef _FORWARD
