#include "modules/vnscript/vnscript_compiler.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_analyzer.h"
#include "modules/vnscript/vnscript_byte_codegen.h"
#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_compiler_context.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_native_class.h"
#include "modules/vnscript/vnscript_utility_callable.h"
#include "modules/vnscript/vnscript_utility_functions.h"

// -- script helpers -----------------------------------------------------------------

// The script of a class of p_script's file by its fully qualified name
// ("Outer::Inner"), or null.
VNScript *VNScriptCompiler::lookup_class_script(VNScript *p_script, const String &p_fqcn) {
	if (p_script == nullptr) {
		return nullptr;
	}
	if (p_script->fully_qualified_name == p_fqcn) {
		return p_script;
	}
	if (!p_fqcn.begins_with(p_script->fully_qualified_name)) {
		return nullptr;
	}
	const String rest = p_script->fully_qualified_name.is_empty() ? p_fqcn : p_fqcn.substr(p_script->fully_qualified_name.length());
	Vector<String> parts = rest.split("::", false);
	VNScript *current = p_script;
	for (const String &part : parts) {
		Ref<VNScript> *subclass = current->subclasses.getptr(StringName(part));
		if (subclass == nullptr) {
			return nullptr;
		}
		current = subclass->ptr();
	}
	return current;
}

// Whether p_other is p_script or one of its inner classes at any depth.
bool VNScriptCompiler::owns_class_script(VNScript *p_script, VNScript *p_other) {
	if (p_script == p_other) {
		return true;
	}
	if (p_script->fully_qualified_name.is_empty() || p_other == nullptr) {
		return false;
	}
	return p_other->fully_qualified_name.begins_with(p_script->fully_qualified_name) && lookup_class_script(p_script, p_other->fully_qualified_name) == p_other;
}

// Static variables of built-in types start with their type's empty value.
void VNScriptCompiler::initialize_static_defaults(VNScript *p_script) {
	for (const KeyValue<StringName, VNScript::MemberInfo> &entry : p_script->static_variable_indices) {
		const VNScriptDataType &type = entry.value.data_type;
		if (type.kind != VNScriptDataType::BUILTIN || entry.value.index < 0 || entry.value.index >= p_script->static_variables.size()) {
			continue;
		}
		Variant value;
		if (type.builtin_type == Variant::ARRAY && type.has_container_element_type(0)) {
			const VNScriptDataType &element = type.container_element_types[0];
			Array array;
			array.set_typed(element.builtin_type, element.native_type, element.script_type_ref.is_valid() ? Variant(element.script_type_ref) : Variant());
			value = array;
		} else if (type.builtin_type == Variant::DICTIONARY && type.has_container_element_type(0)) {
			const VNScriptDataType key = type.container_element_types[0];
			const VNScriptDataType element = type.get_container_element_type_or_variant(1);
			Dictionary dictionary;
			dictionary.set_typed(key.builtin_type, key.native_type, key.script_type_ref.is_valid() ? Variant(key.script_type_ref) : Variant(), element.builtin_type, element.native_type, element.script_type_ref.is_valid() ? Variant(element.script_type_ref) : Variant());
			value = dictionary;
		} else {
			Callable::CallError ce;
			Variant::construct(type.builtin_type, value, nullptr, 0, ce);
		}
		p_script->static_variables.write[entry.value.index] = value;
	}
}

// -- context ------------------------------------------------------------------------

VNScriptCodeGenContext::Address VNScriptCodeGenContext::add_constant(const Variant &p_value) {
	VNScriptDataType type;
	type.kind = VNScriptDataType::BUILTIN;
	type.builtin_type = p_value.get_type();
	if (type.builtin_type == Variant::OBJECT) {
		Object *object = p_value;
		if (object == nullptr) {
			type.builtin_type = Variant::NIL;
		} else {
			type.kind = VNScriptDataType::NATIVE;
			type.native_type = object->get_class_name();
			Ref<Script> object_script = object->get_script();
			if (object_script.is_valid()) {
				type.script_type = object_script.ptr();
				type.kind = Object::cast_to<VNScript>(object_script.ptr()) != nullptr ? VNScriptDataType::VNSCRIPT : VNScriptDataType::SCRIPT;
			}
		}
	}
	return Address(Address::CONSTANT, generator->intern_constant(p_value), type);
}

void VNScriptCodeGenContext::write_empty_value(const Address &p_target, const VNScriptDataType &p_type) {
	if (p_type.kind != VNScriptDataType::BUILTIN) {
		return;
	}
	if (p_type.builtin_type == Variant::DICTIONARY && p_type.has_container_element_type(0)) {
		generator->write_construct_typed_dictionary(p_target, p_type.container_element_types[0], p_type.get_container_element_type_or_variant(1), Vector<Address>());
	} else if (p_type.builtin_type == Variant::ARRAY && p_type.has_container_element_type(0)) {
		generator->write_construct_typed_array(p_target, p_type.container_element_types[0], Vector<Address>());
	} else {
		generator->write_construct(p_target, p_type.builtin_type, Vector<Address>());
	}
}

// -- errors -------------------------------------------------------------------------

void VNScriptCompiler::set_error(const String &p_error, const P::Node *p_node) {
	if (!error.is_empty()) {
		return;
	}
	error = p_error;
	if (p_node != nullptr) {
		error_line = p_node->start_line;
		error_column = p_node->start_column;
	} else {
		error_line = 0;
		error_column = 0;
	}
}

// -- run-time types -----------------------------------------------------------------

bool VNScriptCompiler::type_may_hold_object(const VNScriptDataType &p_type) {
	if (p_type.kind != VNScriptDataType::BUILTIN) {
		return true;
	}
	switch (p_type.builtin_type) {
	case Variant::NIL:
	case Variant::OBJECT:
		return true;
	case Variant::ARRAY:
		return p_type.has_container_element_type(0) ? type_may_hold_object(p_type.container_element_types[0]) : true;
	case Variant::DICTIONARY:
		if (!p_type.has_container_element_type(0)) {
			return true;
		}
		return type_may_hold_object(p_type.container_element_types[0]) || type_may_hold_object(p_type.get_container_element_type_or_variant(1));
	default:
		return false;
	}
}

static const VNScriptParser::ClassNode *outermost_class(const VNScriptParser::ClassNode *p_class) {
	while (p_class != nullptr && p_class->outer != nullptr) {
		p_class = p_class->outer;
	}
	return p_class;
}

VNScriptDataType VNScriptCompiler::runtime_type_from_datatype(const P::DataType &p_datatype, VNScript *p_owner, bool p_handle_metatype) {
	if (!p_datatype.is_set() || !p_datatype.is_hard_type() || p_datatype.is_coroutine) {
		return VNScriptDataType();
	}

	VNScriptDataType result;
	const bool meta = p_datatype.is_meta_type && p_handle_metatype;
	switch (p_datatype.kind) {
	case P::DataType::BUILTIN:
		result.kind = VNScriptDataType::BUILTIN;
		result.builtin_type = p_datatype.builtin_type;
		break;
	case P::DataType::NATIVE:
		result.kind = VNScriptDataType::NATIVE;
		if (meta) {
			result.builtin_type = Variant::OBJECT;
			result.native_type = "Object";
		} else {
			result.builtin_type = p_datatype.builtin_type;
			result.native_type = p_datatype.native_type;
		}
		break;
	case P::DataType::SCRIPT:
		if (meta) {
			result.kind = VNScriptDataType::NATIVE;
			result.builtin_type = Variant::OBJECT;
			const Ref<Script> &script = p_datatype.get_script_type();
			result.native_type = script.is_valid() ? script->get_class_name() : StringName("Script");
		} else {
			result.kind = VNScriptDataType::SCRIPT;
			result.builtin_type = p_datatype.builtin_type;
			result.script_type_ref = p_datatype.get_script_type();
			result.script_type = result.script_type_ref.ptr();
			result.native_type = p_datatype.native_type;
		}
		break;
	case P::DataType::CLASS:
		if (meta) {
			result.kind = VNScriptDataType::NATIVE;
			result.builtin_type = Variant::OBJECT;
			result.native_type = "VNScript";
		} else {
			result.kind = VNScriptDataType::VNSCRIPT;
			result.builtin_type = p_datatype.builtin_type;
			result.native_type = p_datatype.native_type;

			const P::ClassNode *class_node = p_datatype.class_type;
			const bool is_local = class_node != nullptr && parser != nullptr && outermost_class(class_node) == parser->get_tree();
			Ref<VNScript> script;
			if (is_local) {
				script = Ref<VNScript>(main_script);
			} else {
				Error err = OK;
				script = VNScriptCache::get_shallow_script(p_datatype.get_script_path(), err, p_owner != nullptr ? p_owner->get_script_path() : String());
				if (err != OK) {
					set_error(vformat(R"(Could not find script "%s": %s)", p_datatype.get_script_path(), error_names[err]), nullptr);
					return VNScriptDataType();
				}
			}
			const String fqcn = class_node != nullptr ? class_node->fully_qualified_name : String();
			VNScript *found = script.is_valid() ? lookup_class_script(script.ptr(), fqcn) : nullptr;
			if (found == nullptr) {
				set_error(vformat(R"(Could not find class "%s" in "%s".)", fqcn, p_datatype.get_script_path()), nullptr);
				return VNScriptDataType();
			}
			result.script_type = found;
			if (!is_local) {
				result.script_type_ref = Ref<Script>(found);
			}
		}
		break;
	case P::DataType::ENUM:
		result.kind = VNScriptDataType::BUILTIN;
		result.builtin_type = meta ? Variant::DICTIONARY : p_datatype.builtin_type;
		break;
	default:
		return VNScriptDataType();
	}

	const Vector<P::DataType> &elements = p_datatype.get_container_element_types();
	for (int i = 0; i < elements.size(); i++) {
		result.container_element_types.push_back(runtime_type_from_datatype(elements[i], p_owner, false));
	}
	return result;
}

bool VNScriptCompiler::_is_class_member_property(CodeGenContext &p_context, const StringName &p_name) {
	if (p_context.function_node != nullptr && p_context.function_node->is_static) {
		return false;
	}
	if (p_context.is_local_or_parameter(p_name)) {
		return false;
	}
	const VNScriptNativeClass *nc = nullptr;
	for (VNScript *script = p_context.script; script != nullptr; script = script->base.ptr()) {
		if (script->native.is_valid()) {
			nc = script->native.ptr();
		}
	}
	ERR_FAIL_NULL_V(nc, false);
	return ClassDB::has_property(nc->get_name(), p_name);
}

Vector<VNScriptCompiler::Address> VNScriptCompiler::add_locals_in_block(CodeGenContext &p_context, const P::SuiteNode *p_block) {
	Vector<Address> addresses;
	for (const P::SuiteNode::Local &local : p_block->locals) {
		if (local.type == P::SuiteNode::Local::PARAMETER || local.type == P::SuiteNode::Local::FOR_VARIABLE) {
			continue;
		}
		P::DataType datatype;
		if (local.node != nullptr) {
			datatype = local.node->get_datatype();
		}
		addresses.push_back(p_context.add_local(local.name, runtime_type_from_datatype(datatype, p_context.script)));
	}
	return addresses;
}

// -- scripts of the class tree ------------------------------------------------------

void VNScriptCompiler::create_class_scripts(VNScript *p_script, const P::ClassNode *p_class, bool p_keep_state) {
	p_script->fully_qualified_name = p_class->fully_qualified_name;
	p_script->local_name = p_class->identifier != nullptr ? p_class->identifier->name : StringName();
	p_script->global_name = (p_class->outer == nullptr && p_class->identifier != nullptr) ? p_class->identifier->name : StringName();
	p_script->icon_path = p_class->icon_path;

	HashMap<StringName, Ref<VNScript>> old_subclasses;
	if (p_keep_state) {
		old_subclasses.reserve(p_script->subclasses.size());
		old_subclasses = p_script->subclasses;
	}
	p_script->subclasses.clear();

	for (const P::ClassNode::Member &member : p_class->members) {
		if (member.type != P::ClassNode::Member::CLASS) {
			continue;
		}
		const P::ClassNode *inner_class = static_cast<const P::ClassNode *>(member.node);
		const StringName name = inner_class->identifier->name;
		Ref<VNScript> subclass;
		if (old_subclasses.has(name)) {
			subclass = old_subclasses[name];
		} else {
			VNScriptLanguage *language = VNScriptLanguage::get_singleton();
			if (language != nullptr) {
				subclass = language->get_orphan_subclass(inner_class->fully_qualified_name);
			}
			if (subclass.is_null()) {
				subclass = Ref<VNScript>::instantiate();
			}
		}
		subclass->outer = p_script;
		subclass->path = p_script->path;
		p_script->subclasses.insert(name, subclass);
		create_class_scripts(subclass.ptr(), inner_class, p_keep_state);
	}
}

Error VNScriptCompiler::compile_class(VNScript *p_script, const P::ClassNode *p_class) {
	for (const P::ClassNode::Member &member : p_class->members) {
		if (member.type == P::ClassNode::Member::FUNCTION) {
			Error err = OK;
			compile_function(err, p_script, p_class, static_cast<const P::FunctionNode *>(member.node), false, false);
			if (err != OK) {
				return err;
			}
		} else if (member.type == P::ClassNode::Member::VARIABLE) {
			const P::VariableNode *variable = static_cast<const P::VariableNode *>(member.node);
			if (variable->property != P::VariableNode::PROP_INLINE) {
				continue;
			}
			const P::FunctionNode *accessors[2] = {variable->setter, variable->getter};
			for (const P::FunctionNode *accessor : accessors) {
				if (accessor == nullptr) {
					continue;
				}
				Error err = OK;
				compile_function(err, p_script, p_class, accessor, false, false);
				if (err != OK) {
					return err;
				}
			}
		}
	}

	{
		Error err = OK;
		compile_function(err, p_script, p_class, nullptr, false, false);
		if (err != OK) {
			return err;
		}
	}
	if (p_class->onready_used) {
		Error err = OK;
		compile_function(err, p_script, p_class, nullptr, true, false);
		if (err != OK) {
			return err;
		}
	}
	if (p_class->has_static_data) {
		Error err = OK;
		VNScriptFunction *function = make_static_initializer(p_script, p_class, err);
		p_script->static_initializer = function;
		if (err != OK) {
			return err;
		}
	}
	has_static_data = p_class->has_static_data;

	for (const P::ClassNode::Member &member : p_class->members) {
		if (member.type != P::ClassNode::Member::CLASS) {
			continue;
		}
		const P::ClassNode *inner_class = static_cast<const P::ClassNode *>(member.node);
		const bool had_static_data = has_static_data;
		VNScript *subclass = p_script->subclasses[inner_class->identifier->name].ptr();
		const Error err = compile_class(subclass, inner_class);
		if (err != OK) {
			return err;
		}
		has_static_data = had_static_data || has_static_data;
	}

	initialize_static_defaults(p_script);
	p_script->valid = true;
	return OK;
}

// -- entry --------------------------------------------------------------------------

Error VNScriptCompiler::compile(const VNScriptParser *p_parser, VNScript *p_script, bool p_keep_state) {
	error_line = -1;
	error_column = -1;
	error = String();
	parser = p_parser;
	main_script = p_script;
	ERR_FAIL_NULL_V(p_parser, ERR_INVALID_PARAMETER);
	ERR_FAIL_NULL_V(p_script, ERR_INVALID_PARAMETER);
	const P::ClassNode *root = p_parser->get_tree();
	ERR_FAIL_NULL_V(root, ERR_INVALID_DATA);

	const ScriptReplacementInfo old_lambda_info = collect_script_lambda_info(p_script);

	create_class_scripts(p_script, root, p_keep_state);
	main_script->outer = nullptr;

	Error err = populate_class_members(main_script, root);
	if (err != OK) {
		return err;
	}
	err = compile_class(main_script, root);
	if (err != OK) {
		return err;
	}

	const ScriptReplacementInfo new_lambda_info = collect_script_lambda_info(p_script);
	HashMap<VNScriptFunction *, VNScriptFunction *> replacements;
	get_script_ptr_replacements(replacements, old_lambda_info, &new_lambda_info);
	main_script->replace_function_pointers(replacements);

	if (has_static_data && !root->annotated_static_unload) {
		VNScriptCache::add_static_script(Ref<VNScript>(main_script));
	}

	err = VNScriptCache::finish_compiling(main_script->get_script_path());
	if (err != OK) {
		set_error("Failed to compile depended scripts.", nullptr);
		return err;
	}
	return OK;
}

// -- wiring -------------------------------------------------------------------------

static bool utility_lookup(const StringName &p_name, MethodInfo *r_info, bool *r_is_constant) {
	if (!VNScriptUtilityFunctions::function_exists(p_name)) {
		return false;
	}
	*r_info = VNScriptUtilityFunctions::get_function_info(p_name);
	*r_is_constant = VNScriptUtilityFunctions::is_function_constant(p_name);
	return true;
}

static void utility_call(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VNScriptUtilityFunctions::FunctionPtr function = VNScriptUtilityFunctions::get_function(p_name);
	if (function == nullptr) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		return;
	}
	function(r_ret, p_args, p_argcount, r_error);
}

static Variant utility_callable(const StringName &p_name) {
	return Callable(memnew(VNScriptUtilityCallable(p_name)));
}

static Error analyze_parser(VNScriptParser *p_parser) {
	VNScriptAnalyzer analyzer(p_parser);
	return analyzer.analyze();
}

void VNScriptCompiler::install() {
	VNScriptAnalyzer::utility_lookup = &utility_lookup;
	VNScriptAnalyzer::utility_call = &utility_call;
	VNScriptAnalyzer::make_utility_callable = &utility_callable;
	VNScriptByteCodeGenerator::set_script_utility_resolver(&VNScriptUtilityFunctions::get_function);
	VNScript::analyze_function = &analyze_parser;
}

VNScriptCompiler::VNScriptCompiler() {}

VNScriptCompiler::~VNScriptCompiler() {}
