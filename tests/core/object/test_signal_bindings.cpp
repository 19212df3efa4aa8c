#include "core/object/method_bind.h"

#include "tests/core/variant/test_callable_objects.h"

#include <gtest/gtest.h>

#include <memory>

namespace test_signal_bindings {

using namespace callable_test;

// Vararg methods that leave the call error alone, and one enum parameter.
class VarArgHost : public Object {
	VNCLASS(VarArgHost, Object);

public:
	int seen = -1;
	uint32_t mode = 0;

	Variant count_arguments(const Variant **, int p_argcount, Callable::CallError &) {
		seen = p_argcount;
		return p_argcount;
	}
	void remember(const Variant **, int p_argcount, Callable::CallError &) { seen = p_argcount; }
	void set_mode(Object::ConnectFlags p_mode) { mode = p_mode; }
};

typedef std::unique_ptr<MethodBind, void (*)(MethodBind *)> BindHolder;

BindHolder hold(MethodBind *p_bind) {
	return BindHolder(p_bind, [](MethodBind *p_b) { memdelete(p_b); });
}

BindHolder emit_bind() {
	return hold(MethodBindVarArgTR<Object, Error>::create(&Object::_emit_signal, MethodInfo("emit_signal", PropertyInfo(Variant::STRING_NAME, "signal"))));
}

constexpr uint32_t ENUM_USAGE = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM;
constexpr uint32_t ANY_USAGE = PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT;

TEST(SignalBindingTest, VarArgDescriptionsDeclaredThenByIndex) {
	const BindHolder bind = emit_bind();
	EXPECT_TRUE(bind->takes_vararg());
	EXPECT_TRUE(bind->has_return());
	EXPECT_FALSE(bind->is_const());
	EXPECT_EQ(bind->get_flags() & METHOD_FLAG_VARARG, uint32_t(METHOD_FLAG_VARARG));
	EXPECT_EQ(bind->get_instance_class(), StringName("Object"));
	EXPECT_EQ(bind->get_argument_count(), 1);

	struct Case {
		int index;
		Variant::Type type;
		const char *name;
		uint32_t usage;
		const char *class_name;
	};
	const Case cases[] = {
	    {-1, Variant::INT, "", ENUM_USAGE, "Error"},
	    {0, Variant::STRING_NAME, "signal", PROPERTY_USAGE_DEFAULT, ""},
	    {1, Variant::NIL, "arg_1", ANY_USAGE, ""},
	    {2, Variant::NIL, "arg_2", ANY_USAGE, ""},
	    {12, Variant::NIL, "arg_12", ANY_USAGE, ""},
	};
	for (const Case &c : cases) {
		const PropertyInfo info = bind->argument_info_at(c.index);
		EXPECT_EQ(info.type, c.type) << c.index;
		EXPECT_EQ(info.name, c.name) << c.index;
		EXPECT_EQ(info.usage, c.usage) << c.index;
		EXPECT_EQ(info.class_name, StringName(c.class_name)) << c.index;
		EXPECT_EQ(info.hint, PROPERTY_HINT_NONE) << c.index;
		EXPECT_EQ(bind->argument_type_at(c.index), c.type) << c.index;
	}
	EXPECT_EQ(bind->get_argument_type(-1), Variant::INT);
	EXPECT_EQ(bind->get_argument_type(0), Variant::STRING_NAME);

	// A Variant result is described as any value.
	const BindHolder any = hold(MethodBindVarArgTR<VarArgHost, Variant>::create(&VarArgHost::count_arguments, MethodInfo("count")));
	EXPECT_EQ(any->argument_info_at(-1).usage, ANY_USAGE);
	EXPECT_EQ(any->get_argument_count(), 0);
	EXPECT_EQ(any->get_method_id(), bind->get_method_id() + 1);
}

TEST(SignalBindingTest, VarArgCallPassesEverythingThrough) {
	CallTarget *target = memnew(CallTarget);
	CallTarget *emitter = memnew(CallTarget);
	emitter->add_user_signal(StringName("hit"));
	emitter->connect(StringName("hit"), Callable(target, StringName("record")));

	const BindHolder bind = emit_bind();
	const Variant name = "hit";
	const Variant a = 1;
	const Variant b = "two";
	const Variant *args[] = {&name, &a, &b};
	Callable::CallError ce;
	ce.error = Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL;
	const Variant result = bind->call(emitter, args, 3, ce);
	EXPECT_EQ(result.get_type(), Variant::INT);
	EXPECT_EQ(int(result), int(OK));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(target->calls.size(), 1u);
	EXPECT_EQ(target->calls[0], Array({"record", 1, "two"}));

	// The method alone decides about the call error.
	VarArgHost *host = memnew(VarArgHost);
	const BindHolder count = hold(MethodBindVarArgTR<VarArgHost, Variant>::create(&VarArgHost::count_arguments, MethodInfo("count")));
	const BindHolder remember = hold(MethodBindVarArgT<VarArgHost>::create(&VarArgHost::remember, MethodInfo("remember")));
	EXPECT_FALSE(remember->has_return());
	ce.error = Callable::CallError::CALL_ERROR_METHOD_NOT_CONST;
	EXPECT_EQ(count->call(host, args, 2, ce), Variant(2));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	EXPECT_EQ(remember->call(host, args, 3, ce).get_type(), Variant::NIL);
	EXPECT_EQ(host->seen, 3);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);

	memdelete(host);
	memdelete(emitter);
	memdelete(target);
}

TEST(SignalBindingTest, VarArgRefusesTypedCalls) {
	VarArgHost *host = memnew(VarArgHost);
	const BindHolder bind = hold(MethodBindVarArgTR<VarArgHost, Variant>::create(&VarArgHost::count_arguments, MethodInfo("count")));
	const Variant one = 1;
	const Variant *args[] = {&one};
	const char *messages[] = {"Validated call can't be used with vararg methods. This is a bug.", "ptrcall can't be used with vararg methods. This is a bug."};
	for (int form = 0; form < 2; form++) {
		Variant result = "untouched";
		ErrorCapture capture;
		if (form == 0) {
			bind->validated_call(host, args, &result);
		} else {
			const void *ptr_args[] = {&one};
			bind->ptrcall(host, ptr_args, &result);
		}
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
		EXPECT_EQ(capture.reports[0].message, messages[form]);
		EXPECT_EQ(result, Variant("untouched"));
	}
	EXPECT_EQ(host->seen, -1);
	memdelete(host);
}

TEST(SignalBindingTest, EnumsAreDescribedByTheirClassInfoName) {
	const BindHolder connect = hold(create_method_bind(&Object::connect));
	const PropertyInfo result = connect->argument_info_at(-1);
	EXPECT_EQ(result.type, Variant::INT);
	EXPECT_EQ(result.usage, ENUM_USAGE);
	EXPECT_EQ(result.class_name, StringName("Error"));
	EXPECT_EQ(connect->argument_info_at(2).usage, uint32_t(PROPERTY_USAGE_DEFAULT));

	const BindHolder mode = hold(create_method_bind(&VarArgHost::set_mode));
	const PropertyInfo flags = mode->argument_info_at(0);
	EXPECT_EQ(flags.type, Variant::INT);
	EXPECT_EQ(flags.usage, ENUM_USAGE);
	EXPECT_EQ(flags.class_name, StringName("Object.ConnectFlags"));

	VarArgHost *host = memnew(VarArgHost);
	const Variant value = 6;
	const Variant *args[] = {&value};
	Callable::CallError ce;
	mode->call(host, args, 1, ce);
	EXPECT_EQ(host->mode, 6u);
	memdelete(host);
}

} // namespace test_signal_bindings
