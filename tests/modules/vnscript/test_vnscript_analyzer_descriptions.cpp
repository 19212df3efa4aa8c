// Static types as the object system sees them: property descriptions of
// members and the class names exported object variables are described by.

#include "tests/modules/vnscript/vnscript_analyzer_test_helpers.h"

using namespace vnscript_analyzer_test;

namespace {

class VNScriptAnalyzerDescriptionsTest : public AnalyzerTest {};

DataType hard(Variant::Type p_type) {
	return DataType::make_builtin(p_type, DataType::ANNOTATED_EXPLICIT);
}

DataType enum_type(bool p_meta) {
	DataType type = VNScriptAnalyzer::make_enum_type(StringName("B"), "A::X", p_meta);
	type.native_type = StringName("A::B");
	return type;
}

TEST_F(VNScriptAnalyzerDescriptionsTest, PropertyDescriptionsOfStaticTypes) {
	DataType array_of_int = hard(Variant::ARRAY);
	array_of_int.set_container_element_type(0, hard(Variant::INT));
	DataType string_to_int = hard(Variant::DICTIONARY);
	string_to_int.set_container_element_type(0, hard(Variant::STRING));
	string_to_int.set_container_element_type(1, hard(Variant::INT));
	DataType string_to_any = hard(Variant::DICTIONARY);
	string_to_any.set_container_element_type(0, hard(Variant::STRING));
	string_to_any.set_container_element_type(1, DataType::make_variant());
	DataType any_to_any = hard(Variant::DICTIONARY);
	any_to_any.set_container_element_type(1, DataType::make_variant());
	DataType native_meta = VNScriptAnalyzer::make_native_meta_type(StringName("RefCounted"));
	struct Case {
		const char *what;
		DataType type;
		Variant::Type variant_type;
		int hint;
		const char *hint_string;
		const char *class_name;
		uint32_t usage;
	};
	const Case cases[] = {
	    {"weak int", DataType::make_builtin(Variant::INT, DataType::INFERRED), Variant::NIL, 0, "", "", PROPERTY_USAGE_NIL_IS_VARIANT},
	    {"hard int", hard(Variant::INT), Variant::INT, 0, "", "", 0},
	    {"Array[int]", array_of_int, Variant::ARRAY, PROPERTY_HINT_ARRAY_TYPE, "int", "", 0},
	    {"untyped Array", hard(Variant::ARRAY), Variant::ARRAY, 0, "", "", 0},
	    {"Dictionary[String, int]", string_to_int, Variant::DICTIONARY, 38, "String;int", "", 0},
	    {"Dictionary[String, Variant]", string_to_any, Variant::DICTIONARY, 38, "String;Variant", "", 0},
	    {"Dictionary[Variant, Variant]", any_to_any, Variant::DICTIONARY, 0, "", "", 0},
	    {"enum value", enum_type(false), Variant::INT, 0, "", "A.B", PROPERTY_USAGE_CLASS_IS_ENUM},
	    {"enum type", enum_type(true), Variant::DICTIONARY, 0, "", "", 0},
	    {"engine class used as a value", native_meta, Variant::OBJECT, 0, "", "VNScriptNativeClass", 0},
	    {"Variant", DataType::make_variant(DataType::ANNOTATED_EXPLICIT), Variant::NIL, 0, "", "", PROPERTY_USAGE_NIL_IS_VARIANT},
	};
	for (const Case &c : cases) {
		const PropertyInfo info = c.type.to_property_info("p");
		EXPECT_EQ(info.name, String("p")) << c.what;
		EXPECT_EQ(info.type, c.variant_type) << c.what;
		EXPECT_EQ(int(info.hint), c.hint) << c.what;
		EXPECT_EQ(u8(info.hint_string), c.hint_string) << c.what;
		EXPECT_EQ(u8(String(info.class_name)), c.class_name) << c.what;
		EXPECT_EQ(info.usage, c.usage) << c.what;
	}
}

TEST_F(VNScriptAnalyzerDescriptionsTest, ClassTypesAreDescribedByTheirGlobalNameOrNativeBase) {
	const char *source = R"(class_name Main
class Inner extends Main:
	pass
class Plain:
	pass
)";
	ASSERT_EQ(analyze(source), OK) << first_error();
	const DataType inner = VNScriptAnalyzer::type_from_metatype(member("Inner")->get_datatype());
	const DataType plain = VNScriptAnalyzer::type_from_metatype(member("Plain")->get_datatype());
	const DataType main_type = VNScriptAnalyzer::type_from_metatype(parser.get_tree()->get_datatype());
	// An inner class goes by its native base; a named main class by its name.
	EXPECT_EQ(inner.to_property_info("x").class_name, StringName("RefCounted"));
	EXPECT_EQ(main_type.to_property_info("x").class_name, StringName("Main"));
	EXPECT_EQ(VNScriptParser::_find_narrowest_native_or_global_class(inner), StringName("Main"));
	EXPECT_EQ(VNScriptParser::_find_narrowest_native_or_global_class(plain), StringName("RefCounted"));
	EXPECT_EQ(VNScriptParser::_find_narrowest_native_or_global_class(parser.get_tree()->get_datatype()), StringName("VNScript"));
	EXPECT_EQ(VNScriptParser::_find_narrowest_native_or_global_class(VNScriptAnalyzer::make_native_meta_type(StringName("RefCounted"))), StringName("Object"));

	ErrorCapture capture;
	EXPECT_EQ(VNScriptParser::_find_narrowest_native_or_global_class(hard(Variant::INT)), StringName());
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: StringName()");
}

} // namespace
