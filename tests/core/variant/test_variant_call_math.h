#pragma once

// Helpers of the math-type method tests: the expected signature table of a
// type, checked through the public queries, and a check that the three call
// forms of every method of a type agree on sample arguments.

#include "tests/core/variant/test_variant_call.h"

#include "core/variant/variant_internal.h"

#include <gtest/gtest.h>

#include <vector>

namespace test_variant_call {

// Short names of the declared types, for the signature tables.
namespace math_types {
inline constexpr Variant::Type B = Variant::BOOL;
inline constexpr Variant::Type I = Variant::INT;
inline constexpr Variant::Type F = Variant::FLOAT;
inline constexpr Variant::Type V2 = Variant::VECTOR2;
inline constexpr Variant::Type V2I = Variant::VECTOR2I;
inline constexpr Variant::Type R2 = Variant::RECT2;
inline constexpr Variant::Type R2I = Variant::RECT2I;
} // namespace math_types

// One registered method as scripts see it. Every math method returns a
// value; all are const except the static ones.
struct MathMethodRow {
	const char *name;
	std::vector<Variant::Type> arguments;
	Variant::Type returns;
	std::vector<Variant> defaults = {};
	bool is_static = false;
};

// The type's method list holds exactly the rows, in their order, each with
// its flags, result, argument types and defaults.
inline void check_math_method_table(const Variant &p_receiver, const std::vector<MathMethodRow> &p_rows) {
	const Variant::Type type = p_receiver.get_type();
	List<MethodInfo> list;
	p_receiver.get_method_list(&list);
	ASSERT_EQ(size_t(list.size()), p_rows.size()) << Variant::get_type_name(type).utf8().get_data();

	const List<MethodInfo>::Element *E = list.front();
	for (const MathMethodRow &row : p_rows) {
		const MethodInfo &info = E->get();
		E = E->next();
		const std::string where = std::string(Variant::get_type_name(type).utf8().get_data()) + "." + row.name;
		EXPECT_EQ(info.name, String(row.name)) << where;

		const uint32_t flags = METHOD_FLAG_NORMAL | (row.is_static ? METHOD_FLAG_STATIC : METHOD_FLAG_CONST);
		EXPECT_EQ(info.flags, flags) << where;
		EXPECT_EQ(info.return_val.type, row.returns) << where;
		EXPECT_EQ(Variant::get_builtin_method_return_type(type, row.name), row.returns) << where;

		ASSERT_EQ(size_t(info.arguments.size()), row.arguments.size()) << where;
		EXPECT_EQ(Variant::get_builtin_method_argument_count(type, row.name), int(row.arguments.size())) << where;
		for (size_t i = 0; i < row.arguments.size(); i++) {
			EXPECT_EQ(info.arguments[i].type, row.arguments[i]) << where << " argument " << i;
		}
		EXPECT_EQ(builtin_method_info[type].getptr(row.name)->get_argument_type(int(row.arguments.size())), Variant::NIL) << where;

		ASSERT_EQ(size_t(info.default_arguments.size()), row.defaults.size()) << where;
		for (size_t i = 0; i < row.defaults.size(); i++) {
			EXPECT_TRUE(same_value(info.default_arguments[i], row.defaults[i])) << where << " default " << i;
		}
		EXPECT_FALSE(Variant::is_builtin_method_vararg(type, row.name)) << where;
	}
}

// One call through Variant::callp and the value it must give.
struct MathCase {
	Variant receiver;
	const char *method;
	std::vector<Variant> args;
	Variant expected;
};

inline void run_math_cases(const std::vector<MathCase> &p_cases) {
	for (const MathCase &c : p_cases) {
		Callable::CallError error;
		const Variant result = call_with(c.receiver, c.method, c.args, error);
		std::string where = describe(c.receiver) + "." + c.method + "(";
		for (const Variant &arg : c.args) {
			where += describe(arg) + " ";
		}
		where += ")";
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << where;
		EXPECT_TRUE(same_value(result, c.expected)) << where;
	}
}

// A sample value of each parameter type the math methods declare.
inline Variant math_sample_argument(Variant::Type p_type) {
	switch (p_type) {
	case Variant::BOOL:
		return true;
	case Variant::INT:
		return 3;
	case Variant::FLOAT:
		return 0.375;
	case Variant::VECTOR2:
		return Vector2(-2.5f, 4.0f);
	case Variant::VECTOR2I:
		return Vector2i(5, -3);
	case Variant::RECT2:
		return Rect2(1.0f, -1.0f, 4.0f, 3.5f);
	case Variant::RECT2I:
		return Rect2i(2, -1, 6, 5);
	default:
		ADD_FAILURE() << "no sample for " << Variant::get_type_name(p_type).utf8().get_data();
		return Variant();
	}
}

// Where the pointer call reads or writes a value of the declared type.
inline void *math_native_pointer(Variant &p_value, Variant::Type p_declared) {
	switch (p_declared) {
	case Variant::BOOL:
		return &VariantInternal::get<bool>(p_value);
	case Variant::INT:
		return &VariantInternal::get<int64_t>(p_value);
	case Variant::FLOAT:
		return &VariantInternal::get<double>(p_value);
	case Variant::VECTOR2:
		return &VariantInternal::get<Vector2>(p_value);
	case Variant::VECTOR2I:
		return &VariantInternal::get<Vector2i>(p_value);
	case Variant::RECT2:
		return &VariantInternal::get<Rect2>(p_value);
	case Variant::RECT2I:
		return &VariantInternal::get<Rect2i>(p_value);
	default:
		ADD_FAILURE() << "no native form for " << Variant::get_type_name(p_declared).utf8().get_data();
		return nullptr;
	}
}

// The checked, validated and pointer calls of every method of the
// receiver's type give the same result and leave the receiver alone.
inline void check_math_forms_agree(const Variant &p_receiver) {
	const Variant::Type type = p_receiver.get_type();
	for (const StringName &name : builtin_method_names[type]) {
		const BuiltinMethodInfo &method = *builtin_method_info[type].getptr(name);
		const std::string where = describe(p_receiver) + "." + String(name).utf8().get_data();

		std::vector<Variant> args;
		for (int i = 0; i < method.argument_count; i++) {
			args.push_back(math_sample_argument(method.get_argument_type(i)));
		}
		std::vector<const Variant *> arg_pointers;
		std::vector<const void *> native_args;
		for (Variant &arg : args) {
			arg_pointers.push_back(&arg);
			native_args.push_back(math_native_pointer(arg, arg.get_type()));
		}

		Variant base = p_receiver;
		Variant *base_pointer = method.is_static ? nullptr : &base;
		Variant checked;
		Callable::CallError error;
		method.call(base_pointer, arg_pointers.data(), int(args.size()), checked, method.default_arguments, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << where;
		EXPECT_EQ(checked.get_type(), method.return_type) << where;

		Variant validated = Variant::default_of(method.return_type);
		method.validated_call(base_pointer, arg_pointers.data(), int(args.size()), &validated);
		EXPECT_TRUE(same_value(validated, checked)) << where;

		Variant pointed = Variant::default_of(method.return_type);
		void *native_base = method.is_static ? nullptr : math_native_pointer(base, type);
		method.ptrcall(native_base, native_args.data(), math_native_pointer(pointed, method.return_type), int(args.size()));
		EXPECT_TRUE(same_value(pointed, checked)) << where;

		EXPECT_TRUE(same_value(base, p_receiver)) << where << " changed its receiver";
	}
}

} // namespace test_variant_call
