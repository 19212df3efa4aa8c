// The static types the analyzer gives expressions, and the constants it
// folds: one table of initializers with the type and value each must get.

#include "tests/modules/vnscript/vnscript_analyzer_test_helpers.h"

using namespace vnscript_analyzer_test;

namespace {

class VNScriptAnalyzerInferenceTest : public AnalyzerTest {};

TEST_F(VNScriptAnalyzerInferenceTest, ExpressionTypesAndFoldedConstants) {
	struct Case {
		const char *expression;
		const char *type;
		const char *value; // nullptr: not a constant
	};
	const Case cases[] = {
	    {"1 + 2", "int", "3"},
	    {"2.0 * 3", "float", "6.0"},
	    {"7 / 2", "int", "3"},
	    {"-(4)", "int", "-4"},
	    {"1 if true else 2", "int", "1"},
	    {"3 as float", "float", "3.0"},
	    {"null is RefCounted", "bool", "false"},
	    {"3 is int", "bool", "true"},
	    {"Vector2(1, 2)", "Vector2", "(1.0, 2.0)"},
	    {"Vector2i(4, 5)[1]", "int", "5"},
	    {"Vector2.ZERO", "Vector2", "(0.0, 0.0)"},
	    {"Vector2(1, 2).x", "float", "1.0"},
	    {"abs(-3)", "Variant", "3"},
	    {"len([1, 2, 3])", "int", nullptr},
	    {"len(\"abc\")", "int", "3"},
	    {"\"%d apples\" % 3", "String", "3 apples"},
	    {"\"%d apples\" % [hp]", "String", nullptr},
	    {"[1, 2]", "Array", nullptr},
	    {"{\"a\": 1}", "Dictionary", nullptr},
	    {"RefCounted.new()", "RefCounted", nullptr},
	    {"func(): return 1", "Callable", nullptr},
	    {"self", "res://analyzed.vn", nullptr},
	    {"hp * 2", "int", nullptr},
	    {"hp / 2.0", "float", nullptr},
	    {"untyped + 1", "int", nullptr},
	    {"untyped.x", "Variant", nullptr},
	    {"hp == null", "bool", nullptr},
	    {"[hp][0]", "Variant", nullptr},
	    {"typed[0]", "int", nullptr},
	    {"names[\"a\"]", "int", nullptr},
	    {"hp > 1 and untyped", "bool", nullptr},
	};
	std::string source = "var hp: int = 3\nvar untyped = 1\nvar typed: Array[int] = [1]\nvar names: Dictionary[String, int] = {}\n";
	for (size_t i = 0; i < std::size(cases); i++) {
		source += "var v" + std::to_string(i) + " = " + cases[i].expression + "\n";
	}
	ASSERT_EQ(analyze(source.c_str()), OK) << first_error() << parser.get_errors().size();
	for (size_t i = 0; i < std::size(cases); i++) {
		const Case &c = cases[i];
		const std::string name = "v" + std::to_string(i);
		const P::VariableNode *variable = static_cast<const P::VariableNode *>(member(name.c_str()));
		const P::ExpressionNode *initializer = variable->initializer;
		EXPECT_EQ(u8(initializer->get_datatype().to_string()), c.type) << c.expression;
		EXPECT_EQ(initializer->is_constant, c.value != nullptr) << c.expression;
		if (c.value != nullptr && initializer->is_constant) {
			EXPECT_EQ(u8(initializer->reduced_value.stringify()), c.value) << c.expression;
		}
	}
}

TEST_F(VNScriptAnalyzerInferenceTest, DeclaredTypesConvertConstantsAndMarkConversions) {
	const char *source = R"(var f: float = 1
var n: RefCounted = Object.new()
var typed: Array[int] = [1, 2]
const WORDS: Array[String] = ["a"]

func loop(values: Array[String], pairs: Vector2i):
	for text in values:
		pass
	for component in pairs:
		pass
	for i: float in range(3):
		pass
)";
	ASSERT_EQ(analyze(source), OK) << first_error();
	const P::VariableNode *f = static_cast<const P::VariableNode *>(member("f"));
	EXPECT_EQ(f->initializer->reduced_value.get_type(), Variant::FLOAT);
	EXPECT_EQ(u8(f->initializer->get_datatype().to_string()), "float");
	EXPECT_FALSE(f->use_conversion_assign);
	// A narrowing from a hard Object is left to the run-time check.
	EXPECT_TRUE(static_cast<const P::VariableNode *>(member("n"))->use_conversion_assign);
	EXPECT_EQ(u8(static_cast<const P::VariableNode *>(member("typed"))->initializer->get_datatype().to_string()), "Array[int]");
	const P::ConstantNode *words = static_cast<const P::ConstantNode *>(member("WORDS"));
	ASSERT_TRUE(words->initializer->is_constant);
	const Array value = words->initializer->reduced_value;
	EXPECT_TRUE(value.is_read_only());
	EXPECT_EQ(value.get_typed_builtin(), uint32_t(Variant::STRING));

	const P::FunctionNode *loop = static_cast<const P::FunctionNode *>(member("loop"));
	const Vector<P::Node *> &statements = loop->body->statements;
	ASSERT_EQ(statements.size(), 3);
	const P::ForNode *over_strings = static_cast<const P::ForNode *>(statements[0]);
	EXPECT_EQ(u8(over_strings->variable->get_datatype().to_string()), "String");
	EXPECT_TRUE(over_strings->variable->get_datatype().is_hard_type());
	EXPECT_EQ(u8(static_cast<const P::ForNode *>(statements[1])->variable->get_datatype().to_string()), "int");
	const P::ForNode *converted = static_cast<const P::ForNode *>(statements[2]);
	EXPECT_EQ(u8(converted->variable->get_datatype().to_string()), "float");
	EXPECT_TRUE(converted->use_conversion_assign);
}

TEST_F(VNScriptAnalyzerInferenceTest, FunctionsInferTheirReturnTypeAndDefaults) {
	const char *source = R"(func last_wins(x):
	if x:
		return "text"
	return 1

func defaults(a, b = 2, c = a):
	pass

func _init():
	pass
)";
	ASSERT_EQ(analyze(source), OK) << first_error();
	EXPECT_EQ(member_type("last_wins"), "int");
	const P::FunctionNode *defaults = static_cast<const P::FunctionNode *>(member("defaults"));
	// A default that is not constant keeps its position with a null.
	ASSERT_EQ(defaults->default_arg_values.size(), 2);
	EXPECT_EQ(defaults->default_arg_values[0], Variant(2));
	EXPECT_EQ(defaults->default_arg_values[1], Variant());
	EXPECT_EQ(defaults->info.arguments.size(), 3);
	EXPECT_EQ(member_type("_init"), "res://analyzed.vn");
}

TEST_F(VNScriptAnalyzerInferenceTest, InlineAccessorsTakeThePropertyType) {
	ASSERT_EQ(analyze("var p: int:\n\tget:\n\t\treturn 1\n\tset(value):\n\t\tprint(value)\n"), OK) << first_error();
	const P::VariableNode *p = static_cast<const P::VariableNode *>(member("p"));
	ASSERT_EQ(p->property, P::VariableNode::PROP_INLINE);
	EXPECT_EQ(u8(p->getter->get_datatype().to_string()), "int");
	EXPECT_EQ(u8(p->setter->parameters[0]->get_datatype().to_string()), "int");
	EXPECT_TRUE(p->setter->resolved_body);
}

TEST_F(VNScriptAnalyzerInferenceTest, LambdasCaptureLocalsAndMarkSelf) {
	const char *source = R"(var hp = 1

func outer(p):
	var local = 2
	var first = func():
		var second = func():
			return p + local
		return second
	var uses_self = func():
		return hp
	return [first, uses_self]
)";
	ASSERT_EQ(analyze(source), OK) << first_error();
	std::vector<const P::LambdaNode *> lambdas;
	for (const P::Node *node = parser.list; node != nullptr; node = node->next) {
		if (node->type == P::Node::LAMBDA) {
			lambdas.push_back(static_cast<const P::LambdaNode *>(node));
		}
	}
	std::sort(lambdas.begin(), lambdas.end(), [](const P::LambdaNode *a, const P::LambdaNode *b) {
		return a->start_line < b->start_line;
	});
	ASSERT_EQ(lambdas.size(), 3u);
	auto captures = [](const P::LambdaNode *p_lambda) {
		std::vector<std::string> names;
		for (const P::IdentifierNode *capture : p_lambda->captures) {
			names.push_back(u8(String(capture->name)));
		}
		return names;
	};
	// The inner lambda's captures pass through the outer one.
	EXPECT_EQ(captures(lambdas[0]), (std::vector<std::string>{"p", "local"}));
	EXPECT_EQ(captures(lambdas[1]), (std::vector<std::string>{"p", "local"}));
	EXPECT_TRUE(captures(lambdas[2]).empty());
	EXPECT_FALSE(lambdas[0]->use_self);
	EXPECT_TRUE(lambdas[2]->use_self);
	// Captures become the leading parameters of the lambda's function.
	ASSERT_EQ(lambdas[1]->function->parameters.size(), 2);
	EXPECT_EQ(u8(String(lambdas[1]->function->parameters[0]->identifier->name)), "p");
}

} // namespace
