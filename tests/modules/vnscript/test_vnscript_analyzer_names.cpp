// The analyzer's binding of names: every identifier of a script is linked
// to the kind of declaration it names, with its type and constant value.

#include "tests/modules/vnscript/vnscript_analyzer_test_helpers.h"

using namespace vnscript_analyzer_test;

namespace {

class VNScriptAnalyzerNamesTest : public AnalyzerTest {};

TEST_F(VNScriptAnalyzerNamesTest, IdentifiersAreLinkedToTheirDeclarations) {
	const char *source = R"(const LIMIT = 10
signal hit(amount: int)
enum Mode { A, B = 5, C }
var hp: int = 3
static var count := 0

func heal(amount: int) -> int:
	var total := hp + amount
	const STEP = 2
	for i in range(3):
		total += i * STEP
	hit.emit(total)
	count += 1
	var f := helper
	return total + Mode.C + LIMIT

func helper():
	return RefCounted
)";
	ASSERT_EQ(analyze(source), OK) << first_error();
	const std::vector<std::string> expected = {
	    "hp@8 member_variable int",
	    "amount@8 parameter int",
	    "total@11 local int",
	    "i@11 iterator int",
	    "STEP@11 local_constant int = 2",
	    "hit@12 member_signal Signal",
	    "total@12 local int",
	    "count@13 static_variable int",
	    "helper@14 member_function Callable",
	    "total@15 local int",
	    "Mode@15 member_constant res://analyzed.vn.Mode = { \"A\": 0, \"B\": 5, \"C\": 6 }",
	    "LIMIT@15 member_constant int = 10",
	    "RefCounted@18 native_class VNScriptNativeClass",
	};
	// A call's callee names a function and is not reduced as a value.
	EXPECT_EQ(identifiers(), expected);
}

TEST_F(VNScriptAnalyzerNamesTest, MemberTypesAreResolved) {
	const char *source = R"(const NAMES = ["a", "b"]
enum { FIRST, SECOND = 4, THIRD }
var speed := 2.5
var items: Array[int] = [1, 2]
signal moved(to: Vector2, how)

func run(x: int, y := 1.5) -> String:
	return str(x + y)
)";
	ASSERT_EQ(analyze(source), OK) << first_error();
	struct Case {
		const char *member;
		const char *type;
	};
	const Case cases[] = {
	    {"NAMES", "Array"},
	    {"THIRD", "res://analyzed.vn.<anonymous enum>"},
	    {"speed", "float"},
	    {"items", "Array[int]"},
	    {"moved", "Signal"},
	    {"run", "String"},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(member_type(c.member), c.type) << c.member;
	}
	const P::ConstantNode *names = static_cast<const P::ConstantNode *>(member("NAMES"));
	ASSERT_TRUE(names->initializer->is_constant);
	EXPECT_TRUE(Array(names->initializer->reduced_value).is_read_only());
	EXPECT_EQ(parser.get_tree()->get_member(StringName("THIRD")).enum_value.value, 5);
	const P::SignalNode *moved = static_cast<const P::SignalNode *>(member("moved"));
	ASSERT_EQ(moved->method_info.arguments.size(), 2);
	EXPECT_EQ(moved->method_info.arguments[0].type, Variant::VECTOR2);
	EXPECT_TRUE(moved->method_info.arguments[1].usage & PROPERTY_USAGE_NIL_IS_VARIANT);
	const P::FunctionNode *run = static_cast<const P::FunctionNode *>(member("run"));
	ASSERT_EQ(run->default_arg_values.size(), 1);
	EXPECT_EQ(run->default_arg_values[0], Variant(1.5));
	EXPECT_EQ(run->info.return_val.type, Variant::STRING);
}

TEST_F(VNScriptAnalyzerNamesTest, UnknownNamesAreReportedOnce) {
	EXPECT_EQ(analyze("func f():\n\treturn missing + missing\n"), ERR_PARSE_ERROR);
	EXPECT_EQ(errors(), (std::vector<std::string>{"Identifier \"missing\" not declared in the current scope.", "Identifier \"missing\" not declared in the current scope."}));
}

} // namespace
