// The analyzer's binding of names: written types, names looked up on a
// type, bare names in expressions, subscripts, self and node paths.

#include "modules/vnscript/vnscript_analyzer.h"

#include "core/config/project_settings.h"
#include "core/core_constants.h"
#include "core/io/resource_loader.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/string/vformat.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_language.h"

typedef VNScriptAnalyzer::DataType DataType;
typedef VNScriptParser P;
typedef VNScriptParserClassNode ClassNode;

static String canonical_path(const String &p_path) {
	if (p_path.get_extension().to_lower() == "vnc") {
		return p_path.get_basename() + ".vn";
	}
	return p_path;
}

static DataType fallback_type() {
	return DataType::make_variant(DataType::INFERRED);
}

DataType VNScriptAnalyzer::head_type_of_script_path(const String &p_path, bool &r_ok) {
	Ref<VNScriptParserRef> ref = parser->get_depended_parser_for(p_path);
	r_ok = ref.is_valid() && ref->raise_status(VNScriptParserRef::INHERITANCE_RESOLVED) == OK;
	if (!r_ok) {
		return fallback_type();
	}
	return ref->get_parser()->head->get_datatype();
}

// The meta type of a script held by a constant.
DataType VNScriptAnalyzer::type_from_local_script_constant(const Variant &p_value, const P::Node *p_error_node, const P::Node *p_fallback_node) {
	(void)p_fallback_node;
	Ref<VNScript> vnscript = p_value;
	if (vnscript.is_valid()) {
		bool ok = false;
		const DataType type = head_type_of_script_path(vnscript->get_script_path(), ok);
		if (!ok) {
			push_error(vformat(R"*(Could not parse script from "%s".)*", vnscript->get_script_path()), p_error_node);
			return fallback_type();
		}
		return type;
	}
	return make_script_meta_type(Ref<Script>(p_value));
}

static bool value_is_script(const Variant &p_value) {
	if (p_value.get_type() != Variant::OBJECT) {
		return false;
	}
	return Object::cast_to<Script>(p_value.operator Object *()) != nullptr;
}

// -- written types ------------------------------------------------------------------

DataType VNScriptAnalyzer::resolve_type_specifier(P::TypeNode *p_type) {
	if (p_type == nullptr) {
		return fallback_type();
	}
	if (p_type->get_datatype().kind == DataType::RESOLVING) {
		push_error(R"*(Could not resolve datatype: Cyclic reference.)*", p_type);
		return fallback_type();
	}
	if (!p_type->get_datatype().has_no_type()) {
		return p_type->get_datatype();
	}
	DataType marker;
	marker.kind = DataType::RESOLVING;
	p_type->set_datatype(marker);

	DataType result;
	result.type_source = DataType::ANNOTATED_EXPLICIT;
	result.kind = DataType::UNRESOLVED;
	if (p_type->type_chain.is_empty()) {
		result.kind = DataType::BUILTIN;
		result.builtin_type = Variant::NIL;
		p_type->set_datatype(result);
		return result;
	}
	P::IdentifierNode *first_node = p_type->type_chain[0];
	const StringName first = first_node->name;
	const int chain = p_type->type_chain.size();
	bool to_nested = true;

	P::SuiteNode *suite = first_node->suite;
	const P::SuiteNode::Local *local = nullptr;
	for (P::SuiteNode *look = suite; look != nullptr; look = look->parent_block) {
		if (look->has_local(first)) {
			local = &look->get_local(first);
			break;
		}
	}
	if (local != nullptr) {
		if (local->type != P::SuiteNode::Local::CONSTANT) {
			push_error(vformat(R"*(Local %s "%s" cannot be used as a type.)*", local->get_name(), first), first_node);
			return fallback_type();
		}
		P::ConstantNode *constant = static_cast<P::ConstantNode *>(local->node);
		result = constant->get_datatype();
		if (!result.is_set()) {
			push_error(vformat(R"*(Local constant "%s" is not resolved at this point.)*", first), first_node);
			return fallback_type();
		}
		if (!result.is_meta_type) {
			if (constant->initializer != nullptr && constant->initializer->is_constant && value_is_script(constant->initializer->reduced_value)) {
				result = type_from_local_script_constant(constant->initializer->reduced_value, first_node, p_type);
				if (!result.is_hard_type()) {
					return fallback_type();
				}
			} else {
				push_error(vformat(R"*(Local constant "%s" is not a valid type.)*", first), first_node);
				return fallback_type();
			}
		}
	} else if (first == StringName("Variant")) {
		if (chain == 2) {
			const StringName qualified = StringName("Variant." + String(p_type->type_chain[1]->name));
			if (CoreConstants::has_global_enum(qualified)) {
				return make_global_enum_type(p_type->type_chain[1]->name, StringName("Variant"), true);
			}
			push_error(vformat(R"*(Name "%s" is not a nested type of "Variant".)*", p_type->type_chain[1]->name), p_type->type_chain[1]);
			return fallback_type();
		}
		if (chain > 2) {
			push_error(R"*(Variant only contains enum types, which do not have nested types.)*", p_type->type_chain[2]);
			return fallback_type();
		}
		result.kind = DataType::VARIANT;
		to_nested = false;
	} else if (VNScriptParser::get_builtin_type(first) < Variant::VARIANT_MAX && first != StringName("Object")) {
		const Variant::Type builtin = VNScriptParser::get_builtin_type(first);
		if (chain == 2) {
			if (Variant::has_enum(builtin, p_type->type_chain[1]->name)) {
				return make_builtin_enum_type(p_type->type_chain[1]->name, builtin, true);
			}
			push_error(vformat(R"*(Name "%s" is not a nested type of "%s".)*", p_type->type_chain[1]->name, first), p_type->type_chain[1]);
			return fallback_type();
		}
		if (chain > 2) {
			push_error(R"*(Built-in types only contain enum types, which do not have nested types.)*", p_type->type_chain[2]);
			return fallback_type();
		}
		result.kind = DataType::BUILTIN;
		result.builtin_type = builtin;
		auto element_at = [&](int p_index) {
			P::TypeNode *node = p_index < p_type->container_types.size() ? p_type->container_types[p_index] : nullptr;
			DataType element = type_from_metatype(resolve_type_specifier(node));
			if (element.kind != DataType::VARIANT) {
				element.is_constant = false;
				result.set_container_element_type(p_index, element);
			}
		};
		if (builtin == Variant::ARRAY && !p_type->container_types.is_empty()) {
			element_at(0);
		} else if (builtin == Variant::DICTIONARY && !p_type->container_types.is_empty()) {
			element_at(0);
			element_at(1);
		}
		to_nested = false;
	} else if (ClassDB::class_exists(first) && ClassDB::is_class_exposed(first)) {
		result.kind = DataType::NATIVE;
		result.builtin_type = Variant::OBJECT;
		result.native_type = first;
	} else if (ScriptServer::is_global_class(first)) {
		const String path = ScriptServer::get_global_class_path(first);
		if (canonical_path(path) == canonical_path(parser->script_path)) {
			result = parser->head->get_datatype();
		} else if (path.get_extension() == "vn") {
			bool ok = false;
			result = head_type_of_script_path(path, ok);
			if (!ok) {
				push_error(vformat(R"*(Could not parse global class "%s" from "%s".)*", first, path), p_type);
				return fallback_type();
			}
		} else {
			Ref<Script> script = Ref<Script>(Object::cast_to<Script>(ResourceLoader::load(path, "Script").ptr()));
			if (script.is_null()) {
				push_error(vformat(R"*(Could not parse global class "%s" from "%s".)*", first, path), p_type);
				return fallback_type();
			}
			result = make_script_meta_type(script);
		}
	} else if (ProjectSettings::get_singleton() != nullptr && ProjectSettings::get_singleton()->has_autoload(first) && ProjectSettings::get_singleton()->get_autoload(first).is_global) {
		const ProjectSettings::AutoloadInfo info = ProjectSettings::get_singleton()->get_autoload(first);
		String script_path;
		const String resource_type = ResourceLoader::get_resource_type(info.path);
		if (resource_type == "PackedScene" && VNScriptLanguage::get_singleton() != nullptr && VNScriptLanguage::get_singleton()->get_named_globals().has(first)) {
			Object *node = *VNScriptLanguage::get_singleton()->get_named_globals().getptr(first);
			Ref<VNScript> attached = node != nullptr ? Ref<VNScript>(node->get_script()) : Ref<VNScript>();
			if (attached.is_valid()) {
				script_path = attached->get_script_path();
			}
		} else if (resource_type == "VNScript") {
			script_path = info.path;
		}
		if (script_path.is_empty()) {
			return fallback_type();
		}
		Ref<VNScriptParserRef> ref = parser->get_depended_parser_for(script_path);
		if (ref.is_null()) {
			push_error(vformat(R"*(The referenced autoload "%s" (from "%s") could not be loaded.)*", first, script_path), p_type);
			return fallback_type();
		}
		if (ref->raise_status(VNScriptParserRef::INHERITANCE_RESOLVED) != OK) {
			push_error(vformat(R"*(Could not parse singleton "%s" from "%s".)*", first, script_path), p_type);
			return fallback_type();
		}
		result = ref->get_parser()->head->get_datatype();
	} else if (parser->current_class != nullptr && ClassDB::has_enum(parser->current_class->base_type.native_type, first)) {
		result = make_native_enum_type(first, parser->current_class->base_type.native_type, true);
	} else if (CoreConstants::has_global_enum(first)) {
		if (chain > 1) {
			push_error(R"*(Enums cannot contain nested types.)*", p_type->type_chain[1]);
			return fallback_type();
		}
		result = make_global_enum_type(first, StringName(), true);
	} else if (parser->current_class != nullptr) {
		List<ClassNode *> scope;
		get_class_node_current_scope_classes(parser->current_class, &scope, p_type);
		for (ClassNode *look : scope) {
			if (look->identifier != nullptr && look->identifier->name == first) {
				result = look->get_datatype();
				break;
			}
			if (!look->has_member(first)) {
				continue;
			}
			resolve_class_member(look, first, p_type);
			const ClassNode::Member member = look->get_member(first);
			const DataType member_type = member_datatype(member);
			if (member.type == ClassNode::Member::CLASS || member.type == ClassNode::Member::ENUM) {
				result = member_type;
			} else if (member.type == ClassNode::Member::CONSTANT && member_type.is_meta_type) {
				result = member_type;
			} else if (member.type == ClassNode::Member::CONSTANT && static_cast<P::ConstantNode *>(member.node)->initializer != nullptr && value_is_script(static_cast<P::ConstantNode *>(member.node)->initializer->reduced_value)) {
				result = type_from_local_script_constant(static_cast<P::ConstantNode *>(member.node)->initializer->reduced_value, p_type, p_type);
				if (!result.is_hard_type()) {
					return fallback_type();
				}
			} else {
				push_error(vformat(R"*("%s" is a %s but does not contain a type.)*", first, member.get_type_name()), p_type);
				return fallback_type();
			}
			break;
		}
	}

	if (!result.is_set()) {
		push_error(vformat(R"*(Could not find type "%s" in the current scope.)*", first), p_type);
		return fallback_type();
	}

	if (to_nested && chain > 1) {
		if (result.kind == DataType::NATIVE) {
			const StringName second = p_type->type_chain[1]->name;
			if (ClassDB::has_enum(result.native_type, second)) {
				if (chain > 2) {
					push_error(R"*(Enums cannot contain nested types.)*", p_type->type_chain[2]);
					return fallback_type();
				}
				result = make_native_enum_type(second, result.native_type, true);
			} else {
				push_error(vformat(R"*(Could not find type "%s" in "%s".)*", second, first), p_type->type_chain[1]);
				return fallback_type();
			}
		} else if (result.kind == DataType::CLASS) {
			for (int i = 1; i < chain; i++) {
				const DataType base = result;
				reduce_identifier_from_base(p_type->type_chain[i], &base);
				result = p_type->type_chain[i]->get_datatype();
				if (!result.is_set()) {
					push_error(vformat(R"*(Could not find type "%s" under base "%s".)*", p_type->type_chain[i]->name, base.to_string()), p_type->type_chain[1]);
					return fallback_type();
				}
				if (!result.is_meta_type) {
					push_error(vformat(R"*(Member "%s" under base "%s" is not a valid type.)*", p_type->type_chain[i]->name, base.to_string()), p_type->type_chain[1]);
					return fallback_type();
				}
			}
		} else {
			push_error(vformat(R"*(Could not find nested type "%s" under base "%s".)*", p_type->type_chain[1]->name, result.to_string()), p_type->type_chain[1]);
			return fallback_type();
		}
	}

	if (!p_type->container_types.is_empty()) {
		if (result.builtin_type == Variant::DICTIONARY) {
			if (p_type->container_types.size() != 2) {
				push_error(R"*(Typed dictionaries require exactly two collection element types.)*", p_type);
				return fallback_type();
			}
		} else if (result.builtin_type == Variant::ARRAY) {
			if (p_type->container_types.size() != 1) {
				push_error(R"*(Typed arrays require exactly one collection element type.)*", p_type);
				return fallback_type();
			}
		} else {
			push_error(R"*(Only arrays and dictionaries can specify collection element types.)*", p_type);
			return fallback_type();
		}
	}
	p_type->set_datatype(result);
	return result;
}

// The class object of a script file (itself or an inner class).
static Ref<VNScript> find_script_class(const Ref<VNScript> &p_script, const String &p_qualified_name) {
	if (p_script->get_fully_qualified_name() == p_qualified_name) {
		return p_script;
	}
	for (const KeyValue<StringName, Ref<VNScript>> &subclass : p_script->get_subclasses()) {
		Ref<VNScript> found = find_script_class(subclass.value, p_qualified_name);
		if (found.is_valid()) {
			return found;
		}
	}
	return Ref<VNScript>();
}

// -- names looked up on a type ------------------------------------------------------

void VNScriptAnalyzer::reduce_identifier_from_base_set_class(P::IdentifierNode *p_identifier, const DataType &p_type) {
	ERR_FAIL_NULL(p_identifier);
	p_identifier->set_datatype(p_type);
	Error err = OK;
	Ref<VNScript> script = load_dependency_shallow_script(p_type.get_script_path(), err);
	if (err != OK) {
		push_error(vformat(R"*(Error while getting cache for script "%s".)*", p_type.get_script_path()), p_identifier);
		return;
	}
	p_identifier->is_constant = true;
	p_identifier->reduced_value = Variant();
	if (script.is_valid() && p_type.class_type != nullptr) {
		p_identifier->reduced_value = find_script_class(script, p_type.class_type->fully_qualified_name);
	}
}

void VNScriptAnalyzer::reduce_identifier_from_base(P::IdentifierNode *p_identifier, const DataType *p_base) {
	if (!p_identifier->get_datatype().has_no_type()) {
		return;
	}
	const StringName name = p_identifier->name;
	DataType base;
	if (p_base == nullptr) {
		base = type_from_metatype(parser->current_class->get_datatype());
	} else {
		base = *p_base;
	}

	if (base.kind == DataType::ENUM) {
		if (!base.is_meta_type) {
			push_error(R"*(Cannot get property from enum value.)*", p_identifier);
			return;
		}
		const HashMap<StringName, int64_t> &values = base.get_enum_values();
		if (values.has(name)) {
			p_identifier->set_datatype(type_from_metatype(base));
			p_identifier->is_constant = true;
			p_identifier->reduced_value = *values.getptr(name);
		}
		return;
	}

	if (base.kind == DataType::BUILTIN) {
		if (base.is_meta_type) {
			bool valid = false;
			if (Variant::has_constant(base.builtin_type, name)) {
				const Variant value = Variant::get_constant_value(base.builtin_type, name, &valid);
				p_identifier->is_constant = true;
				p_identifier->reduced_value = value;
				p_identifier->set_datatype(type_from_variant(value, p_identifier));
			} else if (Variant::get_enum_for_enumeration(base.builtin_type, name) != StringName()) {
				const StringName enum_name = Variant::get_enum_for_enumeration(base.builtin_type, name);
				p_identifier->is_constant = true;
				p_identifier->reduced_value = int64_t(Variant::get_enum_value(base.builtin_type, enum_name, name));
				p_identifier->set_datatype(make_builtin_enum_type(enum_name, base.builtin_type, false));
			} else if (Variant::has_enum(base.builtin_type, name)) {
				p_identifier->set_datatype(make_builtin_enum_type(name, base.builtin_type, true));
			} else if (base.is_hard_type()) {
				push_error(vformat(R"*(Cannot find member "%s" in base "%s".)*", name, base.to_string()), p_identifier);
			}
			return;
		}
		switch (base.builtin_type) {
		case Variant::DICTIONARY:
			p_identifier->set_datatype(DataType::make_variant(DataType::UNDETECTED));
			return;
		case Variant::NIL:
			if (base.is_hard_type()) {
				push_error(vformat(R"*(Cannot get property "%s" on a null object.)*", name), p_identifier);
			}
			return;
		default: {
			Callable::CallError call_error;
			Variant dummy;
			Variant::construct(base.builtin_type, dummy, nullptr, 0, call_error);
			List<PropertyInfo> properties;
			dummy.get_property_list(&properties);
			for (const PropertyInfo &property : properties) {
				if (property.name == String(name)) {
					p_identifier->set_datatype(type_from_property(property, false, false));
					return;
				}
			}
			if (Variant::has_builtin_method(base.builtin_type, name)) {
				p_identifier->set_datatype(make_callable_type(Variant::get_builtin_method_info(base.builtin_type, name)));
				return;
			}
			if (base.is_hard_type()) {
				push_error(vformat(R"*(Cannot find member "%s" in base "%s".)*", name, base.to_string()), p_identifier);
			}
		}
			return;
		}
	}

	ClassNode *base_class = base.class_type;
	List<ClassNode *> scope;
	if (base_class != nullptr) {
		get_class_node_current_scope_classes(base_class, &scope, p_identifier);
	}
	static const StringName new_name("new", true);
	static const StringName init_name("_init", true);
	const bool is_constructor = base.is_meta_type && name == new_name;
	const StringName look_name = is_constructor ? init_name : name;

	bool is_base = true;
	for (ClassNode *look : scope) {
		if (p_base == nullptr && look->identifier != nullptr && look->identifier->name == name) {
			reduce_identifier_from_base_set_class(p_identifier, look->get_datatype());
			if (look->outer != nullptr) {
				p_identifier->source = P::IdentifierNode::MEMBER_CLASS;
			}
			return;
		}
		if (look->has_member(look_name)) {
			resolve_class_member(look, look_name, p_identifier);
			const ClassNode::Member member = look->get_member(look_name);
			const DataType member_type = member_datatype(member);
			switch (member.type) {
			case ClassNode::Member::CONSTANT: {
				P::ConstantNode *constant = static_cast<P::ConstantNode *>(member.node);
				p_identifier->set_datatype(member_type);
				p_identifier->is_constant = true;
				if (constant->initializer != nullptr) {
					p_identifier->reduced_value = constant->initializer->reduced_value;
				}
				p_identifier->source_node = constant;
				p_identifier->source = P::IdentifierNode::MEMBER_CONSTANT;
				return;
			}
			case ClassNode::Member::ENUM_VALUE:
				p_identifier->set_datatype(member_type);
				p_identifier->is_constant = true;
				p_identifier->reduced_value = member.enum_value.value;
				p_identifier->source = P::IdentifierNode::MEMBER_CONSTANT;
				return;
			case ClassNode::Member::ENUM:
				p_identifier->set_datatype(member_type);
				p_identifier->is_constant = true;
				p_identifier->reduced_value = static_cast<P::EnumNode *>(member.node)->dictionary;
				p_identifier->source = P::IdentifierNode::MEMBER_CONSTANT;
				return;
			case ClassNode::Member::VARIABLE: {
				P::VariableNode *variable = static_cast<P::VariableNode *>(member.node);
				if (is_base && (!base.is_meta_type || variable->is_static)) {
					p_identifier->set_datatype(member_type);
					p_identifier->source_node = variable;
					p_identifier->source = variable->is_static ? P::IdentifierNode::STATIC_VARIABLE : P::IdentifierNode::MEMBER_VARIABLE;
					variable->usages++;
					return;
				}
			} break;
			case ClassNode::Member::SIGNAL: {
				P::SignalNode *signal = static_cast<P::SignalNode *>(member.node);
				if (is_base && !base.is_meta_type) {
					p_identifier->set_datatype(member_type);
					p_identifier->source_node = signal;
					p_identifier->source = P::IdentifierNode::MEMBER_SIGNAL;
					signal->usages++;
					return;
				}
			} break;
			case ClassNode::Member::FUNCTION: {
				P::FunctionNode *function = static_cast<P::FunctionNode *>(member.node);
				if (is_base && (!base.is_meta_type || is_constructor || function->is_static)) {
					p_identifier->set_datatype(make_callable_type(function->info));
					p_identifier->source_node = function;
					p_identifier->source = P::IdentifierNode::MEMBER_FUNCTION;
					p_identifier->function_source_is_static = function->is_static;
					return;
				}
			} break;
			case ClassNode::Member::CLASS:
				reduce_identifier_from_base_set_class(p_identifier, member_type);
				p_identifier->source = P::IdentifierNode::MEMBER_CLASS;
				return;
			default:
				break;
			}
		}
		if (is_base) {
			is_base = look->base_type.class_type != nullptr;
			if (p_base != nullptr && !is_base) {
				break;
			}
		}
	}

	if (base_class == nullptr && base.get_script_type().is_valid()) {
		Ref<Script> script = base.get_script_type();
		List<PropertyInfo> properties;
		script->get_script_property_list(&properties);
		for (const PropertyInfo &property : properties) {
			if (property.name == String(name)) {
				p_identifier->set_datatype(type_from_property(property, false, false));
				p_identifier->source = P::IdentifierNode::MEMBER_VARIABLE;
				return;
			}
		}
		const MethodInfo method = script->get_method_info(name);
		if (method.name == String(name)) {
			p_identifier->set_datatype(make_callable_type(method));
			p_identifier->source = P::IdentifierNode::MEMBER_FUNCTION;
			p_identifier->function_source_is_static = (method.flags & METHOD_FLAG_STATIC) != 0;
			return;
		}
		List<MethodInfo> signals;
		script->get_script_signal_list(&signals);
		for (const MethodInfo &signal : signals) {
			if (signal.name == String(name)) {
				p_identifier->set_datatype(make_signal_type(signal));
				p_identifier->source = P::IdentifierNode::MEMBER_SIGNAL;
				return;
			}
		}
		HashMap<StringName, Variant> constants;
		script->get_constants(&constants);
		if (constants.has(name)) {
			DataType constant_type = DataType::make_builtin(constants[name].get_type(), DataType::ANNOTATED_EXPLICIT);
			constant_type.is_constant = true;
			constant_type.is_meta_type = true;
			p_identifier->set_datatype(constant_type);
			p_identifier->source = P::IdentifierNode::MEMBER_CONSTANT;
			return;
		}
	}

	const StringName native = base.native_type;
	if (native != StringName() && ClassDB::class_exists(native) && ClassDB::is_class_exposed(native)) {
		if (ClassDB::has_property(native, look_name)) {
			const StringName getter_name = ClassDB::get_property_getter(native, look_name);
			MethodBind *getter = ClassDB::get_method(native, getter_name);
			if (getter != nullptr) {
				DataType type = type_from_property(getter->get_return_info(), false, false);
				type.is_read_only = ClassDB::get_property_setter(native, look_name) == StringName();
				p_identifier->set_datatype(type);
				p_identifier->source = P::IdentifierNode::INHERITED_VARIABLE;
			}
			return;
		}
		MethodInfo method;
		if (ClassDB::get_method_info(native, look_name, &method)) {
			p_identifier->set_datatype(make_callable_type(method));
			p_identifier->source = P::IdentifierNode::INHERITED_VARIABLE;
			return;
		}
		MethodInfo signal;
		if (ClassDB::get_signal(native, look_name, &signal)) {
			p_identifier->set_datatype(make_signal_type(signal));
			p_identifier->source = P::IdentifierNode::INHERITED_VARIABLE;
			return;
		}
		if (ClassDB::has_enum(native, look_name)) {
			p_identifier->set_datatype(make_native_enum_type(look_name, native, true));
			p_identifier->source = P::IdentifierNode::MEMBER_CONSTANT;
			return;
		}
		bool valid = false;
		const int64_t value = ClassDB::get_integer_constant(native, look_name, &valid);
		if (valid) {
			p_identifier->is_constant = true;
			p_identifier->reduced_value = value;
			p_identifier->source = P::IdentifierNode::MEMBER_CONSTANT;
			const StringName enum_name = ClassDB::get_integer_constant_enum(native, look_name);
			if (enum_name != StringName()) {
				p_identifier->set_datatype(make_native_enum_type(enum_name, native, false));
			} else {
				p_identifier->set_datatype(type_from_variant(value, p_identifier));
			}
		}
	}
}

// -- bare names ---------------------------------------------------------------------

void VNScriptAnalyzer::mark_lambda_use_self() {
	for (P::LambdaNode *lambda = current_lambda; lambda != nullptr; lambda = lambda->parent_lambda) {
		lambda->use_self = true;
	}
}

DataType VNScriptAnalyzer::type_of_global_class(const StringName &p_name, const P::Node *p_source) {
	const String path = ScriptServer::get_global_class_path(p_name);
	if (path.get_extension() == "vn" || path.get_extension() == "vnc") {
		Ref<VNScriptParserRef> ref = parser->get_depended_parser_for(path);
		if (ref.is_null()) {
			push_error(vformat(R"*(Could not find script for class "%s".)*", p_name), p_source);
			return DataType::make_variant(DataType::UNDETECTED);
		}
		if (ref->raise_status(VNScriptParserRef::INHERITANCE_RESOLVED) != OK) {
			push_error(vformat(R"*(Could not resolve class "%s", because of a parser error.)*", p_name), p_source);
			return DataType::make_variant(DataType::UNDETECTED);
		}
		return ref->get_parser()->head->get_datatype();
	}
	Ref<Script> script = Ref<Script>(Object::cast_to<Script>(ResourceLoader::load(path, "Script").ptr()));
	return make_script_meta_type(script);
}

void VNScriptAnalyzer::reduce_identifier(P::IdentifierNode *p_identifier, bool p_can_be_builtin) {
	const StringName name = p_identifier->name;
	if (current_enum != nullptr) {
		for (int i = 0; i < current_enum->values.size(); i++) {
			const P::EnumNode::Value &value = current_enum->values[i];
			if (value.identifier->name != name) {
				continue;
			}
			const StringName enum_name = current_enum->identifier != nullptr ? current_enum->identifier->name : StringName("<anonymous enum>");
			DataType type = make_enum_type(enum_name, parser->current_class->fully_qualified_name, false);
			type.class_type = parser->current_class;
			type.set_script_path(parser->script_path);
			if (value.parent_enum != nullptr && value.parent_enum->identifier != nullptr) {
				type.enum_type = value.parent_enum->identifier->name;
			}
			p_identifier->set_datatype(type);
			if (value.resolved) {
				p_identifier->is_constant = true;
				p_identifier->reduced_value = value.value;
			} else {
				push_error(R"*(Cannot use another enum element before it was declared.)*", p_identifier);
			}
			return;
		}
	}

	bool found = false;
	switch (p_identifier->source) {
	case P::IdentifierNode::FUNCTION_PARAMETER:
	case P::IdentifierNode::LOCAL_VARIABLE:
	case P::IdentifierNode::LOCAL_ITERATOR:
	case P::IdentifierNode::STATIC_VARIABLE:
		if (p_identifier->source_node != nullptr) {
			p_identifier->set_datatype(p_identifier->source_node->get_datatype());
		}
		found = true;
		break;
	case P::IdentifierNode::LOCAL_CONSTANT:
	case P::IdentifierNode::MEMBER_CONSTANT:
		if (p_identifier->source_node != nullptr) {
			P::ConstantNode *constant = static_cast<P::ConstantNode *>(p_identifier->source_node);
			p_identifier->set_datatype(constant->get_datatype());
			p_identifier->is_constant = true;
			if (constant->initializer != nullptr) {
				p_identifier->reduced_value = constant->initializer->reduced_value;
			}
		}
		found = true;
		break;
	case P::IdentifierNode::LOCAL_BIND:
		if (p_identifier->source_node != nullptr) {
			DataType type = p_identifier->source_node->get_datatype();
			type.is_constant = true;
			p_identifier->set_datatype(type);
		}
		found = true;
		break;
	case P::IdentifierNode::MEMBER_VARIABLE:
		mark_lambda_use_self();
		if (p_identifier->source_node != nullptr) {
			static_cast<P::VariableNode *>(p_identifier->source_node)->usages++;
			p_identifier->set_datatype(p_identifier->source_node->get_datatype());
		}
		found = true;
		break;
	case P::IdentifierNode::MEMBER_SIGNAL:
		if (p_identifier->source_node != nullptr) {
			static_cast<P::SignalNode *>(p_identifier->source_node)->usages++;
		}
		mark_lambda_use_self();
		break;
	case P::IdentifierNode::INHERITED_VARIABLE:
		mark_lambda_use_self();
		break;
	default:
		break;
	}

	if (!found) {
		reduce_identifier_from_base(p_identifier);
		found = p_identifier->source != P::IdentifierNode::UNDEFINED_SOURCE || p_identifier->get_datatype().is_set();
	}

	if (found) {
		const P::IdentifierNode::Source source = p_identifier->source;
		const char *kind = nullptr;
		if (source == P::IdentifierNode::MEMBER_VARIABLE || source == P::IdentifierNode::INHERITED_VARIABLE) {
			kind = "non-static variable";
		} else if (source == P::IdentifierNode::MEMBER_FUNCTION && !p_identifier->function_source_is_static) {
			kind = "non-static function";
		} else if (source == P::IdentifierNode::MEMBER_SIGNAL) {
			kind = "signal";
		}
		if (static_context && kind != nullptr) {
			P::FunctionNode *function = parser->current_function;
			while (function != nullptr && function->source_lambda != nullptr) {
				function = function->source_lambda->parent_function;
			}
			if (function != nullptr) {
				push_error(vformat(R"*(Cannot access %s "%s" from the static function "%s()".)*", kind, name, function->identifier != nullptr ? String(function->identifier->name) : String()), p_identifier);
			} else {
				push_error(vformat(R"*(Cannot access %s "%s" from a static variable initializer.)*", kind, name), p_identifier);
			}
		}
		if (current_lambda != nullptr) {
			if (kind != nullptr) {
				mark_lambda_use_self();
				return;
			}
			if (source == P::IdentifierNode::FUNCTION_PARAMETER || source == P::IdentifierNode::LOCAL_VARIABLE || source == P::IdentifierNode::LOCAL_ITERATOR || source == P::IdentifierNode::LOCAL_BIND) {
				P::FunctionNode *function = current_lambda->function;
				while (function != nullptr && function != p_identifier->source_function && function->source_lambda != nullptr && !function->source_lambda->captures_indices.has(name)) {
					P::LambdaNode *lambda = function->source_lambda;
					lambda->captures_indices[name] = lambda->captures.size();
					lambda->captures.push_back(p_identifier);
					function = lambda->parent_function;
				}
			}
		}
		return;
	}

	p_identifier->source = P::IdentifierNode::UNDEFINED_SOURCE;
	const Variant::Type builtin = VNScriptParser::get_builtin_type(name);
	if (builtin < Variant::VARIANT_MAX) {
		if (p_can_be_builtin) {
			p_identifier->set_datatype(make_builtin_meta_type(builtin));
			return;
		}
		push_error(R"*(Builtin type cannot be used as a name on its own.)*", p_identifier);
	}
	if (ClassDB::class_exists(name) && ClassDB::is_class_exposed(name)) {
		p_identifier->source = P::IdentifierNode::NATIVE_CLASS;
		p_identifier->set_datatype(make_native_meta_type(name));
		return;
	}
	if (ScriptServer::is_global_class(name)) {
		p_identifier->set_datatype(type_of_global_class(name, p_identifier));
		return;
	}
	ProjectSettings *settings = ProjectSettings::get_singleton();
	if (settings != nullptr && settings->has_autoload(name) && settings->get_autoload(name).is_global) {
		const ProjectSettings::AutoloadInfo info = settings->get_autoload(name);
		DataType type;
		type.kind = DataType::NATIVE;
		type.builtin_type = Variant::OBJECT;
		type.native_type = StringName("Node");
		type.type_source = DataType::ANNOTATED_EXPLICIT;
		String script_path;
		const String resource_type = ResourceLoader::get_resource_type(info.path);
		if (resource_type == "VNScript") {
			script_path = info.path;
		} else if (resource_type == "PackedScene" && VNScriptLanguage::get_singleton() != nullptr) {
			const Variant global = VNScriptLanguage::get_singleton()->get_any_global_constant(name);
			Object *node = global;
			Ref<VNScript> attached = node != nullptr ? Ref<VNScript>(node->get_script()) : Ref<VNScript>();
			if (attached.is_valid()) {
				script_path = attached->get_script_path();
			}
		}
		if (!script_path.is_empty()) {
			bool ok = false;
			const DataType head = head_type_of_script_path(script_path, ok);
			if (ok) {
				type = type_from_metatype(head);
			}
		}
		type.is_constant = true;
		p_identifier->set_datatype(type);
		return;
	}
	if (CoreConstants::has_global_constant(name)) {
		const int index = CoreConstants::get_global_constant_index(name);
		const int64_t value = CoreConstants::global_constant_value_at(index);
		const StringName enum_name = CoreConstants::global_constant_enum_at(index);
		p_identifier->is_constant = true;
		p_identifier->reduced_value = value;
		if (enum_name != StringName()) {
			p_identifier->set_datatype(make_global_enum_type(enum_name, StringName(), false));
		} else {
			p_identifier->set_datatype(type_from_variant(value, p_identifier));
		}
		return;
	}
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	if (language != nullptr && (language->get_named_globals().has(name) || language->get_global_map().has(name))) {
		const Variant value = language->get_any_global_constant(name);
		p_identifier->is_constant = true;
		p_identifier->reduced_value = value;
		p_identifier->set_datatype(type_from_variant(value, p_identifier));
		return;
	}
	if (CoreConstants::has_global_enum(name)) {
		p_identifier->set_datatype(make_global_enum_type(name, StringName(), true));
		if (!p_can_be_builtin) {
			push_error(vformat(R"*(Global enum "%s" cannot be used on its own.)*", name), p_identifier);
		}
		return;
	}
	MethodInfo utility_info;
	bool utility_constant = false;
	const bool language_utility = utility_lookup != nullptr && utility_lookup(name, &utility_info, &utility_constant);
	if (language_utility || Variant::has_utility_function(name)) {
		p_identifier->is_constant = true;
		p_identifier->reduced_value = make_utility_callable != nullptr ? make_utility_callable(name) : Variant();
		p_identifier->set_datatype(make_callable_type(language_utility ? utility_info : info_from_utility_func(name)));
		return;
	}
	if (p_can_be_builtin && name == StringName("Variant")) {
		DataType type;
		type.kind = DataType::VARIANT;
		type.type_source = DataType::ANNOTATED_EXPLICIT;
		type.is_meta_type = true;
		type.is_pseudo_type = true;
		p_identifier->set_datatype(type);
		return;
	}
	push_error(vformat(R"*(Identifier "%s" not declared in the current scope.)*", name), p_identifier);
	p_identifier->set_datatype(DataType::make_variant(DataType::UNDETECTED));
}

// -- subscripts ---------------------------------------------------------------------

static bool index_type_accepted(const DataType &p_base, const DataType &p_index) {
	const Variant::Type index = p_index.builtin_type;
	const bool numeric = index == Variant::INT || index == Variant::FLOAT;
	const bool text = index == Variant::STRING || index == Variant::STRING_NAME;
	switch (p_base.builtin_type) {
	case Variant::STRING:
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
	case Variant::PACKED_VECTOR4_ARRAY:
		return numeric;
	case Variant::VECTOR2:
	case Variant::VECTOR2I:
	case Variant::VECTOR3:
	case Variant::VECTOR3I:
	case Variant::VECTOR4:
	case Variant::VECTOR4I:
	case Variant::TRANSFORM2D:
	case Variant::BASIS:
	case Variant::TRANSFORM3D:
	case Variant::PROJECTION:
		return numeric || text;
	case Variant::RECT2:
	case Variant::RECT2I:
	case Variant::PLANE:
	case Variant::QUATERNION:
	case Variant::AABB:
	case Variant::OBJECT:
		return text;
	case Variant::COLOR:
		return index == Variant::INT || text;
	case Variant::DICTIONARY: {
		if (!p_base.has_container_element_types()) {
			return true;
		}
		const DataType key = p_base.get_container_element_types()[0];
		if (key.is_variant()) {
			return true;
		}
		switch (index) {
		case Variant::NIL:
			return key.builtin_type == Variant::OBJECT;
		case Variant::INT:
			return key.builtin_type == Variant::INT || key.builtin_type == Variant::FLOAT;
		case Variant::STRING:
		case Variant::STRING_NAME:
			return key.builtin_type == Variant::STRING || key.builtin_type == Variant::STRING_NAME;
		case Variant::OBJECT:
			return (key.builtin_type == Variant::OBJECT && key.can_reference(p_index)) || key.builtin_type == Variant::NIL;
		default:
			return key.builtin_type == index;
		}
	}
	default:
		return true;
	}
}

// The type of an element read with brackets; r_invalid when the base cannot
// be indexed at all.
static DataType bracket_result_type(const DataType &p_base, bool &r_invalid) {
	r_invalid = false;
	DataType result;
	result.kind = DataType::BUILTIN;
	result.type_source = p_base.is_hard_type() ? DataType::ANNOTATED_INFERRED : DataType::INFERRED;
	const Variant::Type base = p_base.kind == DataType::BUILTIN ? p_base.builtin_type : Variant::OBJECT;
	switch (base) {
	case Variant::STRING:
	case Variant::PACKED_STRING_ARRAY:
		result.builtin_type = Variant::STRING;
		break;
	case Variant::VECTOR2:
	case Variant::VECTOR3:
	case Variant::VECTOR4:
	case Variant::QUATERNION:
	case Variant::PACKED_FLOAT32_ARRAY:
	case Variant::PACKED_FLOAT64_ARRAY:
		result.builtin_type = Variant::FLOAT;
		break;
	case Variant::VECTOR2I:
	case Variant::VECTOR3I:
	case Variant::VECTOR4I:
	case Variant::PACKED_BYTE_ARRAY:
	case Variant::PACKED_INT32_ARRAY:
	case Variant::PACKED_INT64_ARRAY:
		result.builtin_type = Variant::INT;
		break;
	case Variant::RECT2:
	case Variant::TRANSFORM2D:
	case Variant::PACKED_VECTOR2_ARRAY:
		result.builtin_type = Variant::VECTOR2;
		break;
	case Variant::RECT2I:
		result.builtin_type = Variant::VECTOR2I;
		break;
	case Variant::AABB:
	case Variant::BASIS:
	case Variant::PACKED_VECTOR3_ARRAY:
		result.builtin_type = Variant::VECTOR3;
		break;
	case Variant::PACKED_COLOR_ARRAY:
		result.builtin_type = Variant::COLOR;
		break;
	case Variant::PACKED_VECTOR4_ARRAY:
		result.builtin_type = Variant::VECTOR4;
		break;
	case Variant::ARRAY:
		if (p_base.has_container_element_types()) {
			result = p_base.get_container_element_types()[0];
			result.type_source = p_base.type_source;
		} else {
			result = DataType::make_variant(DataType::UNDETECTED);
		}
		break;
	case Variant::DICTIONARY:
		if (p_base.get_container_element_types().size() > 1) {
			result = p_base.get_container_element_types()[1];
			result.type_source = p_base.type_source;
		} else {
			result = DataType::make_variant(DataType::UNDETECTED);
		}
		break;
	case Variant::NIL:
	case Variant::BOOL:
	case Variant::INT:
	case Variant::FLOAT:
	case Variant::STRING_NAME:
	case Variant::NODE_PATH:
	case Variant::RID:
	case Variant::CALLABLE:
	case Variant::SIGNAL:
		r_invalid = true;
		result = DataType::make_variant(DataType::UNDETECTED);
		break;
	default:
		result = DataType::make_variant(DataType::UNDETECTED);
		break;
	}
	return result;
}

void VNScriptAnalyzer::reduce_subscript(P::SubscriptNode *p_subscript, bool p_can_be_pseudo_type) {
	if (p_subscript->base == nullptr) {
		return;
	}
	if (p_subscript->base->type == P::Node::IDENTIFIER) {
		P::IdentifierNode *base_identifier = static_cast<P::IdentifierNode *>(p_subscript->base);
		if (!base_identifier->reduced) {
			base_identifier->reduced = true;
			reduce_identifier(base_identifier, true);
			if (base_identifier->get_datatype().kind == DataType::UNRESOLVED) {
				base_identifier->set_datatype(DataType::make_variant(DataType::UNDETECTED));
			}
		}
	} else if (p_subscript->base->type == P::Node::SUBSCRIPT) {
		P::SubscriptNode *base_subscript = static_cast<P::SubscriptNode *>(p_subscript->base);
		if (!base_subscript->reduced) {
			base_subscript->reduced = true;
			reduce_subscript(base_subscript, true);
			if (base_subscript->get_datatype().kind == DataType::UNRESOLVED) {
				base_subscript->set_datatype(DataType::make_variant(DataType::UNDETECTED));
			}
		}
	} else {
		reduce_expression(p_subscript->base);
	}
	P::ExpressionNode *base_node = p_subscript->base;
	const DataType base_type = base_node->get_datatype();
	DataType result = DataType::make_variant(DataType::UNDETECTED);

	if (p_subscript->is_attribute) {
		P::IdentifierNode *attribute = p_subscript->attribute;
		if (attribute == nullptr) {
			return;
		}
		bool valid = false;
		if (base_node->is_constant && !base_type.is_meta_type) {
			Ref<VNScript> script = base_node->reduced_value;
			if (script.is_valid()) {
				const DataType script_type = type_from_variant(base_node->reduced_value, p_subscript);
				reduce_identifier_from_base(attribute, &script_type);
				const DataType attribute_type = attribute->get_datatype();
				if (attribute_type.is_set()) {
					valid = !(attribute_type.is_pseudo_type && !p_can_be_pseudo_type);
					result = attribute_type;
					p_subscript->is_constant = attribute->is_constant;
					p_subscript->reduced_value = attribute->reduced_value;
				}
				if (!valid) {
					attribute->set_datatype(DataType());
				}
			} else {
				bool got = false;
				const Variant value = base_node->reduced_value.get_named(attribute->name, got);
				if (got) {
					p_subscript->is_constant = true;
					p_subscript->reduced_value = value;
					result = type_from_variant(value, p_subscript);
					valid = true;
				}
			}
		}
		if (!valid) {
			if (!base_type.is_variant() && !base_type.is_hard_type()) {
				result = DataType::make_variant(DataType::UNDETECTED);
				valid = !(base_type.is_pseudo_type && !p_can_be_pseudo_type);
			} else if (!base_type.is_variant()) {
				reduce_identifier_from_base(attribute, &base_type);
				const DataType attribute_type = attribute->get_datatype();
				if (attribute_type.is_set()) {
					if (base_type.kind == DataType::BUILTIN && base_type.builtin_type == Variant::DICTIONARY && base_type.has_container_element_types()) {
						const Variant::Type key = base_type.get_container_element_types()[0].builtin_type;
						valid = key == Variant::NIL || key == Variant::STRING || key == Variant::STRING_NAME;
						if (base_type.get_container_element_types().size() > 1) {
							result = base_type.get_container_element_types()[1];
							result.type_source = base_type.type_source;
						} else {
							result = DataType::make_variant(DataType::UNDETECTED);
						}
					} else {
						valid = !(attribute_type.is_pseudo_type && !p_can_be_pseudo_type);
						result = attribute_type;
						p_subscript->is_constant = attribute->is_constant;
						p_subscript->reduced_value = attribute->reduced_value;
					}
				} else if (!(base_node->is_constant && base_type.is_meta_type)) {
					result = DataType::make_variant(DataType::UNDETECTED);
					valid = base_type.kind != DataType::BUILTIN;
				}
			} else {
				result = DataType::make_variant(DataType::UNDETECTED);
				valid = !(base_type.is_pseudo_type && !p_can_be_pseudo_type);
				if (base_type.is_hard_type() && base_type.is_meta_type && base_type.is_pseudo_type) {
					String qualified = attribute->name;
					if (base_node->type == P::Node::IDENTIFIER) {
						qualified = String(static_cast<P::IdentifierNode *>(base_node)->name) + "." + qualified;
					}
					if (CoreConstants::has_global_enum(qualified)) {
						result = make_global_enum_type(attribute->name, base_node->type == P::Node::IDENTIFIER ? static_cast<P::IdentifierNode *>(base_node)->name : StringName(), true);
						valid = true;
					} else {
						valid = false;
					}
				}
			}
		}
		if (!valid) {
			const DataType base_value = type_from_metatype(base_type);
			if (!p_can_be_pseudo_type && (attribute->get_datatype().is_pseudo_type || result.is_pseudo_type)) {
				push_error(vformat(R"*(Type "%s" in base "%s" cannot be used on its own.)*", attribute->name, base_value.to_string()), attribute);
			} else {
				push_error(vformat(R"*(Cannot find member "%s" in base "%s".)*", attribute->name, base_value.to_string()), attribute);
			}
			result = DataType::make_variant(DataType::UNDETECTED);
		}
	} else {
		if (p_subscript->index == nullptr) {
			return;
		}
		reduce_expression(p_subscript->index);
		const DataType index_type = p_subscript->index->get_datatype();
		if (base_node->is_constant && p_subscript->index->is_constant) {
			bool valid = false;
			const Variant value = base_node->reduced_value.get(p_subscript->index->reduced_value, &valid);
			if (valid) {
				p_subscript->is_constant = true;
				p_subscript->reduced_value = value;
				result = type_from_variant(value, p_subscript);
			} else {
				push_error(vformat(R"*(Cannot get index "%s" from "%s".)*", p_subscript->index->reduced_value.stringify(), base_node->reduced_value.stringify()), p_subscript->index);
				result = DataType::make_variant(DataType::UNDETECTED);
			}
		} else if (base_type.is_variant()) {
			result = DataType::make_variant(DataType::UNDETECTED);
		} else {
			if (!index_type.is_variant()) {
				if (base_type.kind != DataType::BUILTIN) {
					const bool text = index_type.kind == DataType::BUILTIN && (index_type.builtin_type == Variant::STRING || index_type.builtin_type == Variant::STRING_NAME);
					if (!text) {
						push_error(vformat(R"*(Only "String" or "StringName" can be used as index for type "%s", but received "%s".)*", base_type.to_string(), index_type.to_string()), p_subscript->index);
					}
				} else if (index_type.kind == DataType::BUILTIN || base_type.builtin_type == Variant::DICTIONARY) {
					if (!index_type_accepted(base_type, index_type)) {
						push_error(vformat(R"*(Invalid index type "%s" for a base of type "%s".)*", index_type.to_string(), base_type.to_string()), p_subscript->index);
					}
				}
			}
			bool invalid = false;
			result = bracket_result_type(base_type, invalid);
			if (invalid) {
				push_error(vformat(R"*(Cannot use subscript operator on a base of type "%s".)*", base_type.to_string()), base_node);
			}
		}
	}
	p_subscript->set_datatype(result);
}

// -- self and node paths ------------------------------------------------------------

void VNScriptAnalyzer::reduce_self(P::SelfNode *p_self) {
	p_self->is_constant = false;
	p_self->set_datatype(type_from_metatype(parser->current_class->get_datatype()));
	mark_lambda_use_self();
}

void VNScriptAnalyzer::reduce_get_node(P::GetNodeNode *p_get_node) {
	p_get_node->set_datatype(DataType::make_variant(DataType::UNDETECTED));
	const char *shorthand = p_get_node->use_dollar ? "$" : "%";
	const StringName native = parser->current_class->base_type.native_type;
	if (!ClassDB::is_parent_class(native, StringName("Node"))) {
		push_error(vformat(R"*(Cannot use shorthand "get_node()" notation ("%s") on a class that isn't a node.)*", shorthand), p_get_node);
		return;
	}
	if (static_context) {
		push_error(vformat(R"*(Cannot use shorthand "get_node()" notation ("%s") in a static function.)*", shorthand), p_get_node);
		return;
	}
	mark_lambda_use_self();
	DataType type;
	type.kind = DataType::NATIVE;
	type.builtin_type = Variant::OBJECT;
	type.native_type = StringName("Node");
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	p_get_node->set_datatype(type);
}
