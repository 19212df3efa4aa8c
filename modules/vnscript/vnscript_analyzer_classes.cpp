// The analyzer's passes over classes: inheritance, interfaces (members) and
// bodies, the class scope chain and the parsers of other scripts.

#include "modules/vnscript/vnscript_analyzer.h"

#include "core/config/engine.h"
#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/object/script_language.h"
#include "core/string/vformat.h"
#include "modules/vnscript/vnscript_cache.h"

typedef VNScriptAnalyzer::DataType DataType;
typedef VNScriptParser P;
typedef VNScriptParserClassNode ClassNode;

static String canonical_script_path(const String &p_path) {
	// A compiled-token file stands for its source.
	if (p_path.get_extension().to_lower() == "vnc") {
		return p_path.get_basename() + ".vn";
	}
	return p_path;
}

VNScriptAnalyzer::VNScriptAnalyzer(VNScriptParser *p_parser)
    : parser(p_parser) {}

VNScriptAnalyzer::~VNScriptAnalyzer() {}

void VNScriptAnalyzer::push_error(const String &p_message, const P::Node *p_origin) {
	parser->push_error(p_message, p_origin);
}

// -- phases -------------------------------------------------------------------------

Error VNScriptAnalyzer::resolve_inheritance() {
	return resolve_class_inheritance(parser->head, true);
}

Error VNScriptAnalyzer::resolve_interface() {
	resolve_class_interface(parser->head, nullptr, true);
	return parser->errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error VNScriptAnalyzer::resolve_body() {
	resolve_class_body(parser->head, nullptr, true);
	return parser->errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error VNScriptAnalyzer::resolve_dependencies() {
	for (KeyValue<String, Ref<VNScriptParserRef>> &entry : parser->depended_parsers) {
		if (entry.value.is_null()) {
			return ERR_PARSE_ERROR;
		}
		entry.value->raise_status(VNScriptParserRef::INHERITANCE_RESOLVED);
	}
	return parser->errors.is_empty() ? OK : ERR_PARSE_ERROR;
}

Error VNScriptAnalyzer::analyze() {
	parser->errors.clear();
	const Error err = resolve_inheritance();
	if (err != OK) {
		return err;
	}
	resolve_interface();
	resolve_body();
	if (!parser->errors.is_empty()) {
		return ERR_PARSE_ERROR;
	}
	return resolve_dependencies();
}

Error VNScriptAnalyzer::run_step(VNScriptParserRef *p_ref, VNScriptParserRef::Status p_step) {
	VNScriptAnalyzer *analyzer = p_ref->get_analyzer();
	ERR_FAIL_NULL_V(analyzer, ERR_BUG);
	switch (p_step) {
	case VNScriptParserRef::INHERITANCE_RESOLVED:
		return analyzer->resolve_inheritance();
	case VNScriptParserRef::INTERFACE_RESOLVED:
		return analyzer->resolve_interface();
	case VNScriptParserRef::FULLY_RESOLVED:
		return analyzer->resolve_body();
	default:
		return OK;
	}
}

void VNScriptAnalyzer::install() {
	VNScriptParserRef::analyzer_step = &VNScriptAnalyzer::run_step;
}

// -- member records -----------------------------------------------------------------

DataType VNScriptAnalyzer::member_datatype(const ClassNode::Member &p_member) {
	switch (p_member.type) {
	case ClassNode::Member::CLASS:
	case ClassNode::Member::CONSTANT:
	case ClassNode::Member::FUNCTION:
	case ClassNode::Member::SIGNAL:
	case ClassNode::Member::VARIABLE:
	case ClassNode::Member::ENUM:
		return p_member.node->get_datatype();
	case ClassNode::Member::ENUM_VALUE:
		return p_member.enum_value.identifier->get_datatype();
	case ClassNode::Member::UNDEFINED:
	case ClassNode::Member::GROUP:
		return DataType();
	}
	ERR_FAIL_V_MSG(DataType(), "Reaching unhandled type.");
}

const P::Node *VNScriptAnalyzer::member_source_node(const ClassNode::Member &p_member) {
	switch (p_member.type) {
	case ClassNode::Member::ENUM_VALUE:
		return p_member.enum_value.identifier;
	case ClassNode::Member::UNDEFINED:
		return nullptr;
	default:
		return p_member.node;
	}
}

String VNScriptAnalyzer::member_name(const ClassNode::Member &p_member) {
	switch (p_member.type) {
	case ClassNode::Member::UNDEFINED:
		return "<undefined member>";
	case ClassNode::Member::ENUM_VALUE:
		return p_member.enum_value.identifier->name;
	case ClassNode::Member::GROUP:
		return static_cast<const P::AnnotationNode *>(p_member.node)->name;
	default:
		return p_member.get_name();
	}
}

bool VNScriptAnalyzer::class_has_function(const ClassNode *p_class, const StringName &p_name) {
	return p_class->has_member(p_name) && p_class->get_member(p_name).type == ClassNode::Member::FUNCTION;
}

// -- other scripts' parsers ---------------------------------------------------------

Ref<VNScriptParserRef> VNScriptAnalyzer::find_external_parser_in_parser(const ClassNode *p_class, VNScriptParser *p_parser) {
	const String path = p_class->get_datatype().get_script_path();
	const Ref<VNScriptParserRef> *found = p_parser->depended_parsers.getptr(path);
	if (found == nullptr || found->is_null()) {
		return Ref<VNScriptParserRef>();
	}
	Ref<VNScriptParserRef> ref = *found;
	if (ref->raise_status(VNScriptParserRef::PARSED) != OK) {
		return Ref<VNScriptParserRef>();
	}
	return ref->get_parser()->has_class(p_class) ? ref : Ref<VNScriptParserRef>();
}

Ref<VNScriptParserRef> VNScriptAnalyzer::find_external_parser_in_ref(const ClassNode *p_class, const Ref<VNScriptParserRef> &p_ref) {
	if (p_ref.is_null()) {
		return Ref<VNScriptParserRef>();
	}
	VNScriptAnalyzer *other = p_ref->get_analyzer();
	if (other != nullptr) {
		const Ref<VNScriptParserRef> *cached = other->external_parser_cache.getptr(p_class);
		if (cached != nullptr && cached->is_valid()) {
			Ref<VNScriptParserRef> ref = *cached;
			if (ref->raise_status(VNScriptParserRef::PARSED) == OK && ref->get_parser()->has_class(p_class)) {
				return ref;
			}
		}
	}
	if (p_ref->get_status() != VNScriptParserRef::EMPTY && p_ref->get_parser()->has_class(p_class)) {
		return p_ref;
	}
	if (p_ref->raise_status(VNScriptParserRef::PARSED) != OK) {
		return Ref<VNScriptParserRef>();
	}
	if (p_ref->get_parser()->has_class(p_class)) {
		return p_ref;
	}
	return find_external_parser_in_parser(p_class, p_ref->get_parser());
}

Ref<VNScriptParserRef> VNScriptAnalyzer::get_external_parser_for_class(const ClassNode *p_class, const ClassNode *p_from_class, const char *p_context, const P::Node *p_source) {
	if (p_class == nullptr) {
		return Ref<VNScriptParserRef>();
	}
	if (const Ref<VNScriptParserRef> *cached = external_parser_cache.getptr(p_class)) {
		return *cached;
	}
	if (parser->has_class(p_class)) {
		return Ref<VNScriptParserRef>();
	}
	Ref<VNScriptParserRef> found;
	const ClassNode *look = p_from_class != nullptr ? p_from_class : parser->head;
	for (; look != nullptr && found.is_null(); look = look->base_type.class_type) {
		if (parser->has_class(look)) {
			found = find_external_parser_in_parser(p_class, parser);
		}
		if (found.is_null()) {
			if (const Ref<VNScriptParserRef> *cached = external_parser_cache.getptr(look)) {
				found = find_external_parser_in_ref(p_class, *cached);
			}
		}
		if (found.is_null()) {
			const Ref<VNScriptParserRef> *dep = parser->depended_parsers.getptr(look->get_datatype().get_script_path());
			if (dep != nullptr) {
				found = find_external_parser_in_ref(p_class, *dep);
			}
		}
	}
	if (found.is_null()) {
		push_error(vformat(R"*(Parser bug (please report): Could not find external parser for class "%s". (%s))*", p_class->fully_qualified_name, p_context), p_source);
	}
	external_parser_cache.insert(p_class, found);
	return found;
}

void VNScriptAnalyzer::get_class_node_current_scope_classes(ClassNode *p_node, List<ClassNode *> *p_list, const P::Node *p_source) {
	ERR_FAIL_NULL(p_node);
	while (p_node != nullptr) {
		for (const ClassNode *listed : *p_list) {
			if (listed == p_node) {
				return;
			}
		}
		p_list->push_back(p_node);
		ClassNode *base = p_node->base_type.class_type;
		if (base != nullptr) {
			get_external_parser_for_class(base, p_node, "Trying to fetch classes in the current scope", p_source);
			get_class_node_current_scope_classes(base, p_list, p_source);
		}
		if (p_node->outer == nullptr) {
			return;
		}
		get_external_parser_for_class(p_node->outer, p_node, "Trying to fetch classes in the current scope", p_source);
		p_node = p_node->outer;
	}
}

// -- inheritance --------------------------------------------------------------------

static DataType class_meta_type(ClassNode *p_class, const String &p_script_path) {
	DataType type;
	type.kind = DataType::CLASS;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.is_constant = true;
	type.is_meta_type = true;
	type.builtin_type = Variant::OBJECT;
	type.class_type = p_class;
	type.set_script_path(p_script_path);
	return type;
}

void VNScriptAnalyzer::cache_external_parsers_of_chain(ClassNode *p_class, const P::Node *p_source) {
	for (ClassNode *current = p_class; current != nullptr; current = current->base_type.class_type) {
		if (current->base_type.class_type == nullptr) {
			break;
		}
		get_external_parser_for_class(current->base_type.class_type, current, "Trying to resolve class inheritance", p_source);
		if (current->base_type.class_type == p_class) {
			break; // a malformed cycle; reported elsewhere
		}
	}
}

Error VNScriptAnalyzer::resolve_class_inheritance(ClassNode *p_class, bool p_recursive) {
	Error err = resolve_class_inheritance(p_class, (const P::Node *)nullptr);
	if (err != OK || !p_recursive) {
		return err;
	}
	for (int i = 0; i < p_class->members.size(); i++) {
		if (p_class->members[i].type != ClassNode::Member::CLASS) {
			continue;
		}
		err = resolve_class_inheritance(static_cast<ClassNode *>(p_class->members[i].node), true);
		if (err != OK) {
			return err;
		}
	}
	return OK;
}

static DataType head_type_of(const Ref<VNScriptParserRef> &p_ref) {
	return p_ref->get_parser()->head->get_datatype();
}

Error VNScriptAnalyzer::resolve_class_inheritance(ClassNode *p_class, const P::Node *p_source) {
	ERR_FAIL_NULL_V(p_class, ERR_BUG);
	const bool own = parser->has_class(p_class);
	if (p_source == nullptr && own) {
		p_source = p_class;
	}
	Ref<VNScriptParserRef> ref = get_external_parser_for_class(p_class, nullptr, "Trying to resolve class inheritance", p_source);

	Error result = OK;
	auto finish = [&]() {
		cache_external_parsers_of_chain(p_class, p_source);
		return result;
	};

	if (p_class->base_type.kind == DataType::RESOLVING) {
		push_error(vformat(R"*(Could not resolve class "%s": Cyclic reference.)*", type_from_metatype(p_class->get_datatype()).to_string()), p_source);
		result = ERR_PARSE_ERROR;
		return finish();
	}
	if (p_class->base_type.type_source != DataType::UNDETECTED) {
		return finish();
	}

	if (!own) {
		if (ref.is_null()) {
			result = ERR_PARSE_ERROR;
			return finish();
		}
		const Error err = ref->raise_status(VNScriptParserRef::PARSED);
		if (err != OK) {
			push_error(vformat(R"*(Could not parse script "%s": %s.)*", p_class->get_datatype().get_script_path(), error_names[err]), p_source);
			result = ERR_PARSE_ERROR;
			return finish();
		}
		VNScriptParser *other_parser = ref->get_parser();
		const int before = other_parser->errors.size();
		ref->get_analyzer()->resolve_class_inheritance(p_class, (const P::Node *)nullptr);
		if (other_parser->errors.size() > before) {
			push_error(vformat(R"*(Could not resolve inheritance for class "%s".)*", p_class->fully_qualified_name), p_source);
			result = ERR_PARSE_ERROR;
		}
		return finish();
	}

	ClassNode *previous_class = parser->current_class;
	parser->current_class = p_class;

	if (p_class->identifier != nullptr) {
		const StringName name = p_class->identifier->name;
		const Variant::Type builtin = VNScriptParser::get_builtin_type(name);
		if (builtin < Variant::VARIANT_MAX && builtin != Variant::NIL && builtin != Variant::OBJECT) {
			push_error(vformat(R"*(Class "%s" hides a built-in type.)*", name), p_class->identifier);
		} else if (ClassDB::class_exists(name) && ClassDB::is_class_exposed(name)) {
			push_error(vformat(R"*(Class "%s" hides a native class.)*", name), p_class->identifier);
		} else if (ScriptServer::is_global_class(name) && (canonical_script_path(ScriptServer::get_global_class_path(name)) != canonical_script_path(parser->script_path) || p_class != parser->head)) {
			push_error(vformat(R"*(Class "%s" hides a global script class.)*", name), p_class->identifier);
		} else if (ProjectSettings::get_singleton() != nullptr && ProjectSettings::get_singleton()->has_autoload(name) && ProjectSettings::get_singleton()->get_autoload(name).is_global) {
			push_error(vformat(R"*(Class "%s" hides an autoload singleton.)*", name), p_class->identifier);
		}
	}

	DataType marker;
	marker.kind = DataType::RESOLVING;
	p_class->base_type = marker;
	DataType meta = class_meta_type(p_class, parser->script_path);
	p_class->set_datatype(meta);

	DataType base;
	if (!p_class->extends_used) {
		base.kind = DataType::NATIVE;
		base.type_source = DataType::ANNOTATED_INFERRED;
		base.builtin_type = Variant::OBJECT;
		base.native_type = StringName("RefCounted");
	} else {
		int consumed = 0;
		if (!p_class->extends_path.is_empty()) {
			if (!p_class->extends_path.is_absolute_path()) {
				p_class->extends_path = parser->script_path.get_base_dir().path_join(p_class->extends_path).simplify_path();
			}
			Ref<VNScriptParserRef> base_ref = parser->get_depended_parser_for(p_class->extends_path);
			if (base_ref.is_null()) {
				push_error(vformat(R"*(Could not resolve super class path "%s".)*", p_class->extends_path), p_class);
				result = ERR_PARSE_ERROR;
				return finish();
			}
			const Error err = base_ref->raise_status(VNScriptParserRef::INHERITANCE_RESOLVED);
			if (err != OK) {
				push_error(vformat(R"*(Could not resolve super class inheritance from "%s".)*", p_class->extends_path), p_class);
				result = err;
				return finish();
			}
			base = head_type_of(base_ref);
		} else {
			if (p_class->extends.is_empty()) {
				push_error(R"*(Could not resolve an empty super class path.)*", p_class);
				result = ERR_PARSE_ERROR;
				return finish();
			}
			P::IdentifierNode *first = p_class->extends[0];
			const StringName name = first->name;
			consumed = 1;
			base.type_source = DataType::ANNOTATED_EXPLICIT;
			ProjectSettings *settings = ProjectSettings::get_singleton();
			if (ScriptServer::is_global_class(name)) {
				const String path = ScriptServer::get_global_class_path(name);
				if (canonical_script_path(path) == canonical_script_path(parser->script_path)) {
					base = parser->head->get_datatype();
				} else {
					Ref<VNScriptParserRef> base_ref = parser->get_depended_parser_for(path);
					if (base_ref.is_null()) {
						push_error(vformat(R"*(Could not resolve super class "%s".)*", name), first);
						result = ERR_PARSE_ERROR;
						return finish();
					}
					const Error err = base_ref->raise_status(VNScriptParserRef::INHERITANCE_RESOLVED);
					if (err != OK) {
						push_error(vformat(R"*(Could not resolve super class inheritance from "%s".)*", name), first);
						result = err;
						return finish();
					}
					base = head_type_of(base_ref);
				}
			} else if (settings != nullptr && settings->has_autoload(name) && settings->get_autoload(name).is_global) {
				const ProjectSettings::AutoloadInfo info = settings->get_autoload(name);
				if (info.path.get_extension().to_lower() != "vn") {
					push_error(vformat(R"*(Singleton %s is not a VNScript.)*", info.name), first);
					result = ERR_PARSE_ERROR;
					return finish();
				}
				Ref<VNScriptParserRef> base_ref = parser->get_depended_parser_for(info.path);
				if (base_ref.is_null()) {
					push_error(vformat(R"*(Could not parse singleton from "%s".)*", info.path), first);
					result = ERR_PARSE_ERROR;
					return finish();
				}
				const Error err = base_ref->raise_status(VNScriptParserRef::INHERITANCE_RESOLVED);
				if (err != OK) {
					push_error(vformat(R"*(Could not resolve super class inheritance from "%s".)*", name), first);
					result = err;
					return finish();
				}
				base = head_type_of(base_ref);
			} else if (ClassDB::class_exists(name) && ClassDB::is_class_exposed(name)) {
				if (Engine::get_singleton() != nullptr && Engine::get_singleton()->has_singleton(name)) {
					push_error(vformat(R"*(Cannot inherit native class "%s" because it is an engine singleton.)*", name), first);
					result = ERR_PARSE_ERROR;
					return finish();
				}
				base.kind = DataType::NATIVE;
				base.builtin_type = Variant::OBJECT;
				base.native_type = name;
			} else {
				List<ClassNode *> scope;
				get_class_node_current_scope_classes(p_class, &scope, first);
				bool found = false;
				for (ClassNode *look : scope) {
					if (look->identifier != nullptr && look->identifier->name == name) {
						if (!look->get_datatype().is_set()) {
							const Error err = resolve_class_inheritance(look, first);
							if (err != OK) {
								result = err;
								return finish();
							}
						}
						base = look->get_datatype();
						found = true;
						break;
					}
					if (look->has_member(name)) {
						resolve_class_member(look, name, first);
						const ClassNode::Member member = look->get_member(name);
						const DataType member_type = member_datatype(member);
						if (member.type == ClassNode::Member::CLASS) {
							base = member_type;
						} else if (member.type == ClassNode::Member::CONSTANT) {
							if (member_type.kind != DataType::SCRIPT && member_type.kind != DataType::CLASS) {
								push_error(vformat(R"*(Constant "%s" is not a preloaded script or class.)*", name), first);
								result = ERR_PARSE_ERROR;
								return finish();
							}
							base = member_type;
						} else {
							push_error(vformat(R"*(Cannot use %s "%s" in extends chain.)*", member.get_type_name(), name), first);
							result = ERR_PARSE_ERROR;
							return finish();
						}
						found = true;
						break;
					}
				}
				if (!found) {
					push_error(vformat(R"*(Could not find base class "%s".)*", name), first);
					result = ERR_PARSE_ERROR;
					return finish();
				}
			}
		}
		for (int i = consumed; i < p_class->extends.size(); i++) {
			P::IdentifierNode *nested = p_class->extends[i];
			if (base.kind != DataType::CLASS) {
				push_error(vformat(R"*(Cannot get nested types for extension from non-VNScript type "%s".)*", base.to_string()), nested);
				result = ERR_PARSE_ERROR;
				return finish();
			}
			reduce_identifier_from_base(nested, &base);
			const DataType nested_type = nested->get_datatype();
			if (!nested_type.is_set()) {
				push_error(vformat(R"*(Could not find nested type "%s".)*", nested->name), nested);
				result = ERR_PARSE_ERROR;
				return finish();
			}
			if (nested_type.kind != DataType::SCRIPT && nested_type.kind != DataType::CLASS) {
				push_error(vformat(R"*(Identifier "%s" is not a preloaded script or class.)*", nested->name), nested);
				result = ERR_PARSE_ERROR;
				return finish();
			}
			base = nested_type;
		}
	}

	if (!base.is_set() || base.has_no_type()) {
		push_error(vformat(R"*(Could not resolve inheritance for class "%s".)*", p_class->identifier != nullptr ? String(p_class->identifier->name) : String("<main>")), p_class);
		result = ERR_PARSE_ERROR;
		return finish();
	}

	for (const ClassNode *look = base.class_type; look != nullptr; look = look->base_type.class_type) {
		if (look->fully_qualified_name == p_class->fully_qualified_name) {
			push_error(R"*(Cyclic inheritance.)*", p_class);
			result = ERR_PARSE_ERROR;
			return finish();
		}
		if (look->base_type.class_type == look) {
			break;
		}
	}

	p_class->base_type = base;
	meta.native_type = base.native_type;
	p_class->set_datatype(meta);
	for (P::AnnotationNode *annotation : p_class->annotations) {
		resolve_annotation(annotation);
		if (!annotation->is_applied) {
			annotation->apply(parser, p_class, p_class->outer);
		}
	}
	parser->current_class = previous_class;
	return finish();
}

// -- annotations --------------------------------------------------------------------

void VNScriptAnalyzer::resolve_annotation(P::AnnotationNode *p_annotation) {
	ERR_FAIL_COND_MSG(!parser->valid_annotations.has(p_annotation->name), vformat(R"*(Annotation "%s" not found to validate.)*", p_annotation->name));
	if (p_annotation->is_resolved) {
		return;
	}
	p_annotation->is_resolved = true;
	const MethodInfo &info = parser->valid_annotations[p_annotation->name].info;
	int declared = 0;
	for (int i = 0; i < p_annotation->arguments.size(); i++) {
		ERR_FAIL_COND(info.arguments.is_empty());
		const PropertyInfo &argument_info = info.arguments[declared];
		if (declared < info.arguments.size() - 1) {
			declared++;
		}
		P::ExpressionNode *argument = p_annotation->arguments[i];
		reduce_expression(argument);
		if (!argument->is_constant) {
			push_error(vformat(R"*(Argument %d of annotation "%s" isn't a constant expression.)*", i + 1, p_annotation->name), argument);
			return;
		}
		Variant value = argument->reduced_value;
		if (value.get_type() != argument_info.type) {
			if (!Variant::can_convert_strict(value.get_type(), argument_info.type)) {
				push_error(vformat(R"*(Invalid argument for annotation "%s": argument %d should be "%s" but is "%s".)*", p_annotation->name, i + 1, Variant::get_type_name(argument_info.type), argument->get_datatype().to_string()), argument);
				return;
			}
			Callable::CallError call_error;
			const Variant *args[] = {&value};
			Variant converted;
			Variant::construct(argument_info.type, converted, args, 1, call_error);
			if (call_error.error != Callable::CallError::CALL_OK) {
				push_error(vformat(R"*(Cannot convert argument %d of annotation "%s" from "%s" to "%s".)*", i + 1, p_annotation->name, Variant::get_type_name(value.get_type()), Variant::get_type_name(argument_info.type)), argument);
				return;
			}
			value = converted;
		}
		p_annotation->resolved_arguments.push_back(value);
	}
}

void VNScriptAnalyzer::apply_annotations(P::Node *p_target, ClassNode *p_class, bool p_skip_warning_ignore) {
	static const StringName warning_ignore("@warning_ignore", true);
	for (P::AnnotationNode *annotation : p_target->annotations) {
		if (p_skip_warning_ignore && annotation->name == warning_ignore) {
			continue;
		}
		resolve_annotation(annotation);
		if (!annotation->is_applied) {
			annotation->apply(parser, p_target, p_class);
		}
	}
}

// -- members ------------------------------------------------------------------------

void VNScriptAnalyzer::resolve_class_member(ClassNode *p_class, const StringName &p_name, const P::Node *p_source) {
	ERR_FAIL_COND(!p_class->has_member(p_name));
	resolve_class_member(p_class, p_class->members_indices[p_name], p_source);
}

void VNScriptAnalyzer::resolve_class_member(ClassNode *p_class, int p_index, const P::Node *p_source) {
	ERR_FAIL_INDEX(p_index, p_class->members.size());
	ClassNode::Member &member = p_class->members.write[p_index];
	if (p_source == nullptr && parser->has_class(p_class)) {
		p_source = member_source_node(member);
	}
	Ref<VNScriptParserRef> ref = get_external_parser_for_class(p_class, nullptr, "Trying to resolve class member", p_source);

	auto finish = [&]() {
		const DataType type = member_datatype(member);
		get_external_parser_for_class(type.class_type, p_class, "Trying to resolve datatype of class member", p_source);
		for (const DataType &element : type.get_container_element_types()) {
			get_external_parser_for_class(element.class_type, p_class, "Trying to resolve datatype of class member", p_source);
		}
	};

	const DataType current = member_datatype(member);
	if (current.kind == DataType::RESOLVING) {
		push_error(vformat(R"*(Could not resolve member "%s": Cyclic reference.)*", member_name(member)), p_source);
		finish();
		return;
	}
	if (current.is_set()) {
		finish();
		return;
	}
	if (p_class->base_type.kind != DataType::RESOLVING && resolve_class_inheritance(p_class, (const P::Node *)nullptr) != OK) {
		finish();
		return;
	}
	if (!parser->has_class(p_class)) {
		if (ref.is_null()) {
			finish();
			return;
		}
		const Error err = ref->raise_status(VNScriptParserRef::PARSED);
		if (err != OK) {
			push_error(vformat(R"*(Could not parse script "%s": %s (While resolving external class member "%s").)*", p_class->get_datatype().get_script_path(), error_names[err], member_name(member)), p_source);
			finish();
			return;
		}
		VNScriptParser *other_parser = ref->get_parser();
		const int before = other_parser->errors.size();
		ref->get_analyzer()->resolve_class_member(p_class, p_index, nullptr);
		if (other_parser->errors.size() > before) {
			push_error(vformat(R"*(Could not resolve external class member "%s".)*", member_name(member)), p_source);
		}
		finish();
		return;
	}

	ClassNode *previous_class = parser->current_class;
	parser->current_class = p_class;
	resolve_member_work(p_class, member, p_source);
	parser->current_class = previous_class;
	finish();
}

static DataType resolving_marker() {
	DataType marker;
	marker.kind = DataType::RESOLVING;
	return marker;
}

void VNScriptAnalyzer::reduce_enum_value(P::EnumNode::Value &r_value, P::EnumNode *p_enum) {
	P::EnumNode *previous_enum = current_enum;
	current_enum = p_enum;
	reduce_expression(r_value.custom_value);
	current_enum = previous_enum;
	if (!r_value.custom_value->is_constant) {
		push_error(R"*(Enum values must be constant.)*", r_value.custom_value);
	} else if (r_value.custom_value->reduced_value.get_type() != Variant::INT) {
		push_error(R"*(Enum values must be integers.)*", r_value.custom_value);
	} else {
		r_value.value = r_value.custom_value->reduced_value;
		r_value.resolved = true;
	}
}

void VNScriptAnalyzer::resolve_enum_value_member(ClassNode *p_class, ClassNode::Member &r_member, const P::Node *) {
	P::EnumNode::Value &value = r_member.enum_value;
	value.identifier->set_datatype(resolving_marker());
	if (value.custom_value != nullptr) {
		check_member_name_conflict(p_class, value.identifier->name, value.custom_value);
		reduce_enum_value(value, value.parent_enum);
	} else {
		check_member_name_conflict(p_class, value.identifier->name, value.parent_enum);
		if (value.index <= 0) {
			value.value = 0;
		} else {
			const P::EnumNode::Value &previous = value.parent_enum->values[value.index - 1];
			resolve_class_member(p_class, previous.identifier->name, value.identifier);
			value.value = value.parent_enum->values[value.index - 1].value + 1;
		}
		value.resolved = true;
	}
	if (value.index >= 0 && value.index < value.parent_enum->values.size()) {
		value.parent_enum->values.write[value.index] = value;
	}
	value.identifier->set_datatype(make_class_enum_type(StringName("<anonymous enum>"), p_class, parser->script_path, false));
}

void VNScriptAnalyzer::resolve_member_work(ClassNode *p_class, ClassNode::Member &r_member, const P::Node *p_source) {
	switch (r_member.type) {
	case ClassNode::Member::UNDEFINED:
		ERR_PRINT("Trying to resolve undefined member.");
		break;
	case ClassNode::Member::CLASS: {
		ClassNode *inner = static_cast<ClassNode *>(r_member.node);
		if (inner->identifier != nullptr) {
			check_member_name_conflict(p_class, inner->identifier->name, inner);
		}
		if (inner->base_type.kind != DataType::RESOLVING) {
			resolve_class_inheritance(inner, p_source);
		}
	} break;
	case ClassNode::Member::CONSTANT: {
		P::ConstantNode *constant = static_cast<P::ConstantNode *>(r_member.node);
		check_member_name_conflict(p_class, constant->identifier->name, constant);
		constant->set_datatype(resolving_marker());
		resolve_assignable(constant, "constant");
		apply_annotations(constant, p_class);
	} break;
	case ClassNode::Member::FUNCTION: {
		P::FunctionNode *function = static_cast<P::FunctionNode *>(r_member.node);
		apply_annotations(function, p_class);
		resolve_function_signature(function, p_source, false);
	} break;
	case ClassNode::Member::SIGNAL: {
		P::SignalNode *signal = static_cast<P::SignalNode *>(r_member.node);
		check_member_name_conflict(p_class, signal->identifier->name, signal);
		signal->set_datatype(resolving_marker());
		MethodInfo info;
		info.name = signal->identifier->name;
		for (P::ParameterNode *parameter : signal->parameters) {
			const DataType type = type_from_metatype(resolve_type_specifier(parameter->datatype_specifier));
			parameter->set_datatype(type);
			info.arguments.push_back(type.to_property_info(parameter->identifier->name));
		}
		signal->set_datatype(make_signal_type(info));
		signal->method_info = info;
		apply_annotations(signal, p_class);
	} break;
	case ClassNode::Member::VARIABLE: {
		P::VariableNode *variable = static_cast<P::VariableNode *>(r_member.node);
		const bool previous_static = static_context;
		static_context = variable->is_static;
		check_member_name_conflict(p_class, variable->identifier->name, variable);
		variable->set_datatype(resolving_marker());
		resolve_assignable(variable, "variable");
		resolve_pending_lambda_bodies();
		apply_annotations(variable, p_class, true);
		static_context = previous_static;
	} break;
	case ClassNode::Member::ENUM: {
		P::EnumNode *enum_node = static_cast<P::EnumNode *>(r_member.node);
		const StringName enum_name = enum_node->identifier != nullptr ? enum_node->identifier->name : StringName();
		check_member_name_conflict(p_class, enum_name, enum_node);
		enum_node->set_datatype(resolving_marker());
		DataType enum_type = make_class_enum_type(enum_name, p_class, parser->script_path, true);
		P::EnumNode *previous_enum = current_enum;
		current_enum = enum_node;
		Dictionary dictionary;
		for (int i = 0; i < enum_node->values.size(); i++) {
			P::EnumNode::Value &value = enum_node->values.write[i];
			if (value.custom_value != nullptr) {
				reduce_enum_value(value, enum_node);
			} else {
				value.value = i == 0 ? 0 : enum_node->values[i - 1].value + 1;
				value.resolved = true;
			}
			enum_type.set_enum_value(value.identifier->name, value.value);
			dictionary[String(value.identifier->name)] = value.value;
		}
		current_enum = previous_enum;
		dictionary.make_read_only();
		enum_node->set_datatype(enum_type);
		enum_node->dictionary = dictionary;
		apply_annotations(enum_node, p_class);
	} break;
	case ClassNode::Member::ENUM_VALUE:
		resolve_enum_value_member(p_class, r_member, p_source);
		break;
	case ClassNode::Member::GROUP:
		break;
	}
}

// -- interface and body -------------------------------------------------------------

// A class of another script is resolved by that script's analyzer; its new
// errors are reported here once.
void VNScriptAnalyzer::run_external_class_step(const Ref<VNScriptParserRef> &p_ref, ClassNode *p_class, const P::Node *p_source, bool p_body) {
	if (p_ref.is_null()) {
		return;
	}
	const Error err = p_ref->raise_status(VNScriptParserRef::PARSED);
	if (err != OK) {
		push_error(vformat(R"*(Could not parse script "%s": %s.)*", p_class->get_datatype().get_script_path(), error_names[err]), p_source);
		return;
	}
	VNScriptParser *other_parser = p_ref->get_parser();
	const int before = other_parser->errors.size();
	if (p_body) {
		p_ref->get_analyzer()->resolve_class_body(p_class, nullptr, false);
	} else {
		p_ref->get_analyzer()->resolve_class_interface(p_class, nullptr, false);
	}
	if (other_parser->errors.size() > before) {
		push_error(vformat(R"*(Could not resolve class "%s".)*", p_class->fully_qualified_name), p_source);
	}
}

void VNScriptAnalyzer::resolve_class_interface(ClassNode *p_class, const P::Node *p_source, bool p_recursive) {
	if (p_source == nullptr && parser->has_class(p_class)) {
		p_source = p_class;
	}
	Ref<VNScriptParserRef> ref = get_external_parser_for_class(p_class, nullptr, "Trying to resolve class interface", p_source);
	if (p_class->resolved_interface) {
		return;
	}
	if (parser->has_class(p_class)) {
		p_class->resolved_interface = true;
		if (resolve_class_inheritance(p_class, (const P::Node *)nullptr) != OK) {
			return;
		}
		if (p_class->base_type.kind == DataType::CLASS && p_class->base_type.class_type != nullptr) {
			resolve_class_interface(p_class->base_type.class_type, p_class, false);
		}
		for (int i = 0; i < p_class->members.size(); i++) {
			resolve_class_member(p_class, i);
		}
	} else {
		run_external_class_step(ref, p_class, p_source, false);
		return;
	}
	if (p_recursive) {
		for (int i = 0; i < p_class->members.size(); i++) {
			if (p_class->members[i].type == ClassNode::Member::CLASS) {
				resolve_class_interface(static_cast<ClassNode *>(p_class->members[i].node), nullptr, true);
			}
		}
	}
}

void VNScriptAnalyzer::resolve_class_body(ClassNode *p_class, const P::Node *p_source, bool p_recursive) {
	if (p_source == nullptr && parser->has_class(p_class)) {
		p_source = p_class;
	}
	Ref<VNScriptParserRef> ref = get_external_parser_for_class(p_class, nullptr, "Trying to resolve class body", p_source);
	if (p_class->resolved_body) {
		return;
	}
	if (!parser->has_class(p_class)) {
		run_external_class_step(ref, p_class, p_source, true);
		return;
	}

	p_class->resolved_body = true;
	ClassNode *previous_class = parser->current_class;
	parser->current_class = p_class;
	resolve_class_interface(p_class, p_source, false);
	if (p_class->base_type.kind == DataType::CLASS && p_class->base_type.class_type != nullptr) {
		resolve_class_body(p_class->base_type.class_type, p_class, false);
	}

	for (int i = 0; i < p_class->members.size(); i++) {
		ClassNode::Member &member = p_class->members.write[i];
		switch (member.type) {
		case ClassNode::Member::GROUP: {
			P::AnnotationNode *group = static_cast<P::AnnotationNode *>(member.node);
			resolve_annotation(group);
			if (!group->is_applied) {
				group->apply(parser, nullptr, p_class);
			}
		} break;
		case ClassNode::Member::FUNCTION: {
			P::FunctionNode *function = static_cast<P::FunctionNode *>(member.node);
			apply_annotations(function, p_class);
			resolve_function_body(function, false);
		} break;
		case ClassNode::Member::VARIABLE: {
			P::VariableNode *variable = static_cast<P::VariableNode *>(member.node);
			if (variable->property != P::VariableNode::PROP_INLINE) {
				break;
			}
			if (variable->getter != nullptr) {
				variable->getter->return_type = variable->datatype_specifier;
				variable->getter->set_datatype(variable->get_datatype());
				resolve_function_body(variable->getter, false);
			}
			if (variable->setter != nullptr) {
				if (variable->setter->parameters.is_empty()) {
					ERR_PRINT("Condition \"member.variable->setter->parameters.is_empty()\" is true. Continuing.");
					break;
				}
				P::ParameterNode *parameter = variable->setter->parameters[0];
				parameter->datatype_specifier = variable->datatype_specifier;
				parameter->set_datatype(variable->get_datatype());
				resolve_function_body(variable->setter, false);
			}
		} break;
		default:
			break;
		}
	}

	check_class_accessors(p_class);

	if (!pending_body_resolution_lambdas.is_empty()) {
		ERR_PRINT("VNScript bug (please report): Not all pending lambda bodies were resolved in time.");
		resolve_pending_lambda_bodies();
	}

	check_abstract_methods(p_class);
	parser->current_class = previous_class;

	if (p_recursive) {
		for (int i = 0; i < p_class->members.size(); i++) {
			if (p_class->members[i].type == ClassNode::Member::CLASS) {
				resolve_class_body(static_cast<ClassNode *>(p_class->members[i].node), nullptr, true);
			}
		}
	}
}

void VNScriptAnalyzer::check_class_accessors(ClassNode *p_class) {
	for (int i = 0; i < p_class->members.size(); i++) {
		const ClassNode::Member &member = p_class->members[i];
		if (member.type != ClassNode::Member::VARIABLE) {
			continue;
		}
		P::VariableNode *variable = static_cast<P::VariableNode *>(member.node);
		if (variable->property != P::VariableNode::PROP_SETGET) {
			continue;
		}
		const DataType variable_type = variable->get_datatype();
		bool getter_valid = false;
		DataType getter_type;
		if (variable->getter_name != nullptr) {
			const StringName name = variable->getter_name->name;
			if (class_has_function(p_class, name)) {
				P::FunctionNode *getter = static_cast<P::FunctionNode *>(p_class->get_member(name).node);
				getter_type = getter->get_datatype();
				if (getter->return_type != nullptr) {
					getter_type = type_from_metatype(getter->return_type->get_datatype());
				}
				if (!getter->parameters.is_empty() || getter_type.has_no_type()) {
					push_error(vformat(R"*(Function "%s" cannot be used as getter because of its signature.)*", name), variable);
				} else if (!check_type_compatibility(variable_type, getter_type, true)) {
					push_error(vformat(R"*(Function with return type "%s" cannot be used as getter for a property of type "%s".)*", getter_type.to_string(), variable_type.to_string()), variable);
				} else {
					getter_valid = true;
				}
			} else {
				push_error(vformat(R"*(Getter "%s" not found.)*", name), variable);
			}
		}
		if (variable->setter_name != nullptr) {
			const StringName name = variable->setter_name->name;
			if (!class_has_function(p_class, name)) {
				push_error(vformat(R"*(Setter "%s" not found.)*", name), variable);
				continue;
			}
			P::FunctionNode *setter = static_cast<P::FunctionNode *>(p_class->get_member(name).node);
			if (setter->parameters.size() != 1) {
				push_error(vformat(R"*(Function "%s" cannot be used as setter because of its signature.)*", name), variable);
				continue;
			}
			const DataType parameter_type = setter->parameters[0]->get_datatype();
			if (!parameter_type.is_set() || !variable_type.is_set()) {
				continue;
			}
			if (!check_type_compatibility(variable_type, parameter_type, true)) {
				push_error(vformat(R"*(Function with argument type "%s" cannot be used as setter for a property of type "%s".)*", parameter_type.to_string(), variable_type.to_string()), variable);
			} else if (getter_valid && variable_type.is_variant() && getter_type.is_set() && !check_type_compatibility(getter_type, parameter_type, true)) {
				push_error(vformat(R"*(Getter with type "%s" cannot be used along with setter of type "%s".)*", getter_type.to_string(), parameter_type.to_string()), variable);
			}
		}
	}
}

static String class_display_name(const ClassNode *p_class) {
	if (p_class->identifier != nullptr) {
		return p_class->identifier->name;
	}
	const String &path = p_class->fully_qualified_name;
	const int slash = MAX(path.rfind("/"), path.rfind("\\"));
	return slash >= 0 ? path.substr(slash + 1) : path;
}

void VNScriptAnalyzer::check_abstract_methods(ClassNode *p_class) {
	if (p_class->is_abstract) {
		return;
	}
	HashMap<StringName, bool> implemented;
	const ClassNode *visited = p_class;
	while (visited != nullptr && (visited == p_class || visited->is_abstract)) {
		for (int i = 0; i < visited->members.size(); i++) {
			const ClassNode::Member &member = visited->members[i];
			if (member.type != ClassNode::Member::FUNCTION) {
				continue;
			}
			const P::FunctionNode *function = static_cast<const P::FunctionNode *>(member.node);
			if (!function->is_abstract) {
				implemented[function->identifier->name] = true;
			} else if (visited == p_class) {
				push_error(vformat(R"*(Class "%s" is not abstract but contains abstract methods. Mark the class as "@abstract" or remove "@abstract" from all methods in this class.)*", class_display_name(p_class)), p_class);
				break;
			} else if (!implemented.has(function->identifier->name)) {
				push_error(vformat(R"*(Class "%s" must implement "%s.%s()" and other inherited abstract methods or be marked as "@abstract".)*", class_display_name(p_class), class_display_name(visited), function->identifier->name), p_class);
				break;
			}
		}
		const DataType &base = visited->base_type;
		if (base.kind == DataType::CLASS) {
			visited = base.class_type;
		} else if (base.kind == DataType::SCRIPT) {
			Ref<VNScriptParserRef> base_ref = parser->get_depended_parser_for(base.get_script_path());
			ERR_BREAK(base_ref.is_null());
			if (base_ref->raise_status(VNScriptParserRef::PARSED) != OK) {
				break;
			}
			visited = base_ref->get_parser()->head;
		} else {
			break;
		}
	}
}

void VNScriptAnalyzer::resolve_pending_lambda_bodies() {
	if (pending_body_resolution_lambdas.is_empty()) {
		return;
	}
	List<P::LambdaNode *> lambdas = pending_body_resolution_lambdas;
	pending_body_resolution_lambdas.clear();
	P::LambdaNode *previous_lambda = current_lambda;
	const bool previous_static = static_context;
	for (P::LambdaNode *lambda : lambdas) {
		current_lambda = lambda;
		static_context = lambda->function->is_static;
		resolve_function_body(lambda->function, true);
		const int capture_count = lambda->captures.size();
		if (capture_count == 0) {
			continue;
		}
		P::FunctionNode *function = lambda->function;
		const int old_count = function->parameters.size();
		function->parameters.resize(old_count + capture_count);
		for (int i = old_count - 1; i >= 0; i--) {
			P::ParameterNode *parameter = function->parameters[i];
			function->parameters.write[i + capture_count] = parameter;
			function->parameters_indices[parameter->identifier->name] = i + capture_count;
		}
		for (int i = 0; i < capture_count; i++) {
			P::IdentifierNode *capture = lambda->captures[i];
			P::ParameterNode *parameter = memnew(P::ParameterNode);
			// The tree owns every node through its list.
			parameter->next = parser->list;
			parser->list = parameter;
			parameter->identifier = capture;
			parameter->usages = capture->usages;
			parameter->set_datatype(capture->get_datatype());
			function->parameters.write[i] = parameter;
			function->parameters_indices[capture->name] = i;
		}
	}
	current_lambda = previous_lambda;
	static_context = previous_static;
}

// -- functions ----------------------------------------------------------------------

void VNScriptAnalyzer::resolve_function_signature(P::FunctionNode *p_function, const P::Node *p_source, bool p_is_lambda) {
	const StringName function_name = p_function->identifier != nullptr ? p_function->identifier->name : StringName();
	if (p_function->get_datatype().kind == DataType::RESOLVING) {
		push_error(vformat(R"*(Could not resolve function "%s": Cyclic reference.)*", function_name), p_source != nullptr ? p_source : p_function);
		return;
	}
	if (p_function->resolved_signature) {
		return;
	}
	p_function->resolved_signature = true;

	P::FunctionNode *previous_function = parser->current_function;
	parser->current_function = p_function;
	const bool previous_static = static_context;
	if (p_is_lambda) {
		p_function->is_static = static_context;
	} else {
		static_context = p_function->is_static;
	}

	MethodInfo info;
	info.name = function_name;
	if (p_function->is_static) {
		info.flags |= METHOD_FLAG_STATIC;
	}
	const DataType previous_type = p_function->get_datatype();
	p_function->set_datatype(resolving_marker());

	p_function->default_arg_values.clear();
	for (P::ParameterNode *parameter : p_function->parameters) {
		resolve_assignable(parameter, "parameter");
		info.arguments.push_back(parameter->get_datatype().to_property_info(parameter->identifier->name));
		if (parameter->initializer != nullptr) {
			p_function->default_arg_values.push_back(parameter->initializer->is_constant ? parameter->initializer->reduced_value : Variant());
		}
	}
	if (p_function->rest_parameter != nullptr) {
		P::ParameterNode *rest = p_function->rest_parameter;
		resolve_assignable(rest, "parameter");
		if (rest->datatype_specifier != nullptr) {
			const DataType rest_type = type_from_metatype(rest->datatype_specifier->get_datatype());
			if (rest_type.kind != DataType::BUILTIN || rest_type.builtin_type != Variant::ARRAY) {
				push_error(vformat(R"*(The rest parameter type must be "Array", but "%s" is specified.)*", rest_type.to_string()), rest->datatype_specifier);
			} else if (rest_type.has_container_element_types() && !rest_type.get_container_element_type(0).is_variant()) {
				push_error(R"*(Typed arrays are currently not supported for the rest parameter.)*", rest->datatype_specifier);
			}
		} else {
			rest->set_datatype(DataType::make_builtin(Variant::ARRAY, DataType::INFERRED));
		}
	}

	static const StringName init_name("_init", true);
	static const StringName static_init_name("_static_init", true);
	if (!p_is_lambda && function_name == init_name) {
		DataType type = parser->current_class->get_datatype();
		type.is_meta_type = false;
		p_function->set_datatype(type);
		if (p_function->return_type != nullptr) {
			const DataType written = resolve_type_specifier(p_function->return_type);
			if (!(written.kind == DataType::BUILTIN && written.builtin_type == Variant::NIL)) {
				push_error(R"*(Constructor cannot have an explicit return type.)*", p_function->return_type);
			}
		}
	} else if (!p_is_lambda && function_name == static_init_name) {
		DataType type = DataType::make_builtin(Variant::NIL, DataType::UNDETECTED);
		p_function->set_datatype(type);
		if (p_function->return_type != nullptr) {
			const DataType written = resolve_type_specifier(p_function->return_type);
			if (!(written.kind == DataType::BUILTIN && written.builtin_type == Variant::NIL)) {
				push_error(R"*(Static constructor cannot have an explicit return type.)*", p_function->return_type);
			}
		}
	} else if (p_function->return_type != nullptr) {
		p_function->set_datatype(type_from_metatype(resolve_type_specifier(p_function->return_type)));
	} else {
		p_function->set_datatype(DataType::make_variant(DataType::INFERRED));
	}

	info.default_arguments = p_function->default_arg_values;
	info.return_val = p_function->get_datatype().to_property_info(String());
	p_function->info = info;
	if (p_function->get_datatype().kind == DataType::RESOLVING) {
		p_function->set_datatype(previous_type);
	}
	parser->current_function = previous_function;
	static_context = previous_static;
}

void VNScriptAnalyzer::resolve_function_body(P::FunctionNode *p_function, bool p_is_lambda) {
	if (p_function->resolved_body) {
		return;
	}
	p_function->resolved_body = true;
	if (p_function->body != nullptr && !p_function->body->statements.is_empty()) {
		if (p_function->is_abstract) {
			push_error(R"*(An abstract function cannot have a body.)*", p_function->body);
			return;
		}
		P::FunctionNode *previous_function = parser->current_function;
		parser->current_function = p_function;
		const bool previous_static = static_context;
		static_context = p_function->is_static;
		resolve_suite(p_function->body);
		const DataType function_type = p_function->get_datatype();
		if (function_type.type_source == DataType::UNDETECTED || function_type.type_source == DataType::INFERRED) {
			if (p_function->body->get_datatype().is_set()) {
				p_function->set_datatype(p_function->body->get_datatype());
			}
		}
		const DataType result = p_function->get_datatype();
		if (result.is_hard_type() && !(result.kind == DataType::BUILTIN && result.builtin_type == Variant::NIL)) {
			static const StringName init_name("_init", true);
			if (!p_function->body->has_return && (p_is_lambda || p_function->identifier == nullptr || p_function->identifier->name != init_name)) {
				push_error(R"*(Not all code paths return a value.)*", p_function);
			}
		}
		parser->current_function = previous_function;
		static_context = previous_static;
		return;
	}
	if (p_is_lambda) {
		push_error(R"*(A lambda function must have a ":" followed by a body.)*", p_function);
	} else if (!p_function->is_abstract) {
		push_error(R"*(A function must either have a ":" followed by a body, or be marked as "@abstract".)*", p_function);
	}
}
