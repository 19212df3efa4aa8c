#pragma once

// The static analyzer of one script's parse tree. These are its type
// rules: compatibility of static types and the result types of operators,
// on which every check of the analyzer rests.

#include "modules/vnscript/vnscript_parser.h"

class VNScriptAnalyzer {
	VNScriptParser *parser = nullptr;

public:
	typedef VNScriptParserDataType DataType;

	// Whether a value typed p_source may be used where p_target is expected;
	// implicit conversion admits strict conversions between built-in types.
	static bool check_type_compatibility(const DataType &p_target, const DataType &p_source, bool p_allow_implicit_conversion = false);
	// The static result of a Variant operator; r_valid is false for an
	// undefined operation between hard types.
	static DataType operation_result_type(Variant::Operator p_operation, const DataType &p_a, const DataType &p_b, bool &r_valid);
	static DataType operation_result_type(Variant::Operator p_operation, const DataType &p_a, bool &r_valid);

	// Reports, at p_member_node, the first clash of a member's name with a
	// parent class's member, the native base's members, an engine class or
	// a built-in type.
	void check_member_name_conflict(const VNScriptParserClassNode *p_class_node, const StringName &p_member_name, const VNScriptParser::Node *p_member_node);

	VNScriptParser *get_parser() const { return parser; }
	explicit VNScriptAnalyzer(VNScriptParser *p_parser)
	    : parser(p_parser) {}
};
