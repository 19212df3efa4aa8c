#pragma once

// Helpers of the Array and Dictionary method tests: the whole method table
// against a list of rows (records, method list, const refusal), and cases
// that check a call's result, the container afterwards and the reports.

#include "tests/core/variant/test_variant_call.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_variant_call {

namespace container_signature_types {
constexpr Variant::Type ANY = Variant::NIL;
constexpr Variant::Type B = Variant::BOOL;
constexpr Variant::Type I = Variant::INT;
constexpr Variant::Type SN = Variant::STRING_NAME;
constexpr Variant::Type C = Variant::CALLABLE;
constexpr Variant::Type D = Variant::DICTIONARY;
constexpr Variant::Type A = Variant::ARRAY;
} // namespace container_signature_types

// One method, in registration order. Without a result (has_result false)
// ret is Nil; with one, Nil means any Variant.
struct ContainerRow {
	const char *name;
	std::vector<Variant::Type> args;
	bool has_result;
	Variant::Type ret;
	bool is_const;
	std::vector<Variant> defaults = {};
};

// An argument of the declared type that every method accepts.
inline Variant container_sample(Variant::Type p_type) {
	switch (p_type) {
	case Variant::BOOL:
		return false;
	case Variant::INT:
		return 0;
	case Variant::ARRAY:
		return Array();
	case Variant::DICTIONARY:
		return Dictionary();
	case Variant::CALLABLE:
		return Callable();
	default:
		return Variant();
	}
}

inline void check_container_table(const Variant &p_receiver, const std::vector<ContainerRow> &p_rows) {
	const Variant::Type type = p_receiver.get_type();
	List<MethodInfo> list;
	p_receiver.get_method_list(&list);
	ASSERT_EQ(size_t(list.size()), p_rows.size());
	size_t i = 0;
	for (const MethodInfo &info : list) {
		const ContainerRow &row = p_rows[i++];
		SCOPED_TRACE(row.name);
		ASSERT_EQ(info.name, String(row.name));
		const BuiltinMethodInfo &record = *builtin_method_info[type].getptr(row.name);
		EXPECT_EQ(record.is_const, row.is_const);
		EXPECT_FALSE(record.is_static);
		EXPECT_FALSE(record.is_vararg);
		EXPECT_TRUE(record.argument_names.is_empty());
		EXPECT_EQ(record.has_return_type, row.has_result);
		EXPECT_EQ(record.return_type, row.ret);
		ASSERT_EQ(record.argument_count, int(row.args.size()));
		for (int k = 0; k < record.argument_count; k++) {
			EXPECT_EQ(record.get_argument_type(k), row.args[k]) << "argument " << k;
		}
		EXPECT_EQ(record.get_argument_type(record.argument_count), Variant::NIL);
		EXPECT_EQ(record.get_argument_type(-1), Variant::NIL);
		ASSERT_EQ(size_t(record.default_arguments.size()), row.defaults.size());
		for (size_t k = 0; k < row.defaults.size(); k++) {
			EXPECT_TRUE(same_value(record.default_arguments[k], row.defaults[k])) << "default " << k;
		}
		EXPECT_EQ(info.flags, uint32_t(METHOD_FLAG_NORMAL | (row.is_const ? METHOD_FLAG_CONST : 0)));
		EXPECT_EQ(info.return_val.type, row.ret);

		// The const path runs exactly the const rows, on a copy so that the
		// receiver stays as it was.
		std::vector<Variant> args;
		for (Variant::Type arg_type : row.args) {
			args.push_back(container_sample(arg_type));
		}
		std::vector<const Variant *> pointers = pointers_to(args);
		const Variant base = type == Variant::ARRAY ? Variant(Array(p_receiver).duplicate()) : Variant(Dictionary(p_receiver).duplicate());
		Variant ret;
		Callable::CallError error;
		ErrorCapture capture; // an empty Callable argument is reported
		base.call_const(row.name, pointers.data(), int(pointers.size()), ret, error);
		EXPECT_EQ(error.error, row.is_const ? Callable::CallError::CALL_OK : Callable::CallError::CALL_ERROR_METHOD_NOT_CONST);
	}
}

// One call on a fresh container: its result, the container afterwards
// (when after is not Nil) and the reports, the first one's message or
// condition text when given.
struct ContainerCase {
	Variant receiver;
	const char *method;
	std::vector<Variant> args;
	Variant expected;
	Variant after = Variant();
	int reports = 0;
	std::string report = "";
};

inline void run_container_cases(const std::vector<ContainerCase> &p_cases) {
	for (const ContainerCase &c : p_cases) {
		const std::string where = describe(c.receiver) + "." + c.method;
		ErrorCapture capture;
		Callable::CallError error;
		// The case's Variant shares the container with the call's copy.
		const Variant result = call_with(c.receiver, c.method, c.args, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << where;
		EXPECT_TRUE(same_value(result, c.expected)) << where;
		if (c.after.get_type() != Variant::NIL) {
			EXPECT_TRUE(same_value(c.receiver, c.after)) << where;
		}
		EXPECT_EQ(capture.count(), size_t(c.reports)) << where;
		if (!c.report.empty() && capture.count() > 0) {
			const ErrorReport &first = capture.reports[0];
			EXPECT_TRUE(first.message == c.report || first.error == c.report) << where << ": " << first.error << " / " << first.message;
		}
	}
}

} // namespace test_variant_call
