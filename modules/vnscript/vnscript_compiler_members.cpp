#include "modules/vnscript/vnscript_compiler.h"

#include "core/error/error_macros.h"
#include "core/object/class_db.h"
#include "core/string/vformat.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_compiler_context.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_native_class.h"

// The property description of a static type, as the editor and the
// instance's property list show it.
PropertyInfo vnscript_compiler_property_info(const VNScriptParser::DataType &p_type, const String &p_name) {
	PropertyInfo info;
	info.name = p_name;
	if (!p_type.is_set() || p_type.has_no_type() || p_type.is_variant()) {
		info.type = Variant::NIL;
		info.usage |= PROPERTY_USAGE_NIL_IS_VARIANT;
		return info;
	}
	switch (p_type.kind) {
	case VNScriptParser::DataType::BUILTIN:
		info.type = p_type.builtin_type;
		if (p_type.builtin_type == Variant::ARRAY && p_type.has_container_element_types()) {
			info.hint = PROPERTY_HINT_ARRAY_TYPE;
			info.hint_string = p_type.get_container_element_type(0).to_string();
		}
		break;
	case VNScriptParser::DataType::ENUM:
		info.type = p_type.is_meta_type ? Variant::DICTIONARY : Variant::INT;
		if (!p_type.is_meta_type) {
			info.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
			info.class_name = p_type.native_type;
		}
		break;
	case VNScriptParser::DataType::NATIVE:
	case VNScriptParser::DataType::SCRIPT:
	case VNScriptParser::DataType::CLASS:
		info.type = Variant::OBJECT;
		info.class_name = p_type.is_meta_type ? StringName() : StringName(p_type.to_string());
		if (p_type.kind == VNScriptParser::DataType::NATIVE && !p_type.is_meta_type) {
			info.class_name = p_type.native_type;
		}
		break;
	default:
		break;
	}
	return info;
}

Error VNScriptCompiler::populate_class_members(VNScript *p_script, const P::ClassNode *p_class) {
	if (prepared_scripts.has(p_script)) {
		return OK;
	}
	if (preparing_scripts.has(p_script)) {
		const String name = p_class->identifier != nullptr ? String(p_class->identifier->name) : p_class->fully_qualified_name;
		set_error(vformat(R"(Cyclic class reference for "%s".)", name), p_class);
		return ERR_PARSE_ERROR;
	}
	preparing_scripts.insert(p_script, true);

	// Reset what an earlier compile left.
	p_script->clearing = true;
	p_script->cancel_pending_functions();
	p_script->native.unref();
	p_script->base.unref();
	p_script->members.clear();
	{
		// No value dies while the script's table still refers to it.
		HashMap<StringName, Variant> old_constants = p_script->constants;
		p_script->constants.clear();
		old_constants.clear();
	}
	{
		HashMap<StringName, VNScriptFunction *> old_functions = p_script->functions;
		p_script->functions.clear();
		for (KeyValue<StringName, VNScriptFunction *> &entry : old_functions) {
			memdelete(entry.value);
		}
	}
	p_script->static_variables.clear();
	VNScriptFunction **implicit[] = {&p_script->implicit_initializer, &p_script->implicit_ready, &p_script->static_initializer};
	for (VNScriptFunction **slot : implicit) {
		if (*slot != nullptr) {
			memdelete(*slot);
		}
	}
	p_script->member_indices.clear();
	p_script->static_variable_indices.clear();
	p_script->signals.clear();
	p_script->initializer = nullptr;
	p_script->implicit_initializer = nullptr;
	p_script->implicit_ready = nullptr;
	p_script->static_initializer = nullptr;
	p_script->rpc_config.clear();
	p_script->lambda_info.clear();
	p_script->clearing = false;

	p_script->tool = parser->is_tool_script();
	p_script->abstract = p_class->is_abstract;

	if (p_script->local_name != StringName() && ClassDB::class_exists(p_script->local_name) && ClassDB::is_class_exposed(p_script->local_name)) {
		set_error(vformat(R"(The class "%s" shadows a native class)", p_script->local_name), p_class);
		return ERR_ALREADY_EXISTS;
	}

	const VNScriptDataType base_type = runtime_type_from_datatype(p_class->base_type, p_script, false);
	if (base_type.native_type == StringName()) {
		set_error(vformat(R"(Parser bug (please report): Empty native type in base class "%s")", p_script->get_script_path()), p_class);
		return ERR_BUG;
	}

	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	Ref<VNScriptNativeClass> native;
	if (language != nullptr) {
		const int *index = language->get_global_map().getptr(base_type.native_type);
		if (index != nullptr) {
			native = Ref<VNScriptNativeClass>(Object::cast_to<VNScriptNativeClass>(language->get_global(*index)));
		}
	}
	if (native.is_null()) {
		set_error("Compiler bug (please report): script native type is null.", nullptr);
		return ERR_BUG;
	}
	p_script->native = native;

	switch (base_type.kind) {
	case VNScriptDataType::NATIVE:
		break;
	case VNScriptDataType::VNSCRIPT: {
		Ref<VNScript> base = Ref<VNScript>(Object::cast_to<VNScript>(base_type.script_type));
		if (base.is_null()) {
			set_error("Compiler bug (please report): base script type is null.", nullptr);
			return ERR_BUG;
		}
		if (owns_class_script(main_script, base.ptr())) {
			const Error err = populate_class_members(base.ptr(), p_class->base_type.class_type);
			if (err != OK) {
				return err;
			}
		} else if (!base->is_valid()) {
			Error err = OK;
			const Ref<VNScript> base_root = VNScriptCache::get_shallow_script(base->get_script_path(), err, p_script->get_script_path());
			if (err != OK) {
				set_error(vformat(R"(Could not parse base class "%s" from "%s": %s)", base->fully_qualified_name, base->get_script_path(), error_names[err]), nullptr);
				return err;
			}
			if (base_root.is_valid()) {
				VNScript *found = lookup_class_script(base_root.ptr(), base->fully_qualified_name);
				if (found == nullptr) {
					set_error(vformat(R"(Could not find class "%s" in "%s".)", base->fully_qualified_name, base->get_script_path()), nullptr);
					return ERR_COMPILATION_FAILED;
				}
				base = Ref<VNScript>(found);
			}
			err = populate_class_members(base.ptr(), p_class->base_type.class_type);
			if (err != OK) {
				set_error(vformat(R"(Could not populate class members of base class "%s" in "%s".)", base->fully_qualified_name, base->get_script_path()), nullptr);
				return err;
			}
		}
		p_script->base = base;
		p_script->member_indices = base->member_indices;
		p_script->rpc_config = base->rpc_config.duplicate();
	} break;
	default:
		set_error("Parser bug (please report): invalid inheritance.", nullptr);
		return ERR_BUG;
	}

	for (const P::ClassNode::Member &member : p_class->members) {
		switch (member.type) {
		case P::ClassNode::Member::VARIABLE: {
			const P::VariableNode *variable = static_cast<const P::VariableNode *>(member.node);
			const StringName name = variable->identifier->name;
			VNScript::MemberInfo info;
			if (variable->property == P::VariableNode::PROP_INLINE) {
				if (variable->setter != nullptr) {
					info.setter = "@" + String(name) + "_setter";
				}
				if (variable->getter != nullptr) {
					info.getter = "@" + String(name) + "_getter";
				}
			} else if (variable->property == P::VariableNode::PROP_SETGET) {
				if (variable->setter_name != nullptr) {
					info.setter = variable->setter_name->name;
				}
				if (variable->getter_name != nullptr) {
					info.getter = variable->getter_name->name;
				}
			}
			const P::DataType datatype = variable->get_datatype();
			info.data_type = runtime_type_from_datatype(datatype, p_script);
			PropertyInfo property = vnscript_compiler_property_info(datatype, name);
			if (variable->exported) {
				if (info.data_type.kind == VNScriptDataType::VARIANT) {
					property.type = variable->export_info.type;
					property.class_name = variable->export_info.class_name;
				}
				property.hint = variable->export_info.hint;
				property.hint_string = variable->export_info.hint_string;
				property.usage = variable->export_info.usage;
			}
			property.usage |= PROPERTY_USAGE_SCRIPT_VARIABLE;
			info.property_info = property;
			if (variable->is_static) {
				info.index = p_script->static_variable_indices.size();
				p_script->static_variable_indices[name] = info;
			} else {
				info.index = p_script->member_indices.size();
				p_script->member_indices[name] = info;
				p_script->members.insert(name, true);
			}
		} break;
		case P::ClassNode::Member::CONSTANT: {
			const P::ConstantNode *constant = static_cast<const P::ConstantNode *>(member.node);
			p_script->constants.insert(constant->identifier->name, constant->initializer != nullptr ? constant->initializer->reduced_value : Variant());
		} break;
		case P::ClassNode::Member::ENUM: {
			const P::EnumNode *enum_node = static_cast<const P::EnumNode *>(member.node);
			if (enum_node->identifier != nullptr) {
				p_script->constants.insert(enum_node->identifier->name, enum_node->dictionary);
			}
		} break;
		case P::ClassNode::Member::ENUM_VALUE:
			p_script->constants.insert(member.enum_value.identifier->name, member.enum_value.value);
			break;
		case P::ClassNode::Member::SIGNAL: {
			const P::SignalNode *signal = static_cast<const P::SignalNode *>(member.node);
			p_script->signals[signal->identifier->name] = signal->method_info;
		} break;
		case P::ClassNode::Member::GROUP: {
			const P::AnnotationNode *annotation = static_cast<const P::AnnotationNode *>(member.node);
			const StringName name = vformat("@group_%d_%s", p_script->members.size(), annotation->export_info.name);
			VNScript::MemberInfo info;
			info.index = p_script->member_indices.size();
			info.property_info.name = annotation->export_info.name;
			info.property_info.usage = annotation->export_info.usage;
			info.property_info.hint_string = annotation->export_info.hint_string;
			p_script->member_indices[name] = info;
			p_script->members.insert(name, true);
		} break;
		case P::ClassNode::Member::FUNCTION: {
			const P::FunctionNode *function = static_cast<const P::FunctionNode *>(member.node);
			if (function->rpc_config.get_type() != Variant::NIL) {
				p_script->rpc_config[function->identifier->name] = function->rpc_config;
			}
		} break;
		default:
			break;
		}
	}

	p_script->static_variables.resize(p_script->static_variable_indices.size());

	prepared_scripts.insert(p_script, true);
	preparing_scripts.erase(p_script);

	for (const P::ClassNode::Member &member : p_class->members) {
		if (member.type != P::ClassNode::Member::CLASS) {
			continue;
		}
		const P::ClassNode *inner_class = static_cast<const P::ClassNode *>(member.node);
		const StringName name = inner_class->identifier->name;
		Ref<VNScript> subclass = p_script->subclasses[name];
		if (!preparing_scripts.has(subclass.ptr())) {
			const Error err = populate_class_members(subclass.ptr(), inner_class);
			if (err != OK) {
				return err;
			}
		}
		p_script->constants.insert(name, subclass);
	}
	return OK;
}

VNScriptFunction *VNScriptCompiler::make_static_initializer(VNScript *p_script, const P::ClassNode *p_class, Error &r_error) {
	r_error = OK;
	VNScriptByteCodeGenerator *generator = memnew(VNScriptByteCodeGenerator);
	CodeGenContext context;
	context.generator = generator;
	context.class_node = p_class;
	context.script = p_script;
	context.function_name = "@static_initializer";
	context.is_static = true;

	generator->begin_function(p_script, context.function_name, true, Variant(), VNScriptDataType::make_builtin(Variant::NIL));
	const Address class_address(Address::CLASS);

	// Typed statics get their empty values first, so an initializer that
	// reads a later static finds a value of the right type.
	for (const P::ClassNode::Member &member : p_class->members) {
		if (member.type != P::ClassNode::Member::VARIABLE) {
			continue;
		}
		const P::VariableNode *variable = static_cast<const P::VariableNode *>(member.node);
		if (!variable->is_static) {
			continue;
		}
		const VNScript::MemberInfo &info = p_script->static_variable_indices[variable->identifier->name];
		const VNScriptDataType &type = info.data_type;
		if (type.kind == VNScriptDataType::VARIANT) {
			continue;
		}
		generator->write_newline(variable->start_line);
		if (type.kind != VNScriptDataType::BUILTIN) {
			continue;
		}
		const Address temporary = context.add_temporary(type);
		context.write_empty_value(temporary, type);
		generator->write_set_static(temporary, class_address, info.index);
		generator->pop_temporary();
	}

	for (const P::ClassNode::Member &member : p_class->members) {
		if (member.type != P::ClassNode::Member::VARIABLE) {
			continue;
		}
		const P::VariableNode *variable = static_cast<const P::VariableNode *>(member.node);
		if (!variable->is_static || variable->initializer == nullptr) {
			continue;
		}
		generator->write_newline(variable->initializer->start_line);
		const Address value = compile_expression(context, r_error, variable->initializer, false, true);
		if (r_error != OK) {
			memdelete(generator);
			return nullptr;
		}
		const VNScript::MemberInfo &info = p_script->static_variable_indices[variable->identifier->name];
		const Address temporary = context.add_temporary(info.data_type);
		if (variable->use_conversion_assign) {
			generator->write_assign_with_conversion(temporary, value);
		} else {
			generator->write_assign(temporary, value);
		}
		context.release(value);
		generator->write_set_static(temporary, class_address, info.index);
		generator->pop_temporary();
	}

	if (p_script->functions.has(StringName("_static_init"))) {
		generator->write_newline(p_class->start_line);
		generator->write_call(Address(), class_address, "_static_init", Vector<Address>());
	}

	generator->set_first_line(p_class->start_line);
	VNScriptFunction *function = generator->finish_function();
	memdelete(generator);
	return function;
}
