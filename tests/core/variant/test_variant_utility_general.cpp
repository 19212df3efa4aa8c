#include "tests/core/variant/test_variant_utility.h"

#include "core/io/marshalls.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"

#include <cmath>
#include <limits>

namespace test_variant_utility_general {

const char *const catalogue[] = {
    "sin",
    "cos",
    "tan",
    "sinh",
    "cosh",
    "tanh",
    "asin",
    "acos",
    "atan",
    "atan2",
    "asinh",
    "acosh",
    "atanh",
    "sqrt",
    "fmod",
    "fposmod",
    "posmod",
    "floor",
    "floorf",
    "floori",
    "ceil",
    "ceilf",
    "ceili",
    "round",
    "roundf",
    "roundi",
    "abs",
    "absf",
    "absi",
    "sign",
    "signf",
    "signi",
    "snapped",
    "snappedf",
    "snappedi",
    "pow",
    "log",
    "exp",
    "is_nan",
    "is_inf",
    "is_equal_approx",
    "is_zero_approx",
    "is_finite",
    "ease",
    "step_decimals",
    "lerp",
    "lerpf",
    "cubic_interpolate",
    "cubic_interpolate_angle",
    "cubic_interpolate_in_time",
    "cubic_interpolate_angle_in_time",
    "bezier_interpolate",
    "bezier_derivative",
    "angle_difference",
    "lerp_angle",
    "inverse_lerp",
    "remap",
    "smoothstep",
    "move_toward",
    "rotate_toward",
    "deg_to_rad",
    "rad_to_deg",
    "linear_to_db",
    "db_to_linear",
    "wrap",
    "wrapi",
    "wrapf",
    "max",
    "maxi",
    "maxf",
    "min",
    "mini",
    "minf",
    "clamp",
    "clampi",
    "clampf",
    "nearest_po2",
    "pingpong",
    "randomize",
    "randi",
    "randf",
    "randi_range",
    "randf_range",
    "randfn",
    "seed",
    "rand_from_seed",
    "weakref",
    "typeof",
    "type_convert",
    "str",
    "error_string",
    "type_string",
    "print",
    "print_rich",
    "printerr",
    "printt",
    "prints",
    "printraw",
    "print_verbose",
    "push_error",
    "push_warning",
    "var_to_str",
    "str_to_var",
    "var_to_bytes",
    "bytes_to_var",
    "var_to_bytes_with_objects",
    "bytes_to_var_with_objects",
    "hash",
    "instance_from_id",
    "is_instance_id_valid",
    "is_instance_valid",
    "rid_allocate_id",
    "rid_from_int64",
    "is_same",
};

// An object whose text form counts how often it was asked for.
class Counted : public Object {
	VNCLASS(Counted, Object);

public:
	mutable int conversions = 0;
	String class_to_string() const override {
		conversions++;
		return "counted";
	}
};

// Each read of its stored property returns a longer text, so two encodings
// of it never agree.
class Growing : public Object {
	VNCLASS(Growing, Object);
	mutable String text;

protected:
	static void _bind_methods() {
		ClassDB::bind_method(D_METHOD("set_text", "text"), &Growing::set_text);
		ClassDB::bind_method(D_METHOD("get_text"), &Growing::get_text);
		ClassDB::add_property(get_class_static(), PropertyInfo(Variant::STRING, "text"), "set_text", "get_text");
	}

public:
	void set_text(const String &p_text) { text = p_text; }
	String get_text() const {
		text += "grow";
		return text;
	}
};

class VariantUtilityGeneralTest : public testing::Test {
protected:
	static void SetUpTestSuite() {
		ClassDB::register_class<WeakRef>();
		ClassDB::register_class<EncodedObjectAsID>();
		ClassDB::register_class<Growing>();
	}
};

TEST_F(VariantUtilityGeneralTest, RegistryHoldsTheWholeCatalogue) {
	int varargs = 0;
	for (const char *name : catalogue) {
		EXPECT_TRUE(Variant::has_utility_function(name)) << name;
		varargs += Variant::is_utility_function_vararg(name) ? 1 : 0;
	}
	EXPECT_EQ(std::size(catalogue), 114u);
	EXPECT_EQ(varargs, 12);
	EXPECT_FALSE(Variant::has_utility_function("_typeof"));

	struct Case {
		const char *name;
		int category;
		int argcount;
	} cases[] = {
	    {"sin", CATEGORY_MATH, 1},
	    {"max", CATEGORY_MATH, 2},
	    {"cubic_interpolate_in_time", CATEGORY_MATH, 8},
	    {"randomize", CATEGORY_RANDOM, 0},
	    {"rand_from_seed", CATEGORY_RANDOM, 1},
	    {"str", CATEGORY_GENERAL, 1},
	    {"print", CATEGORY_GENERAL, 1},
	    {"is_same", CATEGORY_GENERAL, 2},
	    {"no_such_function", CATEGORY_MATH, 0},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(Variant::get_utility_function_type(c.name), c.category) << c.name;
		EXPECT_EQ(Variant::get_utility_function_argument_count(c.name), c.argcount) << c.name;
	}
	EXPECT_EQ(Variant::get_utility_function_argument_type("sin", 0), Variant::FLOAT);
	EXPECT_EQ(Variant::get_utility_function_argument_type("sin", 1), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_argument_type("sin", -1), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_argument_type("type_convert", 0), Variant::NIL);
	EXPECT_EQ(Variant::get_utility_function_argument_type("type_convert", 1), Variant::INT);
	EXPECT_EQ(Variant::get_utility_function_return_type("rand_from_seed"), Variant::PACKED_INT64_ARRAY);
	EXPECT_TRUE(Variant::has_utility_function_return_value("max"));
	EXPECT_FALSE(Variant::has_utility_function_return_value("print"));
	EXPECT_EQ(Variant::get_validated_utility_function("no_such_function"), nullptr);
	EXPECT_EQ(Variant::get_ptr_utility_function("no_such_function"), nullptr);
}

TEST_F(VariantUtilityGeneralTest, SignatureHashesDependOnTheSignatureOnly) {
	EXPECT_EQ(Variant::get_utility_function_hash("sin"), 2140049587u);
	EXPECT_EQ(Variant::get_utility_function_hash("cos"), 2140049587u);
	EXPECT_EQ(Variant::get_utility_function_hash("randomize"), 1691721052u);
	EXPECT_EQ(Variant::get_utility_function_hash("print"), 2648703342u);
	EXPECT_EQ(Variant::get_utility_function_hash("max"), 3896050336u);

	ErrorCapture capture;
	EXPECT_EQ(Variant::get_utility_function_hash("no_such_function"), 0u);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"bfi\" is null.");
}

TEST_F(VariantUtilityGeneralTest, FunctionInfoDescribesTheSignature) {
	const MethodInfo atan2 = Variant::get_utility_function_info("atan2");
	EXPECT_EQ(atan2.name, "atan2");
	ASSERT_EQ(atan2.arguments.size(), 2);
	EXPECT_EQ(atan2.arguments[0].name, "y");
	EXPECT_EQ(atan2.arguments[1].name, "x");
	EXPECT_EQ(atan2.arguments[1].type, Variant::FLOAT);
	EXPECT_EQ(atan2.return_val.type, Variant::FLOAT);
	EXPECT_EQ(atan2.return_val.usage, 6u);
	EXPECT_EQ(atan2.flags, 1u);

	const MethodInfo max = Variant::get_utility_function_info("max");
	EXPECT_TRUE(max.arguments.is_empty());
	EXPECT_EQ(max.return_val.usage, 0x20006u);
	EXPECT_EQ(max.flags, 0x11u);

	const MethodInfo print = Variant::get_utility_function_info("print");
	EXPECT_EQ(print.return_val.usage, 6u);
	EXPECT_EQ(print.flags, 0x11u);

	EXPECT_TRUE(Variant::get_utility_function_info("no_such_function").name.is_empty());
}

TEST_F(VariantUtilityGeneralTest, PointerFormsTakeNativeValues) {
	const double x = 0.5;
	const void *sin_args[] = {&x};
	double sin_result = 0;
	Variant::get_ptr_utility_function("sin")(&sin_result, sin_args, 1);
	EXPECT_EQ(sin_result, std::sin(0.5));

	// Variant parameters and results travel as Variants.
	const Variant from = 2, to = 4, weight = 0.5;
	const void *lerp_args[] = {&from, &to, &weight};
	Variant lerp_result;
	Variant::get_ptr_utility_function("lerp")(&lerp_result, lerp_args, 3);
	EXPECT_TRUE(same_result(lerp_result, 3.0));

	const Variant a = 3, b = 2.5;
	const void *max_args[] = {&a, &b};
	Variant max_result;
	Variant::get_ptr_utility_function("max")(&max_result, max_args, 2);
	EXPECT_TRUE(same_result(max_result, 3));
	Variant::get_ptr_utility_function("max")(&max_result, nullptr, 0);
	EXPECT_EQ(max_result.get_type(), Variant::NIL);
	// More arguments than the form keeps on the stack.
	std::vector<Variant> many;
	for (int i = 0; i < 12; i++) {
		many.push_back(i == 7 ? Variant(99.5) : Variant(i));
	}
	std::vector<const void *> many_args;
	for (const Variant &v : many) {
		many_args.push_back(&v);
	}
	Variant::get_ptr_utility_function("min")(&max_result, many_args.data(), int(many_args.size()));
	EXPECT_TRUE(same_result(max_result, 0));
	Variant::get_ptr_utility_function("max")(&max_result, many_args.data(), int(many_args.size()));
	EXPECT_TRUE(same_result(max_result, 99.5));

	// snapped of a float by an int gives an int in every form.
	const Variant value = 2.5, step = 1;
	const void *snap_args[] = {&value, &step};
	Variant snap_result;
	Variant::get_ptr_utility_function("snapped")(&snap_result, snap_args, 2);
	EXPECT_TRUE(same_result(snap_result, 3));

	String text;
	const void *str_args[] = {&a, &b};
	Variant::get_ptr_utility_function("str")(&text, str_args, 2);
	EXPECT_EQ(text, "32.5");

	const double nan = std::nan("");
	const void *nan_args[] = {&nan};
	uint8_t flag = 7;
	Variant::get_ptr_utility_function("is_nan")(&flag, nan_args, 1);
	EXPECT_EQ(flag, 1);

	const int64_t all_bits = -1;
	const void *rid_args[] = {&all_bits};
	uint64_t rid = 0;
	Variant::get_ptr_utility_function("rid_from_int64")(&rid, rid_args, 1);
	EXPECT_EQ(rid, ~uint64_t(0));

	// Type codes are cut to 32 bits: 4294967300 names String.
	const int64_t code = 4294967300LL;
	const void *type_args[] = {&code};
	String name;
	Variant::get_ptr_utility_function("type_string")(&name, type_args, 1);
	EXPECT_EQ(name, "String");
}

TEST_F(VariantUtilityGeneralTest, UnregisteringEmptiesTheTableAndItCanBeFilledAgain) {
	Variant::unregister_utility_functions();
	EXPECT_FALSE(Variant::has_utility_function("sin"));
	const UtilityCallResult gone = call_utility("sin", {1.0});
	EXPECT_EQ(gone.error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
	Variant::register_utility_functions();
	EXPECT_TRUE(same_result(call_utility("sin", {0.0}).ret, 0.0));
}

TEST_F(VariantUtilityGeneralTest, RandomFunctionsFollowTheSeed) {
	const int64_t seeds[] = {0, 1, 12345, -1};
	for (int64_t s : seeds) {
		const PackedInt64Array from_seed = call_utility("rand_from_seed", {s}).ret;
		ASSERT_EQ(from_seed.size(), 2);
		EXPECT_EQ(from_seed[1], s);
		const UtilityCallResult seeded = call_utility("seed", {s});
		EXPECT_EQ(String(seeded.ret), "untouched");
		const int64_t first = call_utility("randi", {}).ret;
		EXPECT_EQ(first, from_seed[0]) << s;
		EXPECT_GE(first, 0);

		// randf is the output over 2^32, rounded once to single precision.
		call_utility("seed", {s});
		const double f = call_utility("randf", {}).ret;
		EXPECT_EQ(f, double(float(double(from_seed[0]) / 4294967296.0)));
	}

	// Equal bounds consume nothing; reversed bounds draw the same.
	call_utility("seed", {7});
	EXPECT_TRUE(same_result(call_utility("randi_range", {5, 5}).ret, 5));
	const int64_t next = call_utility("randi", {}).ret;
	EXPECT_EQ(next, int64_t(PackedInt64Array(call_utility("rand_from_seed", {7}).ret)[0]));
	call_utility("seed", {9});
	const int64_t up = call_utility("randi_range", {1, 10}).ret;
	call_utility("seed", {9});
	EXPECT_EQ(int64_t(call_utility("randi_range", {10, 1}).ret), up);
	EXPECT_GE(up, 1);
	EXPECT_LE(up, 10);
	// The bounds are cut to 32 bits.
	EXPECT_TRUE(same_result(call_utility("randi_range", {0, int64_t(4294967296LL)}).ret, 0));
	EXPECT_TRUE(same_result(call_utility("randfn", {3.0, 0.0}).ret, 3.0));
	EXPECT_TRUE(same_result(call_utility("randf_range", {2.0, 2.0}).ret, 2.0));
}

TEST_F(VariantUtilityGeneralTest, TypeFunctions) {
	expect_utility_cases({
	    {"typeof", {Variant()}, 0},
	    {"typeof", {1.5}, 3},
	    {"typeof", {PackedVector4Array()}, 38},
	    {"type_convert", {String("42ab"), 2}, 42},
	    {"type_convert", {String("42ab"), 3}, 42.0},
	    {"type_convert", {String(), 3}, 0.0},
	    {"type_convert", {Variant(), 4}, String("<null>")},
	    {"type_convert", {0, 1}, false},
	    {"type_convert", {3, 1}, true},
	    {"type_convert", {Vector3i(16777217, 2, 3), 6}, Vector2i(16777217, 2)},
	    {"type_convert", {5, 0}, Variant()},
	    {"error_string", {0}, String("OK")},
	    {"error_string", {48}, String("Printer on fire")},
	    {"error_string", {49}, String("(invalid error code)")},
	    {"error_string", {-1}, String("(invalid error code)")},
	    {"error_string", {Variant()}, String("OK")},
	    {"type_string", {38}, String("PackedVector4Array")},
	    {"type_string", {int64_t(4294967300LL)}, String("String")},
	});
	const Variant no_object = call_utility("type_convert", {7, 24}).ret;
	EXPECT_EQ(no_object.get_type(), Variant::OBJECT);
	EXPECT_EQ(no_object.get_validated_object(), nullptr);

	for (int64_t bad : {39, 40, -1}) {
		ErrorCapture capture;
		EXPECT_TRUE(same_result(call_utility("type_convert", {String("x"), bad}).ret, String("x")));
		ASSERT_EQ(capture.count(), 1u) << bad;
		EXPECT_EQ(capture.reports[0].error, "Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant.");
	}
	ErrorCapture capture;
	EXPECT_TRUE(same_result(call_utility("type_string", {39}).ret, String("<invalid type>")));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Invalid type argument to type_string(), use the TYPE_* constants.");
}

TEST_F(VariantUtilityGeneralTest, WeakrefFollowsTheObjectWithoutHoldingIt) {
	const Ref<WeakRef> empty = call_utility("weakref", {Variant()}).ret;
	ASSERT_TRUE(empty.is_valid());
	EXPECT_EQ(empty->get_ref().get_type(), Variant::NIL);

	Ref<RefCounted> held = Ref<RefCounted>::instantiate();
	const int count = held->get_reference_count();
	const Ref<WeakRef> weak = call_utility("weakref", {Variant(held)}).ret;
	ASSERT_TRUE(weak.is_valid());
	EXPECT_EQ(held->get_reference_count(), count);
	EXPECT_EQ(weak->get_ref().get_validated_object(), held.ptr());
	held = Ref<RefCounted>();
	EXPECT_EQ(weak->get_ref().get_type(), Variant::NIL);

	const UtilityCallResult wrong = call_utility("weakref", {1});
	EXPECT_EQ(wrong.error.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(wrong.error.expected, Variant::OBJECT);
	EXPECT_EQ(wrong.ret.get_type(), Variant::NIL);
}

TEST_F(VariantUtilityGeneralTest, PrintFunctionsJoinTextForms) {
	PrintLineCapture lines;
	call_utility("print", {1, String("a"), Variant()});
	call_utility("prints", {1, 2, 3});
	call_utility("printt", {1, 2, 3});
	call_utility("prints", {1});
	call_utility("print", {});
	// User text is never read as a format.
	call_utility("print", {String("%s %d %n")});
	call_utility("printerr", {String("bad")});
	ASSERT_EQ(lines.lines.size(), 7u);
	EXPECT_EQ(lines.lines[0].text, "1a<null>");
	EXPECT_EQ(lines.lines[1].text, "1 2 3");
	EXPECT_EQ(lines.lines[2].text, "1\t2\t3");
	EXPECT_EQ(lines.lines[3].text, "1");
	EXPECT_EQ(lines.lines[4].text, "");
	EXPECT_EQ(lines.lines[5].text, "%s %d %n");
	EXPECT_FALSE(lines.lines[5].error);
	EXPECT_EQ(lines.lines[6].text, "bad");
	EXPECT_TRUE(lines.lines[6].error);
}

TEST_F(VariantUtilityGeneralTest, PrintVerboseBuildsNothingWhileVerboseIsOff) {
	Counted *counted = memnew(Counted);
	PrintLineCapture lines;
	{
		VerboseOverride quiet(false);
		call_utility("print_verbose", {Variant(counted)});
	}
	EXPECT_EQ(counted->conversions, 0);
	EXPECT_TRUE(lines.lines.empty());
	{
		VerboseOverride loud(true);
		call_utility("print_verbose", {Variant(counted)});
	}
	EXPECT_EQ(counted->conversions, 1);
	ASSERT_EQ(lines.lines.size(), 1u);
	EXPECT_EQ(lines.lines[0].text, "counted");
	memdelete(counted);
}

TEST_F(VariantUtilityGeneralTest, PushErrorAndWarningRaiseReports) {
	ErrorCapture capture;
	call_utility("push_error", {String("%s%d"), 5});
	call_utility("push_warning", {String("careful")});
	const UtilityCallResult none = call_utility("push_error", {});
	EXPECT_EQ(none.error.error, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);
	EXPECT_EQ(none.error.expected, 1);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "%s%d5");
	EXPECT_EQ(capture.reports[0].function, "push_error");
	EXPECT_EQ(capture.reports[0].type, ERR_HANDLER_ERROR);
	EXPECT_EQ(capture.reports[1].function, "push_warning");
	EXPECT_EQ(capture.reports[1].type, ERR_HANDLER_WARNING);
}

TEST_F(VariantUtilityGeneralTest, TextSerialization) {
	expect_utility_cases({
	    {"var_to_str", {-std::numeric_limits<double>::infinity()}, String("inf_neg")},
	    {"var_to_str", {Array({1, String("a")})}, String("[1, \"a\"]")},
	    {"str_to_var", {String()}, Variant()},
	    {"str_to_var", {String("   ")}, Variant()},
	    {"str_to_var", {String("; comment")}, Variant()},
	    {"str_to_var", {String("1 2")}, 1},
	    {"str_to_var", {String("[1, 2")}, Variant()},
	    {"str_to_var", {String("inf_neg")}, -std::numeric_limits<double>::infinity()},
	    {"str_to_var", {42}, 42},
	});
	// Nesting far past the parser's limit fails instead of recursing on.
	String deep;
	for (int i = 0; i < 100000; i++) {
		deep += "[";
	}
	ErrorCapture capture;
	EXPECT_EQ(call_utility("str_to_var", {deep}).ret.get_type(), Variant::NIL);
}

TEST_F(VariantUtilityGeneralTest, ByteSerialization) {
	Dictionary value;
	value["list"] = Array({1, 2.5, String("three")});
	value[4] = PackedVector3Array({Vector3(1, 2, 3)});
	const PackedByteArray bytes = call_utility("var_to_bytes", {value}).ret;
	EXPECT_FALSE(bytes.is_empty());
	EXPECT_TRUE(same_result(call_utility("bytes_to_var", {bytes}).ret, value));

	{
		Array loop;
		loop.push_back(loop);
		ErrorCapture capture;
		const UtilityCallResult r = call_utility("var_to_bytes", {loop});
		EXPECT_TRUE(same_result(r.ret, PackedByteArray()));
		EXPECT_GT(capture.count(), 1000u);
		loop.clear();
	}
	for (const Variant &argument : {Variant(PackedByteArray()), Variant(5), Variant(String("abc"))}) {
		ErrorCapture capture;
		EXPECT_EQ(call_utility("bytes_to_var", {argument}).ret.get_type(), Variant::NIL);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"len < 4\" is true. Returning: ERR_INVALID_DATA");
	}

	// Objects: by id unless asked for in full; full ones only where allowed.
	Ref<WeakRef> object = Ref<WeakRef>::instantiate();
	const PackedByteArray by_id = call_utility("var_to_bytes", {Variant(object)}).ret;
	const Ref<EncodedObjectAsID> id = call_utility("bytes_to_var", {by_id}).ret;
	ASSERT_TRUE(id.is_valid());
	EXPECT_EQ(id->get_object_id(), object->get_instance_id());
	const PackedByteArray full = call_utility("var_to_bytes_with_objects", {Variant(object)}).ret;
	{
		ErrorCapture capture;
		EXPECT_EQ(call_utility("bytes_to_var", {full}).ret.get_type(), Variant::NIL);
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"!p_allow_objects\" is true. Returning: ERR_UNAUTHORIZED");
	}
	const Variant rebuilt = call_utility("bytes_to_var_with_objects", {full}).ret;
	ASSERT_NE(rebuilt.get_validated_object(), nullptr);
	EXPECT_EQ(rebuilt.get_validated_object()->get_class(), "WeakRef");
	EXPECT_NE(rebuilt.get_validated_object(), object.ptr());
}

TEST_F(VariantUtilityGeneralTest, AValueThatGrowsWhileEncodedGivesAnEmptyArray) {
	Growing *growing = memnew(Growing);
	ErrorCapture capture;
	const UtilityCallResult r = call_utility("var_to_bytes_with_objects", {Variant(growing)});
	EXPECT_TRUE(same_result(r.ret, PackedByteArray()));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "The value changed while it was encoded.");
	memdelete(growing);
}

TEST_F(VariantUtilityGeneralTest, HashIsNeverNegative) {
	expect_utility_cases({
	    {"hash", {Variant()}, 0},
	    {"hash", {true}, 1},
	    {"hash", {String()}, 5381},
	    {"hash", {String("abc")}, 193485963},
	});
	for (const Variant &value : {Variant(-1), Variant(String("zzzzzz")), Variant(1e300), Variant(Array({-7}))}) {
		EXPECT_GE(int64_t(call_utility("hash", {value}).ret), 0);
	}
}

TEST_F(VariantUtilityGeneralTest, InstanceLookups) {
	Counted *live = memnew(Counted);
	const int64_t live_id = int64_t(uint64_t(live->get_instance_id()));
	expect_utility_cases({
	    {"is_instance_id_valid", {live_id}, true},
	    {"is_instance_valid", {Variant(live)}, true},
	    {"is_instance_valid", {Variant()}, false},
	    {"is_instance_valid", {5}, false},
	    {"is_instance_valid", {String("x")}, false},
	});
	EXPECT_EQ(call_utility("instance_from_id", {live_id}).ret.get_validated_object(), live);
	const Variant dangling = live;
	memdelete(live);
	EXPECT_TRUE(same_result(call_utility("is_instance_valid", {dangling}).ret, false));
	EXPECT_TRUE(same_result(call_utility("is_instance_id_valid", {live_id}).ret, false));
	for (int64_t dead : {int64_t(0), live_id}) {
		const Variant none = call_utility("instance_from_id", {dead}).ret;
		EXPECT_EQ(none.get_type(), Variant::OBJECT);
		EXPECT_EQ(none.get_validated_object(), nullptr);
	}
	{
		ErrorCapture capture;
		EXPECT_EQ(call_utility("instance_from_id", {-1}).ret.get_validated_object(), nullptr);
		EXPECT_TRUE(same_result(call_utility("is_instance_id_valid", {-1}).ret, false));
		ASSERT_EQ(capture.count(), 2u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"slot >= slot_max\" is true. Returning: nullptr");
	}

	// An object whose last reference is gone but which is not freed yet is
	// never handed out again.
	RefCounted *dying = memnew(RefCounted);
	const int64_t dying_id = int64_t(uint64_t(dying->get_instance_id()));
	ASSERT_TRUE(dying->unreference());
	const Variant revived = call_utility("instance_from_id", {dying_id}).ret;
	EXPECT_EQ(revived.get_type(), Variant::OBJECT);
	EXPECT_EQ(revived.get_validated_object(), nullptr);
	EXPECT_EQ(dying->get_reference_count(), 0);
	memdelete(dying);

	// A counted object comes back holding exactly one more reference.
	Ref<RefCounted> counted = Ref<RefCounted>::instantiate();
	const int before = counted->get_reference_count();
	{
		const Variant found = call_utility("instance_from_id", {int64_t(uint64_t(counted->get_instance_id()))}).ret;
		EXPECT_EQ(found.get_validated_object(), counted.ptr());
		EXPECT_EQ(counted->get_reference_count(), before + 1);
	}
	EXPECT_EQ(counted->get_reference_count(), before);
}

TEST_F(VariantUtilityGeneralTest, RidsAndIdentity) {
	const int64_t first = call_utility("rid_allocate_id", {}).ret;
	const int64_t second = call_utility("rid_allocate_id", {}).ret;
	EXPECT_GE(first, 2);
	EXPECT_GT(second, first);
	EXPECT_TRUE(same_result(call_utility("rid_from_int64", {0}).ret, ::RID()));
	EXPECT_EQ(::RID(call_utility("rid_from_int64", {-1}).ret).get_id(), ~uint64_t(0));

	Array shared({1});
	Counted *object = memnew(Counted);
	const Variant held = object;
	expect_utility_cases({
	    {"is_same", {1, 1}, true},
	    {"is_same", {1, 1.0}, false},
	    {"is_same", {std::nan(""), std::nan("")}, true},
	    {"is_same", {String("a"), String("a")}, true},
	    {"is_same", {Array({1}), Array({1})}, false},
	    {"is_same", {shared, Variant(shared)}, true},
	    {"is_same", {held, Variant(object)}, true},
	    {"is_same", {Variant(), static_cast<Object *>(nullptr)}, false},
	});
	memdelete(object);
	EXPECT_TRUE(same_result(call_utility("is_same", {held, held}).ret, true));
}

} // namespace test_variant_utility_general
