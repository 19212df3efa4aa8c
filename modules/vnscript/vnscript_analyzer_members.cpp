// The analyzer's checks of class member names.

#include "modules/vnscript/vnscript_analyzer.h"

#include "core/object/class_db.h"
#include "core/string/vformat.h"

void VNScriptAnalyzer::check_member_name_conflict(const VNScriptParserClassNode *p_class_node, const StringName &p_member_name, const VNScriptParser::Node *p_member_node) {
	const DataType *base = &p_class_node->base_type;
	while (base->kind == DataType::CLASS && base->class_type != nullptr) {
		const VNScriptParserClassNode *parent = base->class_type;
		if (parent->has_member(p_member_name)) {
			const int index = parent->members_indices.get(p_member_name);
			// An index past the members would read outside them.
			if (index >= 0 && index < parent->members.size()) {
				const VNScriptParserClassNode::Member::Type type = parent->members[index].type;
				bool clash = false;
				switch (type) {
				case VNScriptParserClassNode::Member::CLASS:
				case VNScriptParserClassNode::Member::CONSTANT:
				case VNScriptParserClassNode::Member::SIGNAL:
				case VNScriptParserClassNode::Member::VARIABLE:
				case VNScriptParserClassNode::Member::ENUM:
				case VNScriptParserClassNode::Member::ENUM_VALUE:
					clash = true;
					break;
				case VNScriptParserClassNode::Member::FUNCTION:
					// Overriding a parent function is allowed.
					clash = p_member_node == nullptr || p_member_node->type != VNScriptParser::Node::FUNCTION;
					break;
				default:
					break;
				}
				if (clash) {
					const String parent_name = parent->identifier != nullptr ? String(parent->identifier->name) : parent->fully_qualified_name;
					parser->push_error(vformat("The member \"%s\" already exists in parent class %s.", p_member_name, parent_name), p_member_node);
					return;
				}
			}
		}
		base = &parent->base_type;
	}
	if (base->kind != DataType::NATIVE || base->native_type == StringName()) {
		return;
	}
	const StringName &native = base->native_type;
	if (ClassDB::has_signal(native, p_member_name) || ClassDB::has_property(native, p_member_name) || ClassDB::has_integer_constant(native, p_member_name) || p_member_name == StringName("script")) {
		parser->push_error(vformat("Member \"%s\" redefined (original in native class '%s')", p_member_name, native), p_member_node);
		return;
	}
	if (ClassDB::class_exists(p_member_name) && ClassDB::is_class_exposed(p_member_name)) {
		parser->push_error(vformat("The member \"%s\" shadows a native class.", p_member_name), p_member_node);
		return;
	}
	if (VNScriptParser::get_builtin_type(p_member_name) < Variant::VARIANT_MAX) {
		parser->push_error(vformat("The member \"%s\" cannot have the same name as a builtin type.", p_member_name), p_member_node);
	}
}
