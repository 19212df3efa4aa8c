// The analyzer's reports on broken scripts, as text: one table of scripts
// and the errors each must produce, in order.

#include "tests/modules/vnscript/vnscript_analyzer_test_helpers.h"

using namespace vnscript_analyzer_test;

namespace {

class VNScriptAnalyzerErrorsTest : public AnalyzerTest {};

struct ErrorCase {
	const char *what;
	const char *source;
	std::vector<std::string> errors;
};

void PrintTo(const ErrorCase &p_case, std::ostream *r_out) {
	*r_out << p_case.what;
}

class VNScriptAnalyzerErrorTable : public AnalyzerTest, public testing::WithParamInterface<ErrorCase> {};

TEST_P(VNScriptAnalyzerErrorTable, ReportsTheExpectedErrors) {
	const ErrorCase &c = GetParam();
	const Error err = analyze(c.source);
	EXPECT_EQ(errors(), c.errors);
	EXPECT_EQ(err, c.errors.empty() ? OK : ERR_PARSE_ERROR);
}

const ErrorCase error_cases[] = {
    {"clean script", "var a := 1\nfunc f(x: int) -> int:\n\treturn x + a\n", {}},
    // Class inheritance.
    {"base is a function", "extends f\nfunc f():\n\tpass\n", {"Cannot use function \"f\" in extends chain."}},
    {"unknown base", "extends Missing\n", {"Could not find base class \"Missing\"."}},
    {"nested name on a native base", "extends RefCounted.Inner\n", {"Cannot get nested types for extension from non-VNScript type \"RefCounted\"."}},
    {"inner classes extending each other", "class A extends B:\n\tpass\nclass B extends A:\n\tpass\n", {"Cyclic inheritance."}},
    {"inner class hides a built-in type", "class Vector2:\n\tpass\n", {"Class \"Vector2\" hides a built-in type."}},
    {"inner class hides a native class", "class RefCounted:\n\tpass\n", {"Class \"RefCounted\" hides a native class."}},
    {"constant that is no class as base", "const C = 3\nclass A extends C:\n\tpass\n", {"Constant \"C\" is not a preloaded script or class."}},
    // Members.
    {"enum values", "enum E { A = 1.5, B }\n", {"Enum values must be integers."}},
    {"enum value from a call", "enum E { A = randi(), B }\n", {"Enum values must be constant."}},
    {"enum value used before declared", "enum E { A = B, B }\n", {"Cannot use another enum element before it was declared.", "Enum values must be constant."}},
    {"cyclic member", "var a = b\nvar b = a\n", {"Could not resolve member \"a\": Cyclic reference.", "Could not resolve type for variable \"b\"."}},
    {"getter with parameters", "var p: int:\n\tget = g\nfunc g(x):\n\treturn x\n", {"Function \"g\" cannot be used as getter because of its signature."}},
    {"missing setter", "var p: int:\n\tset = s\n", {"Setter \"s\" not found."}},
    {"abstract method in a concrete class", "func g():\n\tpass\n@abstract func f()\n", {"Class \"analyzed.vn\" is not abstract but contains abstract methods. Mark the class as \"@abstract\" or remove \"@abstract\" from all methods in this class."}},
    // Types.
    {"local variable as a type", "func f():\n\tvar t = 1\n\tvar x: t\n", {"Local variable \"t\" cannot be used as a type."}},
    {"unknown type", "var x: Nope\n", {"Could not find type \"Nope\" in the current scope."}},
    {"typed array arity", "var x: Array[int, int]\n", {"Typed arrays require exactly one collection element type."}},
    {"element types on a class", "var x: RefCounted[int]\n", {"Only arrays and dictionaries can specify collection element types."}},
    {"builtin nested type", "var x: int.Nope\n", {"Name \"Nope\" is not a nested type of \"int\"."}},
    {"Variant nested twice", "var x: Variant.A.B\n", {"Variant only contains enum types, which do not have nested types."}},
    // Declarations.
    {"constant not constant", "var v = 1\nconst C = v\n", {"Assigned value for constant \"C\" isn't a constant expression."}},
    {"inferred from null", "var x := null\n", {"Cannot infer the type of \"x\" variable because the value is \"null\"."}},
    {"wrong constant type", "var x: int = \"text\"\n", {"Cannot assign a value of type \"String\" as \"int\".", "Cannot assign a value of type String to variable \"x\" with specified type int."}},
    {"constant assign", "const C = 1\nfunc f():\n\tC = 2\n", {"Cannot assign a new value to a constant."}},
    {"compound assignment", "func f():\n\tvar i: int = 1\n\ti += \"x\"\n", {"Invalid operands \"int\" and \"String\" for assignment operator."}},
    {"assignment type", "func f():\n\tvar i: int = 1\n\ti = Vector2()\n", {"Cannot assign a value of type \"Vector2\" as \"int\".", "Value of type \"Vector2\" cannot be assigned to a variable of type \"int\"."}},
    // Functions and statements.
    {"void returns a value", "func f() -> void:\n\treturn 1\n", {"A void function cannot return a value."}},
    {"missing return path", "func f(x) -> int:\n\tif x:\n\t\treturn 1\n", {"Not all code paths return a value."}},
    {"return type mismatch", "func f() -> int:\n\treturn Vector2()\n", {"Cannot return a value of type \"Vector2\" as \"int\".", "Cannot return value of type \"Vector2\" because the function return type is \"int\"."}},
    {"constructor return type", "func _init() -> int:\n\tpass\n", {"Constructor cannot have an explicit return type."}},
    {"rest parameter type", "func f(...rest: int):\n\tpass\n", {"The rest parameter type must be \"Array\", but \"int\" is specified."}},
    {"range with five arguments", "func f():\n\tfor i in range(1, 2, 3, 4, 5):\n\t\tpass\n", {"Invalid call for \"range()\" function. Expected at most 3 arguments, 5 given."}},
    {"iterate a bool", "func f():\n\tvar b: bool = true\n\tfor i in b:\n\t\tpass\n", {"Unable to iterate on value of type \"bool\"."}},
    {"assert message", "func f():\n\tassert(true, 1)\n", {"Expected string for assert error message."}},
    // Expressions.
    {"constant division by zero", "const C = 1 / 0\n", {"Division by zero error in operator /."}},
    {"constant operands", "const C = \"a\" - 1\n", {"Invalid operands to operator -, String and int."}},
    {"hard operands", "func f(a: Vector2, b: String):\n\treturn a + b\n", {"Invalid operands \"Vector2\" and \"String\" for \"+\" operator."}},
    {"unary operand", "func f(s: String):\n\treturn -s\n", {"Invalid operand of type \"String\" for unary operator \"unary-\"."}},
    {"invalid cast", "func f(s: String):\n\treturn s as RefCounted\n", {"Invalid cast. Cannot convert from \"String\" to \"RefCounted\"."}},
    {"impossible type test", "func f():\n\treturn 3 is String\n", {"Expression is of type \"int\" so it can't be of type \"String\"."}},
    {"duplicate dictionary key", "func f():\n\treturn {\"a\": 1,\n\t\t&\"a\": 2}\n", {"Key \"a\" was already used in this dictionary (at line 2)."}},
    {"builtin type as a value", "func f():\n\treturn int\n", {"Builtin type cannot be used as a name on its own.", "Identifier \"int\" not declared in the current scope."}},
    {"index a rect with an int", "func f(r: Rect2):\n\treturn r[0]\n", {"Invalid index type \"int\" for a base of type \"Rect2\"."}},
    {"index an int", "func f(i: int):\n\treturn i[0]\n", {"Cannot use subscript operator on a base of type \"int\"."}},
    {"missing member on a builtin", "func f(v: Vector2):\n\treturn v.nope\n", {"Cannot find member \"nope\" in base \"Vector2\".", "Cannot find member \"nope\" in base \"Vector2\"."}},
    {"node shorthand outside a node", "func f():\n\treturn $Child\n", {"Cannot use shorthand \"get_node()\" notation (\"$\") on a class that isn't a node."}},
    {"preload a missing file", "const R = preload(\"missing.png\")\n", {"Preload file \"res://missing.png\" does not exist."}},
    {"preload a number", "const R = preload(1)\n", {"Preloaded path must be a constant string."}},
    {"instance member in a static initializer", "var hp = 1\nstatic var s = hp\n", {"Cannot access non-static variable \"hp\" from a static variable initializer."}},
    {"property of an enum value", "enum E { A }\nfunc f():\n\treturn E.A.B\n", {"Cannot get property from enum value."}},
    {"property of null", "func f():\n\treturn null.x\n", {"Cannot get property \"x\" on a null object.", "Cannot find member \"x\" in base \"null\"."}},
    {"constant as a type", "const C = 3\nvar x: C\n", {"\"C\" is a constant but does not contain a type."}},
    {"local constant declared later", "func f():\n\tvar x: T\n\tconst T = 1\n", {"Local constant \"T\" is not resolved at this point."}},
    {"Variant nested name", "var x: Variant.Nope\n", {"Name \"Nope\" is not a nested type of \"Variant\"."}},
    {"missing nested class type", "class A:\n\tpass\nvar x: A.Missing\n", {"Could not find type \"Missing\" under base \"A\"."}},
    {"typed dictionary arity", "var d: Dictionary[String]\n", {"Typed dictionaries require exactly two collection element types."}},
    {"dictionary literal key", "var d: Dictionary[String, int] = {1: 2}\n", {"Cannot include a value of type \"int\" as \"String\".", "Cannot have a key of type \"int\" in a dictionary of type \"Dictionary[String, int]\"."}},
    {"array literal element", "var a: Array[int] = [\"x\"]\n", {"Cannot include a value of type \"String\" as \"int\".", "Cannot have an element of type \"String\" in an array of type \"Array[int]\"."}},
    {"static constructor return type", "static func _static_init() -> int:\n\tpass\n", {"Static constructor cannot have an explicit return type."}},
    {"abstract function with a body", "@abstract\nclass A:\n\t@abstract func g():\n\t\tpass\n", {"An abstract function cannot have a body."}},
    {"concrete class missing an abstract method", "@abstract\nclass A:\n\t@abstract func g()\nclass B extends A:\n\tpass\n", {"Class \"B\" must implement \"A.g()\" and other inherited abstract methods or be marked as \"@abstract\"."}},
    {"match pattern", "func f(x, a):\n\tmatch x:\n\t\ta[0]:\n\t\t\tpass\n", {"Expression in match pattern must be a constant expression, an identifier, or an attribute access (\"A.B\")."}},
    {"setter argument type", "var p: int:\n\tset = s\nfunc s(v: String):\n\tpass\n", {"Function with argument type \"String\" cannot be used as setter for a property of type \"int\"."}},
    {"getter return type", "var p: int:\n\tget = g\nfunc g() -> String:\n\treturn \"\"\n", {"Function with return type \"String\" cannot be used as getter for a property of type \"int\"."}},
    {"inline accessors", "var p: int:\n\tget:\n\t\treturn 1\n\tset(value):\n\t\tpass\n", {}},
    // Calls.
    {"Object constructor", "func f():\n\treturn Object()\n", {"Invalid constructor \"Object()\", use \"Object.new()\" instead."}},
    {"constructor signature", "func f():\n\treturn Vector2(1, 2, 3)\n", {"No constructor of \"Vector2\" matches the signature \"Vector2(int, int, int)\"."}},
    {"unknown method on self", "func f():\n\tnope()\n", {"Function \"nope()\" not found in base self."}},
    {"too few arguments", "func g(a, b, c = 1):\n\tpass\nfunc f():\n\tg(1)\n", {"Too few arguments for \"g()\" call. Expected at least 2 but received 1."}},
    {"too many arguments", "func g(a):\n\tpass\nfunc f():\n\tg(1, 2)\n", {"Too many arguments for \"g()\" call. Expected at most 1 but received 2."}},
    {"argument type", "func g(a: int):\n\tpass\nfunc f():\n\tg(\"x\")\n", {"Cannot pass a value of type \"String\" as \"int\".", "Invalid argument for \"g()\" function: argument 1 should be \"int\" but is \"String\"."}},
    {"void value used", "func g() -> void:\n\tpass\nfunc f():\n\tvar x = g()\n", {"Cannot get return value of call to \"g()\" because it returns \"void\"."}},
    {"instance member from a static function", "var hp = 1\nstatic func f():\n\treturn hp\n", {"Cannot access non-static variable \"hp\" from the static function \"f()\"."}},
    {"instance call from a static function", "func g():\n\tpass\nstatic func f():\n\tg()\n", {"Cannot call non-static function \"g()\" from the static function \"f()\"."}},
    {"coroutine without await", "func g():\n\tawait g()\nfunc f():\n\tvar x = g()\n", {"Function \"g()\" is a coroutine, so it must be called with \"await\"."}},
    {"callable called as a function", "var c := Callable()\nfunc f():\n\tc()\n", {"Member \"c\" is not a function.", "Name \"c\" is a Callable. You can call it with \"c.call()\" instead."}},
};

INSTANTIATE_TEST_SUITE_P(Scripts, VNScriptAnalyzerErrorTable, testing::ValuesIn(error_cases));

} // namespace
