// The methods shared by the packed array types: their table, the three call
// forms, and what each method does to the array, checked by calls by name.

#include "tests/core/variant/test_variant_call.h"

#include "core/math/color.h"
#include "core/math/vector4.h"
#include "core/variant/array.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace test_variant_call {
namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// A packed array of one element type, with a sample element.
struct PackedKind {
	Variant::Type type;
	Variant::Type element;
	Variant sample;
};

const PackedKind PACKED_KINDS[] = {
    {Variant::PACKED_INT32_ARRAY, Variant::INT, 7},
    {Variant::PACKED_INT64_ARRAY, Variant::INT, 7},
    {Variant::PACKED_FLOAT32_ARRAY, Variant::FLOAT, 0.5},
    {Variant::PACKED_FLOAT64_ARRAY, Variant::FLOAT, 0.5},
    {Variant::PACKED_STRING_ARRAY, Variant::STRING, "x"},
    {Variant::PACKED_VECTOR2_ARRAY, Variant::VECTOR2, Vector2(1, 2)},
    {Variant::PACKED_VECTOR3_ARRAY, Variant::VECTOR3, Vector3(1, 2, 3)},
    {Variant::PACKED_COLOR_ARRAY, Variant::COLOR, Color(1, 0.5f, 0, 1)},
    {Variant::PACKED_VECTOR4_ARRAY, Variant::VECTOR4, Vector4(1, 2, 3, 4)},
};

// A fresh array (a holder of its own) of p_count copies of p_element.
Variant make_packed(Variant::Type p_type, const Variant &p_element, int p_count) {
	Array elements;
	for (int i = 0; i < p_count; i++) {
		elements.push_back(p_element);
	}
	Variant result;
	Callable::CallError error;
	const Variant source = elements;
	const Variant *args[] = {&source};
	Variant::construct(p_type, result, args, 1, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_OK);
	return result;
}

// --- The table ---------------------------------------------------------------

struct PackedRow {
	const char *name;
	std::vector<Variant::Type> args; // ELEMENT and OWN stand for the kind's types
	std::vector<Variant> defaults;
	Variant::Type ret; // NIL: no result
	bool is_const;
};

constexpr Variant::Type ELEMENT = Variant::VARIANT_MAX;
constexpr Variant::Type OWN = Variant::Type(Variant::VARIANT_MAX + 1);

const std::vector<PackedRow> PACKED_ROWS = {
    {"get", {Variant::INT}, {}, ELEMENT, true},
    {"set", {Variant::INT, ELEMENT}, {}, Variant::NIL, false},
    {"size", {}, {}, Variant::INT, true},
    {"is_empty", {}, {}, Variant::BOOL, true},
    {"push_back", {ELEMENT}, {}, Variant::BOOL, false},
    {"append", {ELEMENT}, {}, Variant::BOOL, false},
    {"append_array", {OWN}, {}, Variant::NIL, false},
    {"remove_at", {Variant::INT}, {}, Variant::NIL, false},
    {"insert", {Variant::INT, ELEMENT}, {}, Variant::INT, false},
    {"fill", {ELEMENT}, {}, Variant::NIL, false},
    {"resize", {Variant::INT}, {}, Variant::INT, false},
    {"clear", {}, {}, Variant::NIL, false},
    {"has", {ELEMENT}, {}, Variant::BOOL, true},
    {"reverse", {}, {}, Variant::NIL, false},
    {"slice", {Variant::INT, Variant::INT}, {2147483647}, OWN, true},
    {"to_byte_array", {}, {}, Variant::PACKED_BYTE_ARRAY, true},
    {"sort", {}, {}, Variant::NIL, false},
    {"bsearch", {ELEMENT, Variant::BOOL}, {true}, Variant::INT, true},
    {"duplicate", {}, {}, OWN, true},
    {"find", {ELEMENT, Variant::INT}, {0}, Variant::INT, true},
    {"rfind", {ELEMENT, Variant::INT}, {-1}, Variant::INT, true},
    {"count", {ELEMENT}, {}, Variant::INT, true},
    {"erase", {ELEMENT}, {}, Variant::BOOL, false},
};

Variant::Type resolve(Variant::Type p_type, const PackedKind &p_kind) {
	return p_type == ELEMENT ? p_kind.element : (p_type == OWN ? p_kind.type : p_type);
}

TEST(VariantCallPackedTest, EveryPackedTypeListsTheSharedMethodsInOrder) {
	for (const PackedKind &kind : PACKED_KINDS) {
		const std::string where = Variant::get_type_name(kind.type).utf8().get_data();
		const Variant receiver = make_packed(kind.type, kind.sample, 0);
		List<MethodInfo> list;
		receiver.get_method_list(&list);
		ASSERT_EQ(size_t(list.size()), PACKED_ROWS.size()) << where;
		size_t i = 0;
		for (const MethodInfo &info : list) {
			const PackedRow &row = PACKED_ROWS[i++];
			const std::string at = where + "." + row.name;
			EXPECT_EQ(info.name, String(row.name)) << at;
			EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_NORMAL | (row.is_const ? METHOD_FLAG_CONST : 0))) << at;
			const BuiltinMethodInfo &record = *builtin_method_info[kind.type].getptr(StringName(row.name));
			EXPECT_EQ(record.has_return_type, row.ret != Variant::NIL) << at;
			EXPECT_EQ(record.return_type, resolve(row.ret, kind)) << at;
			ASSERT_EQ(size_t(info.arguments.size()), row.args.size()) << at;
			for (size_t a = 0; a < row.args.size(); a++) {
				EXPECT_EQ(info.arguments[a].type, resolve(row.args[a], kind)) << at << " argument " << a;
			}
			EXPECT_EQ(record.get_argument_type(int(row.args.size())), Variant::NIL) << at;
			EXPECT_EQ(record.get_argument_type(-1), Variant::NIL) << at;
			ASSERT_EQ(size_t(info.default_arguments.size()), row.defaults.size()) << at;
			for (size_t d = 0; d < row.defaults.size(); d++) {
				EXPECT_TRUE(same_value(info.default_arguments[d], row.defaults[d])) << at;
			}
		}
	}
}

// --- The three call forms ---------------------------------------------------------

Variant sample_argument(Variant::Type p_declared, const PackedKind &p_kind) {
	if (p_declared == Variant::INT) {
		return 1;
	}
	if (p_declared == Variant::BOOL) {
		return false;
	}
	if (p_declared == p_kind.type) {
		return make_packed(p_kind.type, p_kind.sample, 2);
	}
	return p_kind.sample;
}

// The general, validated and pointer calls of every method, each on an array
// of its own, give the same result and leave the same array behind.
TEST(VariantCallPackedTest, TheThreeCallFormsAgreeOnEveryMethod) {
	for (const PackedKind &kind : PACKED_KINDS) {
		for (const StringName &name : builtin_method_names[kind.type]) {
			const BuiltinMethodInfo &method = *builtin_method_info[kind.type].getptr(name);
			const std::string where = std::string(Variant::get_type_name(kind.type).utf8().get_data()) + "." + String(name).utf8().get_data();
			std::vector<Variant> args;
			for (int i = 0; i < method.argument_count; i++) {
				args.push_back(sample_argument(method.get_argument_type(i), kind));
			}
			std::vector<const Variant *> arg_pointers = pointers_to(args);
			std::vector<const void *> native_args;
			for (int i = 0; i < method.argument_count; i++) {
				native_args.push_back(native_pointer(args[i], method.get_argument_type(i)));
			}
			const Variant ret_type_value = method.has_return_type ? Variant::default_of(method.return_type) : Variant();

			Variant general = make_packed(kind.type, kind.sample, 3);
			Variant general_ret;
			Callable::CallError error;
			method.call(&general, arg_pointers.data(), int(args.size()), general_ret, method.default_arguments, error);
			EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << where;

			Variant validated = make_packed(kind.type, kind.sample, 3);
			Variant validated_ret = ret_type_value;
			method.validated_call(&validated, arg_pointers.data(), int(args.size()), &validated_ret);

			Variant pointed = make_packed(kind.type, kind.sample, 3);
			Variant pointed_ret = ret_type_value;
			method.ptrcall(native_pointer(pointed, kind.type), native_args.data(), method.has_return_type ? native_pointer(pointed_ret, method.return_type) : nullptr, int(args.size()));

			EXPECT_TRUE(same_value(validated_ret, general_ret)) << where;
			EXPECT_TRUE(same_value(pointed_ret, general_ret)) << where;
			EXPECT_TRUE(same_value(validated, general)) << where;
			EXPECT_TRUE(same_value(pointed, general)) << where;
		}
	}
}

// --- Behaviour by call -------------------------------------------------------------

// One call on a fresh receiver: the result, the array afterwards (Nil: the
// receiver unchanged) and the number of error reports.
struct PackedCase {
	Variant receiver;
	const char *method;
	std::vector<Variant> args;
	Variant expected;
	Variant after = Variant();
	int reports = 0;
};

void run_packed_cases(const std::vector<PackedCase> &p_cases) {
	for (const PackedCase &c : p_cases) {
		const std::string where = describe(c.receiver) + "." + c.method + " #" + std::to_string(&c - p_cases.data());
		// A holder of its own, so the table's receiver stays as written.
		Variant base = c.receiver.duplicate();
		ErrorCapture capture;
		Callable::CallError error;
		Variant result;
		std::vector<const Variant *> pointers = pointers_to(c.args);
		base.callp(c.method, pointers.data(), int(pointers.size()), result, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << where;
		EXPECT_TRUE(variant_op_forms::same(result, c.expected)) << where;
		EXPECT_TRUE(variant_op_forms::same(base, c.after.get_type() == Variant::NIL ? c.receiver : c.after)) << where;
		EXPECT_EQ(capture.count(), size_t(c.reports)) << where;
	}
}

Variant ints(std::initializer_list<int32_t> p_values) {
	return PackedInt32Array(p_values);
}
Variant longs(std::initializer_list<int64_t> p_values) {
	return PackedInt64Array(p_values);
}
Variant bytes(std::initializer_list<uint8_t> p_values) {
	return PackedByteArray(p_values);
}
Variant array_of(std::initializer_list<Variant> p_values) {
	Array array;
	for (const Variant &value : p_values) {
		array.push_back(value);
	}
	return array;
}

TEST(VariantCallPackedTest, ElementAccessChecksIndicesWithoutCountingFromTheEnd) {
	const Variant abc = ints({1, 2, 3});
	run_packed_cases({
	    {abc, "get", {1}, 2},
	    {abc, "get", {"2"}, 3},
	    {abc, "get", {-1}, 0, Variant(), 1},
	    {abc, "get", {3}, 0, Variant(), 1},
	    // A 64-bit index is not cut to 32 bits (which would read element 0).
	    {abc, "get", {int64_t(1) << 32}, 0, Variant(), 1},
	    {PackedColorArray(), "get", {0}, Color(0, 0, 0, 1), Variant(), 1},
	    {PackedStringArray(), "get", {0}, String(), Variant(), 1},
	    {abc, "set", {3, 9}, Variant(), Variant(), 1},
	    {abc, "set", {-1, 9}, Variant(), Variant(), 1},
	    {abc, "set", {0, int64_t(0xFFFFFFFF)}, Variant(), ints({-1, 2, 3})},
	    {abc, "push_back", {int64_t(4294967297)}, false, ints({1, 2, 3, 1})},
	    {abc, "append", {2.9}, false, ints({1, 2, 3, 2})},
	    {abc, "size", {}, 3},
	    {PackedFloat32Array(), "is_empty", {}, true},
	    {PackedFloat32Array(), "push_back", {0.1}, false, PackedFloat32Array({0.1f})},
	    {PackedFloat32Array({0.1f}), "get", {0}, double(0.1f)},
	    {PackedStringArray(), "push_back", {5}, false, PackedStringArray({"5"})},
	    {PackedVector2Array(), "push_back", {Vector3(1, 2, 3)}, false, PackedVector2Array({Vector2(1, 2)})},
	    {PackedVector3Array(), "push_back", {Vector2(1, 2)}, false, PackedVector3Array({Vector3(1, 2, 0)})},
	    {PackedVector3Array(), "push_back", {"text"}, false, PackedVector3Array({Vector3()})},
	    {PackedColorArray(), "push_back", {int64_t(0xFF0000FF)}, false, PackedColorArray({Color(1, 0, 0, 1)})},
	});
}

TEST(VariantCallPackedTest, IndexReportsNameTheTypeAndMethod) {
	struct Case {
		Variant receiver;
		const char *method;
		std::vector<Variant> args;
		const char *function;
		const char *error;
	};
	const Case cases[] = {
	    {ints({1, 2, 3}), "get", {-1}, "func_PackedInt32Array_get", "Index p_index = -1 is out of bounds (p_instance->size() = 3)."},
	    {PackedColorArray(), "set", {0, Color()}, "func_PackedColorArray_set", "Index p_index = 0 is out of bounds (p_instance->size() = 0)."},
	    {PackedVector4Array(), "get", {0}, "func_PackedVector4Array_get", "Index p_index = 0 is out of bounds (p_instance->size() = 0)."},
	    {ints({1, 2, 3}), "insert", {5, 0}, "insert", "Index p_pos = 5 is out of bounds (new_size = 4)."},
	    {ints({1, 2, 3}), "remove_at", {3}, "remove_at", "Index p_index = 3 is out of bounds (prev_size = 3)."},
	    {ints({1, 2, 3}), "resize", {-1}, "resize", "Condition \"p_size < 0\" is true. Returning: ERR_INVALID_PARAMETER"},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Callable::CallError error;
		call_with(c.receiver, c.method, c.args, error);
		ASSERT_EQ(capture.count(), 1u) << c.method;
		EXPECT_EQ(capture.reports[0].function, c.function);
		EXPECT_EQ(capture.reports[0].error, c.error);
	}
}

TEST(VariantCallPackedTest, SizeChangesFollowTheErrorCodes) {
	const Variant abc = ints({1, 2, 3});
	run_packed_cases({
	    {abc, "resize", {-1}, 31, Variant(), 1},
	    {abc, "resize", {5}, 0, ints({1, 2, 3, 0, 0})},
	    {abc, "resize", {0}, 0, ints({})},
	    // A size no allocation can hold is refused, not fatal.
	    {abc, "resize", {std::numeric_limits<int64_t>::max()}, 6, Variant(), 1},
	    {PackedColorArray({Color(1, 1, 1, 1), Color(1, 1, 1, 1)}), "resize", {3}, 0, PackedColorArray({Color(1, 1, 1, 1), Color(1, 1, 1, 1), Color(0, 0, 0, 1)})},
	    {PackedStringArray({"a"}), "resize", {2}, 0, PackedStringArray({"a", ""})},
	    {abc, "clear", {}, Variant(), ints({})},
	    {abc, "insert", {3, 7}, 0, ints({1, 2, 3, 7})},
	    {abc, "insert", {0, 7}, 0, ints({7, 1, 2, 3})},
	    {abc, "insert", {4, 7}, 31, Variant(), 1},
	    {abc, "insert", {-1, 7}, 31, Variant(), 1},
	    {abc, "insert", {int64_t(1) << 32, 7}, 31, Variant(), 1},
	    {ints({}), "insert", {1, 7}, 31, Variant(), 1},
	    {PackedVector3Array(), "insert", {0, Vector2(1, 2)}, 0, PackedVector3Array({Vector3(1, 2, 0)})},
	    {PackedStringArray(), "insert", {0, 12}, 0, PackedStringArray({"12"})},
	    {abc, "remove_at", {1}, Variant(), ints({1, 3})},
	    {abc, "remove_at", {-1}, Variant(), Variant(), 1},
	    {abc, "remove_at", {3}, Variant(), Variant(), 1},
	    {abc, "fill", {9}, Variant(), ints({9, 9, 9})},
	    {ints({}), "fill", {9}, Variant(), ints({})},
	    {PackedStringArray({"a", "b"}), "fill", {7}, Variant(), PackedStringArray({"7", "7"})},
	    {PackedColorArray({Color()}), "fill", {int64_t(0xFF0000FF)}, Variant(), PackedColorArray({Color(1, 0, 0, 1)})},
	    {abc, "append_array", {ints({4, 5})}, Variant(), ints({1, 2, 3, 4, 5})},
	    {abc, "append_array", {ints({})}, Variant(), Variant()},
	    {ints({}), "append_array", {array_of({1, 2.5, "3"})}, Variant(), ints({1, 2, 3})},
	    {abc, "append_array", {5}, Variant(), Variant()},
	    {PackedStringArray(), "append_array", {array_of({4})}, Variant(), PackedStringArray({"4"})},
	    {abc, "erase", {2}, true, ints({1, 3})},
	    {ints({5, 5}), "erase", {5}, true, ints({5})},
	    {abc, "erase", {7}, false},
	    {PackedFloat64Array({NaN}), "erase", {NaN}, false},
	});
}

TEST(VariantCallPackedTest, SliceCountsNegativeIndicesFromTheEndAndClamps) {
	const Variant five = longs({0, 1, 2, 3, 4});
	const char *reversed = "Condition \"begin > end\" is true. Returning: result";
	struct Case {
		std::vector<Variant> args;
		Variant expected;
		bool reported;
	};
	const Case cases[] = {
	    {{0}, five, false},
	    {{1}, longs({1, 2, 3, 4}), false},
	    {{-2}, longs({3, 4}), false},
	    {{1, -1}, longs({1, 2, 3}), false},
	    {{-100, 2}, longs({0, 1}), false},
	    {{10, 20}, longs({}), false},
	    {{3, 3}, longs({}), false},
	    {{0, -6}, longs({}), false},
	    {{4, 1}, longs({}), true},
	    {{-1, 0}, longs({}), true},
	    {{1, -6}, longs({}), true},
	    // Bounds past 32 bits stay 64-bit.
	    {{0, int64_t(1) << 32}, five, false},
	    {{std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}, five, false},
	    {{1.9}, longs({1, 2, 3, 4}), false},
	    {{"2"}, longs({2, 3, 4}), false},
	    {{true}, longs({1, 2, 3, 4}), false},
	    {{Vector2(3, 3)}, five, false},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Callable::CallError error;
		const Variant result = call_with(five, "slice", c.args, error);
		EXPECT_TRUE(same_value(result, c.expected)) << describe(c.args[0]);
		if (c.reported) {
			EXPECT_EQ(capture.errors(), std::vector<std::string>{reversed}) << describe(c.args[0]);
		} else {
			EXPECT_EQ(capture.count(), 0u) << describe(c.args[0]);
		}
	}
	EXPECT_TRUE(same_value(call(longs({}), "slice", {-1, 1}), longs({})));
	EXPECT_TRUE(same_value(call(PackedStringArray({"a", "b", "c"}), "slice", {1}), PackedStringArray({"b", "c"})));
}

TEST(VariantCallPackedTest, SearchesStartWhereToldAndCompareConvertedValues) {
	const Variant aba = ints({1, 2, 1});
	const Variant abc = longs({1, 2, 3});
	const int64_t lowest = std::numeric_limits<int64_t>::min();
	run_packed_cases({
	    {aba, "find", {1}, 0},
	    {aba, "find", {1, 1}, 2},
	    {aba, "find", {1, -1}, 2},
	    {aba, "find", {1, -4}, -1},
	    {aba, "find", {1, 3}, -1},
	    {aba, "find", {1, lowest}, -1},
	    {aba, "rfind", {1}, 2},
	    {aba, "rfind", {1, 1}, 0},
	    {aba, "rfind", {1, -4}, -1},
	    {aba, "rfind", {1, lowest}, -1},
	    {abc, "rfind", {3, 3}, -1},
	    {abc, "rfind", {2, -2}, 1},
	    {abc, "rfind", {3, 1}, -1},
	    {abc, "find", {2.9}, 1},
	    {abc, "find", {3, true}, 2},
	    {ints({5}), "has", {(int64_t(1) << 32) + 5}, true},
	    {ints({}), "has", {0}, false},
	    {ints({}), "count", {0}, 0},
	    {ints({}), "find", {0, 0}, -1},
	    {ints({}), "rfind", {0, -1}, -1},
	    {aba, "count", {1}, 2},
	    {PackedFloat32Array({0.1f}), "has", {0.1}, true},
	    {PackedFloat32Array({0.1f}), "find", {0.1}, 0},
	    {PackedFloat64Array({NaN}), "has", {NaN}, false},
	    {PackedFloat64Array({NaN}), "count", {NaN}, 0},
	    {PackedFloat64Array({NaN}), "find", {NaN}, -1},
	    {PackedFloat64Array({-0.0}), "find", {0.0}, 0},
	    {PackedVector3Array({Vector3(0, 0, NAN)}), "has", {Vector3(0, 0, NAN)}, false},
	    {PackedVector2Array({Vector2(1, 2)}), "has", {Vector2(1, 2)}, true},
	    {PackedVector2Array({Vector2(1, 2)}), "has", {Vector2(1, 2.0001f)}, false},
	    {PackedStringArray({"", "a", "a"}), "find", {""}, 0},
	    {PackedStringArray({"", "a", "a"}), "count", {"a"}, 2},
	    {PackedStringArray({"", "a", "a"}), "rfind", {"a"}, 2},
	    {PackedStringArray({"", "a", "a"}), "has", {"A"}, false},
	    {PackedStringArray({"5"}), "has", {5}, true},
	});
}

TEST(VariantCallPackedTest, BinarySearchFindsInsertionPoints) {
	const Variant sorted = ints({1, 2, 2, 3});
	run_packed_cases({
	    {sorted, "bsearch", {2}, 1},
	    {sorted, "bsearch", {2, false}, 3},
	    {sorted, "bsearch", {0}, 0},
	    {sorted, "bsearch", {9}, 4},
	    {sorted, "bsearch", {2, 0}, 3},
	    {sorted, "bsearch", {2, ""}, 3},
	    {sorted, "bsearch", {2, Variant()}, 3},
	    {ints({}), "bsearch", {2}, 0},
	    // Unsorted: whatever the halving gives.
	    {ints({5, 1, 4, 2, 3}), "bsearch", {3}, 2},
	    {ints({5, 1, 4, 2, 3}), "bsearch", {6}, 5},
	    {PackedFloat64Array({1, 2}), "bsearch", {NaN}, 0},
	    {PackedFloat64Array({1, 2}), "bsearch", {NaN, false}, 2},
	    {PackedStringArray({"a", "b"}), "bsearch", {"b"}, 1},
	    {PackedColorArray({Color(0, 1, 0), Color(1, 0, 0)}), "bsearch", {Color(0, 2, 0)}, 1},
	});
}

TEST(VariantCallPackedTest, OrderingMethodsSortAndReverse) {
	run_packed_cases({
	    {ints({1, 2, 3, 4, 5}), "reverse", {}, Variant(), ints({5, 4, 3, 2, 1})},
	    {ints({1, 2, 3, 4}), "reverse", {}, Variant(), ints({4, 3, 2, 1})},
	    {ints({5, -1, 3}), "sort", {}, Variant(), ints({-1, 3, 5})},
	    {PackedStringArray({"b", "B", "a", ""}), "sort", {}, Variant(), PackedStringArray({"", "B", "a", "b"})},
	    {PackedVector2Array({Vector2(1, 5), Vector2(0, 9), Vector2(1, 2)}), "sort", {}, Variant(), PackedVector2Array({Vector2(0, 9), Vector2(1, 2), Vector2(1, 5)})},
	    {PackedColorArray({Color(1, 0, 0, 0), Color(0, 0, 1, 1), Color(0, 0, 1, 0), Color(0, 1, 0, 0)}), "sort", {}, Variant(), PackedColorArray({Color(0, 0, 1, 0), Color(0, 0, 1, 1), Color(0, 1, 0, 0), Color(1, 0, 0, 0)})},
	});
	// Lengths around the insertion threshold, and a long shuffled run.
	for (int n : {16, 17, 200}) {
		PackedInt64Array values;
		for (int i = 0; i < n; i++) {
			values.push_back(int64_t((i * 7919) % n) - n / 2);
		}
		Variant array = values;
		call(array, "sort", {});
		std::vector<int64_t> expected(values.begin(), values.end());
		std::sort(expected.begin(), expected.end());
		const PackedInt64Array sorted = array;
		EXPECT_TRUE(std::equal(expected.begin(), expected.end(), sorted.begin(), sorted.end())) << n;
	}
}

TEST(VariantCallPackedTest, ByteViewIsTheLittleEndianImage) {
	run_packed_cases({
	    {ints({1, -2}), "to_byte_array", {}, bytes({1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF})},
	    {longs({-1}), "to_byte_array", {}, bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})},
	    {PackedFloat32Array({1.0f}), "to_byte_array", {}, bytes({0, 0, 0x80, 0x3F})},
	    {PackedFloat64Array({1.0}), "to_byte_array", {}, bytes({0, 0, 0, 0, 0, 0, 0xF0, 0x3F})},
	    {PackedColorArray({Color(1, 0, 0, 1)}), "to_byte_array", {}, bytes({0, 0, 0x80, 0x3F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3F})},
	    {PackedVector2Array({Vector2(-0.0f, 2)}), "to_byte_array", {}, bytes({0, 0, 0, 0x80, 0, 0, 0, 0x40})},
	    {PackedStringArray({"ab", "", String::utf8("\xC3\xA9")}), "to_byte_array", {}, bytes({0x61, 0x62, 0, 0, 0xC3, 0xA9, 0})},
	    {PackedVector4Array(), "to_byte_array", {}, bytes({})},
	    {PackedStringArray(), "to_byte_array", {}, bytes({})},
	});
}

TEST(VariantCallPackedTest, SortingNaNStaysInsideTheArray) {
	PackedFloat64Array values;
	for (int i = 0; i < 40; i++) {
		values.push_back(i % 3 == 0 ? NaN : double(40 - i));
	}
	Variant array = values;
	ErrorCapture capture; // an order without NaN's place may be reported
	call(array, "sort", {});
	const PackedFloat64Array sorted = array;
	ASSERT_EQ(sorted.size(), values.size());
	std::vector<double> before(values.begin(), values.end());
	std::vector<double> after(sorted.begin(), sorted.end());
	const auto nan_first = [](double p_a, double p_b) { return std::isnan(p_a) ? !std::isnan(p_b) : (!std::isnan(p_b) && p_a < p_b); };
	std::sort(before.begin(), before.end(), nan_first);
	std::sort(after.begin(), after.end(), nan_first);
	EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin(), [](double p_a, double p_b) { return p_a == p_b || (std::isnan(p_a) && std::isnan(p_b)); }));
}

// set keeps whatever the result held; methods without a result leave Nil.
TEST(VariantCallPackedTest, SetLeavesTheCallResultAlone) {
	Variant array = ints({1, 2});
	const Variant index = 0;
	const Variant value = 5;
	const Variant *args[] = {&index, &value};
	Variant result = 42;
	Callable::CallError error;
	array.callp("set", args, 2, result, error);
	EXPECT_TRUE(same_value(result, 42));
	EXPECT_TRUE(same_value(array, ints({5, 2})));
	array.callp("clear", nullptr, 0, result, error);
	EXPECT_EQ(result.get_type(), Variant::NIL);
}

// --- Sharing ------------------------------------------------------------------------

TEST(VariantCallPackedTest, DuplicateIsIndependentWhilePlainCopiesShareTheHolder) {
	for (const PackedKind &kind : PACKED_KINDS) {
		const std::string where = Variant::get_type_name(kind.type).utf8().get_data();
		Variant original = make_packed(kind.type, kind.sample, 2);
		const Variant before = original.duplicate();
		Variant copy = original; // shares the holder
		Variant duplicated = call(original, "duplicate", {});
		call(duplicated, "set", {0, kind.sample.get_type() == Variant::STRING ? Variant("y") : Variant()});
		call(duplicated, "push_back", {kind.sample});
		EXPECT_TRUE(same_value(original, before)) << where;
		call(copy, "remove_at", {0});
		EXPECT_EQ(int64_t(call(original, "size", {})), 1) << where;
		EXPECT_EQ(int64_t(call(duplicated, "size", {})), 3) << where;
	}
}

TEST(VariantCallPackedTest, WritesCopyASharedBufferAndFailedOnesLeaveItShared) {
	const PackedInt32Array native = {1, 2, 3};
	Variant array = native; // the holder's array shares native's buffer
	ErrorCapture capture;
	call(array, "set", {5, 9});
	call(array, "remove_at", {7});
	call(array, "resize", {3});
	EXPECT_EQ(capture.count(), 2u);
	EXPECT_EQ(native.refcount(), 2u);
	call(array, "reverse", {});
	EXPECT_EQ(native.refcount(), 1u);
	EXPECT_TRUE(same_value(native, ints({1, 2, 3})));
	EXPECT_TRUE(same_value(array, ints({3, 2, 1})));
}

TEST(VariantCallPackedTest, AppendingAnArrayToItselfDoublesItInEveryForm) {
	const BuiltinMethodInfo &method = *builtin_method_info[Variant::PACKED_INT32_ARRAY].getptr(StringName("append_array"));
	const Variant doubled = ints({1, 2, 3, 1, 2, 3});

	Variant general = ints({1, 2, 3});
	call(general, "append_array", {general});
	EXPECT_TRUE(same_value(general, doubled));

	Variant validated = ints({1, 2, 3});
	const Variant *args[] = {&validated};
	method.validated_call(&validated, args, 1, nullptr);
	EXPECT_TRUE(same_value(validated, doubled));

	PackedInt32Array native = {1, 2, 3};
	const void *native_args[] = {&native};
	method.ptrcall(&native, native_args, nullptr, 1);
	EXPECT_TRUE(same_value(native, doubled));
}

// --- Older signatures ------------------------------------------------------------------

TEST(VariantCallPackedTest, OlderSignaturesAreFoundByHashOnlyAndBehaveAlike) {
	for (const PackedKind &kind : PACKED_KINDS) {
		const std::string where = Variant::get_type_name(kind.type).utf8().get_data();
		for (const char *name : {"duplicate", "bsearch"}) {
			const StringName method(name);
			const BuiltinMethodInfo &current = *builtin_method_info[kind.type].getptr(method);
			const Vector<BuiltinMethodInfo> *older = builtin_compat_method_info[kind.type].getptr(method);
			ASSERT_NE(older, nullptr) << where << name;
			ASSERT_EQ(older->size(), 1) << where << name;
			const BuiltinMethodInfo &old = (*older)[0];
			EXPECT_TRUE(current.is_const);
			EXPECT_FALSE(old.is_const) << where << name;
			EXPECT_EQ(old.return_type, current.return_type);
			EXPECT_EQ(old.argument_count, current.argument_count);
			EXPECT_EQ(old.default_arguments.size(), current.default_arguments.size());
			EXPECT_NE(old.signature_hash(), current.signature_hash()) << where << name;
			EXPECT_EQ(Variant::get_builtin_method_hash(kind.type, method), current.signature_hash());
			EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(kind.type, method, current.signature_hash()), current.ptrcall);
			EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(kind.type, method, old.signature_hash()), old.ptrcall);
			EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(kind.type, method, old.signature_hash() + 1), nullptr);
		}
	}
	// Integer arrays share the signature of the older bsearch; each type
	// still gets its own entry.
	const uint32_t int_bsearch = 3380005890u;
	for (Variant::Type type : {Variant::PACKED_INT32_ARRAY, Variant::PACKED_INT64_ARRAY}) {
		const BuiltinMethodInfo &old = (*builtin_compat_method_info[type].getptr(StringName("bsearch")))[0];
		EXPECT_EQ(old.signature_hash(), int_bsearch);
		EXPECT_EQ(Variant::get_ptr_builtin_method_with_compatibility(type, "bsearch", int_bsearch), old.ptrcall);
	}
	EXPECT_EQ(Variant::get_builtin_method_hash(Variant::PACKED_INT32_ARRAY, "bsearch"), 954237325u);

	// The older entries compute what the current ones do.
	PackedInt64Array sorted = {1, 3, 3, 5};
	const int64_t value = 3;
	const bool after = false;
	const void *args[] = {&value, &after};
	int64_t result = -1;
	Variant::get_ptr_builtin_method_with_compatibility(Variant::PACKED_INT64_ARRAY, "bsearch", int_bsearch)(&sorted, args, &result, 2);
	EXPECT_EQ(result, 3);
	PackedStringArray strings = {"a"};
	PackedStringArray copy;
	const BuiltinMethodInfo &old_duplicate = (*builtin_compat_method_info[Variant::PACKED_STRING_ARRAY].getptr(StringName("duplicate")))[0];
	old_duplicate.ptrcall(&strings, nullptr, &copy, 0);
	copy.set(0, "b");
	EXPECT_EQ(strings[0], "a");
	EXPECT_EQ(copy[0], "b");
}

} // namespace
} // namespace test_variant_call
