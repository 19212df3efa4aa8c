#include "modules/vnscript/vnscript_language.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_native_class.h"
#include "modules/vnscript/vnscript_parser.h"

#include <cmath>
#include <limits>

VNScriptLanguage::VNScriptLanguage() {
	singleton = this;
	_debug_parse_err_line = -1;
	_debug_parse_err_file = String();
	strings._init = StringName("_init");
	strings._static_init = StringName("_static_init");
	strings._notification = StringName("_notification");
	strings._set = StringName("_set");
	strings._get = StringName("_get");
	strings._get_property_list = StringName("_get_property_list");
	strings._validate_property = StringName("_validate_property");
	strings._property_can_revert = StringName("_property_can_revert");
	strings._property_get_revert = StringName("_property_get_revert");
	strings._script_source = StringName("script/source");

	// Read once: they decide what the code generator writes.
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr) {
		track_call_stack = !settings->get_setting("debug/settings/vnscript/always_track_call_stacks", false).is_zero();
		track_locals = !settings->get_setting("debug/settings/vnscript/always_track_local_variables", false).is_zero();
		_debug_max_call_stack = uint32_t(CLAMP(int64_t(settings->get_setting("debug/settings/vnscript/max_call_stack", 1024)), int64_t(512), int64_t(2047)));
	}
}

VNScriptLanguage::~VNScriptLanguage() {
	for (Variant *&chunk : global_chunks) {
		if (chunk != nullptr) {
			memdelete_arr(chunk);
			chunk = nullptr;
		}
	}
	if (singleton == this) {
		singleton = nullptr;
	}
}

void VNScriptLanguage::_add_global(const StringName &p_name, const Variant &p_value) {
	const int *index = globals.getptr(p_name);
	if (index != nullptr) {
		// Compiled code holds the index: replace in place.
		global_chunks[*index >> GLOBAL_CHUNK_BITS][*index & (GLOBAL_CHUNK_SIZE - 1)] = p_value;
		return;
	}
	if (!global_array_empty_indexes.is_empty()) {
		const int free_index = global_array_empty_indexes[global_array_empty_indexes.size() - 1];
		globals[p_name] = free_index;
		global_chunks[free_index >> GLOBAL_CHUNK_BITS][free_index & (GLOBAL_CHUNK_SIZE - 1)] = p_value;
		global_array_empty_indexes.resize(global_array_empty_indexes.size() - 1);
		return;
	}
	const int chunk = global_count >> GLOBAL_CHUNK_BITS;
	ERR_FAIL_COND_MSG(chunk >= GLOBAL_CHUNK_MAX, "Too many script globals.");
	if (global_chunks[chunk] == nullptr) {
		global_chunks[chunk] = memnew_arr(Variant, GLOBAL_CHUNK_SIZE);
	}
	global_chunks[chunk][global_count & (GLOBAL_CHUNK_SIZE - 1)] = p_value;
	globals[p_name] = global_count;
	global_count++;
}

void VNScriptLanguage::init() {
	for (int i = 0; i < CoreConstants::global_constant_count(); i++) {
		_add_global(StringName(CoreConstants::global_constant_name_at(i)), CoreConstants::global_constant_value_at(i));
	}
	_add_global(StringName("PI"), 3.141592653589793);
	_add_global(StringName("TAU"), 6.283185307179586);
	_add_global(StringName("INF"), std::numeric_limits<double>::infinity());
	_add_global(StringName("NAN"), std::numeric_limits<double>::quiet_NaN());

	LocalVector<StringName> class_list;
	ClassDB::get_class_list(class_list);
	for (const StringName &class_name : class_list) {
		if (globals.has(class_name)) {
			continue;
		}
		Ref<VNScriptNativeClass> native_class = memnew(VNScriptNativeClass(class_name));
		_add_global(class_name, native_class);
	}

	if (Engine::get_singleton() != nullptr) {
		List<Engine::Singleton> singletons;
		Engine::get_singleton()->get_singletons(&singletons);
		for (const Engine::Singleton &engine_singleton : singletons) {
			_add_global(engine_singleton.name, engine_singleton.ptr);
		}
	}
}

void VNScriptLanguage::finish() {
	if (finishing) {
		return;
	}
	finishing = true;
	VNScriptCache::clear();

	// Types hold strong references to scripts, which form cycles through
	// members and signatures: drop them, then empty each script.
	// Held all at once: clearing one script may free another (an inner
	// class), which would leave a walk of the list on a freed element.
	Vector<Ref<VNScript>> held;
	{
		std::lock_guard<std::recursive_mutex> guard(mutex);
		for (VNScript *script : script_list) {
			if (script->init_ref()) {
				held.push_back(Ref<VNScript>(script));
				script->unreference();
			}
		}
	}
	for (int i = 0; i < held.size(); i++) {
		VNScript *script = held[i].ptr();
		for (KeyValue<StringName, VNScriptFunction *> &function : script->functions) {
			for (int j = 0; j < function.value->argument_types.size(); j++) {
				function.value->argument_types.write[j].script_type_ref = Ref<Script>();
			}
			function.value->return_type.script_type_ref = Ref<Script>();
		}
		for (KeyValue<StringName, VNScript::MemberInfo> &member : script->member_indices) {
			member.value.data_type.script_type_ref = Ref<Script>();
		}
		script->clear();
	}
	held.clear();

	std::lock_guard<std::recursive_mutex> guard(mutex);
	for (VNScript *script : script_list) {
		script->script_list_element = nullptr;
	}
	script_list.clear();
	for (VNScriptFunction *function : function_list) {
		function->function_list_element = nullptr;
	}
	function_list.clear();
	finishing = false;
}

void VNScriptLanguage::_link_script(VNScript *p_script) {
	std::lock_guard<std::recursive_mutex> guard(mutex);
	p_script->script_list_element = script_list.push_front(p_script);
}

void VNScriptLanguage::_unlink_script(VNScript *p_script) {
	std::lock_guard<std::recursive_mutex> guard(mutex);
	if (p_script->script_list_element != nullptr) {
		script_list.erase(p_script->script_list_element);
		p_script->script_list_element = nullptr;
	}
}

void VNScriptLanguage::_link_function(VNScriptFunction *p_function) {
	std::lock_guard<std::recursive_mutex> guard(mutex);
	p_function->function_list_element = function_list.push_back(p_function);
}

void VNScriptLanguage::_unlink_function(VNScriptFunction *p_function) {
	std::lock_guard<std::recursive_mutex> guard(mutex);
	if (p_function->function_list_element != nullptr) {
		function_list.erase(p_function->function_list_element);
		p_function->function_list_element = nullptr;
	}
}

void VNScriptLanguage::_add_orphan_subclass(const String &p_qualified_name, ObjectID p_id) {
	// clear may run on whichever thread drops a script's last reference.
	std::lock_guard<std::recursive_mutex> guard(mutex);
	orphan_subclasses[p_qualified_name] = p_id;
}

Ref<VNScript> VNScriptLanguage::get_orphan_subclass(const String &p_qualified_name) {
	ObjectID id;
	{
		std::lock_guard<std::recursive_mutex> guard(mutex);
		const ObjectID *found = orphan_subclasses.getptr(p_qualified_name);
		if (found == nullptr) {
			return Ref<VNScript>();
		}
		id = *found;
		orphan_subclasses.erase(p_qualified_name);
	}
	Object *object = ObjectDB::get_instance_referenced(id);
	VNScript *script = Object::cast_to<VNScript>(object);
	if (script == nullptr) {
		if (object != nullptr && object->is_ref_counted()) {
			static_cast<RefCounted *>(object)->unreference();
		}
		return Ref<VNScript>();
	}
	Ref<VNScript> result(script);
	script->unreference();
	return result;
}

int VNScriptLanguage::get_script_count() {
	std::lock_guard<std::recursive_mutex> guard(mutex);
	return script_list.size();
}

int VNScriptLanguage::get_function_count() {
	std::lock_guard<std::recursive_mutex> guard(mutex);
	return function_list.size();
}

void VNScriptLanguage::add_global_constant(const StringName &p_variable, const Variant &p_value) {
	_add_global(p_variable, p_value);
}

void VNScriptLanguage::add_named_global_constant(const StringName &p_name, const Variant &p_value) {
	named_globals[p_name] = p_value;
}

void VNScriptLanguage::remove_named_global_constant(const StringName &p_name) {
	ERR_FAIL_COND(!named_globals.has(p_name));
	named_globals.erase(p_name);
}

Variant VNScriptLanguage::get_any_global_constant(const StringName &p_name) {
	const Variant *named = named_globals.getptr(p_name);
	if (named != nullptr) {
		return *named;
	}
	const int *index = globals.getptr(p_name);
	if (index != nullptr) {
		return get_global(*index);
	}
	ERR_FAIL_V_MSG(Variant(), vformat("Could not find any global constant with name: %s.", p_name));
}

Vector<String> VNScriptLanguage::get_reserved_words() const {
	static const char *const words[] = {
	    // Operators.
	    "and",
	    "in",
	    "not",
	    "or",
	    // Types and values.
	    "false",
	    "float",
	    "int",
	    "bool",
	    "null",
	    "PI",
	    "TAU",
	    "INF",
	    "NAN",
	    "self",
	    "true",
	    "void",
	    // Functions.
	    "as",
	    "assert",
	    "await",
	    "breakpoint",
	    "class",
	    "class_name",
	    "extends",
	    "is",
	    "func",
	    "preload",
	    "signal",
	    "super",
	    // Control flow.
	    "break",
	    "continue",
	    "elif",
	    "else",
	    "for",
	    "if",
	    "match",
	    "pass",
	    "return",
	    "when",
	    "while",
	    // Declarations.
	    "const",
	    "enum",
	    "static",
	    "var",
	};
	Vector<String> result;
	for (const char *word : words) {
		result.push_back(word);
	}
	return result;
}

bool VNScriptLanguage::is_control_flow_keyword(const String &p_keyword) const {
	static const char *const words[] = {"break", "continue", "elif", "else", "for", "if", "match", "pass", "return", "when", "while"};
	for (const char *word : words) {
		if (p_keyword == word) {
			return true;
		}
	}
	return false;
}

// Dotted names of the functions of p_class and its inner classes, by the
// line they start on; a later name on the same line keeps the earlier place.
static void collect_function_names(const VNScriptParser::ClassNode *p_class, const String &p_prefix, Vector<int> &r_lines, HashMap<int, String> &r_names) {
	for (const VNScriptParser::ClassNode::Member &member : p_class->members) {
		if (member.type == VNScriptParser::ClassNode::Member::CLASS) {
			const VNScriptParser::ClassNode *inner = static_cast<const VNScriptParser::ClassNode *>(member.node);
			const String name = inner->identifier != nullptr ? String(inner->identifier->name) : String();
			collect_function_names(inner, p_prefix.is_empty() ? name : p_prefix + "." + name, r_lines, r_names);
		} else if (member.type == VNScriptParser::ClassNode::Member::FUNCTION) {
			const VNScriptParser::FunctionNode *function = static_cast<const VNScriptParser::FunctionNode *>(member.node);
			const String name = function->identifier != nullptr ? String(function->identifier->name) : String();
			if (!r_names.has(function->start_line)) {
				r_lines.push_back(function->start_line);
			}
			r_names[function->start_line] = p_prefix.is_empty() ? name : p_prefix + "." + name;
		}
	}
}

bool VNScriptLanguage::validate(const String &p_script, const String &p_path, List<String> *r_functions, List<ScriptError> *r_errors, List<ScriptWarning> *, HashMap<int, bool> *) const {
	VNScriptParser parser;
	const Error err = parser.parse(p_script, p_path, false);
	if (err != OK) {
		if (r_errors != nullptr) {
			for (const VNScriptParser::ParserError &error : parser.get_errors()) {
				ScriptError script_error;
				script_error.path = p_path;
				script_error.line = error.line;
				script_error.column = error.column;
				script_error.message = error.message;
				r_errors->push_back(script_error);
			}
		}
		return false;
	}
	if (r_functions != nullptr && parser.get_tree() != nullptr) {
		Vector<int> lines;
		HashMap<int, String> names;
		collect_function_names(parser.get_tree(), String(), lines, names);
		for (int line : lines) {
			r_functions->push_back(names[line] + ":" + String::itos(line));
		}
	}
	return true;
}

Script *VNScriptLanguage::create_script() const {
	return memnew(VNScript);
}

void VNScriptLanguage::get_public_constants(List<NamedValue> *p_constants) const {
	p_constants->push_back({"PI", 3.141592653589793});
	p_constants->push_back({"TAU", 6.283185307179586});
	p_constants->push_back({"INF", std::numeric_limits<double>::infinity()});
	p_constants->push_back({"NAN", std::numeric_limits<double>::quiet_NaN()});
}

void VNScriptLanguage::reload_scripts(const Array &, bool) {
}

void VNScriptLanguage::reload_tool_script(const Ref<Script> &p_script, bool p_soft_reload) {
	Array scripts;
	scripts.push_back(p_script);
	reload_scripts(scripts, p_soft_reload);
}

void VNScriptLanguage::get_recognized_extensions(List<String> *p_extensions) const {
	p_extensions->push_back("vn");
}

void VNScriptLanguage::get_public_annotations(List<MethodInfo> *p_annotations) const {
	VNScriptParser parser; // fills the registry when empty
	VNScriptParser::get_annotation_list(p_annotations);
}

void VNScriptLanguage::profiling_set_save_native_calls(bool) {
}

int VNScriptLanguage::profiling_get_accumulated_data(ScriptLanguageExtensionProfilingInfo *, int) {
	return 0;
}

int VNScriptLanguage::profiling_get_frame_data(ScriptLanguageExtensionProfilingInfo *, int) {
	return 0;
}

bool VNScriptLanguage::handles_global_class_type(const String &p_type) const {
	return p_type == "VNScript";
}

String VNScriptLanguage::get_global_class_name(const String &p_path, String *r_base_type, String *r_icon_path, bool *r_is_abstract, bool *r_is_tool) const {
	Error err = OK;
	// A header-only parse is enough for the name, base, icon and flags.
	VNScriptParser header_parser;
	const String remapped = ResourceLoader::path_remap(p_path);
	if (VNScriptCache::is_binary_token_path(remapped)) {
		const Vector<uint8_t> tokens = VNScriptCache::get_binary_tokens(remapped);
		header_parser.read_body = false;
		err = header_parser.parse_binary(tokens, p_path);
	} else {
		err = header_parser.parse(VNScriptCache::get_source_code(remapped), p_path, false, false);
	}
	if (err != OK || header_parser.get_tree() == nullptr) {
		return String();
	}
	const VNScriptParser::ClassNode *c = header_parser.get_tree();
	if (r_base_type != nullptr) {
		*r_base_type = c->extends.is_empty() ? (c->extends_path.is_empty() ? String("RefCounted") : c->extends_path) : String(c->extends[0]->name);
	}
	if (r_icon_path != nullptr) {
		*r_icon_path = c->simplified_icon_path;
	}
	if (r_is_abstract != nullptr) {
		*r_is_abstract = c->is_abstract;
	}
	if (r_is_tool != nullptr) {
		*r_is_tool = header_parser.is_tool_script();
	}
	return c->identifier ? String(c->identifier->name) : String();
}
