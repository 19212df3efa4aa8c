#include "core/object/method_bind.h"

#include "tests/core/object/test_class_db_classes.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <vector>

namespace test_method_bind {

// One object of T and the binds of its class.
template <typename T>
class BoundObjectTest : public ::testing::Test {
protected:
	T *object = nullptr;

	void SetUp() override { object = memnew(T); }
	void TearDown() override { memdelete(object); }

	static MethodBind *bind(const char *p_method) {
		MethodBind *method = ClassDB::get_method(T::get_class_static(), p_method);
		EXPECT_NE(method, nullptr) << p_method;
		return method;
	}
};

class MethodBindTest : public BoundObjectTest<DBBase> {
protected:
	Variant call(const char *p_method, const Vector<Variant> &p_args, Callable::CallError &r_error) {
		std::vector<const Variant *> pointers = pointers_to(p_args);
		return bind(p_method)->call(object, pointers.data(), int(pointers.size()), r_error);
	}
};

TEST_F(MethodBindTest, TrailingDefaultsFillMissingArguments) {
	const struct {
		Vector<Variant> args;
		int64_t expected;
	} cases[] = {
		{ { 1 }, 1 + 7 * 1000 + 9 * 1000000 },
		{ { 1, 2 }, 1 + 2 * 1000 + 9 * 1000000 },
		{ { 1, 2, 3 }, 1 + 2 * 1000 + 3 * 1000000 },
		{ { 1, 2, 3, 4 }, 1 + 2 * 1000 + 3 * 1000000 }, // the extra is ignored
		{ { "5", 1.9, true }, 5 + 1 * 1000 + 1 * 1000000 },
	};
	for (const auto &c : cases) {
		Callable::CallError ce;
		ce.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		const Variant result = call("weigh", c.args, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(result.get_type(), Variant::INT);
		EXPECT_EQ(int64_t(result), c.expected) << c.args.size();
	}
}

TEST_F(MethodBindTest, TooFewArgumentsAreRefusedWithoutCalling) {
	Callable::CallError ce;
	object->speed = 3;
	const Variant result = call("set_speed", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
	EXPECT_EQ(result.get_type(), Variant::NIL);
	EXPECT_EQ(object->speed, 3);

	call("weigh", {}, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(ce.expected, 1);
}

TEST_F(MethodBindTest, IntegerArgumentsKeepTheirLowBitsAndFloatsRound) {
	Callable::CallError ce;
	const int64_t big = (int64_t(1) << 32) + 5;
	call("take_widths", { big, -1, big, -1, 0.1 }, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	ASSERT_EQ(object->last_args.size(), 5);
	EXPECT_EQ(int64_t(object->last_args[0]), 5);
	EXPECT_EQ(int64_t(object->last_args[1]), int64_t(UINT32_MAX));
	EXPECT_EQ(int64_t(object->last_args[2]), big);
	EXPECT_EQ(uint64_t(int64_t(object->last_args[3])), UINT64_MAX);
	EXPECT_EQ(double(object->last_args[4]), double(0.1f));
}

TEST_F(MethodBindTest, Vector2ArgumentsTakeTheFirstTwoComponentsOfAnyVector) {
	const struct {
		Variant value;
		Vector2 expected;
	} cases[] = {
		{ Vector2(1.5, 2.5), Vector2(1.5, 2.5) },
		{ Vector2i(3, 4), Vector2(3, 4) },
		{ Vector3(5, 6, 7), Vector2(5, 6) },
		{ Vector3i(8, 9, 10), Vector2(8, 9) },
		{ Vector4(1, 2, 3, 4), Vector2(1, 2) },
		{ Vector4i(5, 6, 7, 8), Vector2(5, 6) },
		{ "1,2", Vector2() },
		{ 7, Vector2() },
	};
	for (const auto &c : cases) {
		Callable::CallError ce;
		object->last_vector = Vector2(-1, -1);
		call("take_vector", { c.value }, ce);
		EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
		EXPECT_EQ(object->last_vector, c.expected) << Variant::get_type_name(c.value.get_type()).utf8().get_data();
	}
}

TEST_F(MethodBindTest, ResultsWidenAndVectorsBecomePackedArrays) {
	Callable::CallError ce;
	const Variant narrow = call("negative_i32", {}, ce);
	EXPECT_EQ(narrow.get_type(), Variant::INT);
	EXPECT_EQ(int64_t(narrow), -5);
	const Variant third = call("third", {}, ce);
	EXPECT_EQ(third.get_type(), Variant::FLOAT);
	EXPECT_EQ(double(third), double(1.0f / 3.0f));

	const struct {
		const char *method;
		Variant::Type type;
	} cases[] = {
		{ "ints", Variant::PACKED_INT64_ARRAY },
		{ "points", Variant::PACKED_VECTOR2_ARRAY },
		{ "points3", Variant::PACKED_VECTOR3_ARRAY },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(call(c.method, {}, ce).get_type(), c.type) << c.method;
		EXPECT_EQ(bind(c.method)->get_argument_type(-1), c.type) << c.method;
	}
	const PackedInt64Array ints = call("ints", {}, ce);
	EXPECT_EQ(ints, (PackedInt64Array{ 1, 2 }));
}

TEST_F(MethodBindTest, ValidatedAndPointerCallsSkipConversion) {
	const Variant a = 1, b = 2, c = 3;
	const Variant *args[] = { &a, &b, &c };
	Variant result = 0;
	bind("weigh")->validated_call(object, args, &result);
	EXPECT_EQ(int64_t(result), 1 + 2000 + 3000000);

	const int64_t x = 4, y = 5, z = 6;
	const void *ptr_args[] = { &x, &y, &z };
	int64_t ptr_result = 0;
	bind("weigh")->ptrcall(object, ptr_args, &ptr_result);
	EXPECT_EQ(ptr_result, 4 + 5000 + 6000000);

	// A static function ignores the object it is given.
	const Variant twenty = 20;
	const Variant *one[] = { &twenty };
	Callable::CallError ce;
	EXPECT_EQ(int64_t(bind("twice")->call(nullptr, one, 1, ce)), 40);
}

TEST_F(MethodBindTest, FlagsTypesAndDescriptionsComeFromTheSignature) {
	const struct {
		const char *method;
		uint32_t flags;
		int argument_count;
		bool returns;
	} cases[] = {
		{ "set_speed", METHOD_FLAGS_DEFAULT, 1, false },
		{ "get_speed", METHOD_FLAGS_DEFAULT | METHOD_FLAG_CONST, 0, true },
		{ "twice", METHOD_FLAGS_DEFAULT | METHOD_FLAG_STATIC, 1, true },
	};
	for (const auto &c : cases) {
		const MethodBind *method = bind(c.method);
		EXPECT_EQ(method->get_flags(), c.flags) << c.method;
		EXPECT_EQ(method->get_argument_count(), c.argument_count) << c.method;
		EXPECT_EQ(method->has_return(), c.returns) << c.method;
		EXPECT_EQ(method->get_instance_class(), StringName("DBBase"));
		EXPECT_EQ(method->get_name(), StringName(c.method));
	}

	const MethodBind *widths = bind("take_widths");
	const Variant::Type expected[] = { Variant::NIL, Variant::INT, Variant::INT, Variant::INT, Variant::INT, Variant::FLOAT };
	for (int i = -1; i < 5; i++) {
		EXPECT_EQ(widths->get_argument_type(i), expected[i + 1]) << i;
		EXPECT_EQ(widths->argument_type_at(i), expected[i + 1]) << i;
	}
	EXPECT_EQ(widths->argument_type_at(5), Variant::NIL);
	EXPECT_EQ(bind("get_speed")->argument_type_at(3), Variant::INT);

	const MethodInfo info = method_info_from_bind(bind("weigh"));
	EXPECT_EQ(info.name, "weigh");
	ASSERT_EQ(info.arguments.size(), 3);
	EXPECT_EQ(info.arguments[0].type, Variant::INT);
	EXPECT_EQ(info.arguments[0].name, "");
	EXPECT_EQ(info.default_arguments, (Vector<Variant>{ 7, 9 }));
	EXPECT_EQ(info.return_val.type, Variant::INT);
	EXPECT_FALSE(bind("weigh")->has_default_arg(0));
	EXPECT_EQ(bind("weigh")->get_default_arg(2), Variant(9));
	EXPECT_EQ(bind("weigh")->get_default_arg(0), Variant());
}

TEST_F(MethodBindTest, ArgumentInfoOutOfRangeIsReported) {
	for (int index : { -1, 1 }) {
		ErrorCapture capture;
		const PropertyInfo info = bind("set_speed")->get_argument_info(index);
		EXPECT_EQ(info.type, Variant::NIL);
		EXPECT_EQ(info.usage, uint32_t(PROPERTY_USAGE_DEFAULT));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].function, "get_argument_info");
		EXPECT_EQ(capture.reports[0].error, "Index p_argument = " + std::to_string(index) + " is out of bounds (get_argument_count() = 1).");
	}
	EXPECT_EQ(bind("get_speed")->get_return_value_info().type, Variant::INT);
}

TEST(MethodInfoTest, CompatibilityHashesOfKnownSignatures) {
	struct Case {
		Variant::Type result;
		bool is_const;
		Vector<Variant::Type> args;
		uint32_t hash;
	};
	const Case cases[] = {
		{ Variant::NIL, false, {}, 0xBFDD6D64 },
		{ Variant::BOOL, true, {}, 0x0232A5E1 },
		{ Variant::BOOL, false, {}, 0x859196D4 },
		{ Variant::STRING, true, {}, 0x0C053DD0 },
		{ Variant::NIL, false, { Variant::BOOL }, 0x9A2976C2 },
	};
	for (const Case &c : cases) {
		MethodInfo info;
		info.name = "_hook";
		info.return_val.type = c.result;
		info.flags = METHOD_FLAG_VIRTUAL | (c.is_const ? METHOD_FLAG_CONST : 0);
		for (Variant::Type type : c.args) {
			info.arguments.push_back(PropertyInfo(type, ""));
		}
		EXPECT_EQ(info.get_compatibility_hash(), c.hash) << std::hex << c.hash;
	}
}

TEST(MethodBindCreationTest, BindsCountUpAndHashBySignatureOnly) {
	MethodBind *first = create_method_bind(&DBBase::get_speed);
	MethodBind *second = create_method_bind(&DBBase::negative_i32);
	MethodBind *other_name = create_method_bind(&DBBase::get_speed);
	MethodBind *not_const = create_method_bind(&DBBase::ints);
	EXPECT_EQ(second->get_method_id(), first->get_method_id() + 1);
	EXPECT_EQ(not_const->get_method_id(), first->get_method_id() + 3);
	other_name->set_name("renamed");
	EXPECT_EQ(first->get_compatibility_hash(), other_name->get_compatibility_hash());
	// An int64 and an int32 result are both ints to scripts.
	EXPECT_EQ(first->get_compatibility_hash(), second->get_compatibility_hash());
	EXPECT_NE(first->get_compatibility_hash(), not_const->get_compatibility_hash());
	for (MethodBind *bind : { first, second, other_name, not_const }) {
		memdelete(bind);
	}
}

using MethodBindKindsTest = BoundObjectTest<DBBindKinds>;

TEST_F(MethodBindKindsTest, EnumResultsSignExtendInEveryCallForm) {
	MethodBind *wide = bind("wide");
	Callable::CallError ce;
	const Variant called = wide->call(object, nullptr, 0, ce);
	Variant validated = int64_t(0);
	wide->validated_call(object, nullptr, &validated);
	int64_t pointer = 0;
	wide->ptrcall(object, nullptr, &pointer);

	const struct {
		const char *form;
		Variant result;
	} cases[] = {
		{ "call", called },
		{ "validated_call", validated },
		{ "ptrcall", pointer },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(c.result.get_type(), Variant::INT) << c.form;
		EXPECT_EQ(int64_t(c.result), -1) << c.form;
	}
}

// A flag set given as a Variant is cut to the enum's 32 bits and held
// sign-extended; the validated and pointer forms carry all 64 bits.
TEST_F(MethodBindKindsTest, FlagSetsKeepTheirWidthPerCallForm) {
	MethodBind *flags = bind("flags");
	Callable::CallError ce;
	const Variant all_bits = int64_t(0x1FFFFFFFFLL);
	const Variant *args[] = { &all_bits };
	EXPECT_EQ(int64_t(flags->call(object, args, 1, ce)), -1);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	Variant validated = int64_t(0);
	flags->validated_call(object, args, &validated);
	EXPECT_EQ(int64_t(validated), 0x1FFFFFFFFLL);
	const int64_t wide = 0x1FFFFFFFFLL;
	const void *ptr_args[] = { &wide };
	int64_t pointer = 0;
	flags->ptrcall(object, ptr_args, &pointer);
	EXPECT_EQ(pointer, 0x1FFFFFFFFLL);
}

// A required object argument is the object only when it is of the class.
TEST_F(MethodBindKindsTest, RequiredObjectsOfAnotherClassArriveAsNull) {
	Ref<RefCounted> counted = Ref<RefCounted>(memnew(RefCounted));
	Object plain;
	Callable::CallError ce;
	const struct {
		const char *method;
		Variant value;
		Object *expected;
	} cases[] = {
		{ "take_required_ref", Variant(counted), counted.ptr() },
		{ "take_required_ref", Variant(&plain), nullptr },
		{ "take_required_ref", Variant(), nullptr },
		{ "take_required_object", Variant(counted), nullptr },
	};
	for (const auto &c : cases) {
		object->last_required = &plain;
		const Variant *args[] = { &c.value };
		bind(c.method)->call(object, args, 1, ce);
		EXPECT_EQ(object->last_required, c.expected) << c.method;
	}
}

TEST_F(MethodBindKindsTest, EnumsAndReferencesAreDescribedByClass) {
	const struct {
		const char *method;
		int index;
		Variant::Type type;
		const char *class_name;
		PropertyHint hint;
		const char *hint_string;
		uint32_t usage;
	} cases[] = {
		{ "mode", -1, Variant::INT, "DBBase.Mode", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM },
		{ "mode", 0, Variant::INT, "DBBase.Mode", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM },
		{ "wide", -1, Variant::INT, "DBBindKinds.Wide", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_ENUM },
		{ "take_required_ref", 0, Variant::OBJECT, "RefCounted", PROPERTY_HINT_RESOURCE_TYPE, "RefCounted", PROPERTY_USAGE_DEFAULT },
		{ "take_required_object", 0, Variant::OBJECT, "DBAbstract", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT },
		{ "flags", 0, Variant::INT, "DBBindKinds.Wide", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD },
		{ "flags", -1, Variant::INT, "DBBindKinds.Wide", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_CLASS_IS_BITFIELD },
		{ "take_ref", 0, Variant::OBJECT, "RefCounted", PROPERTY_HINT_RESOURCE_TYPE, "RefCounted", PROPERTY_USAGE_DEFAULT },
		{ "take_ref", -1, Variant::NIL, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT },
		{ "sum", -1, Variant::INT, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT },
		{ "sum", 1, Variant::INT, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT },
		{ "sum", 5, Variant::NIL, "", PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT | PROPERTY_USAGE_NIL_IS_VARIANT },
	};
	for (const auto &c : cases) {
		const PropertyInfo info = bind(c.method)->argument_info_at(c.index);
		SCOPED_TRACE(std::string(c.method) + " " + std::to_string(c.index));
		EXPECT_EQ(info.type, c.type);
		EXPECT_EQ(info.class_name, StringName(c.class_name));
		EXPECT_EQ(info.hint, c.hint);
		EXPECT_EQ(info.hint_string, c.hint_string);
		EXPECT_EQ(info.usage, c.usage);
	}
	EXPECT_EQ(bind("sum")->argument_info_at(5).name, "arg_5");
	EXPECT_EQ(bind("sum")->argument_info_at(1).name, "second");
}

TEST(EnumInfoNameTest, KeepsTheLastTwoPartsOfTheQualifiedName) {
	const struct {
		const char *qualified;
		const char *info;
	} cases[] = {
		{ "Error", "Error" },
		{ "UndoRedo::MergeMode", "UndoRedo.MergeMode" },
		{ "a::B::C", "B.C" },
		{ "::Error", "Error" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(enum_qualified_name_to_info_name(c.qualified), c.info) << c.qualified;
	}
}

TEST_F(MethodBindKindsTest, VarargBindsPassEveryArgumentThrough) {
	const Variant a = 1, b = 20, c = 300;
	const Variant *args[] = { &a, &b, &c };
	Callable::CallError ce;
	EXPECT_EQ(bind("sum")->call(object, args, 3, ce), Variant(321));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);

	bind("record")->call(object, args, 2, ce);
	EXPECT_EQ(object->last_args, (Vector<Variant>{ 1, 20 }));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);

	const struct {
		const char *method;
		uint32_t flags;
		int argument_count;
		Variant::Type result;
	} cases[] = {
		{ "sum", METHOD_FLAGS_DEFAULT | METHOD_FLAG_VARARG, 2, Variant::INT },
		{ "record", METHOD_FLAGS_DEFAULT | METHOD_FLAG_VARARG, 0, Variant::NIL },
	};
	for (const auto &k : cases) {
		const MethodBind *method = bind(k.method);
		EXPECT_TRUE(method->is_vararg()) << k.method;
		EXPECT_EQ(method->get_flags(), k.flags) << k.method;
		EXPECT_EQ(method->get_argument_count(), k.argument_count) << k.method;
		EXPECT_EQ(method->get_argument_type(-1), k.result) << k.method;
	}
}

TEST_F(MethodBindKindsTest, VarargBindsRefuseTheTypedCallForms) {
	const Variant a = 1;
	const Variant *args[] = { &a };
	{
		ErrorCapture capture;
		Variant result = 7;
		bind("sum")->validated_call(object, args, &result);
		EXPECT_EQ(result, Variant(7));
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].function, "validated_call");
		EXPECT_EQ(capture.reports[0].error, "Method/function failed.");
		EXPECT_EQ(capture.reports[0].message, "Validated call can't be used with vararg methods. This is a bug.");
	}
	{
		ErrorCapture capture;
		int64_t result = 7;
		const int64_t one = 1;
		const void *ptr_args[] = { &one };
		bind("sum")->ptrcall(object, ptr_args, &result);
		EXPECT_EQ(result, 7);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].function, "ptrcall");
		EXPECT_EQ(capture.reports[0].message, "ptrcall can't be used with vararg methods. This is a bug.");
	}
}

TEST_F(MethodBindKindsTest, AVarargNameBoundTwiceKeepsTheFirst) {
	ErrorCapture capture;
	MethodBind *first = bind("sum");
	EXPECT_EQ(ClassDB::bind_vararg_method(METHOD_FLAGS_DEFAULT, "sum", &DBBindKinds::sum), nullptr);
	EXPECT_EQ(bind("sum"), first);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Method already bound: 'DBBindKinds::sum'.");
}

TEST_F(MethodBindKindsTest, ReferenceArgumentsKeepOnlyObjectsOfTheirClass) {
	Ref<RefCounted> counted = Ref<RefCounted>::instantiate();
	Object *plain = memnew(Object);
	const struct {
		const char *name;
		Variant value;
		bool kept;
	} cases[] = {
		{ "counted", Variant(counted), true },
		{ "plain object", Variant(plain), false },
		{ "int", Variant(5), false },
	};
	for (const auto &c : cases) {
		const Variant *args[] = { &c.value };
		Callable::CallError ce;
		object->last_ref = Ref<RefCounted>();
		bind("take_ref")->call(object, args, 1, ce);
		EXPECT_EQ(object->last_ref.is_valid(), c.kept) << c.name;
	}
	object->last_ref = Ref<RefCounted>();
	memdelete(plain);
}

} // namespace test_method_bind
