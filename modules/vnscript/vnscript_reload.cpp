// Reloading a script from its source or binary tokens, its static
// initialisation, and the paths the debugger, the cache and the parser use.

#include "modules/vnscript/vnscript.h"

#include "core/debugger/engine_debugger.h"
#include "core/error/error_macros.h"
#include "core/string/vformat.h"
#include "core/variant/array.h"
#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_compiler.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_parser.h"

void VNScript::_report_reload_error(int p_line, const String &p_message) const {
	const CharString file = path.is_empty() ? CharString("built-in") : path.utf8();
	report_error_brief_string("VNScript::reload", file.get_data(), p_line, p_message, false, ERR_HANDLER_SCRIPT);
}

Error VNScript::reload(bool p_keep_state) {
	{
		std::unique_lock<std::mutex> guard(reload_mutex);
		if (reloading) {
			if (reload_thread == std::this_thread::get_id()) {
				// A nested reload of this script while it compiles.
				return OK;
			}
			// Another thread is reloading it: its result is ours.
			reload_finished.wait(guard, [this]() { return !reloading; });
			return last_reload_result;
		}
		reloading = true;
		reload_thread = std::this_thread::get_id();
	}
	const Error err = _reload(p_keep_state);
	{
		std::lock_guard<std::mutex> guard(reload_mutex);
		reloading = false;
		reload_thread = std::thread::id();
		last_reload_result = err;
	}
	reload_finished.notify_all();
	return err;
}

Error VNScript::_reload(bool p_keep_state) {
	bool has_instances = false;
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	if (language != nullptr) {
		std::lock_guard<std::recursive_mutex> guard(language->mutex);
		has_instances = !instances.is_empty();
	}
	if (!p_keep_state && has_instances) {
		ERR_FAIL_V_MSG(ERR_ALREADY_IN_USE, "Cannot reload script while instances exist.");
	}

	const String source_path = path.is_empty() ? get_path() : path;
	if (!source_path.is_empty() && VNScriptCache::get_singleton() != nullptr) {
		VNScriptCache::claim_shallow_script(source_path, this);
		if (VNScriptCache::has_parser(source_path)) {
			Error err = OK;
			Ref<VNScriptParserRef> parser_ref = VNScriptCache::get_parser(source_path, VNScriptParserRef::EMPTY, err);
			if (parser_ref.is_valid()) {
				const uint32_t hash = !binary_tokens.is_empty() ? VNScriptParserRef::hash_bytes(binary_tokens) : VNScriptParserRef::hash_text(source);
				if (hash != parser_ref->get_source_hash()) {
					VNScriptCache::remove_parser(source_path);
				}
			}
		}
	}

	valid = false;
	VNScriptParser parser;
	const Error parse_err = !binary_tokens.is_empty() ? parser.parse_binary(binary_tokens, path) : parser.parse(source, path, false);
	if (parse_err != OK) {
		const List<VNScriptParser::ParserError> &errors = parser.get_errors();
		const int line = errors.is_empty() ? 0 : errors.front()->get().line;
		const String message = errors.is_empty() ? String(error_names[parse_err]) : errors.front()->get().message;
		if (EngineDebugger::is_active() && language != nullptr) {
			language->debugger_break_on_parse_error(debug_path(), line, "Parser Error: " + message);
		}
		_report_reload_error(line, "Parse Error: " + message);
		return ERR_PARSE_ERROR;
	}

	const Error analyze_err = analyze_function != nullptr ? analyze_function(&parser) : ERR_UNAVAILABLE;
	if (analyze_err != OK) {
		const List<VNScriptParser::ParserError> &errors = parser.get_errors();
		if (EngineDebugger::is_active() && language != nullptr && !errors.is_empty()) {
			language->debugger_break_on_parse_error(debug_path(), errors.front()->get().line, "Parser Error: " + errors.front()->get().message);
		}
		if (errors.is_empty()) {
			_report_reload_error(0, "Parse Error: the script could not be analysed (" + String(error_names[analyze_err]) + ").");
		}
		for (const VNScriptParser::ParserError &error : errors) {
			_report_reload_error(error.line, "Parse Error: " + error.message);
		}
		return ERR_PARSE_ERROR;
	}

	VNScriptCompiler compiler;
	const Error compile_err = compiler.compile(&parser, this, p_keep_state);
	if (compile_err != OK) {
		_report_reload_error(compiler.get_error_line(), "Compile Error: " + compiler.get_error());
		if (EngineDebugger::is_active() && language != nullptr) {
			language->debugger_break_on_parse_error(debug_path(), compiler.get_error_line(), "Parser Error: " + compiler.get_error());
		}
		return ERR_COMPILATION_FAILED;
	}

	return run_static_init();
}

Error VNScript::run_static_init() {
	if (valid && static_initializer != nullptr) {
		Callable::CallError call_error;
		const uint64_t errors_before = VNScriptFunction::get_thread_script_error_count();
		static_initializer->call(nullptr, nullptr, 0, call_error);
		// A run-time error inside the initialiser ends it early without a
		// call error; it still failed.
		if (call_error.error != Callable::CallError::CALL_OK || VNScriptFunction::get_thread_script_error_count() != errors_before) {
			ERR_FAIL_V_MSG(ERR_CANT_CREATE, "Static initialization of script '" + get_script_path() + "' failed.");
		}
	}
	for (KeyValue<StringName, Ref<VNScript>> &subclass : subclasses) {
		const Error err = subclass.value->run_static_init();
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

static Variant typed_element_script(const VNScriptDataType &p_type) {
	return p_type.script_type_ref.is_valid() ? Variant(p_type.script_type_ref) : (p_type.script_type != nullptr ? Variant(static_cast<Object *>(p_type.script_type)) : Variant());
}

void VNScript::init_static_defaults() {
	for (const KeyValue<StringName, MemberInfo> &entry : static_variable_indices) {
		const VNScriptDataType &type = entry.value.data_type;
		if (type.kind != VNScriptDataType::BUILTIN) {
			continue;
		}
		Variant value;
		if (type.builtin_type == Variant::ARRAY && type.has_container_element_type(0)) {
			const VNScriptDataType &element = type.container_element_types[0];
			Array array;
			array.set_typed(element.builtin_type, element.native_type, typed_element_script(element));
			value = array;
		} else if (type.builtin_type == Variant::DICTIONARY && type.has_container_element_type(0)) {
			const VNScriptDataType &key = type.container_element_types[0];
			const VNScriptDataType value_type = type.get_container_element_type_or_variant(1);
			Dictionary dictionary;
			dictionary.set_typed(key.builtin_type, key.native_type, typed_element_script(key), value_type.builtin_type, value_type.native_type, typed_element_script(value_type));
			value = dictionary;
		} else {
			Callable::CallError ce;
			Variant::construct(type.builtin_type, value, nullptr, 0, ce);
		}
		ERR_CONTINUE(entry.value.index < 0 || entry.value.index >= static_variables.size());
		static_variables.write[entry.value.index] = value;
	}
}

String VNScript::debug_path() const {
	const String resource_path = get_path();
	const bool built_in = resource_path.is_empty() || resource_path.contains("::") || resource_path.begins_with("local://");
	if (built_in && !get_name().is_empty()) {
		return vformat("%s(%s)", get_name(), get_script_path());
	}
	return get_script_path();
}

String VNScript::canonical_script_path(const String &p_path) {
	if (p_path.get_extension() == "vnc") {
		return p_path.get_basename() + ".vn";
	}
	return p_path;
}
