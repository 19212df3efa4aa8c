// The analyzer's type rules: compatibility of static types and operator
// result types.

#include "core/object/class_db.h"
#include "modules/vnscript/register_types.h"
#include "modules/vnscript/vnscript_analyzer.h"
#include "modules/vnscript/vnscript_parser.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>

namespace {

typedef VNScriptParserDataType DataType;

DataType builtin(Variant::Type p_type, DataType::TypeSource p_source = DataType::ANNOTATED_EXPLICIT) {
	return DataType::make_builtin(p_type, p_source);
}

DataType array_of(const DataType &p_element) {
	DataType type = builtin(Variant::ARRAY);
	type.set_container_element_type(0, p_element);
	return type;
}

DataType dictionary_of(const DataType &p_key, const DataType *p_value) {
	DataType type = builtin(Variant::DICTIONARY);
	type.set_container_element_type(0, p_key);
	if (p_value != nullptr) {
		type.set_container_element_type(1, *p_value);
	}
	return type;
}

DataType native(const char *p_class, bool p_meta = false) {
	DataType type;
	type.kind = DataType::NATIVE;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.builtin_type = Variant::OBJECT;
	type.native_type = p_class;
	type.is_meta_type = p_meta;
	return type;
}

DataType enumeration(const char *p_name, bool p_meta) {
	DataType type;
	type.kind = DataType::ENUM;
	type.type_source = DataType::ANNOTATED_EXPLICIT;
	type.builtin_type = Variant::INT;
	type.native_type = p_name;
	type.is_meta_type = p_meta;
	return type;
}

} // namespace

class VNScriptAnalyzerTypesTest : public testing::Test {
protected:
	void SetUp() override {
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
		initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
	void TearDown() override {
		uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
};

TEST_F(VNScriptAnalyzerTypesTest, CompatibilityOfStaticTypes) {
	const DataType value_int = builtin(Variant::INT);
	const DataType value_float = builtin(Variant::FLOAT);
	const DataType string_type = builtin(Variant::STRING);
	struct Case {
		const char *what;
		DataType target, source;
		bool implicit;
		bool expected;
	};
	const Case cases[] = {
	    {"Array[int] <- Array", array_of(value_int), builtin(Variant::ARRAY), false, true},
	    {"Array <- Array[int]", builtin(Variant::ARRAY), array_of(value_int), false, true},
	    {"Array[int] <- Array[String]", array_of(value_int), array_of(string_type), false, false},
	    {"Array[int] <- Array[inferred String]", array_of(value_int), array_of(builtin(Variant::STRING, DataType::INFERRED)), false, true},
	    {"Dictionary[String, int] <- Dictionary[String, float]", dictionary_of(string_type, &value_int), dictionary_of(string_type, &value_float), false, false},
	    {"Dictionary[String, int] <- Dictionary[String]", dictionary_of(string_type, &value_int), dictionary_of(string_type, nullptr), false, true},
	    {"int <- float", value_int, value_float, false, false},
	    {"int <- float, implicit", value_int, value_float, true, true},
	    {"int <- enum value", value_int, enumeration("E", false), false, true},
	    {"int <- enum type", value_int, enumeration("E", true), false, false},
	    {"enum <- int", enumeration("E", false), value_int, false, true},
	    {"enum <- other enum", enumeration("E", false), enumeration("F", false), false, false},
	    {"Node <- null", native("Node"), builtin(Variant::NIL), false, true},
	    {"Object <- RefCounted", native("Object"), native("RefCounted"), false, true},
	    {"RefCounted <- Object", native("RefCounted"), native("Object"), false, false},
	    {"Node <- int", native("Node"), value_int, false, false},
	    {"Variant <- anything", DataType::make_variant(), value_int, false, true},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(VNScriptAnalyzer::check_type_compatibility(c.target, c.source, c.implicit), c.expected) << c.what;
	}
}

TEST_F(VNScriptAnalyzerTypesTest, UnsetTypesAreAnInternalError) {
	ErrorCapture capture;
	EXPECT_TRUE(VNScriptAnalyzer::check_type_compatibility(DataType(), builtin(Variant::INT)));
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"!p_target.is_set()\" is true. Returning: true");
	EXPECT_EQ(capture.reports[0].message, "Parser bug (please report): Trying to check compatibility of unset target type");
}

TEST_F(VNScriptAnalyzerTypesTest, OperatorResultTypes) {
	const DataType weak_int = builtin(Variant::INT, DataType::INFERRED);
	struct Case {
		const char *what;
		Variant::Operator op;
		DataType a, b;
		bool valid;
		const char *result;
		bool hard;
	};
	const Case cases[] = {
	    {"int and String", Variant::OP_AND, builtin(Variant::INT), builtin(Variant::STRING), true, "bool", true},
	    {"Vector2 + String, hard", Variant::OP_ADD, builtin(Variant::VECTOR2), builtin(Variant::STRING), false, "Variant", false},
	    {"Vector2 + String, one weak", Variant::OP_ADD, builtin(Variant::VECTOR2), builtin(Variant::STRING, DataType::INFERRED), true, "Variant", false},
	    {"Array[int] + Array[int]", Variant::OP_ADD, array_of(builtin(Variant::INT)), array_of(builtin(Variant::INT)), true, "Array[int]", true},
	    {"Array[int] + Array[float]", Variant::OP_ADD, array_of(builtin(Variant::INT)), array_of(builtin(Variant::FLOAT)), true, "Array", true},
	    {"enum value + int", Variant::OP_ADD, enumeration("E", false), builtin(Variant::INT), true, "int", true},
	    {"int + weak int", Variant::OP_ADD, builtin(Variant::INT), weak_int, true, "int", false},
	    {"int / float", Variant::OP_DIVIDE, builtin(Variant::INT), builtin(Variant::FLOAT), true, "float", true},
	};
	for (const Case &c : cases) {
		bool valid = !c.valid;
		const DataType result = VNScriptAnalyzer::operation_result_type(c.op, c.a, c.b, valid);
		EXPECT_EQ(valid, c.valid) << c.what;
		EXPECT_EQ(u8(result.to_string()), c.result) << c.what;
		EXPECT_EQ(result.is_hard_type(), c.hard) << c.what;
	}
	bool valid = false;
	const DataType negated = VNScriptAnalyzer::operation_result_type(Variant::OP_NEGATE, builtin(Variant::INT), valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(u8(negated.to_string()), "int");
}

TEST_F(VNScriptAnalyzerTypesTest, MemberNameConflicts) {
	VNScriptParser base_parser;
	ASSERT_EQ(base_parser.parse("class_name BaseThing\nvar hp\nfunc run():\n\tpass\n", "res://base.vn", false), OK);
	VNScriptParserClassNode *base = base_parser.get_tree();
	base->base_type = native("RefCounted");
	base->base_type.is_meta_type = false;

	VNScriptParser parser;
	ASSERT_EQ(parser.parse("var hp\nfunc run():\n\tpass\nvar script\nvar VNScript\nvar Vector2\nvar fine\n", "res://derived.vn", false), OK);
	VNScriptParserClassNode *derived = parser.get_tree();
	DataType base_class;
	base_class.kind = DataType::CLASS;
	base_class.type_source = DataType::ANNOTATED_EXPLICIT;
	base_class.class_type = base;
	derived->base_type = base_class;

	struct Case {
		const char *member;
		const char *error; // empty: no report
	};
	const Case cases[] = {
	    {"hp", "The member \"hp\" already exists in parent class BaseThing."},
	    {"run", ""},
	    {"script", "Member \"script\" redefined (original in native class 'RefCounted')"},
	    {"VNScript", "The member \"VNScript\" shadows a native class."},
	    {"Vector2", "The member \"Vector2\" cannot have the same name as a builtin type."},
	    {"fine", ""},
	};
	VNScriptAnalyzer analyzer(&parser);
	for (const Case &c : cases) {
		const size_t before = parser.get_errors().size();
		analyzer.check_member_name_conflict(derived, c.member, derived->get_member(c.member).node);
		if (c.error[0] == 0) {
			EXPECT_EQ(parser.get_errors().size(), before) << c.member;
		} else {
			ASSERT_EQ(parser.get_errors().size(), before + 1) << c.member;
			EXPECT_EQ(u8(parser.get_errors().back()->get().message), c.error);
		}
	}
	// A variable named like a parent's function clashes; a function does not.
	const size_t before = parser.get_errors().size();
	analyzer.check_member_name_conflict(derived, "run", derived->get_member("hp").node);
	ASSERT_EQ(parser.get_errors().size(), before + 1);
	EXPECT_EQ(u8(parser.get_errors().back()->get().message), "The member \"run\" already exists in parent class BaseThing.");
}
