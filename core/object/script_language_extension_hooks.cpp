// The descriptions of ScriptLanguageExtension's hooks, one table row each:
// an extension picks its implementation of a hook by the hook's name and
// the compatibility hash of its description.

#include "core/object/script_language_extension.h"

namespace {

// The value shapes the hooks take and return.
enum HookValue : uint8_t {
	HV_NOTHING,
	HV_STRING,
	HV_STRING_NAME,
	HV_BOOL,
	HV_INT,
	HV_DICTIONARY,
	HV_ARRAY,
	HV_PACKED_STRING_ARRAY,
	HV_DICTIONARY_ARRAY,
	HV_VARIANT,
	HV_OBJECT,
	HV_SCRIPT,
	HV_ERROR,
	HV_NAME_CASING,
	HV_POINTER,
	HV_PROFILING_INFO,
};

constexpr int HOOK_MAX_ARGS = 6;
// Metadata code of a 32-bit signed integer.
constexpr uint8_t M32 = 3;

constexpr uint32_t REQUIRED_CONST = METHOD_FLAG_VIRTUAL_REQUIRED | METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;
constexpr uint32_t REQUIRED = METHOD_FLAG_VIRTUAL_REQUIRED | METHOD_FLAG_VIRTUAL;
constexpr uint32_t OPTIONAL_CONST = METHOD_FLAG_VIRTUAL | METHOD_FLAG_CONST;

struct HookRow {
	const char *name;
	HookValue result;
	uint8_t result_metadata;
	uint32_t flags;
	uint8_t arg_count;
	HookValue args[HOOK_MAX_ARGS];
	uint8_t arg_metadata[HOOK_MAX_ARGS];
};

// In the order of the operations that forward to them.
const HookRow hook_rows[] = {
	{ "_get_name", HV_STRING, 0, REQUIRED_CONST, 0, {}, {} },
	{ "_init", HV_NOTHING, 0, REQUIRED, 0, {}, {} },
	{ "_get_type", HV_STRING, 0, REQUIRED_CONST, 0, {}, {} },
	{ "_get_extension", HV_STRING, 0, REQUIRED_CONST, 0, {}, {} },
	{ "_finish", HV_NOTHING, 0, REQUIRED, 0, {}, {} },
	{ "_get_reserved_words", HV_PACKED_STRING_ARRAY, 0, REQUIRED_CONST, 0, {}, {} },
	{ "_is_control_flow_keyword", HV_BOOL, 0, REQUIRED_CONST, 1, { HV_STRING }, { 0 } },
	{ "_get_comment_delimiters", HV_PACKED_STRING_ARRAY, 0, REQUIRED_CONST, 0, {}, {} },
	{ "_get_doc_comment_delimiters", HV_PACKED_STRING_ARRAY, 0, OPTIONAL_CONST, 0, {}, {} },
	{ "_get_string_delimiters", HV_PACKED_STRING_ARRAY, 0, REQUIRED_CONST, 0, {}, {} },
	{ "_make_template", HV_SCRIPT, 0, REQUIRED_CONST, 3, { HV_STRING, HV_STRING, HV_STRING }, { 0, 0, 0 } },
	{ "_get_built_in_templates", HV_DICTIONARY_ARRAY, 0, REQUIRED_CONST, 1, { HV_STRING_NAME }, { 0 } },
	{ "_is_using_templates", HV_BOOL, 0, REQUIRED, 0, {}, {} },
	{ "_validate", HV_DICTIONARY, 0, REQUIRED_CONST, 6, { HV_STRING, HV_STRING, HV_BOOL, HV_BOOL, HV_BOOL, HV_BOOL }, { 0, 0, 0, 0, 0, 0 } },
	{ "_validate_path", HV_STRING, 0, REQUIRED_CONST, 1, { HV_STRING }, { 0 } },
	{ "_create_script", HV_OBJECT, 0, REQUIRED_CONST, 0, {}, {} },
	{ "_supports_builtin_mode", HV_BOOL, 0, REQUIRED_CONST, 0, {}, {} },
	{ "_supports_documentation", HV_BOOL, 0, REQUIRED_CONST, 0, {}, {} },
	{ "_can_inherit_from_file", HV_BOOL, 0, REQUIRED_CONST, 0, {}, {} },
	{ "_find_function", HV_INT, M32, REQUIRED_CONST, 2, { HV_STRING, HV_STRING }, { 0, 0 } },
	{ "_make_function", HV_STRING, 0, REQUIRED_CONST, 3, { HV_STRING, HV_STRING, HV_PACKED_STRING_ARRAY }, { 0, 0, 0 } },
	{ "_can_make_function", HV_BOOL, 0, REQUIRED_CONST, 0, {}, {} },
	{ "_open_in_external_editor", HV_ERROR, 0, REQUIRED, 3, { HV_SCRIPT, HV_INT, HV_INT }, { 0, M32, M32 } },
	{ "_overrides_external_editor", HV_BOOL, 0, REQUIRED, 0, {}, {} },
	{ "_preferred_file_name_casing", HV_NAME_CASING, 0, OPTIONAL_CONST, 0, {}, {} },
	{ "_complete_code", HV_DICTIONARY, 0, REQUIRED_CONST, 3, { HV_STRING, HV_STRING, HV_OBJECT }, { 0, 0, 0 } },
	{ "_lookup_code", HV_DICTIONARY, 0, REQUIRED_CONST, 4, { HV_STRING, HV_STRING, HV_STRING, HV_OBJECT }, { 0, 0, 0, 0 } },
	{ "_auto_indent_code", HV_STRING, 0, REQUIRED_CONST, 3, { HV_STRING, HV_INT, HV_INT }, { 0, M32, M32 } },
	{ "_add_global_constant", HV_NOTHING, 0, REQUIRED, 2, { HV_STRING_NAME, HV_VARIANT }, { 0, 0 } },
	{ "_add_named_global_constant", HV_NOTHING, 0, REQUIRED, 2, { HV_STRING_NAME, HV_VARIANT }, { 0, 0 } },
	{ "_remove_named_global_constant", HV_NOTHING, 0, REQUIRED, 1, { HV_STRING_NAME }, { 0 } },
	{ "_thread_enter", HV_NOTHING, 0, REQUIRED, 0, {}, {} },
	{ "_thread_exit", HV_NOTHING, 0, REQUIRED, 0, {}, {} },
	{ "_debug_get_error", HV_STRING, 0, REQUIRED_CONST, 0, {}, {} },
	{ "_debug_get_stack_level_count", HV_INT, M32, REQUIRED_CONST, 0, {}, {} },
	{ "_debug_get_stack_level_line", HV_INT, M32, REQUIRED_CONST, 1, { HV_INT }, { M32 } },
	{ "_debug_get_stack_level_function", HV_STRING, 0, REQUIRED_CONST, 1, { HV_INT }, { M32 } },
	{ "_debug_get_stack_level_source", HV_STRING, 0, REQUIRED_CONST, 1, { HV_INT }, { M32 } },
	{ "_debug_get_stack_level_locals", HV_DICTIONARY, 0, REQUIRED, 3, { HV_INT, HV_INT, HV_INT }, { M32, M32, M32 } },
	{ "_debug_get_stack_level_members", HV_DICTIONARY, 0, REQUIRED, 3, { HV_INT, HV_INT, HV_INT }, { M32, M32, M32 } },
	{ "_debug_get_stack_level_instance", HV_POINTER, 0, REQUIRED, 1, { HV_INT }, { M32 } },
	{ "_debug_get_globals", HV_DICTIONARY, 0, REQUIRED, 2, { HV_INT, HV_INT }, { M32, M32 } },
	{ "_debug_parse_stack_level_expression", HV_STRING, 0, REQUIRED, 4, { HV_INT, HV_STRING, HV_INT, HV_INT }, { M32, 0, M32, M32 } },
	{ "_debug_get_current_stack_info", HV_DICTIONARY_ARRAY, 0, REQUIRED, 0, {}, {} },
	{ "_reload_all_scripts", HV_NOTHING, 0, REQUIRED, 0, {}, {} },
	{ "_reload_scripts", HV_NOTHING, 0, REQUIRED, 2, { HV_ARRAY, HV_BOOL }, { 0, 0 } },
	{ "_reload_tool_script", HV_NOTHING, 0, REQUIRED, 2, { HV_SCRIPT, HV_BOOL }, { 0, 0 } },
	{ "_get_recognized_extensions", HV_PACKED_STRING_ARRAY, 0, REQUIRED_CONST, 0, {}, {} },
	{ "_get_public_functions", HV_DICTIONARY_ARRAY, 0, REQUIRED_CONST, 0, {}, {} },
	{ "_get_public_constants", HV_DICTIONARY, 0, REQUIRED_CONST, 0, {}, {} },
	{ "_get_public_annotations", HV_DICTIONARY_ARRAY, 0, REQUIRED_CONST, 0, {}, {} },
	{ "_profiling_start", HV_NOTHING, 0, REQUIRED, 0, {}, {} },
	{ "_profiling_stop", HV_NOTHING, 0, REQUIRED, 0, {}, {} },
	{ "_profiling_set_save_native_calls", HV_NOTHING, 0, REQUIRED, 1, { HV_BOOL }, { 0 } },
	{ "_profiling_get_accumulated_data", HV_INT, M32, REQUIRED, 2, { HV_PROFILING_INFO, HV_INT }, { 0, M32 } },
	{ "_profiling_get_frame_data", HV_INT, M32, REQUIRED, 2, { HV_PROFILING_INFO, HV_INT }, { 0, M32 } },
	{ "_frame", HV_NOTHING, 0, REQUIRED, 0, {}, {} },
	{ "_handles_global_class_type", HV_BOOL, 0, REQUIRED_CONST, 1, { HV_STRING }, { 0 } },
	{ "_get_global_class_name", HV_DICTIONARY, 0, REQUIRED_CONST, 1, { HV_STRING }, { 0 } },
};

static_assert(std::size(hook_rows) == 59, "one row per script-language operation");

PropertyInfo hook_value_info(HookValue p_value) {
	switch (p_value) {
		case HV_NOTHING:
			return PropertyInfo();
		case HV_STRING:
			return PropertyInfo(Variant::STRING, String());
		case HV_STRING_NAME:
			return PropertyInfo(Variant::STRING_NAME, String());
		case HV_BOOL:
			return PropertyInfo(Variant::BOOL, String());
		case HV_INT:
			return PropertyInfo(Variant::INT, String());
		case HV_DICTIONARY:
			return PropertyInfo(Variant::DICTIONARY, String());
		case HV_ARRAY:
			return PropertyInfo(Variant::ARRAY, String());
		case HV_PACKED_STRING_ARRAY:
			return PropertyInfo(Variant::PACKED_STRING_ARRAY, String());
		case HV_DICTIONARY_ARRAY:
			return PropertyInfo(Variant::ARRAY, String(), PROPERTY_HINT_ARRAY_TYPE, "Dictionary");
		case HV_VARIANT:
			return PropertyInfo(Variant::NIL, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT);
		case HV_OBJECT:
			return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT, "Object");
		case HV_SCRIPT:
			return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, "Script");
		case HV_ERROR:
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "Error");
		case HV_NAME_CASING:
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM, "ScriptLanguage.ScriptNameCasing");
		case HV_POINTER:
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, "void");
		case HV_PROFILING_INFO:
			return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, "ScriptLanguageExtensionProfilingInfo");
	}
	return PropertyInfo();
}

} // namespace

int ScriptLanguageExtension::get_hook_count() {
	return int(std::size(hook_rows));
}

MethodInfo ScriptLanguageExtension::get_hook_description(int p_index) {
	ERR_FAIL_INDEX_V(p_index, get_hook_count(), MethodInfo());
	const HookRow &row = hook_rows[p_index];
	MethodInfo info;
	info.name = row.name;
	info.flags = row.flags;
	if (row.result != HV_NOTHING) {
		info.return_val = hook_value_info(row.result);
	}
	info.return_val_metadata = row.result_metadata;
	info.arguments.resize(row.arg_count);
	info.arguments_metadata.resize(row.arg_count);
	for (int i = 0; i < row.arg_count; i++) {
		info.arguments.set(i, hook_value_info(row.args[i]));
		info.arguments_metadata.set(i, row.arg_metadata[i]);
	}
	return info;
}

int ScriptLanguageExtension::find_hook(const String &p_name) {
	for (int i = 0; i < get_hook_count(); i++) {
		if (p_name == hook_rows[i].name) {
			return i;
		}
	}
	return -1;
}
