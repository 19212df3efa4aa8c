#include "tests/core/math/test_bound_methods.h"
#include "tests/core/math/test_expression_common.h"

#include "core/variant/variant_call.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_expression_eval {

struct EvalCase {
	const char *text;
	Vector<String> names;
	Vector<Variant> inputs;
	Variant expected;
};

void PrintTo(const EvalCase &p_case, std::ostream *p_os) {
	*p_os << p_case.text;
}

class ExpressionEvalTest : public ExpressionTest, public testing::WithParamInterface<EvalCase> {};

TEST_P(ExpressionEvalTest, Evaluates) {
	const EvalCase &c = GetParam();
	Expression expr;
	ErrorCapture capture;
	ASSERT_EQ(expr.parse(c.text, c.names), OK) << expression_error(expr);
	const Variant result = expr.execute(array_of(c.inputs));
	EXPECT_FALSE(expr.has_execute_failed()) << expression_error(expr);
	EXPECT_TRUE(expr.get_error_text().is_empty());
	EXPECT_EQ(result.get_type(), c.expected.get_type()) << result.stringify().utf8().get_data();
	EXPECT_EQ(result, c.expected) << result.stringify().utf8().get_data();
	EXPECT_EQ(capture.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Operators, ExpressionEvalTest,
                         testing::Values(
                             EvalCase{"1 + 1", {}, {}, 2},
                             EvalCase{"1 + 2 * 3", {}, {}, 7},
                             EvalCase{"(1 + 2) * 3", {}, {}, 9},
                             EvalCase{"2 ** 3 ** 2", {}, {}, 64},
                             EvalCase{"-2 ** 2", {}, {}, -4},
                             EvalCase{"7 % 3 - 10 / 4", {}, {}, -1},
                             EvalCase{"1.5 * 2", {}, {}, 3.0},
                             EvalCase{"1 << 4 | 0xF0 >> 4", {}, {}, 31},
                             EvalCase{"6 & 3 ^ 1", {}, {}, 3},
                             EvalCase{"~5", {}, {}, -6},
                             EvalCase{"1 & 2 == 2", {}, {}, false},
                             EvalCase{"1 < 2 and 2 < 3", {}, {}, true},
                             EvalCase{"not 1 in [1]", {}, {}, false},
                             EvalCase{"'b' in 'abc'", {}, {}, true},
                             EvalCase{"'a' + \"b\"", {}, {}, "ab"},
                             EvalCase{"PI / 2 < TAU", {}, {}, true},
                             EvalCase{"- - 3", {}, {}, 3}));

INSTANTIATE_TEST_SUITE_P(Operands, ExpressionEvalTest,
                         testing::Values(
                             EvalCase{"x + y", {"x", "y"}, {2, 3}, 5},
                             EvalCase{"$0 * 2", {}, {4}, 8},
                             EvalCase{"$1", {"a"}, {1, "two"}, "two"},
                             // The first equal name wins.
                             EvalCase{"x", {"x", "x"}, {1, 2}, 1},
                             EvalCase{"null", {}, {}, Variant()},
                             EvalCase{"[1, 'a', [x]]", {"x"}, {2.5}, array_of({1, "a", array_of({2.5})})},
                             EvalCase{"[]", {}, {}, Array()},
                             EvalCase{"sin(0)", {}, {}, 0.0},
                             EvalCase{"abs(-5) + abs(-1.5)", {}, {}, 6.5},
                             EvalCase{"max(1, 2.5, x)", {"x"}, {2}, 2.5},
                             EvalCase{"str(1, 'a', null)", {}, {}, "1a<null>"},
                             EvalCase{"pow(2, 10)", {}, {}, 1024.0},
                             EvalCase{"Vector2(1, 2)", {}, {}, Vector2(1, 2)},
                             EvalCase{"Vector2(1, 2).y", {}, {}, 2.0},
                             EvalCase{"Vector3(1, 2, 3)[2]", {}, {}, 3.0},
                             EvalCase{"Color(1, 0.5, 0).g", {}, {}, 0.5},
                             EvalCase{"Vector2i(Vector2(1.5, -2.5))", {}, {}, Vector2i(1, -2)},
                             EvalCase{"Array()", {}, {}, Array()},
                             EvalCase{"v.x + v['y']", {"v"}, {Vector2(3, 4)}, 7.0},
                             EvalCase{"[1, 2][1]", {}, {}, 2},
                             EvalCase{"[[1, 2], [3]][0][1]", {}, {}, 2},
                             EvalCase{"'abc'[1]", {}, {}, "b"},
                             EvalCase{"{'a': 3}.a + {'a': 4}['a']", {}, {}, 7},
                             EvalCase{"{1: 'one'}[1]", {}, {}, "one"}));

class ExpressionExecuteTest : public ExpressionTest {};

TEST_F(ExpressionExecuteTest, LaterEqualDictionaryKeysOverwriteInPlace) {
	Expression expr;
	ASSERT_EQ(expr.parse("{1: 'a', 'k': x, 1: 'b'}", {"x"}), OK);
	const Variant result = expr.execute(array_of({7}));
	ASSERT_EQ(result.get_type(), Variant::DICTIONARY);
	const Dictionary d = result;
	ASSERT_EQ(d.size(), 2);
	EXPECT_EQ(String(d[1]), "b");
	EXPECT_EQ(int(d["k"]), 7);
	// The key keeps the position of its first insertion.
	EXPECT_EQ(int(d.keys()[0]), 1);
}

struct FailureCase {
	const char *text;
	Vector<String> names;
	Vector<Variant> inputs;
	const char *error;
};

void PrintTo(const FailureCase &p_case, std::ostream *p_os) {
	*p_os << p_case.text;
}

class ExpressionEvalFailureTest : public ExpressionTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(ExpressionEvalFailureTest, FailsWithTheInnermostText) {
	const FailureCase &c = GetParam();
	Expression expr;
	ASSERT_EQ(expr.parse(c.text, c.names), OK) << expression_error(expr);

	ErrorCapture capture;
	const Variant result = expr.execute(array_of(c.inputs));
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_TRUE(expr.has_execute_failed());
	EXPECT_EQ(expression_error(expr), c.error);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "execute");
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_show_error\" is true. Returning: Variant()");
	EXPECT_EQ(capture.reports[0].message, c.error);
}

INSTANTIATE_TEST_SUITE_P(Evaluation, ExpressionEvalFailureTest,
                         testing::Values(
                             FailureCase{"x + y", {"x", "y"}, {2}, "Invalid input 1 (not passed) in expression"},
                             FailureCase{"$3", {}, {}, "Invalid input 3 (not passed) in expression"},
                             FailureCase{"$2147483648", {}, {1}, "Invalid input -2147483648 (not passed) in expression"},
                             FailureCase{"self", {}, {}, "self can't be used because instance is null (not passed)"},
                             FailureCase{"foo", {}, {}, "self can't be used because instance is null (not passed)"},
                             FailureCase{"1 + 'a'", {}, {}, "Invalid operands to operator +, int and String."},
                             FailureCase{"-'a'", {}, {}, "Invalid operands to operator unary-, String and Nil."},
                             FailureCase{"not [1] < 2", {}, {}, "Invalid operands to operator <, Array and int."},
                             // "and" evaluates both sides.
                             FailureCase{"false and $5", {}, {}, "Invalid input 5 (not passed) in expression"},
                             FailureCase{"true or $5", {}, {}, "Invalid input 5 (not passed) in expression"},
                             // Left to right: the first failing child names the failure.
                             FailureCase{"$4 + (1 + 'a')", {}, {}, "Invalid input 4 (not passed) in expression"},
                             FailureCase{"[1, [2, $4]]", {}, {}, "Invalid input 4 (not passed) in expression"},
                             FailureCase{"{1: 2, $4: 3}", {}, {}, "Invalid input 4 (not passed) in expression"},
                             FailureCase{"{1: -'a'}", {}, {}, "Invalid operands to operator unary-, String and Nil."},
                             FailureCase{"max(1)", {}, {}, "Builtin call failed: 'max': Method expected 2 argument(s), but called with 1"},
                             FailureCase{"abs('a')", {}, {}, "Builtin call failed: 'abs': Cannot convert argument 1 from String to Nil"},
                             FailureCase{"sin($1)", {}, {}, "Invalid input 1 (not passed) in expression"},
                             FailureCase{"Vector2(1, 2, 3)", {}, {}, "Invalid arguments to construct 'Vector2'"},
                             FailureCase{"Vector2('a', 1)", {}, {}, "Invalid arguments to construct 'Vector2'"},
                             FailureCase{"Vector2($7)", {}, {}, "Invalid input 7 (not passed) in expression"},
                             FailureCase{"[1][5]", {}, {}, "Invalid index of type int for base type Array"},
                             FailureCase{"[1]['a']", {}, {}, "Invalid index of type String for base type Array"},
                             FailureCase{"{}[1]", {}, {}, "Invalid index of type int for base type Dictionary"},
                             FailureCase{"(5)[$4]", {}, {}, "Invalid input 4 (not passed) in expression"},
                             FailureCase{"Vector2().w", {}, {}, "Invalid named index 'w' for base type Vector2"},
                             FailureCase{"(5).x", {}, {}, "Invalid named index 'x' for base type int"},
                             FailureCase{"{}.key", {}, {}, "Invalid named index 'key' for base type Dictionary"}));

TEST_F(ExpressionExecuteTest, ANeverParsedExpressionRefuses) {
	Expression expr;
	ErrorCapture capture;
	EXPECT_EQ(expr.execute().get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "execute");
	EXPECT_EQ(capture.reports[0].error, "Condition \"error_set\" is true. Returning: Variant()");
	EXPECT_EQ(capture.reports[0].message, "There was previously a parse error: .");
	EXPECT_FALSE(expr.has_execute_failed());
}

TEST_F(ExpressionExecuteTest, AFailedParseRefusesWithItsError) {
	Expression expr;
	ASSERT_EQ(expr.parse("1 +"), ERR_INVALID_PARAMETER);
	ErrorCapture capture;
	EXPECT_EQ(expr.execute().get_type(), Variant::NIL);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "There was previously a parse error: Expected expression..");
	EXPECT_EQ(expression_error(expr), "Expected expression.");
}

TEST_F(ExpressionExecuteTest, QuietFailureReturnsWhatTheFailingStepLeft) {
	Expression expr;
	ASSERT_EQ(expr.parse("$0 / $1"), OK);
	ErrorCapture capture;
	// The operator service leaves its own text in the result.
	const Variant divided = expr.execute(array_of({1, 0}), nullptr, false);
	EXPECT_EQ(capture.count(), 0u);
	EXPECT_TRUE(expr.has_execute_failed());
	EXPECT_EQ(expression_error(expr), "Invalid operands to operator /, int and int.");
	EXPECT_EQ(String(divided), "Division by zero error");

	// A failing child leaves the top result untouched.
	ASSERT_EQ(expr.parse("-($0 / $1)"), OK);
	EXPECT_EQ(expr.execute(array_of({1, 0}), nullptr, false).get_type(), Variant::NIL);
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(ExpressionExecuteTest, FailureFlagFollowsTheLastExecute) {
	Expression expr;
	ASSERT_EQ(expr.parse("$0"), OK);
	expr.execute(Array(), nullptr, false);
	EXPECT_TRUE(expr.has_execute_failed());

	// A new parse does not clear it; the next execute does.
	ASSERT_EQ(expr.parse("x * 2", {"x"}), OK);
	EXPECT_TRUE(expr.has_execute_failed());
	EXPECT_TRUE(expr.get_error_text().is_empty());
	EXPECT_EQ(int(expr.execute(array_of({21}))), 42);
	EXPECT_FALSE(expr.has_execute_failed());
	// A tree is evaluated again with other inputs.
	EXPECT_EQ(int(expr.execute(array_of({5}))), 10);

	// A refused execute leaves the flag alone.
	expr.execute(Array(), nullptr, false);
	ASSERT_TRUE(expr.has_execute_failed());
	ErrorCapture capture;
	ASSERT_EQ(expr.parse("("), ERR_INVALID_PARAMETER);
	expr.execute();
	EXPECT_TRUE(expr.has_execute_failed());
}

TEST_F(ExpressionExecuteTest, SelfIsTheBaseObject) {
	Object base;
	Expression expr;
	ASSERT_EQ(expr.parse("self"), OK);
	const Variant result = expr.execute(Array(), &base);
	EXPECT_FALSE(expr.has_execute_failed());
	ASSERT_EQ(result.get_type(), Variant::OBJECT);
	EXPECT_EQ(result.get_validated_object(), &base);
}

// Answers one property by name.
class PropertyBase : public Object {
	VNCLASS(PropertyBase, Object);

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const override {
		if (p_name == StringName("answer")) {
			r_ret = 42;
			return true;
		}
		return false;
	}
};

TEST_F(ExpressionExecuteTest, BareNamesReadTheBaseObjectsProperties) {
	PropertyBase base;
	Expression expr;
	ASSERT_EQ(expr.parse("answer + self.answer"), OK);
	EXPECT_EQ(int(expr.execute(Array(), &base)), 84);

	ASSERT_EQ(expr.parse("missing"), OK);
	ErrorCapture capture;
	expr.execute(Array(), &base, false);
	EXPECT_TRUE(expr.has_execute_failed());
	EXPECT_EQ(expression_error(expr), "Invalid named index 'missing' for base type Object");
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(ExpressionExecuteTest, TheDeepestAcceptedTreeEvaluates) {
	String text = "1";
	for (int i = 1; i < Expression::MAX_TREE_DEPTH - 1; i++) {
		text += "+1";
	}
	Expression expr;
	ASSERT_EQ(expr.parse(text), OK) << expression_error(expr);
	EXPECT_EQ(int(expr.execute()), Expression::MAX_TREE_DEPTH - 1);
}

// --- Method calls ---

// A base object with a few methods answered by name.
class CallTarget : public Object {
public:
	int touched = 0;
	Expression *owner = nullptr;
	Error reparse_result = OK;

	Variant callp(const StringName &p_method, const Variant **p_args, int p_argcount, Callable::CallError &r_error) override {
		r_error.error = Callable::CallError::CALL_OK;
		const String name = p_method;
		if (name == "twice" && p_argcount == 1) {
			return int64_t(*p_args[0]) * 2;
		}
		if (name == "touch") {
			touched++;
			return true;
		}
		if (name == "reparse") {
			// Parsing again would free the tree being evaluated.
			reparse_result = owner->parse("1");
			return int(reparse_result);
		}
		return Object::callp(p_method, p_args, p_argcount, r_error);
	}
};

class ExpressionCallTest : public ExpressionTest {};

struct CallCase {
	const char *text;
	Variant expected;
};

TEST_F(ExpressionCallTest, CallsReachTheBaseObjectAndBuiltInMethods) {
	const CallCase cases[] = {
	    {"twice(21)", 42},
	    {"self.twice(2) + twice(1)", 6},
	    {"twice(twice(1),)", 4},
	    {"'abc'.length()", 3},
	    {"x.to_upper() + 'a,b'.split(',')[1]", "ABb"},
	    {"'abc'.substr(1)", "bc"}, // a default fills the missing argument
	};
	CallTarget base;
	for (const CallCase &c : cases) {
		Expression expr;
		ASSERT_EQ(expr.parse(c.text, {"x"}), OK) << c.text << ": " << expression_error(expr);
		const Variant result = expr.execute(array_of({"ab"}), &base);
		EXPECT_FALSE(expr.has_execute_failed()) << c.text << ": " << expression_error(expr);
		EXPECT_EQ(result, c.expected) << c.text;
	}
}

TEST_F(ExpressionCallTest, AFailingCallIsNamedWithoutDetail) {
	struct Case {
		const char *text;
		bool with_base;
		const char *error;
	} cases[] = {
	    {"nope()", true, "On call to 'nope':"},
	    {"'abc'.nope()", true, "On call to 'nope':"},
	    {"'abc'.substr()", true, "On call to 'substr':"},
	    {"foo(1)", false, "self can't be used because instance is null (not passed)"},
	    {"twice($3)", true, "Invalid input 3 (not passed) in expression"},
	};
	CallTarget base;
	for (const Case &c : cases) {
		Expression expr;
		ASSERT_EQ(expr.parse(c.text), OK) << c.text;
		ErrorCapture capture;
		const Variant result = expr.execute(Array(), c.with_base ? &base : nullptr, false);
		EXPECT_TRUE(expr.has_execute_failed()) << c.text;
		EXPECT_EQ(expression_error(expr), c.error);
		EXPECT_EQ(capture.count(), 0u);
	}
}

TEST_F(ExpressionCallTest, AndDoesNotShortCircuit) {
	CallTarget base;
	Expression expr;
	ASSERT_EQ(expr.parse("false and touch()"), OK);
	EXPECT_EQ(expr.execute(Array(), &base), Variant(false));
	EXPECT_EQ(base.touched, 1);
	ASSERT_EQ(expr.parse("true or touch() or touch()"), OK);
	EXPECT_EQ(expr.execute(Array(), &base), Variant(true));
	EXPECT_EQ(base.touched, 3);
}

TEST_F(ExpressionCallTest, ParsingDuringExecutionIsRefused) {
	Expression expr;
	CallTarget base;
	base.owner = &expr;
	ASSERT_EQ(expr.parse("[reparse(), twice(4)]"), OK);
	ErrorCapture capture;
	const Variant result = expr.execute(Array(), &base);
	EXPECT_EQ(base.reparse_result, ERR_BUSY);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot parse while the expression is executing.");
	// The tree being walked survived.
	EXPECT_FALSE(expr.has_execute_failed());
	ASSERT_EQ(result.get_type(), Variant::ARRAY);
	EXPECT_EQ(int(Array(result)[1]), 8);
	// Afterwards parsing works again.
	EXPECT_EQ(expr.parse("2"), OK);
	EXPECT_EQ(int(expr.execute()), 2);
}

// A method that changes its receiver, registered on Vector2 for one test.
void scale_in_place(Variant *p_base, const Variant **, int, Variant &r_ret, const Vector<Variant> &, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	*p_base = Vector2(*p_base) * 2;
	r_ret = *p_base;
}

TEST_F(ExpressionCallTest, ConstOnlyRefusesMethodsThatChangeTheirReceiver) {
	const StringName name("expression_test_scale");
	BuiltinMethodInfo info;
	info.call = scale_in_place;
	info.is_const = false;
	info.has_return_type = true;
	info.return_type = Variant::VECTOR2;
	register_builtin_method<BuiltinType<Variant::VECTOR2>>(name, info);

	Expression expr;
	ASSERT_EQ(expr.parse("Vector2(1, 2).expression_test_scale()"), OK);
	expr.execute(Array(), nullptr, false, true);
	EXPECT_TRUE(expr.has_execute_failed());
	EXPECT_EQ(expression_error(expr), "On call to 'expression_test_scale':");
	EXPECT_EQ(expr.execute(Array(), nullptr, false, false), Variant(Vector2(2, 4)));
	EXPECT_FALSE(expr.has_execute_failed());

	// Const methods, indexing and constructors are unaffected.
	ASSERT_EQ(expr.parse("'abc'.length() + Vector2(1, 2)[1] + [5][0]"), OK);
	EXPECT_EQ(expr.execute(Array(), nullptr, false, true), Variant(10.0));

	// Bound methods of the base object: only those marked const run.
	DBBase *object = memnew(DBBase);
	ASSERT_EQ(expr.parse("set_speed(3)"), OK);
	expr.execute(Array(), object, false, true);
	EXPECT_TRUE(expr.has_execute_failed());
	EXPECT_EQ(object->speed, 0);
	ASSERT_EQ(expr.parse("get_speed() + 1"), OK);
	EXPECT_EQ(expr.execute(Array(), object, false, true), Variant(1));
	memdelete(object);

	builtin_method_info[Variant::VECTOR2].erase(name);
	for (List<StringName>::Element *E = builtin_method_names[Variant::VECTOR2].front(); E; E = E->next()) {
		if (E->get() == name) {
			builtin_method_names[Variant::VECTOR2].erase(E);
			break;
		}
	}
}

// --- As scripts see it ---

class ExpressionScriptTest : public ::testing::Test {
protected:
	void SetUp() override { ClassDB::register_class<Expression>(); }
};

TEST_F(ExpressionScriptTest, MethodTableAsBound) {
	test_bound_methods::expect_method_table("Expression", {
		{ "parse", Variant::INT, { Variant::STRING, Variant::PACKED_STRING_ARRAY }, { PackedStringArray() }, false },
		{ "execute", Variant::NIL, { Variant::ARRAY, Variant::OBJECT, Variant::BOOL, Variant::BOOL }, { Array(), Variant(), true, false }, false },
		{ "has_execute_failed", Variant::BOOL, {}, {}, true },
		{ "get_error_text", Variant::STRING, {}, {}, true },
	});
	List<PropertyInfo> properties;
	ClassDB::get_property_list("Expression", &properties, true);
	EXPECT_TRUE(properties.is_empty());
}

TEST_F(ExpressionScriptTest, ParseAndExecuteByName) {
	using test_bound_methods::call_ok;
	Ref<Expression> expr(Object::cast_to<Expression>(ClassDB::instantiate("Expression")));
	ASSERT_TRUE(expr.is_valid());
	Object *object = expr.ptr();

	// Never parsed: refused with a report and null.
	{
		ErrorCapture capture;
		EXPECT_EQ(call_ok(object, "execute", {}), Variant());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].message, "There was previously a parse error: .");
	}

	EXPECT_EQ(call_ok(object, "parse", { "x * 2 + y", PackedStringArray{ "x", "y" } }), Variant(int64_t(OK)));
	EXPECT_EQ(call_ok(object, "execute", { array_of({ 4, 1 }) }), Variant(9));
	EXPECT_EQ(call_ok(object, "has_execute_failed", {}), Variant(false));
	EXPECT_EQ(call_ok(object, "get_error_text", {}), Variant(String()));

	// Missing input, quietly: the failure shows in the two getters only.
	{
		ErrorCapture capture;
		EXPECT_EQ(call_ok(object, "execute", { Array(), Variant(), false }), Variant());
		EXPECT_EQ(capture.count(), 0u);
	}
	EXPECT_EQ(call_ok(object, "has_execute_failed", {}), Variant(true));
	EXPECT_EQ(call_ok(object, "get_error_text", {}), Variant("Invalid input 0 (not passed) in expression"));

	// A base object passed as a Variant is what self names, and its bound
	// methods are reached by name.
	Ref<Expression> base(memnew(Expression));
	EXPECT_EQ(call_ok(object, "parse", { "self" }), Variant(int64_t(OK)));
	EXPECT_EQ(call_ok(object, "execute", { Array(), base.ptr() }), Variant(base.ptr()));
	EXPECT_EQ(call_ok(object, "parse", { "parse('1 +') + get_error_text().length()" }), Variant(int64_t(OK)));
	const Variant parsed = call_ok(object, "execute", { Array(), base.ptr() });
	EXPECT_EQ(call_ok(object, "has_execute_failed", {}), Variant(false));
	EXPECT_EQ(parsed, Variant(int64_t(ERR_INVALID_PARAMETER) + base->get_error_text().length()));
	EXPECT_FALSE(base->get_error_text().is_empty());

	EXPECT_EQ(call_ok(object, "parse", { "(" }), Variant(int64_t(ERR_INVALID_PARAMETER)));
	const test_bound_methods::CallResult missing = test_bound_methods::call_method(object, "parse", {});
	EXPECT_EQ(missing.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
}

} // namespace test_expression_eval
