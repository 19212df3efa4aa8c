#include "modules/vnscript/vnscript_utility_functions.h"

#include "core/error/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/math/color.h"
#include "core/object/class_db.h"
#include "core/object/script_instance.h"
#include "core/object/script_language.h"
#include "core/string/node_path.h"
#include "core/string/print_string.h"
#include "core/string/vformat.h"
#include "core/templates/hash_map.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_instance.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_native_class.h"

#include <cmath>
#include <limits>

namespace {

struct FunctionInfo {
	VNScriptUtilityFunctions::FunctionPtr function = nullptr;
	MethodInfo info;
	bool is_constant = false;
};

HashMap<StringName, FunctionInfo> utility_function_table;
List<StringName> *utility_function_names = nullptr;

// -- argument conversion ------------------------------------------------------------------

int64_t integer_of(const Variant &p_value) {
	switch (p_value.get_type()) {
	case Variant::BOOL:
		return p_value.operator bool() ? 1 : 0;
	case Variant::INT:
		return p_value.operator int64_t();
	case Variant::FLOAT: {
		const double value = p_value.operator double();
		if (std::isnan(value)) {
			return 0;
		}
		if (value >= 9223372036854775807.0) {
			return std::numeric_limits<int64_t>::max();
		}
		if (value <= -9223372036854775808.0) {
			return std::numeric_limits<int64_t>::min();
		}
		return int64_t(value);
	}
	case Variant::STRING:
		return String(p_value).to_int();
	default:
		return 0;
	}
}

int32_t integer32_of(const Variant &p_value) {
	if (p_value.get_type() == Variant::FLOAT) {
		const double value = p_value.operator double();
		if (std::isnan(value)) {
			return 0;
		}
		return int32_t(CLAMP(value, double(INT32_MIN), double(INT32_MAX)));
	}
	return int32_t(uint32_t(uint64_t(integer_of(p_value))));
}

void fail_argument(Variant *r_ret, Callable::CallError &r_error, int p_argument, Variant::Type p_expected, const String &p_message) {
	*r_ret = runtime_translate(p_message);
	r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
	r_error.argument = p_argument;
	r_error.expected = p_expected;
}

void fail_method(Variant *r_ret, Callable::CallError &r_error, const String &p_message) {
	*r_ret = runtime_translate(p_message);
	r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
}

// -- values and types ---------------------------------------------------------------------

void convert(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(p_argcount);
	const int32_t type = integer32_of(*p_args[1]);
	ERR_FAIL_INDEX(type, Variant::VARIANT_MAX);
	Variant::construct(Variant::Type(type), *r_ret, p_args, 1, r_error);
}

void type_exists(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(p_argcount);
	VN_UNUSED(r_error);
	const Variant &name = *p_args[0];
	const StringName class_name = (name.get_type() == Variant::STRING || name.get_type() == Variant::STRING_NAME) ? StringName(name.operator String()) : StringName();
	*r_ret = ClassDB::class_exists(class_name);
}

void _char(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(p_argcount);
	const int64_t code = integer_of(*p_args[0]);
	if (code < 0 || code > int64_t(UINT32_MAX)) {
		fail_argument(r_ret, r_error, 0, Variant::INT, "Expected an integer between 0 and 2^32 - 1.");
		return;
	}
	const char32_t character = char32_t(code);
	String text;
	text.append_utf32(&character, 1);
	*r_ret = text;
}

void ord(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(p_argcount);
	const String text = p_args[0]->stringify();
	if (text.length() != 1) {
		fail_argument(r_ret, r_error, 0, Variant::STRING, "Expected a string of length 1 (a character).");
		return;
	}
	*r_ret = int64_t(uint32_t(text[0]));
}

void range(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1 || p_argcount > 3) {
		return;
	}
	// Exact arithmetic: the ends are 64-bit, their differences are not.
	__int128 begin = 0;
	__int128 step = 1;
	__int128 count = 0;
	if (p_argcount == 1) {
		count = MAX(__int128(integer_of(*p_args[0])), __int128(0));
	} else {
		begin = integer_of(*p_args[0]);
		const __int128 end = integer_of(*p_args[1]);
		if (p_argcount == 3) {
			step = integer_of(*p_args[2]);
			if (step == 0) {
				fail_argument(r_ret, r_error, 2, Variant::INT, "Step argument is zero!");
				return;
			}
		}
		if (step > 0) {
			count = end > begin ? (end - begin + step - 1) / step : 0;
		} else {
			count = begin > end ? (begin - end + (-step) - 1) / (-step) : 0;
		}
	}
	if (count >= (__int128(1) << 31)) {
		fail_method(r_ret, r_error, "Range too big.");
		return;
	}
	Array array;
	if (array.resize(int(count)) != OK) {
		fail_method(r_ret, r_error, "Cannot resize array.");
		return;
	}
	for (int i = 0; i < int(count); i++) {
		array[i] = int64_t(begin + step * i);
	}
	*r_ret = array;
}

void load(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(p_argcount);
	VN_UNUSED(r_error);
	const Ref<Resource> resource = ResourceLoader::load(p_args[0]->stringify(), "", ResourceFormatLoader::CACHE_MODE_REUSE);
	*r_ret = Variant(static_cast<Object *>(resource.ptr()));
	if (resource.is_valid()) {
		*r_ret = resource;
	}
}

void Color8(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(r_error);
	const float red = float(integer_of(*p_args[0])) / 255.0f;
	const float green = float(integer_of(*p_args[1])) / 255.0f;
	const float blue = float(integer_of(*p_args[2])) / 255.0f;
	const float alpha = (p_argcount >= 4 ? float(integer_of(*p_args[3])) : 255.0f) / 255.0f;
	*r_ret = Color(red, green, blue, alpha);
}

void len(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(p_argcount);
	const Variant &value = *p_args[0];
	switch (value.get_type()) {
	case Variant::STRING:
	case Variant::STRING_NAME:
		*r_ret = int64_t(value.operator String().length());
		return;
	case Variant::DICTIONARY:
		*r_ret = int64_t(value.operator Dictionary().size());
		return;
	case Variant::ARRAY:
	case Variant::PACKED_BYTE_ARRAY:
	case Variant::PACKED_INT32_ARRAY:
	case Variant::PACKED_INT64_ARRAY:
	case Variant::PACKED_FLOAT32_ARRAY:
	case Variant::PACKED_FLOAT64_ARRAY:
	case Variant::PACKED_STRING_ARRAY:
	case Variant::PACKED_VECTOR2_ARRAY:
	case Variant::PACKED_VECTOR3_ARRAY:
	case Variant::PACKED_COLOR_ARRAY:
	case Variant::PACKED_VECTOR4_ARRAY: {
		Variant container = value;
		Callable::CallError ce;
		container.callp(SNAME("size"), nullptr, 0, *r_ret, ce);
		return;
	}
	default:
		fail_argument(r_ret, r_error, 0, Variant::NIL, vformat("Value of type '%s' can't provide a length.", Variant::get_type_name(value.get_type())));
		return;
	}
}

void is_instance_of(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(p_argcount);
	const Variant &value = *p_args[0];
	const Variant &type = *p_args[1];
	static const char *invalid_type = "Invalid type argument for is_instance_of(), should be a TYPE_* constant, a class or a script.";
	if (type.get_type() == Variant::INT) {
		*r_ret = int32_t(value.get_type()) == int32_t(uint32_t(uint64_t(type.operator int64_t())));
		return;
	}
	if (type.get_type() != Variant::OBJECT) {
		fail_argument(r_ret, r_error, 1, Variant::NIL, invalid_type);
		return;
	}
	bool type_freed = false;
	Object *type_object = type.get_validated_object_with_check(type_freed);
	if (type_object == nullptr) {
		fail_argument(r_ret, r_error, 1, Variant::NIL, type_freed ? "Type argument is a previously freed instance." : invalid_type);
		return;
	}
	if (value.get_type() != Variant::OBJECT) {
		*r_ret = false;
		return;
	}
	bool value_freed = false;
	Object *value_object = value.get_validated_object_with_check(value_freed);
	if (value_object == nullptr) {
		if (value_freed) {
			fail_argument(r_ret, r_error, 0, Variant::NIL, "Value argument is a previously freed instance.");
		} else {
			*r_ret = false;
		}
		return;
	}
	if (VNScriptNativeClass *native = Object::cast_to<VNScriptNativeClass>(type_object)) {
		*r_ret = ClassDB::is_parent_class(value_object->get_class_name(), native->get_name());
		return;
	}
	if (Script *script_type = Object::cast_to<Script>(type_object)) {
		bool found = false;
		if (value_object->get_script_instance() != nullptr) {
			for (Ref<Script> script = value_object->get_script_instance()->get_script(); script.is_valid(); script = script->get_base_script()) {
				if (script.ptr() == script_type) {
					found = true;
					break;
				}
			}
		}
		*r_ret = found;
		return;
	}
	fail_argument(r_ret, r_error, 1, Variant::NIL, invalid_type);
}

// -- instance dictionaries ------------------------------------------------------------------

void inst_to_dict(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(p_argcount);
	const Variant &value = *p_args[0];
	Object *object = value.get_type() == Variant::OBJECT ? value.get_validated_object() : nullptr;
	if (object == nullptr) {
		*r_ret = Variant();
		return;
	}
	VNScriptInstance *instance = object->get_script_instance() != nullptr && object->get_script_instance()->get_language() == VNScriptLanguage::get_singleton() ? static_cast<VNScriptInstance *>(object->get_script_instance()) : nullptr;
	if (instance == nullptr) {
		fail_argument(r_ret, r_error, 0, Variant::OBJECT, "Not a script with an instance.");
		return;
	}
	const Ref<Script> held_script = instance->get_script();
	const Ref<VNScript> script(Object::cast_to<VNScript>(held_script.ptr()));
	if (script.is_null()) {
		fail_argument(r_ret, r_error, 0, Variant::OBJECT, "Not based on a script.");
		return;
	}
	const String path = script->get_script_path();
	Vector<StringName> names;
	for (const VNScript *current = script.ptr(); current->get_outer() != nullptr; current = current->get_outer()) {
		names.insert(0, current->get_local_name());
	}
	if (!path.is_resource_file()) {
		fail_argument(r_ret, r_error, 0, Variant::OBJECT, "Not based on a resource file.");
		return;
	}
	Dictionary dictionary;
	dictionary["@subpath"] = NodePath(names, false);
	dictionary["@path"] = path;
	for (const KeyValue<StringName, VNScript::MemberInfo> &member : script->get_member_indices()) {
		if (!dictionary.has(member.key) && member.value.index < instance->members.size()) {
			dictionary[member.key] = instance->members[member.value.index];
		}
	}
	*r_ret = dictionary;
}

void dict_to_inst(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(p_argcount);
	const Dictionary dictionary = p_args[0]->get_type() == Variant::DICTIONARY ? Dictionary(*p_args[0]) : Dictionary();
	if (!dictionary.has("@path")) {
		fail_argument(r_ret, r_error, 0, Variant::DICTIONARY, "Invalid instance dictionary format (missing @path).");
		return;
	}
	const Ref<Resource> resource = ResourceLoader::load(dictionary["@path"].stringify(), "", ResourceFormatLoader::CACHE_MODE_REUSE);
	if (Object::cast_to<Script>(resource.ptr()) == nullptr) {
		fail_argument(r_ret, r_error, 0, Variant::DICTIONARY, "Invalid instance dictionary format (can't load script at @path).");
		return;
	}
	VNScript *script = Object::cast_to<VNScript>(resource.ptr());
	if (script == nullptr) {
		fail_argument(r_ret, r_error, 0, Variant::DICTIONARY, "Invalid instance dictionary format (invalid script at @path).");
		return;
	}
	if (dictionary.has("@subpath")) {
		const Variant subpath_value = dictionary["@subpath"];
		NodePath subpath;
		if (subpath_value.get_type() == Variant::STRING) {
			subpath = NodePath(String(subpath_value));
		} else if (subpath_value.get_type() == Variant::NODE_PATH) {
			subpath = subpath_value;
		}
		for (int i = 0; i < subpath.get_name_count(); i++) {
			const Ref<VNScript> *inner = script->get_subclasses().getptr(subpath.get_name(i));
			if (inner == nullptr) {
				fail_argument(r_ret, r_error, 0, Variant::DICTIONARY, "Invalid instance dictionary (invalid subclasses).");
				return;
			}
			script = inner->ptr();
		}
	}
	const Variant created = script->_new(nullptr, -1, r_error);
	Object *object = created.get_validated_object();
	if (r_error.error != Callable::CallError::CALL_OK || object == nullptr) {
		// Without an object there are no members to fill.
		*r_ret = runtime_translate("Cannot instantiate VNScript class.");
		return;
	}
	*r_ret = created;
	VNScriptInstance *instance = static_cast<VNScriptInstance *>(object->get_script_instance());
	for (const KeyValue<StringName, VNScript::MemberInfo> &member : instance->get_vnscript()->get_member_indices()) {
		if (dictionary.has(member.key) && member.value.index < instance->members.size()) {
			instance->members.write[member.value.index] = dictionary[member.key];
		}
	}
}

// -- debug printing and the call stack --------------------------------------------------------

void print_debug(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(r_error);
	String text;
	for (int i = 0; i < p_argcount; i++) {
		text += p_args[i]->stringify();
	}
	ScriptLanguage *language = VNScriptLanguage::get_singleton();
	if (language != nullptr && language->debug_get_stack_level_count() > 0) {
		text += "\n   At: " + language->debug_get_stack_level_source(0) + ":" + String::num_int64(language->debug_get_stack_level_line(0)) + ":" + language->debug_get_stack_level_function(0) + "()";
	}
	print_line(text);
	*r_ret = Variant();
}

void print_stack(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(p_args);
	VN_UNUSED(p_argcount);
	VN_UNUSED(r_error);
	ScriptLanguage *language = VNScriptLanguage::get_singleton();
	for (int i = 0; language != nullptr && i < language->debug_get_stack_level_count(); i++) {
		print_line("Frame " + String::num_int64(i) + " - " + language->debug_get_stack_level_source(i) + ":" + String::num_int64(language->debug_get_stack_level_line(i)) + " in function '" + language->debug_get_stack_level_function(i) + "'");
	}
	*r_ret = Variant();
}

void get_stack(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(p_args);
	VN_UNUSED(p_argcount);
	VN_UNUSED(r_error);
	Array frames;
	frames.set_typed(Variant::DICTIONARY, StringName(), Variant());
	ScriptLanguage *language = VNScriptLanguage::get_singleton();
	for (int i = 0; language != nullptr && i < language->debug_get_stack_level_count(); i++) {
		Dictionary frame;
		frame["source"] = language->debug_get_stack_level_source(i);
		frame["function"] = language->debug_get_stack_level_function(i);
		frame["line"] = language->debug_get_stack_level_line(i);
		frames.push_back(frame);
	}
	*r_ret = frames;
}

// -- registration -------------------------------------------------------------------------------

PropertyInfo any_value(const char *p_name) {
	PropertyInfo info(Variant::NIL, p_name);
	info.usage = PROPERTY_USAGE_NIL_IS_VARIANT;
	return info;
}

void add(const char *p_name, VNScriptUtilityFunctions::FunctionPtr p_function, const PropertyInfo &p_return, std::initializer_list<PropertyInfo> p_arguments, bool p_vararg, bool p_constant, const Vector<Variant> &p_defaults = Vector<Variant>()) {
	String name = p_name;
	if (name.begins_with("_")) {
		name = name.substr(1);
	}
	MethodInfo info;
	info.name = name;
	info.return_val = p_return;
	info.flags = METHOD_FLAGS_DEFAULT | (p_vararg ? METHOD_FLAG_VARARG : 0);
	for (const PropertyInfo &argument : p_arguments) {
		info.arguments.push_back(argument);
	}
	info.default_arguments = p_defaults;
	VNScriptUtilityFunctions::_register_function(StringName(name), info, p_function, p_constant);
}

} // namespace

void VNScriptUtilityFunctions::register_functions() {
	PropertyInfo type_argument(Variant::INT, "type");
	type_argument.usage = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM;
	type_argument.class_name = "Variant.Type";
	const PropertyInfo nothing(Variant::NIL, "");

	add("convert", convert, any_value(""), {any_value("what"), type_argument}, false, true);
	add("type_exists", type_exists, PropertyInfo(Variant::BOOL, ""), {PropertyInfo(Variant::STRING_NAME, "type")}, false, true);
	add("_char", _char, PropertyInfo(Variant::STRING, ""), {PropertyInfo(Variant::INT, "code")}, false, true);
	add("ord", ord, PropertyInfo(Variant::INT, ""), {PropertyInfo(Variant::STRING, "char")}, false, true);
	add("range", range, PropertyInfo(Variant::ARRAY, ""), {}, true, false);
	add("load", load, PropertyInfo(Variant::OBJECT, "", PROPERTY_HINT_RESOURCE_TYPE, "Resource"), {PropertyInfo(Variant::STRING, "path")}, false, false);
	add("inst_to_dict", inst_to_dict, PropertyInfo(Variant::DICTIONARY, ""), {PropertyInfo(Variant::OBJECT, "instance")}, false, false);
	add("dict_to_inst", dict_to_inst, PropertyInfo(Variant::OBJECT, ""), {PropertyInfo(Variant::DICTIONARY, "dictionary")}, false, false);
	Vector<Variant> color_defaults;
	color_defaults.push_back(255);
	add("Color8", Color8, PropertyInfo(Variant::COLOR, ""), {PropertyInfo(Variant::INT, "r8"), PropertyInfo(Variant::INT, "g8"), PropertyInfo(Variant::INT, "b8"), PropertyInfo(Variant::INT, "a8")}, false, true, color_defaults);
	add("print_debug", print_debug, nothing, {}, true, false);
	add("print_stack", print_stack, nothing, {}, false, false);
	add("get_stack", get_stack, PropertyInfo(Variant::ARRAY, ""), {}, false, false);
	add("len", len, PropertyInfo(Variant::INT, ""), {any_value("var")}, false, true);
	add("is_instance_of", is_instance_of, PropertyInfo(Variant::BOOL, ""), {any_value("value"), any_value("type")}, false, true);
}

void VNScriptUtilityFunctions::unregister_functions() {
	if (utility_function_names != nullptr) {
		while (!utility_function_names->is_empty()) {
			utility_function_names->erase(utility_function_names->front());
		}
	}
	utility_function_table.clear();
}

void VNScriptUtilityFunctions::_register_function(const StringName &p_name, const MethodInfo &p_info, FunctionPtr p_function, bool p_is_constant) {
	ERR_FAIL_COND(utility_function_table.has(p_name));
	FunctionInfo entry;
	entry.function = p_function;
	entry.info = p_info;
	entry.is_constant = p_is_constant;
	utility_function_table.insert(p_name, entry);
	if (utility_function_names == nullptr) {
		utility_function_names = memnew(List<StringName>);
	}
	utility_function_names->push_back(p_name);
}

bool VNScriptUtilityFunctions::function_exists(const StringName &p_function) {
	return utility_function_table.has(p_function);
}

VNScriptUtilityFunctions::FunctionPtr VNScriptUtilityFunctions::get_function(const StringName &p_function) {
	const FunctionInfo *info = utility_function_table.getptr(p_function);
	ERR_FAIL_NULL_V(info, nullptr);
	return info->function;
}

MethodInfo VNScriptUtilityFunctions::get_function_info(const StringName &p_function) {
	const FunctionInfo *info = utility_function_table.getptr(p_function);
	ERR_FAIL_NULL_V(info, MethodInfo());
	return info->info;
}

int VNScriptUtilityFunctions::get_function_argument_count(const StringName &p_function) {
	const FunctionInfo *info = utility_function_table.getptr(p_function);
	ERR_FAIL_NULL_V(info, 0);
	return info->info.arguments.size();
}

bool VNScriptUtilityFunctions::is_function_constant(const StringName &p_function) {
	const FunctionInfo *info = utility_function_table.getptr(p_function);
	ERR_FAIL_NULL_V(info, false);
	return info->is_constant;
}

void VNScriptUtilityFunctions::get_function_list(List<StringName> *r_functions) {
	if (utility_function_names == nullptr) {
		return;
	}
	for (const StringName &name : *utility_function_names) {
		r_functions->push_back(name);
	}
}
