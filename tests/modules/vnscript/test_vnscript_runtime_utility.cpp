// The script language's own utility functions: the table, the value and
// type functions against tables of cases, the instance dictionaries, the
// debug-print and stack functions, and the utility callable.

#include "modules/vnscript/register_types.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_instance.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_native_class.h"
#include "modules/vnscript/vnscript_utility_callable.h"
#include "modules/vnscript/vnscript_utility_functions.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/modules/vnscript/vnscript_test_assembler.h"
#include "tests/test_utils.h"

#include "core/math/color.h"
#include "core/object/class_db.h"
#include "core/string/print_string.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <gtest/gtest.h>

#include <limits>

using namespace vnscript_test;

namespace {

struct Outcome {
	Variant result;
	Callable::CallError error;
};

Outcome call_utility(const char *p_name, std::vector<Variant> p_args, const Variant &p_initial = Variant()) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Outcome outcome;
	outcome.result = p_initial;
	VNScriptUtilityFunctions::get_function(p_name)(&outcome.result, pointers.data(), int(pointers.size()), outcome.error);
	return outcome;
}

Array ints(std::initializer_list<int64_t> p_values) {
	Array array;
	for (int64_t value : p_values) {
		array.push_back(value);
	}
	return array;
}

// The printed (non-error) lines of a capture.
std::vector<std::string> printed_lines(const PrintLineCapture &p_capture) {
	std::vector<std::string> lines;
	for (const PrintLineCapture::Line &line : p_capture.lines) {
		if (!line.error) {
			lines.push_back(line.text);
		}
	}
	return lines;
}

} // namespace

class VNScriptUtilityTest : public testing::Test {
protected:
	void SetUp() override {
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
		initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
	void TearDown() override {
		uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
};

TEST_F(VNScriptUtilityTest, TableListsTheFunctionsInRegistrationOrder) {
	List<StringName> names;
	VNScriptUtilityFunctions::get_function_list(&names);
	std::vector<std::string> listed;
	for (const StringName &name : names) {
		listed.push_back(u8(name));
	}
	EXPECT_EQ(listed, (std::vector<std::string>{"convert", "type_exists", "char", "ord", "range", "load", "inst_to_dict", "dict_to_inst", "Color8", "print_debug", "print_stack", "get_stack", "len", "is_instance_of"}));
	EXPECT_TRUE(VNScriptUtilityFunctions::function_exists("char"));
	EXPECT_FALSE(VNScriptUtilityFunctions::function_exists("_char"));
	EXPECT_FALSE(VNScriptUtilityFunctions::function_exists("color8"));

	const struct {
		const char *name;
		int count;
	} counts[] = {{"range", 0}, {"print_debug", 0}, {"Color8", 4}, {"convert", 2}, {"is_instance_of", 2}, {"print_stack", 0}};
	for (const auto &entry : counts) {
		EXPECT_EQ(VNScriptUtilityFunctions::get_function_argument_count(entry.name), entry.count) << entry.name;
	}
	const MethodInfo print_debug = VNScriptUtilityFunctions::get_function_info("print_debug");
	EXPECT_TRUE(print_debug.flags & METHOD_FLAG_VARARG);
	EXPECT_EQ(print_debug.return_val.type, Variant::NIL);
	EXPECT_FALSE(print_debug.return_val.usage & PROPERTY_USAGE_NIL_IS_VARIANT);
	const MethodInfo len = VNScriptUtilityFunctions::get_function_info("len");
	ASSERT_EQ(len.arguments.size(), 1);
	EXPECT_TRUE(len.arguments[0].usage & PROPERTY_USAGE_NIL_IS_VARIANT);
	EXPECT_TRUE(VNScriptUtilityFunctions::is_function_constant("Color8"));
	EXPECT_FALSE(VNScriptUtilityFunctions::is_function_constant("range"));

	ErrorCapture capture;
	EXPECT_EQ(VNScriptUtilityFunctions::get_function_info("nothing").name, "");
	VNScriptUtilityFunctions::_register_function("char", MethodInfo(), nullptr, false);
	ASSERT_EQ(capture.reports.size(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"info\" is null.");
	EXPECT_EQ(capture.reports[0].function, "get_function_info");
	EXPECT_EQ(capture.reports[1].error, "Condition \"utility_function_table.has(p_name)\" is true.");
	names.clear();
	VNScriptUtilityFunctions::get_function_list(&names);
	EXPECT_EQ(names.size(), 14);
}

TEST_F(VNScriptUtilityTest, ValueFunctionsAgainstTheirCases) {
	const int64_t max = std::numeric_limits<int64_t>::max();
	const int64_t min = std::numeric_limits<int64_t>::min();
	const Variant untouched = "untouched";
	const struct {
		const char *function;
		std::vector<Variant> args;
		Variant expected;
		Callable::CallError::Error error;
	} cases[] = {
	    {"range", {3}, ints({0, 1, 2}), Callable::CallError::CALL_OK},
	    {"range", {0}, Array(), Callable::CallError::CALL_OK},
	    {"range", {-2}, Array(), Callable::CallError::CALL_OK},
	    {"range", {2, 5}, ints({2, 3, 4}), Callable::CallError::CALL_OK},
	    {"range", {5, 2}, Array(), Callable::CallError::CALL_OK},
	    {"range", {0, 10, 3}, ints({0, 3, 6, 9}), Callable::CallError::CALL_OK},
	    {"range", {10, 0, -3}, ints({10, 7, 4, 1}), Callable::CallError::CALL_OK},
	    {"range", {0, 10, -1}, Array(), Callable::CallError::CALL_OK},
	    {"range", {1, 2, 0}, "Step argument is zero!", Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT},
	    {"range", {int64_t(2147483648)}, "Range too big.", Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND},
	    {"range", {0, int64_t(2147483648)}, "Range too big.", Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND},
	    {"range", {0, int64_t(4294967296), 2}, "Range too big.", Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND},
	    {"range", {min, max}, "Range too big.", Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND},
	    {"range", {max - 1, max, 10}, ints({max - 1}), Callable::CallError::CALL_OK},
	    {"range", {2.9}, ints({0, 1}), Callable::CallError::CALL_OK},
	    {"range", {"3"}, ints({0, 1, 2}), Callable::CallError::CALL_OK},
	    {"char", {65}, "A", Callable::CallError::CALL_OK},
	    {"char", {-1}, "Expected an integer between 0 and 2^32 - 1.", Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT},
	    {"char", {int64_t(4294967296)}, "Expected an integer between 0 and 2^32 - 1.", Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT},
	    {"ord", {"A"}, 65, Callable::CallError::CALL_OK},
	    {"ord", {7}, 55, Callable::CallError::CALL_OK},
	    {"ord", {""}, "Expected a string of length 1 (a character).", Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT},
	    {"ord", {"ab"}, "Expected a string of length 1 (a character).", Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT},
	    {"ord", {true}, "Expected a string of length 1 (a character).", Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT},
	    {"type_exists", {"Object"}, true, Callable::CallError::CALL_OK},
	    {"type_exists", {"NoSuchClass"}, false, Callable::CallError::CALL_OK},
	    {"type_exists", {5}, false, Callable::CallError::CALL_OK},
	    {"Color8", {255, 0, 0}, Color(1, 0, 0, 1), Callable::CallError::CALL_OK},
	    {"Color8", {0, 0, 0, 0}, Color(0, 0, 0, 0), Callable::CallError::CALL_OK},
	    {"Color8", {510, 0, 0}, Color(2, 0, 0, 1), Callable::CallError::CALL_OK},
	    {"len", {String::utf8("héllo")}, 5, Callable::CallError::CALL_OK},
	    {"len", {StringName("abc")}, 3, Callable::CallError::CALL_OK},
	    {"len", {Dictionary()}, 0, Callable::CallError::CALL_OK},
	    {"len", {PackedByteArray()}, 0, Callable::CallError::CALL_OK},
	    {"len", {ints({1, 2})}, 2, Callable::CallError::CALL_OK},
	    {"len", {5}, "Value of type 'int' can't provide a length.", Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT},
	    {"len", {NodePath("a")}, "Value of type 'NodePath' can't provide a length.", Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT},
	    {"convert", {"12", int64_t(Variant::INT)}, 12, Callable::CallError::CALL_OK},
	    {"is_instance_of", {5, int64_t(Variant::INT)}, true, Callable::CallError::CALL_OK},
	    {"is_instance_of", {5.0, int64_t(Variant::INT)}, false, Callable::CallError::CALL_OK},
	    {"is_instance_of", {5, "int"}, "Invalid type argument for is_instance_of(), should be a TYPE_* constant, a class or a script.", Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT},
	};
	for (const auto &c : cases) {
		const Outcome outcome = call_utility(c.function, c.args);
		std::string label = std::string(c.function) + "(";
		for (const Variant &arg : c.args) {
			label += u8(arg.stringify()) + ",";
		}
		EXPECT_EQ(outcome.error.error, c.error) << label;
		EXPECT_EQ(outcome.result.get_type(), c.expected.get_type()) << label;
		EXPECT_EQ(outcome.result, c.expected) << label << " gave " << u8(outcome.result.stringify());
	}

	// char(0) is refused by the text append and gives U+FFFD.
	const Outcome zero = call_utility("char", {0});
	EXPECT_EQ(zero.error.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(String(zero.result).length(), 1);
	EXPECT_EQ(String(zero.result)[0], char32_t(0xFFFD));
	// An out-of-range type code keeps the caller's result.
	ErrorCapture capture;
	const Outcome bad_type = call_utility("convert", {1, 100}, untouched);
	EXPECT_EQ(bad_type.result, untouched);
	EXPECT_EQ(bad_type.error.error, Callable::CallError::CALL_OK);
	// A missing file loads as an Object value holding nothing.
	const Outcome missing = call_utility("load", {"res://no/such/file.tres"});
	EXPECT_EQ(missing.result.get_type(), Variant::OBJECT);
	EXPECT_EQ(missing.result.get_validated_object(), nullptr);
}

TEST_F(VNScriptUtilityTest, InstanceOfClassesAndScripts) {
	Ref<VNScriptNativeClass> object_class(memnew(VNScriptNativeClass("Object")));
	Ref<VNScriptNativeClass> script_class(memnew(VNScriptNativeClass("Script")));
	Object *object = memnew(Object);
	const Variant value(object);
	EXPECT_EQ(call_utility("is_instance_of", {value, object_class}).result, Variant(true));
	EXPECT_EQ(call_utility("is_instance_of", {value, script_class}).result, Variant(false));
	EXPECT_EQ(call_utility("is_instance_of", {5, object_class}).result, Variant(false));
	EXPECT_EQ(call_utility("is_instance_of", {Variant(static_cast<Object *>(nullptr)), object_class}).result, Variant(false));

	// A script chain: an object of the derived script is both.
	Ref<VNScript> base = Ref<VNScript>::instantiate();
	Ref<VNScript> derived = Ref<VNScript>::instantiate();
	derived->set_base(base);
	for (const Ref<VNScript> &script : {base, derived}) {
		script->set_valid(true);
		VNScriptFunction *implicit = Assembler("@implicit_new").finish(3);
		implicit->_script = script.ptr();
		script->set_implicit_functions(implicit, nullptr, nullptr);
	}
	ASSERT_NE(derived->instance_create(object), nullptr);
	EXPECT_EQ(call_utility("is_instance_of", {value, base}).result, Variant(true));
	EXPECT_EQ(call_utility("is_instance_of", {value, derived}).result, Variant(true));
	Object *other = memnew(Object);
	EXPECT_EQ(call_utility("is_instance_of", {Variant(other), derived}).result, Variant(false));
	const Outcome not_a_type = call_utility("is_instance_of", {Variant(other), Variant(object)});
	EXPECT_EQ(not_a_type.error.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(not_a_type.error.argument, 1);

	memdelete(object);
	const Outcome freed_type = call_utility("is_instance_of", {5, value});
	EXPECT_EQ(freed_type.result, Variant("Type argument is a previously freed instance."));
	const Outcome freed_value = call_utility("is_instance_of", {value, object_class});
	EXPECT_EQ(freed_value.result, Variant("Value argument is a previously freed instance."));
	EXPECT_EQ(freed_value.error.argument, 0);
	memdelete(other);
}

TEST_F(VNScriptUtilityTest, InstanceDictionariesRefuseWhatTheyCannotRecord) {
	EXPECT_EQ(call_utility("inst_to_dict", {Variant()}).result, Variant());
	EXPECT_EQ(call_utility("inst_to_dict", {5}).result, Variant());
	Object plain;
	const Outcome no_script = call_utility("inst_to_dict", {Variant(&plain)});
	EXPECT_EQ(no_script.result, Variant("Not a script with an instance."));
	EXPECT_EQ(no_script.error.expected, int(Variant::OBJECT));

	// A script without a resource file is refused.
	Ref<VNScript> script = Ref<VNScript>::instantiate();
	script->set_valid(true);
	VNScriptFunction *implicit = Assembler("@implicit_new").finish(3);
	implicit->_script = script.ptr();
	script->set_implicit_functions(implicit, nullptr, nullptr);
	VNScript::MemberInfo info;
	script->add_member("hp", info, true);
	Object owner;
	ASSERT_NE(script->instance_create(&owner), nullptr);
	EXPECT_EQ(call_utility("inst_to_dict", {Variant(&owner)}).result, Variant("Not based on a resource file."));

	// With a file path the dictionary records path, subpath and members.
	script->set_path_cache("res://actor.vn");
	static_cast<VNScriptInstance *>(owner.get_script_instance())->members.write[0] = 12;
	const Outcome recorded = call_utility("inst_to_dict", {Variant(&owner)});
	ASSERT_EQ(recorded.result.get_type(), Variant::DICTIONARY);
	const Dictionary dictionary = recorded.result;
	const Array keys = dictionary.keys();
	ASSERT_EQ(keys.size(), 3);
	EXPECT_EQ(keys[0], Variant("@subpath"));
	EXPECT_EQ(keys[1], Variant("@path"));
	EXPECT_EQ(keys[2], Variant(StringName("hp")));
	EXPECT_EQ(dictionary["@path"], Variant("res://actor.vn"));
	EXPECT_EQ(dictionary["@subpath"], Variant(NodePath()));
	EXPECT_EQ(dictionary[StringName("hp")], Variant(12));
	owner.set_script_instance(nullptr);

	const struct {
		Dictionary input;
		const char *message;
	} refused[] = {
	    {Dictionary(), "Invalid instance dictionary format (missing @path)."},
	};
	for (const auto &entry : refused) {
		const Outcome outcome = call_utility("dict_to_inst", {entry.input});
		EXPECT_EQ(outcome.result, Variant(entry.message));
		EXPECT_EQ(outcome.error.expected, int(Variant::DICTIONARY));
	}
	Dictionary missing_file;
	missing_file["@path"] = "res://no_such_script.vn";
	ErrorCapture capture;
	EXPECT_EQ(call_utility("dict_to_inst", {missing_file}).result, Variant("Invalid instance dictionary format (can't load script at @path)."));
}

TEST_F(VNScriptUtilityTest, DebugPrintAndStackWithoutTracking) {
	PrintLineCapture printed;
	call_utility("print_debug", {"a", 1});
	call_utility("print_stack", {});
	const Outcome stack = call_utility("get_stack", {});
	EXPECT_EQ(printed_lines(printed), (std::vector<std::string>{"a1"}));
	const Array frames = stack.result;
	EXPECT_TRUE(frames.is_empty());
	EXPECT_EQ(frames.get_typed_builtin(), uint32_t(Variant::DICTIONARY));
}

TEST_F(VNScriptUtilityTest, DebugPrintAndStackShowTheRunningCalls) {
	VNScriptLanguage::get_singleton()->set_track_call_stack(true);
	// g (line 3) prints the stack; f (line 12) calls g.
	static Array frames;
	static VNScriptFunction *inner = nullptr;
	PrintLineCapture capture;
	Assembler g("g");
	g.function->first_line = 3;
	g.function->script_utilities.push_back([](Variant *r_ret, const Variant **, int, Callable::CallError &r_error) {
		VNScriptUtilityFunctions::get_function("print_stack")(r_ret, nullptr, 0, r_error);
		const Variant text = "x";
		const Variant *args[1] = {&text};
		VNScriptUtilityFunctions::get_function("print_debug")(r_ret, args, 1, r_error);
		VNScriptUtilityFunctions::get_function("get_stack")(r_ret, nullptr, 0, r_error);
		frames = *r_ret;
	});
	g.call_like(F::OPCODE_CALL_SCRIPT_UTILITY, {stack_slot(3)}, {0, 0});
	inner = g.finish(4);
	Assembler f("f");
	f.function->first_line = 12;
	f.function->script_utilities.push_back([](Variant *r_ret, const Variant **, int, Callable::CallError &r_error) { *r_ret = inner->call(nullptr, nullptr, 0, r_error); });
	f.call_like(F::OPCODE_CALL_SCRIPT_UTILITY, {stack_slot(3)}, {0, 0});
	VNScriptFunction *outer = f.finish(4);
	Callable::CallError error;
	outer->call(nullptr, nullptr, 0, error);

	EXPECT_EQ(printed_lines(capture), (std::vector<std::string>{"Frame 0 - res://test.vn:3 in function 'g'", "Frame 1 - res://test.vn:12 in function 'f'", "x\n   At: res://test.vn:3:g()"}));
	ASSERT_EQ(frames.size(), 2);
	const Dictionary first = frames[0];
	const Array keys = first.keys();
	ASSERT_EQ(keys.size(), 3);
	EXPECT_EQ(keys[0], Variant("source"));
	EXPECT_EQ(keys[1], Variant("function"));
	EXPECT_EQ(keys[2], Variant("line"));
	EXPECT_EQ(first["function"], Variant("g"));
	EXPECT_EQ(first["line"].get_type(), Variant::INT);
	EXPECT_EQ(Dictionary(frames[1])["line"], Variant(12));
	memdelete(outer);
	memdelete(inner);
	frames = Array();
}

TEST_F(VNScriptUtilityTest, UtilityCallablesPreferTheLanguagesOwnFunctions) {
	Callable own(memnew(VNScriptUtilityCallable("len")));
	Callable engine(memnew(VNScriptUtilityCallable("absi")));
	EXPECT_EQ(u8(own.operator String()), "@VNScript::len");
	EXPECT_EQ(u8(engine.operator String()), "@GlobalScope::absi");
	EXPECT_TRUE(own.is_valid());
	EXPECT_EQ(own.get_object_id(), ObjectID());
	EXPECT_EQ(own.call<Variant>("abc"), Variant(3));
	EXPECT_EQ(engine.call<Variant>(-4), Variant(4));
	EXPECT_EQ(own, Callable(memnew(VNScriptUtilityCallable("len"))));

	ErrorCapture capture;
	Callable unknown(memnew(VNScriptUtilityCallable("no_such_function")));
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Unknown utility function \"no_such_function\".");
	EXPECT_FALSE(unknown.is_valid());
	EXPECT_EQ(unknown.get_argument_count(), 0);
	Variant result;
	Callable::CallError error;
	// The Callable refuses an invalid target itself; the callable's own
	// call explains.
	VNScriptUtilityCallable direct("no_such_function");
	direct.call(nullptr, 0, result, error);
	EXPECT_EQ(result, Variant("Trying to call invalid utility function \"no_such_function\"."));
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);
}
