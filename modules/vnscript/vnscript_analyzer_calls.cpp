// The analyzer's calls: constructions of built-in values, utility
// functions, method calls on every kind of base, and the callee signatures
// the arguments are checked against.

#include "modules/vnscript/vnscript_analyzer.h"

#include "core/config/engine.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/string/vformat.h"
#include "core/templates/local_vector.h"
#include "modules/vnscript/vnscript.h"

typedef VNScriptAnalyzer::DataType DataType;
typedef VNScriptParser P;
typedef VNScriptParserClassNode ClassNode;

static bool is_packed_array(Variant::Type p_type) {
	return p_type >= Variant::PACKED_BYTE_ARRAY && p_type <= Variant::PACKED_VECTOR4_ARRAY;
}

static String signature_text(const String &p_name, const P::CallNode *p_call) {
	String text = p_name + "(";
	for (int i = 0; i < p_call->arguments.size(); i++) {
		if (i > 0) {
			text += ", ";
		}
		text += p_call->arguments[i]->get_datatype().to_string();
	}
	return text + ")";
}

bool VNScriptAnalyzer::reduce_builtin_construction(P::CallNode *p_call, Variant::Type p_type, bool p_all_constant) {
	const String type_name = Variant::get_type_name(p_type);
	DataType result = DataType::make_builtin(p_type, DataType::ANNOTATED_EXPLICIT);
	if (p_type != Variant::OBJECT && p_type != Variant::DICTIONARY && p_type != Variant::ARRAY && !is_packed_array(p_type) && p_all_constant) {
		LocalVector<const Variant *> args;
		for (P::ExpressionNode *argument : p_call->arguments) {
			args.push_back(&argument->reduced_value);
		}
		Callable::CallError call_error;
		Variant value;
		Variant::construct(p_type, value, args.ptr(), int(args.size()), call_error);
		switch (call_error.error) {
		case Callable::CallError::CALL_OK:
			p_call->is_constant = true;
			p_call->reduced_value = value;
			break;
		case Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND:
			push_error(vformat(R"*(No constructor of "%s" matches the signature "%s".)*", type_name, signature_text(type_name, p_call)), p_call->callee);
			break;
		case Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT: {
			const int index = call_error.argument;
			if (index >= 0 && index < p_call->arguments.size()) {
				push_error(vformat(R"*(Invalid argument for "%s()" constructor: argument %d should be "%s" but is "%s".)*", type_name, index + 1, Variant::get_type_name(Variant::Type(call_error.expected)), p_call->arguments[index]->get_datatype().to_string()), p_call->arguments[index]);
			}
		} break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
			push_error(vformat(R"*(Too many arguments for "%s()" constructor. Received %d but expected %d.)*", type_name, p_call->arguments.size(), call_error.expected), p_call);
			break;
		case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			push_error(vformat(R"*(Too few arguments for "%s()" constructor. Received %d but expected %d.)*", type_name, p_call->arguments.size(), call_error.expected), p_call);
			break;
		default:
			break;
		}
		p_call->set_datatype(result);
		return true;
	}
	if (p_call->arguments.size() == 1) {
		const DataType argument = p_call->arguments[0]->get_datatype();
		if (!argument.is_hard_type() || argument.is_variant() || (argument.kind == DataType::BUILTIN && argument.builtin_type == p_type)) {
			p_call->set_datatype(result);
			return true;
		}
	}
	List<MethodInfo> constructors;
	Variant::get_constructor_list(p_type, &constructors);
	for (const MethodInfo &constructor : constructors) {
		const int argc = p_call->arguments.size();
		const int required = constructor.arguments.size() - constructor.default_arguments.size();
		if (argc < required || argc > constructor.arguments.size()) {
			continue;
		}
		bool fits = true;
		for (int i = 0; i < argc && fits; i++) {
			const DataType parameter = type_from_property(constructor.arguments[i], true);
			fits = check_type_compatibility(parameter, p_call->arguments[i]->get_datatype(), true);
		}
		if (!fits) {
			continue;
		}
		for (int i = 0; i < argc; i++) {
			if (p_call->arguments[i]->is_constant) {
				convert_constant_to_type(p_call->arguments[i], type_from_property(constructor.arguments[i], true), "pass");
			}
		}
		DataType returned = type_from_property(constructor.return_val);
		if (returned.kind == DataType::BUILTIN && returned.builtin_type == Variant::NIL) {
			returned = result;
		}
		p_call->set_datatype(returned);
		return true;
	}
	push_error(vformat(R"*(No constructor of "%s" matches the signature "%s".)*", type_name, signature_text(type_name, p_call)), p_call);
	p_call->set_datatype(result);
	return true;
}

void VNScriptAnalyzer::reduce_utility_call(P::CallNode *p_call, const MethodInfo &p_info, bool p_all_constant, bool p_can_fold, bool p_is_vnscript_utility, bool p_is_await, bool p_is_root) {
	const StringName name = p_call->function_name;
	if (!p_is_await && !p_is_root && p_info.return_val.type == Variant::NIL && !(p_info.return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT)) {
		push_error(vformat(R"*(Cannot get return value of call to "%s()" because it returns "void".)*", name), p_call);
	}
	if (p_all_constant && p_can_fold) {
		LocalVector<const Variant *> args;
		for (P::ExpressionNode *argument : p_call->arguments) {
			args.push_back(&argument->reduced_value);
		}
		Callable::CallError call_error;
		Variant value;
		if (p_is_vnscript_utility) {
			if (utility_call != nullptr) {
				utility_call(name, &value, args.ptr(), int(args.size()), call_error);
			} else {
				call_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
			}
		} else {
			Variant::call_utility_function(name, &value, args.ptr(), int(args.size()), call_error);
		}
		switch (call_error.error) {
		case Callable::CallError::CALL_OK:
			p_call->is_constant = true;
			p_call->reduced_value = value;
			break;
		case Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND:
			push_error(vformat(R"*(Invalid call for function "%s".)*", name), p_call);
			break;
		case Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT: {
			const int index = call_error.argument;
			if (index >= 0 && index < p_call->arguments.size()) {
				if (value.get_type() == Variant::STRING && !String(value).is_empty()) {
					push_error(vformat(R"*(Invalid argument for "%s()" function: %s)*", name, value), p_call->arguments[index]);
				} else {
					push_error(vformat(R"*(Invalid argument for "%s()" function: argument %d should be "%s" but is "%s".)*", name, index + 1, Variant::get_type_name(Variant::Type(call_error.expected)), p_call->arguments[index]->get_datatype().to_string()), p_call->arguments[index]);
				}
			}
		} break;
		case Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS:
			push_error(vformat(R"*(Too many arguments for "%s()" call. Expected at most %d but received %d.)*", name, call_error.expected, p_call->arguments.size()), p_call);
			break;
		case Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS:
			push_error(vformat(R"*(Too few arguments for "%s()" call. Expected at least %d but received %d.)*", name, call_error.expected, p_call->arguments.size()), p_call);
			break;
		default:
			break;
		}
	} else {
		validate_call_args_from_info(p_info, p_call);
	}
	p_call->set_datatype(type_from_property(p_info.return_val));
}

void VNScriptAnalyzer::reduce_call(P::CallNode *p_call, bool p_is_await, bool p_is_root) {
	bool all_constant = true;
	HashMap<int, P::ArrayNode *> arrays;
	HashMap<int, P::DictionaryNode *> dictionaries;
	for (int i = 0; i < p_call->arguments.size(); i++) {
		P::ExpressionNode *argument = p_call->arguments[i];
		reduce_expression(argument);
		all_constant = all_constant && argument->is_constant;
		if (argument->type == P::Node::ARRAY) {
			arrays[i] = static_cast<P::ArrayNode *>(argument);
		} else if (argument->type == P::Node::DICTIONARY) {
			dictionaries[i] = static_cast<P::DictionaryNode *>(argument);
		}
	}
	const StringName name = p_call->function_name;
	p_call->set_datatype(DataType::make_variant(DataType::UNDETECTED));

	if (!p_call->is_super && p_call->callee != nullptr && p_call->callee->type == P::Node::IDENTIFIER) {
		if (name == StringName("Object")) {
			push_error(R"*(Invalid constructor "Object()", use "Object.new()" instead.)*", p_call);
			return;
		}
		const Variant::Type builtin = VNScriptParser::get_builtin_type(name);
		if (builtin < Variant::VARIANT_MAX) {
			reduce_builtin_construction(p_call, builtin, all_constant);
			return;
		}
		MethodInfo info;
		bool is_constant_utility = false;
		if (utility_lookup != nullptr && utility_lookup(name, &info, &is_constant_utility)) {
			reduce_utility_call(p_call, info, all_constant, is_constant_utility, true, p_is_await, p_is_root);
			return;
		}
		if (Variant::has_utility_function(name)) {
			reduce_utility_call(p_call, info_from_utility_func(name), all_constant, Variant::get_utility_function_type(name) == 0, false, p_is_await, p_is_root);
			return;
		}
	}

	DataType base_type;
	bool is_self = false;
	if (p_call->is_super) {
		base_type = parser->current_class->base_type;
		base_type.is_meta_type = false;
		is_self = true;
		if (p_call->callee == nullptr && current_lambda != nullptr) {
			push_error(R"*(Cannot use `super()` inside a lambda.)*", p_call);
		}
	} else if (p_call->callee != nullptr && p_call->callee->type == P::Node::IDENTIFIER) {
		base_type = parser->current_class->get_datatype();
		base_type.is_meta_type = false;
		is_self = true;
	} else if (p_call->callee != nullptr && p_call->callee->type == P::Node::SUBSCRIPT && static_cast<P::SubscriptNode *>(p_call->callee)->is_attribute) {
		P::SubscriptNode *subscript = static_cast<P::SubscriptNode *>(p_call->callee);
		const bool builtin_base = subscript->base != nullptr && subscript->base->type == P::Node::IDENTIFIER && VNScriptParser::get_builtin_type(static_cast<P::IdentifierNode *>(subscript->base)->name) < Variant::VARIANT_MAX;
		if (builtin_base) {
			base_type = make_builtin_meta_type(VNScriptParser::get_builtin_type(static_cast<P::IdentifierNode *>(subscript->base)->name));
			subscript->base->reduced = true;
			subscript->base->set_datatype(base_type);
		} else {
			reduce_expression(subscript->base);
			base_type = subscript->base != nullptr ? subscript->base->get_datatype() : DataType::make_variant();
		}
		is_self = subscript->base != nullptr && subscript->base->type == P::Node::SELF;
		subscript->reduced = true;
	} else {
		if (p_call->callee != nullptr) {
			reduce_expression(p_call->callee);
		}
		return;
	}

	bool is_constructor = false;
	static const StringName new_name("new", true);
	if ((base_type.is_meta_type || (p_call->callee != nullptr && p_call->callee->type == P::Node::IDENTIFIER)) && name == new_name) {
		if (base_type.native_type != StringName() && Engine::get_singleton() != nullptr && Engine::get_singleton()->has_singleton(base_type.native_type)) {
			push_error(vformat(R"*(Cannot construct native class "%s" because it is an engine singleton.)*", base_type.native_type), p_call);
			return;
		}
		const bool script_abstract = base_type.get_script_type().is_valid() && base_type.get_script_type()->is_abstract();
		const bool class_abstract = base_type.class_type != nullptr && base_type.class_type->is_abstract;
		if (script_abstract || class_abstract) {
			push_error(vformat(R"*(Cannot construct abstract class "%s".)*", base_type.to_string()), p_call);
		}
		is_constructor = true;
	}

	DataType return_type;
	List<DataType> par_types;
	int default_count = 0;
	uint32_t flags = METHOD_FLAG_NORMAL;
	const bool enum_by_name = base_type.kind == DataType::ENUM && base_type.is_meta_type;
	if (get_function_signature(p_call, is_constructor, base_type, name, return_type, par_types, default_count, flags)) {
		p_call->is_static = (flags & METHOD_FLAG_STATIC) != 0;
		if (p_call->is_super) {
			if (flags & METHOD_FLAG_VIRTUAL) {
				push_error(vformat(R"*(Cannot call the parent class' virtual function "%s()" because it hasn't been defined.)*", name), p_call);
			} else if (flags & METHOD_FLAG_VIRTUAL_REQUIRED) {
				push_error(vformat(R"*(Cannot call the parent class' abstract function "%s()" because it hasn't been defined.)*", name), p_call);
			}
		}
		int index = 0;
		for (const DataType &parameter : par_types) {
			if (parameter.is_hard_type() && parameter.has_container_element_types()) {
				if (arrays.has(index)) {
					type_array_literal(arrays[index], parameter.get_container_element_types()[0]);
				} else if (dictionaries.has(index)) {
					type_literal_from_context(dictionaries[index], parameter);
				}
			}
			index++;
		}
		validate_call_args(par_types, default_count, (flags & METHOD_FLAG_VARARG) != 0, p_call);

		const bool is_static_function = (flags & METHOD_FLAG_STATIC) != 0;
		if (static_context && is_self && !is_static_function) {
			P::FunctionNode *function = parser->current_function;
			while (function != nullptr && function->source_lambda != nullptr) {
				function = function->source_lambda->parent_function;
			}
			if (function == nullptr) {
				push_error(vformat(R"*(Cannot call non-static function "%s()" from a static variable initializer.)*", name), p_call);
			} else {
				push_error(vformat(R"*(Cannot call non-static function "%s()" from the static function "%s()".)*", name, function->identifier != nullptr ? String(function->identifier->name) : String()), p_call);
			}
		} else if (!is_self && base_type.is_meta_type && !enum_by_name && !is_static_function) {
			push_error(vformat(R"*(Cannot call non-static function "%s()" on the class "%s" directly. Make an instance instead.)*", name, base_type.to_string()), p_call);
		} else if (is_self && !is_static_function) {
			mark_lambda_use_self();
		}
		if (!p_is_await && !p_is_root && return_type.is_hard_type() && return_type.kind == DataType::BUILTIN && return_type.builtin_type == Variant::NIL) {
			push_error(vformat(R"*(Cannot get return value of call to "%s()" because it returns "void".)*", name), p_call);
		}
		p_call->set_datatype(return_type);
	} else {
		bool check_not_found = true;
		if (enum_by_name) {
			if (base_type.builtin_type == Variant::DICTIONARY) {
				push_error(vformat(R"*(Enums only have Dictionary built-in methods. Function "%s()" does not exist for enum "%s".)*", name, base_type.enum_type), p_call->callee);
			} else {
				push_error(vformat(R"*(The native enum "%s" does not behave like Dictionary and does not have methods of its own.)*", base_type.enum_type), p_call->callee);
			}
		} else if (p_call->callee != nullptr && !p_call->is_super) {
			P::IdentifierNode *callee_identifier = nullptr;
			if (p_call->callee->type == P::Node::IDENTIFIER) {
				callee_identifier = static_cast<P::IdentifierNode *>(p_call->callee);
			} else if (p_call->callee->type == P::Node::SUBSCRIPT) {
				callee_identifier = static_cast<P::SubscriptNode *>(p_call->callee)->attribute;
			}
			if (callee_identifier != nullptr) {
				reduce_identifier_from_base(callee_identifier, &base_type);
				const DataType found = callee_identifier->get_datatype();
				if (found.is_set() && found.kind != DataType::VARIANT) {
					if (found.kind == DataType::BUILTIN && found.builtin_type == Variant::CALLABLE) {
						push_error(vformat(R"*(Name "%s" is a Callable. You can call it with "%s.call()" instead.)*", name, name), p_call->callee);
					} else {
						push_error(vformat(R"*(Name "%s" called as a function but is a "%s".)*", name, found.to_string()), p_call->callee);
					}
					check_not_found = false;
				}
			}
		}
		if (check_not_found) {
			if (is_self) {
				const String base_text = p_call->is_super ? base_type.to_string() : String("self");
				push_error(vformat(R"*(Function "%s()" not found in base %s.)*", name, base_text), p_call->is_super ? static_cast<const P::Node *>(p_call) : static_cast<const P::Node *>(p_call->callee));
			} else if (base_type.is_hard_type() && base_type.kind == DataType::BUILTIN && !base_type.is_meta_type) {
				push_error(vformat(R"*(Function "%s()" not found in base %s.)*", name, base_type.to_string()), p_call->callee);
			} else if (base_type.is_hard_type() && base_type.is_meta_type) {
				push_error(vformat(R"*(Static function "%s()" not found in base "%s".)*", name, base_type.to_string()), p_call);
			}
		}
	}
	if (!p_is_await && !p_is_root && p_call->get_datatype().is_coroutine) {
		push_error(vformat(R"*(Function "%s()" is a coroutine, so it must be called with "await".)*", name), p_call);
	}
}

// -- signatures ---------------------------------------------------------------------

bool VNScriptAnalyzer::signature_from_method_info(const MethodInfo &p_info, DataType &r_return_type, List<DataType> &r_par_types, int &r_default_arg_count, uint32_t &r_method_flags) {
	r_return_type = type_from_property(p_info.return_val);
	r_default_arg_count = p_info.default_arguments.size();
	r_method_flags = p_info.flags;
	for (const PropertyInfo &argument : p_info.arguments) {
		r_par_types.push_back(type_from_property(argument, true));
	}
	return true;
}

bool VNScriptAnalyzer::get_function_signature(P::Node *p_source, bool p_is_constructor, DataType p_base_type, const StringName &p_function, DataType &r_return_type, List<DataType> &r_par_types, int &r_default_arg_count, uint32_t &r_method_flags, StringName *r_native_class) {
	r_method_flags = METHOD_FLAG_NORMAL;
	r_default_arg_count = 0;
	const bool from_enum = p_base_type.kind == DataType::ENUM;
	if (from_enum) {
		if (!p_base_type.is_meta_type) {
			push_error(R"*(Cannot call function on enum value.)*", p_source);
			return false;
		}
		p_base_type.kind = DataType::BUILTIN;
		p_base_type.is_meta_type = false;
	}
	if (p_base_type.kind == DataType::BUILTIN) {
		Callable::CallError call_error;
		Variant dummy;
		Variant::construct(p_base_type.builtin_type, dummy, nullptr, 0, call_error);
		ERR_FAIL_COND_V_MSG(call_error.error != Callable::CallError::CALL_OK, false, "Could not construct base Variant type.");
		List<MethodInfo> methods;
		dummy.get_method_list(&methods);
		for (const MethodInfo &method : methods) {
			if (method.name != String(p_function)) {
				continue;
			}
			signature_from_method_info(method, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
			if (from_enum && !(method.flags & (METHOD_FLAG_STATIC | METHOD_FLAG_CONST))) {
				push_error(vformat(R"*(Cannot call non-const Dictionary function "%s()" on enum "%s".)*", p_function, p_base_type.enum_type), p_source);
			}
			return true;
		}
		return false;
	}

	const StringName native = p_base_type.native_type;
	if (native != StringName()) {
		if (!ClassDB::class_exists(native) || !ClassDB::is_class_exposed(native)) {
			push_error(vformat(R"*(Native class %s used in script doesn't exist or isn't exposed.)*", native), p_source);
			return false;
		}
		if (p_is_constructor && ClassDB::is_abstract(native)) {
			if (p_base_type.kind == DataType::SCRIPT) {
				push_error(vformat(R"*(Script "%s" cannot be constructed as it is based on abstract native class "%s".)*", p_base_type.get_script_path().get_file(), native), p_source);
			} else if (p_base_type.kind == DataType::CLASS) {
				push_error(vformat(R"*(Class "%s" cannot be constructed as it is based on abstract native class "%s".)*", p_base_type.class_type != nullptr ? p_base_type.class_type->fully_qualified_name.get_file() : String(), native), p_source);
			} else {
				push_error(vformat(R"*(Native class "%s" cannot be constructed as it is abstract.)*", native), p_source);
			}
			return false;
		}
	}
	static const StringName init_name("_init", true);
	const StringName function_name = p_is_constructor ? init_name : p_function;
	if (p_is_constructor) {
		r_method_flags |= METHOD_FLAG_STATIC;
	}

	for (ClassNode *look = p_base_type.class_type; look != nullptr; look = look->base_type.class_type) {
		resolve_class_inheritance(look, (const P::Node *)nullptr);
		if (look->has_member(function_name)) {
			const ClassNode::Member member = look->get_member(function_name);
			if (member.type != ClassNode::Member::FUNCTION) {
				push_error(vformat(R"*(Member "%s" is not a function.)*", function_name), p_source);
				return false;
			}
			resolve_class_member(look, function_name, p_source);
			P::FunctionNode *function = static_cast<P::FunctionNode *>(member.node);
			if (function->is_abstract) {
				r_method_flags |= METHOD_FLAG_VIRTUAL_REQUIRED;
			}
			if (function->is_static || p_is_constructor) {
				r_method_flags |= METHOD_FLAG_STATIC;
			}
			for (const P::ParameterNode *parameter : function->parameters) {
				r_par_types.push_back(parameter->get_datatype());
				if (parameter->initializer != nullptr) {
					r_default_arg_count++;
				}
			}
			if (function->rest_parameter != nullptr) {
				r_method_flags |= METHOD_FLAG_VARARG;
			}
			r_return_type = p_is_constructor ? p_base_type : function->get_datatype();
			r_return_type.is_meta_type = false;
			r_return_type.is_coroutine = function->is_coroutine;
			return true;
		}
		if (look->base_type.class_type == look) {
			break;
		}
	}

	Ref<Script> script = p_base_type.get_script_type();
	while (script.is_valid() && script->has_method(function_name)) {
		const MethodInfo info = script->get_method_info(function_name);
		if (!info.name.is_empty()) {
			return signature_from_method_info(info, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
		}
		script = script->get_base_script();
	}

	if (p_base_type.is_meta_type && !p_is_constructor && (p_base_type.kind == DataType::SCRIPT || p_base_type.kind == DataType::CLASS)) {
		const StringName script_class = p_base_type.kind == DataType::CLASS ? StringName("VNScript") : (p_base_type.get_script_type().is_valid() ? p_base_type.get_script_type()->get_class_name() : StringName());
		MethodInfo info;
		if (script_class != StringName() && ClassDB::get_method_info(script_class, function_name, &info)) {
			return signature_from_method_info(info, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
		}
	}

	if (!p_is_constructor && native != StringName()) {
		MethodInfo info;
		if (ClassDB::get_method_info(native, function_name, &info)) {
			signature_from_method_info(info, r_return_type, r_par_types, r_default_arg_count, r_method_flags);
			if (Engine::get_singleton() != nullptr && Engine::get_singleton()->has_singleton(native)) {
				r_method_flags |= METHOD_FLAG_STATIC;
			}
			if (r_native_class != nullptr) {
				*r_native_class = native;
			}
			return true;
		}
	}

	if (p_is_constructor) {
		r_return_type = p_base_type;
		r_return_type.is_meta_type = false;
		r_return_type.type_source = DataType::ANNOTATED_EXPLICIT;
		return true;
	}
	return false;
}

// -- argument checks ----------------------------------------------------------------

void VNScriptAnalyzer::validate_call_args_from_info(const MethodInfo &p_info, const P::CallNode *p_call) {
	List<DataType> par_types;
	for (const PropertyInfo &argument : p_info.arguments) {
		par_types.push_back(type_from_property(argument, true));
	}
	validate_call_args(par_types, p_info.default_arguments.size(), (p_info.flags & METHOD_FLAG_VARARG) != 0, p_call);
}

void VNScriptAnalyzer::validate_call_args(const List<DataType> &p_par_types, int p_default_args_count, bool p_is_vararg, const P::CallNode *p_call) {
	const int argc = p_call->arguments.size();
	const int parc = p_par_types.size();
	if (argc < parc - p_default_args_count) {
		push_error(vformat(R"*(Too few arguments for "%s()" call. Expected at least %d but received %d.)*", p_call->function_name, parc - p_default_args_count, argc), p_call);
	}
	if (!p_is_vararg && argc > parc) {
		push_error(vformat(R"*(Too many arguments for "%s()" call. Expected at most %d but received %d.)*", p_call->function_name, parc, argc), p_call->arguments[parc]);
	}
	int index = 0;
	for (const DataType &parameter : p_par_types) {
		if (index >= argc) {
			break;
		}
		P::ExpressionNode *argument = p_call->arguments[index];
		if (parameter.is_hard_type() && argument->is_constant) {
			convert_constant_to_type(argument, parameter, "pass");
		}
		const DataType argument_type = argument->get_datatype();
		if (!argument_type.is_variant() && argument_type.is_hard_type() && parameter.is_hard_type() && !check_type_compatibility(parameter, argument_type, true) && !check_type_compatibility(argument_type, parameter)) {
			push_error(vformat(R"*(Invalid argument for "%s()" function: argument %d should be "%s" but is "%s".)*", p_call->function_name, index + 1, parameter.to_string(), argument_type.to_string()), argument);
		}
		index++;
	}
}
