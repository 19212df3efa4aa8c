// The annotation registry and the handlers that apply annotations to their
// targets.

#include "modules/vnscript/vnscript_parser.h"

#include "core/error/error_macros.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/string/vformat.h"

#include <mutex>

typedef VNScriptParser P;

HashMap<StringName, P::AnnotationInfo> VNScriptParser::valid_annotations;

// Not part of the shared hint table yet: the numbers the property system
// gives these hints.
enum : int {
	HINT_EXP_EASING = 4,
	HINT_FLAGS = 6,
	HINT_LAYERS_2D_RENDER = 7,
	HINT_LAYERS_2D_PHYSICS = 8,
	HINT_LAYERS_2D_NAVIGATION = 9,
	HINT_LAYERS_3D_RENDER = 10,
	HINT_LAYERS_3D_PHYSICS = 11,
	HINT_LAYERS_3D_NAVIGATION = 12,
	HINT_DIR = 14,
	HINT_GLOBAL_FILE = 15,
	HINT_GLOBAL_DIR = 16,
	HINT_PLACEHOLDER_TEXT = 20,
	HINT_COLOR_NO_ALPHA = 21,
	HINT_TYPE_STRING = 23,
	HINT_NODE_PATH_VALID_TYPES = 26,
	HINT_NODE_TYPE = 34,
	HINT_LAYERS_AVOIDANCE = 37,
	HINT_DICTIONARY_TYPE = 38,
	HINT_FILE_PATH = 44,
};

#define HINT(m_value) PropertyHint(m_value)

bool VNScriptParser::register_annotation(const MethodInfo &p_info, uint32_t p_target_kinds, AnnotationAction p_apply, const Vector<Variant> &p_default_arguments, bool p_is_vararg) {
	ERR_FAIL_COND_V_MSG(valid_annotations.has(p_info.name), false, vformat(R"(Annotation "%s" already registered.)", p_info.name));

	AnnotationInfo new_annotation;
	new_annotation.info = p_info;
	new_annotation.info.default_arguments = p_default_arguments;
	if (p_is_vararg) {
		new_annotation.info.flags |= METHOD_FLAG_VARARG;
	}
	new_annotation.apply = p_apply;
	new_annotation.target_kind = p_target_kinds;

	valid_annotations[StringName(p_info.name)] = new_annotation;
	return true;
}

namespace {

template <typename... Args>
Vector<Variant> varray(const Args &...p_values) {
	Vector<Variant> values;
	(values.push_back(Variant(p_values)), ...);
	return values;
}

std::mutex registry_mutex;

} // namespace

void VNScriptParser::fill_annotation_registry() {
	// Parsers may be built on several threads at once: the first fills the
	// registry and the others wait for it. (A once-flag would not allow the
	// fill again after the module's shutdown emptied the registry.)
	std::lock_guard<std::mutex> guard(registry_mutex);
	if (!valid_annotations.is_empty()) {
		return;
	}
	{
		typedef AnnotationInfo AI;
		const PropertyInfo string_arg(Variant::STRING, "");
		auto arg = [](Variant::Type p_type, const char *p_name) { return PropertyInfo(p_type, p_name); };

		register_annotation(MethodInfo("@tool"), AI::SCRIPT, &P::tool_annotation);
		register_annotation(MethodInfo("@icon", arg(Variant::STRING, "icon_path")), AI::SCRIPT, &P::icon_annotation);
		register_annotation(MethodInfo("@static_unload"), AI::SCRIPT, &P::static_unload_annotation);
		register_annotation(MethodInfo("@abstract"), AI::SCRIPT | AI::CLASS | AI::FUNCTION, &P::abstract_annotation);
		register_annotation(MethodInfo("@onready"), AI::VARIABLE, &P::onready_annotation);
		register_annotation(MethodInfo("@export"), AI::VARIABLE, &P::export_annotations<PROPERTY_HINT_NONE, Variant::NIL>);
		register_annotation(MethodInfo("@export_enum", arg(Variant::STRING, "names")), AI::VARIABLE, &P::export_annotations<PROPERTY_HINT_ENUM, Variant::NIL>, Vector<Variant>(), true);
		register_annotation(MethodInfo("@export_file", arg(Variant::STRING, "filter")), AI::VARIABLE, &P::export_annotations<PROPERTY_HINT_FILE, Variant::STRING>, varray(""), true);
		register_annotation(MethodInfo("@export_file_path", arg(Variant::STRING, "filter")), AI::VARIABLE, &P::export_annotations<HINT(HINT_FILE_PATH), Variant::STRING>, varray(""), true);
		register_annotation(MethodInfo("@export_dir"), AI::VARIABLE, &P::export_annotations<HINT(HINT_DIR), Variant::STRING>);
		register_annotation(MethodInfo("@export_global_file", arg(Variant::STRING, "filter")), AI::VARIABLE, &P::export_annotations<HINT(HINT_GLOBAL_FILE), Variant::STRING>, varray(""), true);
		register_annotation(MethodInfo("@export_global_dir"), AI::VARIABLE, &P::export_annotations<HINT(HINT_GLOBAL_DIR), Variant::STRING>);
		register_annotation(MethodInfo("@export_multiline", arg(Variant::STRING, "hint")), AI::VARIABLE, &P::export_annotations<PROPERTY_HINT_MULTILINE_TEXT, Variant::STRING>, varray(""), true);
		register_annotation(MethodInfo("@export_placeholder", arg(Variant::STRING, "placeholder")), AI::VARIABLE, &P::export_annotations<HINT(HINT_PLACEHOLDER_TEXT), Variant::STRING>);
		register_annotation(MethodInfo("@export_range", arg(Variant::FLOAT, "min"), arg(Variant::FLOAT, "max"), arg(Variant::FLOAT, "step"), arg(Variant::STRING, "extra_hints")), AI::VARIABLE, &P::export_annotations<PROPERTY_HINT_RANGE, Variant::FLOAT>, varray(1.0, ""), true);
		register_annotation(MethodInfo("@export_exp_easing", arg(Variant::STRING, "hints")), AI::VARIABLE, &P::export_annotations<HINT(HINT_EXP_EASING), Variant::FLOAT>, varray(""), true);
		register_annotation(MethodInfo("@export_color_no_alpha"), AI::VARIABLE, &P::export_annotations<HINT(HINT_COLOR_NO_ALPHA), Variant::COLOR>);
		register_annotation(MethodInfo("@export_node_path", arg(Variant::STRING, "type")), AI::VARIABLE, &P::export_annotations<HINT(HINT_NODE_PATH_VALID_TYPES), Variant::NODE_PATH>, varray(""), true);
		register_annotation(MethodInfo("@export_flags", arg(Variant::STRING, "names")), AI::VARIABLE, &P::export_annotations<HINT(HINT_FLAGS), Variant::INT>, Vector<Variant>(), true);
		register_annotation(MethodInfo("@export_flags_2d_render"), AI::VARIABLE, &P::export_annotations<HINT(HINT_LAYERS_2D_RENDER), Variant::INT>);
		register_annotation(MethodInfo("@export_flags_2d_physics"), AI::VARIABLE, &P::export_annotations<HINT(HINT_LAYERS_2D_PHYSICS), Variant::INT>);
		register_annotation(MethodInfo("@export_flags_2d_navigation"), AI::VARIABLE, &P::export_annotations<HINT(HINT_LAYERS_2D_NAVIGATION), Variant::INT>);
		register_annotation(MethodInfo("@export_flags_3d_render"), AI::VARIABLE, &P::export_annotations<HINT(HINT_LAYERS_3D_RENDER), Variant::INT>);
		register_annotation(MethodInfo("@export_flags_3d_physics"), AI::VARIABLE, &P::export_annotations<HINT(HINT_LAYERS_3D_PHYSICS), Variant::INT>);
		register_annotation(MethodInfo("@export_flags_3d_navigation"), AI::VARIABLE, &P::export_annotations<HINT(HINT_LAYERS_3D_NAVIGATION), Variant::INT>);
		register_annotation(MethodInfo("@export_flags_avoidance"), AI::VARIABLE, &P::export_annotations<HINT(HINT_LAYERS_AVOIDANCE), Variant::INT>);
		register_annotation(MethodInfo("@export_storage"), AI::VARIABLE, &P::export_storage_annotation);
		register_annotation(MethodInfo("@export_custom",
		                               PropertyInfo(Variant::INT, "hint", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_ENUM, "PropertyHint"),
		                               arg(Variant::STRING, "hint_string"),
		                               PropertyInfo(Variant::INT, "usage", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_CLASS_IS_BITFIELD, "PropertyUsageFlags")),
		                    AI::VARIABLE, &P::export_custom_annotation, varray(int64_t(PROPERTY_USAGE_DEFAULT)));
		register_annotation(MethodInfo("@export_tool_button", arg(Variant::STRING, "text"), arg(Variant::STRING, "icon")), AI::VARIABLE, &P::export_tool_button_annotation, varray(""));
		register_annotation(MethodInfo("@export_category", arg(Variant::STRING, "name")), AI::STANDALONE, &P::export_group_annotations<PROPERTY_USAGE_CATEGORY>);
		register_annotation(MethodInfo("@export_group", arg(Variant::STRING, "name"), arg(Variant::STRING, "prefix")), AI::STANDALONE, &P::export_group_annotations<PROPERTY_USAGE_GROUP>, varray(""));
		register_annotation(MethodInfo("@export_subgroup", arg(Variant::STRING, "name"), arg(Variant::STRING, "prefix")), AI::STANDALONE, &P::export_group_annotations<PROPERTY_USAGE_SUBGROUP>, varray(""));
		register_annotation(MethodInfo("@warning_ignore", arg(Variant::STRING, "warning")), AI::CLASS_LEVEL | AI::STATEMENT, &P::warning_ignore_annotation, Vector<Variant>(), true);
		register_annotation(MethodInfo("@warning_ignore_start", arg(Variant::STRING, "warning")), AI::STANDALONE, &P::warning_ignore_region_annotations, Vector<Variant>(), true);
		register_annotation(MethodInfo("@warning_ignore_restore", arg(Variant::STRING, "warning")), AI::STANDALONE, &P::warning_ignore_region_annotations, Vector<Variant>(), true);
		register_annotation(MethodInfo("@rpc", arg(Variant::STRING, "mode"), arg(Variant::STRING, "sync"), arg(Variant::STRING, "transfer_mode"), arg(Variant::INT, "transfer_channel")), AI::FUNCTION, &P::rpc_annotation, varray("authority", "call_remote", "reliable", int64_t(0)));
		(void)string_arg;
	}
}

void VNScriptParser::get_annotation_list(List<MethodInfo> *r_annotations) {
	fill_annotation_registry();
	for (const KeyValue<StringName, AnnotationInfo> &entry : valid_annotations) {
		r_annotations->push_back(entry.value.info);
	}
}

void VNScriptParser::cleanup() {
	// Module shutdown: the interned names go before the name table does.
	std::lock_guard<std::mutex> guard(registry_mutex);
	valid_annotations.clear();
}

Variant::Type VNScriptParser::get_builtin_type(const StringName &p_type) {
	static HashMap<StringName, Variant::Type> builtin_types;
	static std::once_flag once;
	// Concurrent first parses share one fill.
	std::call_once(once, []() {
		for (int i = 1; i < Variant::VARIANT_MAX; i++) {
			builtin_types[StringName(Variant::get_type_name(Variant::Type(i)), true)] = Variant::Type(i);
		}
	});
	const Variant::Type *type = builtin_types.getptr(p_type);
	if (type == nullptr || *type == Variant::OBJECT) {
		return Variant::VARIANT_MAX;
	}
	return *type;
}

// -- handlers ---------------------------------------------------------------------

bool VNScriptParser::tool_annotation(AnnotationNode *, Node *, ClassNode *) {
	is_tool = true;
	return true;
}

bool VNScriptParser::icon_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::CLASS, false, vformat(R"("%s" annotation can only be applied to classes.)", p_annotation->name));
	ERR_FAIL_COND_V(p_annotation->resolved_arguments.is_empty(), false);
	ClassNode *class_node = static_cast<ClassNode *>(p_target);
	const String path = p_annotation->resolved_arguments[0];
	class_node->icon_path = path;
	if (path.is_empty() || path.is_absolute_path()) {
		class_node->simplified_icon_path = path.simplify_path();
	} else if (path.is_relative_path()) {
		class_node->simplified_icon_path = script_path.get_base_dir().path_join(path).simplify_path();
	} else {
		class_node->simplified_icon_path = path;
	}
	return true;
}

bool VNScriptParser::static_unload_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::CLASS, false, vformat(R"("%s" annotation can only be applied to classes.)", p_annotation->name));
	ClassNode *class_node = static_cast<ClassNode *>(p_target);
	if (class_node->annotated_static_unload) {
		push_error(vformat(R"("%s" annotation can only be used once per script.)", p_annotation->name), p_annotation);
		return false;
	}
	class_node->annotated_static_unload = true;
	return true;
}

bool VNScriptParser::abstract_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *) {
	if (p_target->type == Node::CLASS) {
		ClassNode *class_node = static_cast<ClassNode *>(p_target);
		if (class_node->is_abstract) {
			push_error(R"("@abstract" annotation can only be used once per class.)", p_annotation);
			return false;
		}
		class_node->is_abstract = true;
		return true;
	}
	if (p_target->type == Node::FUNCTION) {
		FunctionNode *function_node = static_cast<FunctionNode *>(p_target);
		if (function_node->is_static) {
			push_error(R"("@abstract" annotation cannot be applied to static functions.)", p_annotation);
			return false;
		}
		if (function_node->is_abstract) {
			push_error(R"("@abstract" annotation can only be used once per function.)", p_annotation);
			return false;
		}
		function_node->is_abstract = true;
		return true;
	}
	ERR_FAIL_V_MSG(false, R"("@abstract" annotation can only be applied to classes and functions.)");
}

bool VNScriptParser::onready_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, R"("@onready" annotation can only be applied to class variables.)");
	if (current_class && !ClassDB::is_parent_class(current_class->base_type.native_type, StringName("Node"))) {
		push_error(R"("@onready" can only be used in classes that inherit "Node".)", p_annotation);
		return false;
	}
	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (variable->is_static) {
		push_error(vformat(R"("%s" annotation cannot be applied to a static variable.)", p_annotation->name), p_annotation);
		return false;
	}
	if (variable->onready) {
		push_error(R"("@onready" annotation can only be used once per variable.)", p_annotation);
		return false;
	}
	variable->onready = true;
	current_class->onready_used = true;
	return true;
}

StringName VNScriptParser::_find_narrowest_native_or_global_class(const DataType &p_type) {
	switch (p_type.kind) {
	case DataType::CLASS: {
		if (p_type.is_meta_type) {
			return StringName("VNScript");
		}
		const ClassNode *class_node = p_type.class_type;
		if (class_node == nullptr) {
			return p_type.native_type;
		}
		if (class_node->outer != nullptr || class_node->identifier == nullptr || String(class_node->identifier->name).is_empty()) {
			// The base is recorded as its class's meta type; its instances
			// are what the variable holds.
			DataType base = class_node->base_type;
			base.is_meta_type = false;
			return _find_narrowest_native_or_global_class(base);
		}
		return class_node->identifier->name;
	}
	case DataType::SCRIPT: {
		Ref<Script> script = p_type.get_script_type();
		if (script.is_null() && !p_type.get_script_path().is_empty()) {
			script = Ref<Script>(Object::cast_to<Script>(ResourceLoader::load(p_type.get_script_path(), "Script", ResourceFormatLoader::CACHE_MODE_REUSE).ptr()));
		}
		if (p_type.is_meta_type) {
			return script.is_valid() ? script->get_class_name() : StringName("Script");
		}
		if (script.is_null()) {
			return p_type.native_type;
		}
		if (script->get_global_name() != StringName()) {
			return script->get_global_name();
		}
		Ref<Script> base = script->get_base_script();
		if (base.is_valid()) {
			DataType base_type;
			base_type.kind = DataType::SCRIPT;
			base_type.builtin_type = Variant::OBJECT;
			base_type.native_type = base->get_instance_base_type();
			base_type.set_script_type(base);
			base_type.set_script_path(base->get_path());
			return _find_narrowest_native_or_global_class(base_type);
		}
		return script->get_instance_base_type();
	}
	case DataType::NATIVE:
		return p_type.is_meta_type ? StringName("Object") : p_type.native_type;
	default:
		ERR_FAIL_V(StringName());
	}
}

static String types_text(const Vector<Variant::Type> &p_types) {
	Vector<String> names;
	for (Variant::Type type : p_types) {
		const String name = Variant::get_type_name(type);
		names.push_back(name);
		names.push_back("Array[" + name + "]");
		switch (type) {
		case Variant::INT:
			names.push_back("PackedByteArray");
			names.push_back("PackedInt32Array");
			names.push_back("PackedInt64Array");
			break;
		case Variant::FLOAT:
			names.push_back("PackedFloat32Array");
			names.push_back("PackedFloat64Array");
			break;
		case Variant::STRING:
			names.push_back("PackedStringArray");
			break;
		case Variant::VECTOR2:
			names.push_back("PackedVector2Array");
			break;
		case Variant::VECTOR3:
			names.push_back("PackedVector3Array");
			break;
		case Variant::VECTOR4:
			names.push_back("PackedVector4Array");
			break;
		case Variant::COLOR:
			names.push_back("PackedColorArray");
			break;
		default:
			break;
		}
	}
	String text;
	for (int i = 0; i < names.size(); i++) {
		if (i > 0) {
			text += names.size() == 2 ? " or " : (i == names.size() - 1 ? ", or " : ", ");
		}
		text += "\"" + names[i] + "\"";
	}
	return text;
}

Variant::Type VNScriptParser::packed_element_type(Variant::Type p_packed) {
	switch (p_packed) {
	case Variant::PACKED_BYTE_ARRAY:
	case Variant::PACKED_INT32_ARRAY:
	case Variant::PACKED_INT64_ARRAY:
		return Variant::INT;
	case Variant::PACKED_FLOAT32_ARRAY:
	case Variant::PACKED_FLOAT64_ARRAY:
		return Variant::FLOAT;
	case Variant::PACKED_STRING_ARRAY:
		return Variant::STRING;
	case Variant::PACKED_VECTOR2_ARRAY:
		return Variant::VECTOR2;
	case Variant::PACKED_VECTOR3_ARRAY:
		return Variant::VECTOR3;
	case Variant::PACKED_COLOR_ARRAY:
		return Variant::COLOR;
	case Variant::PACKED_VECTOR4_ARRAY:
		return Variant::VECTOR4;
	default:
		return Variant::NIL;
	}
}

template <PropertyHint t_hint, Variant::Type t_type>
bool VNScriptParser::export_annotations(AnnotationNode *p_annotation, Node *p_target, ClassNode *p_class) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
	ERR_FAIL_NULL_V(p_class, false);

	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (variable->is_static) {
		push_error(vformat(R"(Annotation "%s" cannot be applied to a static variable.)", p_annotation->name), p_annotation);
		return false;
	}
	if (variable->exported) {
		push_error(vformat(R"(Annotation "%s" cannot be used with another "@export" annotation.)", p_annotation->name), p_annotation);
		return false;
	}

	variable->exported = true;
	variable->export_info.type = t_type;
	variable->export_info.hint = t_hint;

	String hint_string;
	for (int i = 0; i < p_annotation->resolved_arguments.size(); i++) {
		const String text = p_annotation->resolved_arguments[i].stringify();
		const ExpressionNode *origin = i < p_annotation->arguments.size() ? p_annotation->arguments[i] : nullptr;
		if (p_annotation->name != StringName("@export_placeholder")) {
			if (text.is_empty()) {
				push_error(vformat(R"(Argument %d of annotation "%s" is empty.)", i + 1, p_annotation->name), origin);
				return false;
			}
			if (text.contains(",")) {
				push_error(vformat(R"(Argument %d of annotation "%s" contains a comma. Use separate arguments instead.)", i + 1, p_annotation->name), origin);
				return false;
			}
		}
		if (p_annotation->name == StringName("@export_flags")) {
			const Vector<String> parts = text.split(":", true, 1);
			if (parts[0].is_empty()) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Expected flag name.)", i + 1), origin);
				return false;
			}
			if (parts.size() > 1) {
				const String value = parts[1];
				if (value.is_empty()) {
					push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Expected flag value.)", i + 1), origin);
					return false;
				}
				if (!value.is_valid_int()) {
					push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": The flag value must be a valid integer.)", i + 1), origin);
					return false;
				}
				const int64_t flag = value.to_int();
				if (flag < 1 || flag > 4294967295LL) {
					push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": The flag value must be at least 1 and at most 2 ** %d - 1.)", i + 1, 32), origin);
					return false;
				}
			} else if (i >= 32) {
				push_error(vformat(R"(Invalid argument %d of annotation "@export_flags": Starting from argument %d, the flag value must be specified explicitly.)", i + 1, 33), origin);
				return false;
			}
		}
		if (i > 0) {
			hint_string += ",";
		}
		hint_string += text;
	}
	variable->export_info.hint_string = hint_string;

	DataType export_type = variable->get_datatype();
	if (!export_type.is_set() && variable->initializer != nullptr && variable->initializer->get_datatype().is_set()) {
		export_type = variable->initializer->get_datatype();
		export_type.type_source = DataType::INFERRED;
	}
	const Variant::Type original_type = export_type.builtin_type;

	bool is_array = false;
	if (original_type == Variant::ARRAY && export_type.has_container_element_types()) {
		is_array = true;
		export_type = export_type.get_container_element_type(0);
	} else if (export_type.kind == DataType::BUILTIN && packed_element_type(original_type) != Variant::NIL) {
		is_array = true;
		const DataType::TypeSource source = variable->get_datatype().type_source;
		export_type = DataType::make_builtin(packed_element_type(original_type), source);
	}

	auto mismatch = [&](const Vector<Variant::Type> &p_expected) {
		push_error(vformat(R"("%s" annotation requires a variable of type %s, but type "%s" was given instead.)", p_annotation->name, types_text(p_expected), variable->get_datatype().to_string()), p_annotation);
		return false;
	};

	if (p_annotation->name == StringName("@export_range")) {
		if (export_type.builtin_type == Variant::INT) {
			variable->export_info.type = Variant::INT;
		}
	}

	if (p_annotation->name == StringName("@export_multiline")) {
		if (export_type.builtin_type == Variant::DICTIONARY) {
			variable->export_info.type = Variant::DICTIONARY;
		} else if (export_type.builtin_type != Variant::STRING) {
			Vector<Variant::Type> expected;
			expected.push_back(Variant::STRING);
			expected.push_back(Variant::DICTIONARY);
			return mismatch(expected);
		}
	} else if (p_annotation->name == StringName("@export")) {
		if (variable->datatype_specifier == nullptr && variable->initializer == nullptr) {
			push_error(R"(Cannot use simple "@export" annotation with variable without type or initializer, since type can't be inferred.)", p_annotation);
			return false;
		}
		if (export_type.has_no_type()) {
			push_error(R"(Cannot use simple "@export" annotation because the type of the initialized value can't be inferred.)", p_annotation);
			return false;
		}
		switch (export_type.kind) {
		case DataType::BUILTIN:
			variable->export_info.type = export_type.builtin_type;
			variable->export_info.hint = PROPERTY_HINT_NONE;
			variable->export_info.hint_string = String();
			break;
		case DataType::NATIVE:
		case DataType::SCRIPT:
		case DataType::CLASS: {
			const StringName native = export_type.native_type;
			if (ClassDB::is_parent_class(native, StringName("Resource"))) {
				variable->export_info.type = Variant::OBJECT;
				variable->export_info.hint = PROPERTY_HINT_RESOURCE_TYPE;
				variable->export_info.hint_string = _find_narrowest_native_or_global_class(export_type);
			} else if (ClassDB::is_parent_class(native, StringName("Node"))) {
				variable->export_info.type = Variant::OBJECT;
				variable->export_info.hint = HINT(HINT_NODE_TYPE);
				variable->export_info.hint_string = _find_narrowest_native_or_global_class(export_type);
			} else {
				push_error(R"(Export type can only be built-in, a resource, a node, or an enum.)", p_annotation);
				return false;
			}
		} break;
		case DataType::ENUM:
			if (export_type.is_meta_type) {
				variable->export_info.type = Variant::DICTIONARY;
			} else {
				variable->export_info.type = Variant::INT;
				variable->export_info.hint = PROPERTY_HINT_ENUM;
				String enum_hint;
				bool first = true;
				for (const KeyValue<StringName, int64_t> &value : export_type.get_enum_values()) {
					if (!first) {
						enum_hint += ",";
					}
					first = false;
					enum_hint += String(value.key).capitalize().xml_escape() + ":" + String::num_int64(value.value);
				}
				variable->export_info.hint_string = enum_hint;
				variable->export_info.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
				variable->export_info.class_name = String(export_type.native_type).replace("::", ".");
			}
			break;
		case DataType::VARIANT:
			variable->export_info.type = Variant::NIL;
			variable->export_info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
			break;
		case DataType::RESOLVING:
		case DataType::UNRESOLVED:
			push_error(R"(Export type can only be built-in, a resource, a node, or an enum.)", p_annotation);
			return false;
		}
	} else if (p_annotation->name == StringName("@export_enum")) {
		const Variant::Type enum_type = export_type.kind == DataType::BUILTIN && export_type.builtin_type == Variant::STRING ? Variant::STRING : Variant::INT;
		variable->export_info.type = enum_type;
		if (export_type.is_set() && !(export_type.kind == DataType::BUILTIN && export_type.builtin_type == enum_type)) {
			Vector<Variant::Type> expected;
			expected.push_back(Variant::INT);
			expected.push_back(Variant::STRING);
			return mismatch(expected);
		}
	} else if (export_type.is_set()) {
		const bool same = export_type.kind == DataType::BUILTIN && export_type.builtin_type == t_type;
		const bool int_float = (t_type == Variant::FLOAT && export_type.builtin_type == Variant::INT) || (t_type == Variant::INT && export_type.builtin_type == Variant::FLOAT);
		if (!same && !int_float) {
			Vector<Variant::Type> expected;
			expected.push_back(t_type);
			return mismatch(expected);
		}
	}

	if (is_array) {
		String element = String::itos(variable->export_info.type);
		if (variable->export_info.hint != PROPERTY_HINT_NONE) {
			element += "/" + String::itos(variable->export_info.hint);
		}
		variable->export_info.type = original_type;
		variable->export_info.hint = HINT(HINT_TYPE_STRING);
		variable->export_info.hint_string = element + ":" + variable->export_info.hint_string;
		variable->export_info.usage = PROPERTY_USAGE_DEFAULT;
		variable->export_info.class_name = StringName();
	}
	return true;
}

bool VNScriptParser::export_storage_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (variable->is_static) {
		push_error(vformat(R"(Annotation "%s" cannot be applied to a static variable.)", p_annotation->name), p_annotation);
		return false;
	}
	if (variable->exported) {
		push_error(vformat(R"(Annotation "%s" cannot be used with another "@export" annotation.)", p_annotation->name), p_annotation);
		return false;
	}
	variable->exported = true;
	const DataType type = variable->get_datatype();
	PropertyInfo info;
	info.name = variable->identifier->name;
	info.usage = PROPERTY_USAGE_STORAGE;
	if (!type.is_hard_type() || type.is_variant()) {
		info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
	} else if (type.kind == DataType::BUILTIN) {
		info.type = type.builtin_type;
	} else if (type.kind == DataType::ENUM) {
		info.type = Variant::INT;
		info.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
		info.class_name = String(type.native_type).replace("::", ".");
	} else {
		info.type = Variant::OBJECT;
		info.class_name = type.native_type;
	}
	variable->export_info = info;
	return true;
}

bool VNScriptParser::export_custom_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::VARIABLE, false, vformat(R"("%s" annotation can only be applied to variables.)", p_annotation->name));
	ERR_FAIL_COND_V(p_annotation->resolved_arguments.size() < 2, false);
	VariableNode *variable = static_cast<VariableNode *>(p_target);
	if (variable->is_static) {
		push_error(vformat(R"(Annotation "%s" cannot be applied to a static variable.)", p_annotation->name), p_annotation);
		return false;
	}
	if (variable->exported) {
		push_error(vformat(R"(Annotation "%s" cannot be used with another "@export" annotation.)", p_annotation->name), p_annotation);
		return false;
	}
	variable->exported = true;
	variable->export_info.type = variable->get_datatype().builtin_type;
	variable->export_info.hint = PropertyHint(uint32_t(int64_t(p_annotation->resolved_arguments[0])));
	variable->export_info.hint_string = p_annotation->resolved_arguments[1];
	if (p_annotation->resolved_arguments.size() >= 3) {
		variable->export_info.usage = uint32_t(int64_t(p_annotation->resolved_arguments[2]));
	}
	return true;
}

bool VNScriptParser::export_tool_button_annotation(AnnotationNode *, Node *, ClassNode *) {
	return true;
}

template <PropertyUsageFlags t_usage>
bool VNScriptParser::export_group_annotations(AnnotationNode *p_annotation, Node *, ClassNode *) {
	ERR_FAIL_COND_V(p_annotation->resolved_arguments.is_empty(), false);
	p_annotation->export_info.name = p_annotation->resolved_arguments[0];
	p_annotation->export_info.usage = t_usage;
	if (t_usage != PROPERTY_USAGE_CATEGORY && p_annotation->resolved_arguments.size() == 2) {
		p_annotation->export_info.hint_string = p_annotation->resolved_arguments[1];
	}
	return true;
}

bool VNScriptParser::warning_ignore_annotation(AnnotationNode *, Node *, ClassNode *) {
	return true;
}

bool VNScriptParser::warning_ignore_region_annotations(AnnotationNode *, Node *, ClassNode *) {
	return true;
}

bool VNScriptParser::rpc_annotation(AnnotationNode *p_annotation, Node *p_target, ClassNode *) {
	ERR_FAIL_COND_V_MSG(p_target->type != Node::FUNCTION, false, vformat(R"("%s" annotation can only be applied to functions.)", p_annotation->name));
	FunctionNode *function = static_cast<FunctionNode *>(p_target);
	if (function->rpc_config.get_type() != Variant::NIL) {
		push_error(R"(RPC annotations can only be used once per function.)", p_annotation);
		return false;
	}

	Dictionary rpc_config;
	rpc_config["rpc_mode"] = 2; // Authority.
	uint8_t locality = 0, permission = 0, transfer = 0;
	for (int i = 0; i < p_annotation->resolved_arguments.size(); i++) {
		if (i == 3) {
			rpc_config["channel"] = int32_t(int64_t(p_annotation->resolved_arguments[i]));
			continue;
		}
		const String mode = p_annotation->resolved_arguments[i];
		if (mode == "call_local") {
			locality++;
			rpc_config["call_local"] = true;
		} else if (mode == "call_remote") {
			locality++;
			rpc_config["call_local"] = false;
		} else if (mode == "any_peer") {
			permission++;
			rpc_config["rpc_mode"] = 1;
		} else if (mode == "authority") {
			permission++;
			rpc_config["rpc_mode"] = 2;
		} else if (mode == "reliable") {
			transfer++;
			rpc_config["transfer_mode"] = 2;
		} else if (mode == "unreliable") {
			transfer++;
			rpc_config["transfer_mode"] = 0;
		} else if (mode == "unreliable_ordered") {
			transfer++;
			rpc_config["transfer_mode"] = 1;
		} else {
			push_error(R"(Invalid RPC argument. Must be one of: "call_local"/"call_remote" (local calls), "any_peer"/"authority" (permission), "reliable"/"unreliable"/"unreliable_ordered" (transfer mode).)", p_annotation);
		}
	}
	if (locality > 1) {
		push_error(R"(Invalid RPC config. The locality ("call_local"/"call_remote") must be specified no more than once.)", p_annotation);
	} else if (permission > 1) {
		push_error(R"(Invalid RPC config. The permission ("any_peer"/"authority") must be specified no more than once.)", p_annotation);
	} else if (transfer > 1) {
		push_error(R"(Invalid RPC config. The transfer mode ("reliable"/"unreliable"/"unreliable_ordered") must be specified no more than once.)", p_annotation);
	}
	function->rpc_config = rpc_config;
	return true;
}
