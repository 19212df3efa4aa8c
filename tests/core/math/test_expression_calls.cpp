#include "tests/core/math/test_expression_common.h"

#include "core/variant/variant_call.h"

#include <gtest/gtest.h>

namespace test_expression_calls {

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

class ExpressionCallTest : public VariantTablesTest {
protected:
	void SetUp() override {
		VariantTablesTest::SetUp();
		Variant::_register_variant_methods();
	}
};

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

	builtin_method_info[Variant::VECTOR2].erase(name);
	for (List<StringName>::Element *E = builtin_method_names[Variant::VECTOR2].front(); E; E = E->next()) {
		if (E->get() == name) {
			builtin_method_names[Variant::VECTOR2].erase(E);
			break;
		}
	}
}

} // namespace test_expression_calls
