#include "core/io/resource.h"
#include "core/variant/variant.h"

#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_call_error {

typedef Callable::CallError CE;

CE make_error(CE::Error p_kind, int p_argument = 0, int p_expected = 0) {
	CE error;
	error.error = p_kind;
	error.argument = p_argument;
	error.expected = p_expected;
	return error;
}

TEST(CallErrorTextTest, EachKindHasItsSentence) {
	const Variant arg_int = 1;
	const Variant arg_text = "x";
	const Variant *args[] = {&arg_int, &arg_text};
	const struct {
		CE error;
		const char *expected;
	} cases[] = {
	    {make_error(CE::CALL_OK), "Call OK"},
	    {make_error(CE::CALL_ERROR_METHOD_NOT_FOUND), "'move': Method not found"},
	    {make_error(CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::STRING), "'move': Cannot convert argument 1 from int to String"},
	    {make_error(CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 1, Variant::VECTOR2), "'move': Cannot convert argument 2 from String to Vector2"},
	    {make_error(CE::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 1), "'move': Method expected 1 argument(s), but called with 2"},
	    {make_error(CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 3), "'move': Method expected 3 argument(s), but called with 2"},
	    {make_error(CE::CALL_ERROR_INSTANCE_IS_NULL), "'move': Instance is null"},
	    {make_error(CE::CALL_ERROR_METHOD_NOT_CONST), "'move': Method not const in const instance"},
	    // past the last kind; the enum holds 0 to 7
	    {make_error(CE::Error(7)), "'move': "},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u8(Variant::get_call_error_text(StringName("move"), args, 2, c.error)), c.expected) << c.error.error;
	}
}

TEST(CallErrorTextTest, ArgumentTypeUnknownWithoutAUsableEntry) {
	const Variant arg = 1;
	const Variant *args[] = {&arg, nullptr};
	const CE error = make_error(CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::FLOAT);
	const char *missing = "'f': Cannot convert argument 1 from [missing argptr, type unknown] to float";
	EXPECT_EQ(u8(Variant::get_call_error_text(StringName("f"), nullptr, 0, error)), missing);
	// An index outside the list or a null entry is never read.
	const CE outside = make_error(CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 5, Variant::FLOAT);
	EXPECT_EQ(u8(Variant::get_call_error_text(StringName("f"), args, 1, outside)), "'f': Cannot convert argument 6 from [missing argptr, type unknown] to float");
	const CE null_entry = make_error(CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 1, Variant::FLOAT);
	EXPECT_EQ(u8(Variant::get_call_error_text(StringName("f"), args, 2, null_entry)), "'f': Cannot convert argument 2 from [missing argptr, type unknown] to float");
	const CE negative = make_error(CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, -1, Variant::FLOAT);
	EXPECT_EQ(u8(Variant::get_call_error_text(StringName("f"), args, 1, negative)), "'f': Cannot convert argument 0 from [missing argptr, type unknown] to float");
}

TEST(CallErrorTextTest, BaseObjectNamesItsClass) {
	TestSprite *sprite = memnew(TestSprite);
	EXPECT_EQ(u8(Variant::get_call_error_text(sprite, StringName("move"), nullptr, 0, make_error(CE::CALL_ERROR_METHOD_NOT_FOUND))), "'TestSprite::move': Method not found");
	EXPECT_EQ(u8(Variant::get_call_error_text(sprite, StringName("move"), nullptr, 0, make_error(CE::CALL_OK))), "Call OK");
	memdelete(sprite);
}

TEST(CallErrorTextTest, ScriptSavedInAResourceFileAddsItsFileName) {
	const struct {
		const char *path;
		const char *expected;
	} cases[] = {
	    {"res://scripts/player.vn", "'TestSprite(player.vn)::move': Instance is null"},
	    {"res://dir\\win.vn", "'TestSprite(win.vn)::move': Instance is null"},
	    {"res://a\\b/c.vn", "'TestSprite(c.vn)::move': Instance is null"},
	    {"res://a/b\\c.vn", "'TestSprite(c.vn)::move': Instance is null"},
	    {"res://plain", "'TestSprite(plain)::move': Instance is null"},
	    // built-in scripts and files outside the project show the class only
	    {"res://level.scn::Script_1", "'TestSprite::move': Instance is null"},
	    {"user://player.vn", "'TestSprite::move': Instance is null"},
	    {"", "'TestSprite::move': Instance is null"},
	};
	TestSprite *sprite = memnew(TestSprite);
	const Ref<TestScript> script = Ref<TestScript>::instantiate();
	sprite->set_script(Variant(script.ptr()));
	for (const auto &c : cases) {
		script->set_path(c.path);
		EXPECT_EQ(u8(Variant::get_call_error_text(sprite, StringName("move"), nullptr, 0, make_error(CE::CALL_ERROR_INSTANCE_IS_NULL))), c.expected) << c.path;
	}
	// A script value that is no resource adds nothing.
	sprite->set_script(Variant(5));
	EXPECT_EQ(u8(Variant::get_call_error_text(sprite, StringName("move"), nullptr, 0, make_error(CE::CALL_ERROR_INSTANCE_IS_NULL))), "'TestSprite::move': Instance is null");
	sprite->set_script(Variant());
	memdelete(sprite);
}

// A custom callable that drops its last p_unbinds arguments and appends
// its bound ones.
class BindingCallable : public CallableCustom {
	Vector<Variant> binds;
	int unbinds = 0;
	ObjectID target;

public:
	uint32_t hash() const override { return 0; }
	String get_as_text() const override { return "BindingCallable"; }
	CompareEqualFunc get_compare_equal_func() const override {
		return [](const CallableCustom *p_a, const CallableCustom *p_b) { return p_a == p_b; };
	}
	CompareLessFunc get_compare_less_func() const override {
		return [](const CallableCustom *p_a, const CallableCustom *p_b) { return p_a < p_b; };
	}
	StringName get_method() const override { return StringName("jump"); }
	ObjectID get_object() const override { return target; }
	void call(const Variant **, int, Variant &, Callable::CallError &r_call_error) const override {
		r_call_error.error = CE::CALL_ERROR_METHOD_NOT_FOUND;
	}
	int get_bound_arguments_count() const override { return binds.size(); }
	void get_bound_arguments(Vector<Variant> &r_arguments) const override { r_arguments = binds; }
	int get_unbound_arguments_count() const override { return unbinds; }

	BindingCallable(const Vector<Variant> &p_binds, int p_unbinds, ObjectID p_target = ObjectID())
	    : binds(p_binds), unbinds(p_unbinds), target(p_target) {}
};

Vector<Variant> values(std::initializer_list<Variant> p_values) {
	Vector<Variant> v;
	for (const Variant &e : p_values) {
		v.push_back(e);
	}
	return v;
}

TEST(CallableErrorTextTest, UnbindingMoreThanPassedIsNamed) {
	const Callable callable(memnew(BindingCallable(Vector<Variant>(), 2)));
	const Variant arg = 1;
	const Variant *args[] = {&arg};
	EXPECT_EQ(u8(Variant::get_callable_error_text(callable, args, 1, make_error(CE::CALL_ERROR_METHOD_NOT_FOUND))), "Callable unbinds 2 arguments, but called with 1");
}

TEST(CallableErrorTextTest, TextSeesTheArgumentsTheTargetReceived) {
	TestNode *node = memnew(TestNode);
	// Drops one caller argument and appends a String: the target gets
	// (int, String) from a call with (int, float).
	const Callable callable(memnew(BindingCallable(values({"bound"}), 1, node->get_instance_id())));
	const Variant a = 1;
	const Variant b = 2.5;
	const Variant *args[] = {&a, &b};
	EXPECT_EQ(u8(Variant::get_callable_error_text(callable, args, 2, make_error(CE::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 1, Variant::INT))),
	          "'TestNode::jump': Cannot convert argument 2 from String to int");
	EXPECT_EQ(u8(Variant::get_callable_error_text(callable, args, 2, make_error(CE::CALL_ERROR_TOO_MANY_ARGUMENTS, 0, 1))),
	          "'TestNode::jump': Method expected 1 argument(s), but called with 2");
	memdelete(node);
	// The freed target is no longer named.
	EXPECT_EQ(u8(Variant::get_callable_error_text(callable, args, 2, make_error(CE::CALL_ERROR_INSTANCE_IS_NULL))), "'jump': Instance is null");
}

TEST(CallableErrorTextTest, StandardCallableNamesObjectAndMethod) {
	TestNode *node = memnew(TestNode);
	const Callable callable(node, StringName("move"));
	EXPECT_EQ(u8(Variant::get_callable_error_text(callable, nullptr, 0, make_error(CE::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 2))),
	          "'TestNode::move': Method expected 2 argument(s), but called with 0");
	memdelete(node);
}

} // namespace test_call_error
