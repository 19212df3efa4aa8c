#pragma once

// Helpers for the tests of the script-visible math classes: their method
// tables as the class database lists them, and calls by name.

#include "core/object/class_db.h"
#include "tests/core/object/test_class_db_classes.h"
#include "tests/core/object/test_object_call.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace test_bound_methods {

// One bound method as scripts see it.
struct MethodRow {
	const char *name;
	Variant::Type result;
	std::vector<Variant::Type> arguments;
	std::vector<Variant> defaults;
	bool is_const;
};

// The class's own methods, in binding order, match p_rows exactly.
inline void expect_method_table(const StringName &p_class, const std::vector<MethodRow> &p_rows) {
	List<MethodInfo> methods;
	ClassDB::get_method_list(p_class, &methods, true);
	ASSERT_EQ(size_t(methods.size()), p_rows.size()) << String(p_class).utf8().get_data();
	size_t i = 0;
	for (const MethodInfo &info : methods) {
		const MethodRow &row = p_rows[i++];
		SCOPED_TRACE(row.name);
		EXPECT_EQ(info.name, row.name);
		EXPECT_EQ(info.return_val.type, row.result);
		ASSERT_EQ(size_t(info.arguments.size()), row.arguments.size());
		for (size_t a = 0; a < row.arguments.size(); a++) {
			EXPECT_EQ(info.arguments[a].type, row.arguments[a]) << "argument " << a;
			// No argument names are kept.
			EXPECT_TRUE(info.arguments[a].name.is_empty());
		}
		ASSERT_EQ(size_t(info.default_arguments.size()), row.defaults.size());
		for (size_t d = 0; d < row.defaults.size(); d++) {
			EXPECT_EQ(info.default_arguments[d], row.defaults[d]);
			EXPECT_EQ(info.default_arguments[d].get_type(), row.defaults[d].get_type());
		}
		EXPECT_EQ((info.flags & METHOD_FLAG_CONST) != 0, row.is_const);
		bool valid = false;
		EXPECT_EQ(ClassDB::get_method_argument_count(p_class, row.name, &valid, true), int(row.arguments.size()));
		EXPECT_TRUE(valid);
	}
}

using test_object_call::call_method;
using test_object_call::call_ok;
using test_object_call::CallResult;

// The compatibility bind of p_method taking p_argument_types and giving
// p_result, looked up by its signature hash.
inline MethodBind *find_compatibility_bind(const StringName &p_class, const StringName &p_method, Variant::Type p_result, std::initializer_list<Variant::Type> p_argument_types, bool *r_deprecated) {
	MethodInfo signature;
	signature.return_val.type = p_result;
	for (Variant::Type type : p_argument_types) {
		signature.arguments.push_back(PropertyInfo(type, ""));
	}
	return ClassDB::get_method_with_compatibility(p_class, p_method, signature.get_compatibility_hash(), nullptr, r_deprecated);
}

// Gives p_object a stand-in script answering p_answers; the object owns it.
inline StubScriptInstance *attach_script(Object *p_object, std::initializer_list<StubScriptInstance::Answer> p_answers) {
	StubScriptInstance *script = memnew(StubScriptInstance);
	for (const StubScriptInstance::Answer &answer : p_answers) {
		script->answers.push_back(answer);
	}
	p_object->set_script_instance(script);
	return script;
}

} // namespace test_bound_methods
