// The language's text services: templates, finding and writing functions,
// re-indenting.

#include "modules/vnscript/register_types.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_language.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

class VNScriptTextServicesTest : public testing::Test {
protected:
	VNScriptLanguage *language = nullptr;
	void SetUp() override {
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
		initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
		language = VNScriptLanguage::get_singleton();
		ASSERT_NE(language, nullptr);
	}
	void TearDown() override {
		uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
};

TEST_F(VNScriptTextServicesTest, DelimitersAndIndent) {
	EXPECT_EQ(language->get_comment_delimiters(), Vector<String>({"#"}));
	EXPECT_EQ(language->get_doc_comment_delimiters(), Vector<String>({"##"}));
	EXPECT_EQ(language->get_string_delimiters(), Vector<String>({"\" \"", "' '", "\"\"\" \"\"\"", "''' '''"}));
	EXPECT_EQ(u8(language->get_indent_text()), "\t");
	EXPECT_TRUE(language->is_using_templates());
	EXPECT_TRUE(language->get_built_in_templates("Node").is_empty());
}

TEST_F(VNScriptTextServicesTest, TemplatesFillTheirPlaceholders) {
	struct Case {
		const char *class_name;
		const char *expected;
	};
	const Case cases[] = {
	    {"my class", "extends Node # MyClass my_class\n\tpass"},
	    {"2d-thing", "extends Node # _2dThing _2d_thing\n\tpass"},
	};
	for (const Case &c : cases) {
		const Ref<Script> script = language->make_template("extends _BASE_ # _CLASS_ _CLASS_SNAKE_CASE_\n_TS_pass", c.class_name, "Node");
		ASSERT_TRUE(script.is_valid());
		EXPECT_EQ(u8(script->get_source_code()), c.expected) << c.class_name;
	}
}

TEST_F(VNScriptTextServicesTest, FindFunctionSeesOnlyTopLevelFunctions) {
	struct Case {
		const char *source;
		const char *name;
		int line;
	};
	const Case cases[] = {
	    {"extends Node\n\nfunc ready():\n\tpass\n", "ready", 3},
	    {"class Inner:\n\tfunc g():\n\t\tpass\n", "g", -1},
	    {"var x = $\"\nfunc f():\n\tpass\n", "f", -1},
	    {"func a():\n\tpass\nfunc b():\n\tpass\n", "b", 3},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(language->find_function(c.name, c.source), c.line) << c.source;
	}
}

TEST_F(VNScriptTextServicesTest, MakeFunctionWritesParameters) {
	PackedStringArray args;
	args.push_back("a");
	args.push_back(" b : int ");
	args.push_back("c:");
	EXPECT_EQ(u8(language->make_function("Ignored", "run", args)), "func run(a, b: int, c) -> void:\n\tpass # Replace with function body.\n");
}

TEST_F(VNScriptTextServicesTest, AutoIndentFollowsTheStackOfWidths) {
	struct Case {
		const char *source;
		int from, to;
		const char *expected;
	};
	const Case cases[] = {
	    {"if a:\n    b\n    c", 0, 2, "if a:\n\tb\n\tc"},
	    // 8 then 4 with no earlier 4: the stack empties and the line gets none.
	    {"x\n        y\n    z", 0, 2, "x\n\ty\nz"},
	    // Comments and blank lines stay exactly as they were.
	    {"a:\n    # note  \n  \n    b   ", 0, 3, "a:\n    # note  \n  \n\tb"},
	    // Lines outside the range keep their text.
	    {"a:\n    b\n    c", 0, 1, "a:\n\tb\n    c"},
	};
	for (const Case &c : cases) {
		String code = c.source;
		language->auto_indent_code(code, c.from, c.to);
		EXPECT_EQ(u8(code), c.expected) << c.source;
	}
}

TEST_F(VNScriptTextServicesTest, ValidateListsFunctionsWithTheirClassPath) {
	List<String> functions;
	List<ScriptLanguage::ScriptError> errors;
	EXPECT_TRUE(language->validate("extends Node\nfunc f():\n\tpass\nclass Inner:\n\tfunc g():\n\t\tpass\n", "res://v.vn", &functions, &errors));
	std::vector<std::string> listed;
	for (const String &name : functions) {
		listed.push_back(u8(name));
	}
	EXPECT_EQ(listed, (std::vector<std::string>{"f:2", "Inner.g:5"}));
	EXPECT_TRUE(errors.is_empty());

	functions.clear();
	EXPECT_FALSE(language->validate("func f():\n\tpass\nvar = 1\n", "res://bad.vn", &functions, &errors));
	EXPECT_TRUE(functions.is_empty()) << "a failed validation lists no functions";
	ASSERT_FALSE(errors.is_empty());
	EXPECT_EQ(u8(errors.front()->get().path), "res://bad.vn");
	EXPECT_EQ(errors.front()->get().line, 3);
}

TEST_F(VNScriptTextServicesTest, PublicConstantsAndScriptCreation) {
	List<ScriptLanguage::NamedValue> constants;
	language->get_public_constants(&constants);
	std::vector<std::string> names;
	for (const ScriptLanguage::NamedValue &constant : constants) {
		names.push_back(u8(constant.name));
	}
	EXPECT_EQ(names, (std::vector<std::string>{"PI", "TAU", "INF", "NAN"}));
	EXPECT_EQ(double(constants.front()->get().value), 3.141592653589793);
	Script *script = language->create_script();
	ASSERT_NE(Object::cast_to<VNScript>(script), nullptr);
	memdelete(script);
	EXPECT_TRUE(language->supports_builtin_mode());
	EXPECT_TRUE(language->supports_documentation());
}
