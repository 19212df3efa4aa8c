// The virtual machine run on hand-assembled code: call entry and exits,
// each opcode family against a table of cases, the faults it must not
// have, the call stack and the call error texts.

#include "modules/vnscript/register_types.h"
#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_function.h"
#include "modules/vnscript/vnscript_instance.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_native_class.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/modules/vnscript/vnscript_test_assembler.h"
#include "tests/test_utils.h"

#include "core/debugger/engine_debugger.h"
#include "core/debugger/script_debugger.h"
#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/os/thread.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

using namespace vnscript_test;

namespace {

struct FunctionDeleter {
	void operator()(VNScriptFunction *p_function) const { memdelete(p_function); }
};
typedef std::unique_ptr<VNScriptFunction, FunctionDeleter> FunctionPtr;

Variant run(VNScriptFunction *p_function, std::vector<Variant> p_args = {}, Callable::CallError *r_error = nullptr, VNScriptInstance *p_instance = nullptr) {
	std::vector<const Variant *> pointers;
	for (const Variant &arg : p_args) {
		pointers.push_back(&arg);
	}
	Callable::CallError error;
	const Variant result = p_function->call(p_instance, pointers.data(), int(pointers.size()), error);
	if (r_error != nullptr) {
		*r_error = error;
	}
	return result;
}

// The "SCRIPT ERROR: " reports raised while running.
std::vector<std::string> script_errors(const ErrorCapture &p_capture) {
	std::vector<std::string> texts;
	for (const std::string &text : p_capture.errors()) {
		if (text.rfind("SCRIPT ERROR: ", 0) == 0) {
			texts.push_back(text.substr(14));
		}
	}
	return texts;
}

// One binary operation on two constants, its result returned.
FunctionPtr binary(Variant::Operator p_op, const Variant &p_a, const Variant &p_b, bool p_validated) {
	Assembler a;
	const int left = a.k(p_a), right = a.k(p_b);
	if (p_validated) {
		a.function->operator_funcs.push_back(Variant::get_validated_operator_evaluator(p_op, p_a.get_type(), p_b.get_type()));
		a.function->temporary_slots[3] = Variant::get_operator_return_type(p_op, p_a.get_type(), p_b.get_type());
		a.op({F::OPCODE_OPERATOR_VALIDATED, left, right, 3, 0});
	} else {
		a.op({F::OPCODE_OPERATOR, left, right, 3, p_op, 0, 0, 0, 0});
	}
	a.op({F::OPCODE_RETURN, 3});
	return FunctionPtr(a.finish(4));
}

std::string python_eval(const std::vector<std::string> &p_expressions) {
	std::string program = "import math\nM=(1<<64)\ndef w(x):\n x%=M\n return x-M if x>=(1<<63) else x\n";
	for (const std::string &expression : p_expressions) {
		program += "print(repr(" + expression + "))\n";
	}
	const std::string path = std::string(P_tmpdir) + "/vantor_vm_expected_" + std::to_string(getpid()) + ".py";
	FILE *file = fopen(path.c_str(), "w");
	fputs(program.c_str(), file);
	fclose(file);
	FILE *pipe = popen(("python3 " + path).c_str(), "r");
	std::string output;
	char buffer[256];
	while (pipe != nullptr && fgets(buffer, sizeof(buffer), pipe) != nullptr) {
		output += buffer;
	}
	if (pipe != nullptr) {
		pclose(pipe);
	}
	remove(path.c_str());
	return output;
}

} // namespace

class VNScriptVMTest : public testing::Test {
protected:
	void SetUp() override {
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
		initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
	void TearDown() override {
		uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
};

TEST_F(VNScriptVMTest, EmptyFunctionAndOperandWords) {
	Assembler a;
	FunctionPtr f(a.finish(3));
	EXPECT_EQ(f->code.size(), 1);
	EXPECT_EQ(f->code[0], 157);
	EXPECT_EQ(run(f.get()).get_type(), Variant::NIL);
	EXPECT_EQ(a.k(Variant()) & 0xFFFFFF, 0);
	EXPECT_EQ((F::ADDR_TYPE_CONSTANT << F::ADDR_BITS) | 5, 16777221);
	EXPECT_EQ(member(5), 33554437);
	EXPECT_EQ(int(F::OPCODE_ADJUST_BOOL) + 0, 116);
	EXPECT_EQ(int(F::OPCODE_ADJUST_TRANSFORM2D), 115 + Variant::TRANSFORM2D);
	EXPECT_EQ(int(F::OPCODE_ADJUST_PACKED_VECTOR4_ARRAY), 153);
	EXPECT_EQ(int(F::OPCODE_MAX), 158);
	EXPECT_EQ(f->get_table_count(F::TABLE_OPERATOR_FUNCS), 0);
	EXPECT_EQ(f->get_table_pointer(F::TABLE_OPERATOR_FUNCS), nullptr);
}

TEST_F(VNScriptVMTest, ArithmeticMatchesPython) {
	struct Case {
		Variant::Operator op;
		Variant a, b;
		std::string expression;
	};
	const int64_t big = INT64_MAX;
	const std::vector<Case> cases = {
	    {Variant::OP_ADD, int64_t(1), int64_t(2), "w(1+2)"},
	    {Variant::OP_ADD, big, int64_t(1), "w((1<<63)-1+1)"},
	    {Variant::OP_SUBTRACT, int64_t(-5), int64_t(7), "w(-5-7)"},
	    {Variant::OP_MULTIPLY, int64_t(3037000500), int64_t(3037000500), "w(3037000500*3037000500)"},
	    {Variant::OP_MULTIPLY, 1.5, 2.25, "1.5*2.25"},
	    {Variant::OP_ADD, int64_t(2), 0.5, "2+0.5"},
	    {Variant::OP_DIVIDE, 7.0, 2.0, "7.0/2.0"},
	    {Variant::OP_MODULE, int64_t(17), int64_t(5), "17%5"},
	    {Variant::OP_SHIFT_LEFT, int64_t(1), int64_t(40), "w(1<<40)"},
	    {Variant::OP_BIT_XOR, int64_t(0x0F0F), int64_t(0x00FF), "0x0F0F^0x00FF"},
	};
	std::vector<std::string> expressions;
	for (const Case &c : cases) {
		expressions.push_back(c.expression);
	}
	const std::string expected_text = python_eval(expressions);
	ASSERT_FALSE(expected_text.empty()) << "python3 did not run";
	std::vector<std::string> expected;
	size_t start = 0;
	for (size_t end = expected_text.find('\n'); end != std::string::npos; start = end + 1, end = expected_text.find('\n', start)) {
		expected.push_back(expected_text.substr(start, end - start));
	}
	ASSERT_EQ(expected.size(), cases.size());
	for (size_t i = 0; i < cases.size(); i++) {
		for (bool validated : {false, true}) {
			FunctionPtr f = binary(cases[i].op, cases[i].a, cases[i].b, validated);
			const Variant result = run(f.get());
			std::string text;
			if (result.get_type() == Variant::INT) {
				text = std::to_string(int64_t(result));
			} else {
				char buffer[64];
				snprintf(buffer, sizeof(buffer), "%.17g", double(result));
				text = buffer;
				const double python_value = std::stod(expected[i]);
				char python_buffer[64];
				snprintf(python_buffer, sizeof(python_buffer), "%.17g", python_value);
				expected[i] = python_buffer;
			}
			EXPECT_EQ(text, expected[i]) << cases[i].expression << (validated ? " validated" : " generic");
		}
	}
}

TEST_F(VNScriptVMTest, OperatorCacheFillsOnceAndFallsBackForOtherTypes) {
	Assembler a;
	a.op({F::OPCODE_OPERATOR, 3, 4, 5, Variant::OP_ADD, 0, 0, 0, 0});
	a.op({F::OPCODE_RETURN, 5});
	a.function->argument_count = 2;
	FunctionPtr f(a.finish(6));
	EXPECT_EQ(int64_t(run(f.get(), {int64_t(1), int64_t(2)})), 3);
	EXPECT_EQ(f->code[5], (Variant::INT << 8) | Variant::INT);
	EXPECT_EQ(f->code[5], 514);
	EXPECT_EQ(f->code[6], Variant::INT);
	EXPECT_EQ(int64_t(run(f.get(), {int64_t(40), int64_t(2)})), 42);
	const Variant mixed = run(f.get(), {1.5, int64_t(2)});
	EXPECT_EQ(mixed.get_type(), Variant::FLOAT);
	EXPECT_EQ(double(mixed), 3.5);
	EXPECT_EQ(f->code[5], 514);

	// Nil + Nil has no evaluator: a fresh instruction stops every run.
	Assembler b("nil_add", 2);
	b.op({F::OPCODE_OPERATOR, 3, 4, 5, Variant::OP_ADD, 0, 0, 0, 0});
	b.op({F::OPCODE_RETURN, 5});
	FunctionPtr g(b.finish(6));
	ErrorCapture capture;
	EXPECT_EQ(run(g.get(), {Variant(), Variant()}).get_type(), Variant::NIL);
	EXPECT_EQ(run(g.get(), {Variant(), Variant()}).get_type(), Variant::NIL);
	EXPECT_EQ(g->code[5], 0) << "a failed first run leaves the cache empty";
	const std::vector<std::string> errors = script_errors(capture);
	ASSERT_EQ(errors.size(), 2u);
	EXPECT_EQ(errors[0], "Invalid operands 'Nil' and 'Nil' in operator '+'.");
}

TEST_F(VNScriptVMTest, TypeTests) {
	Array typed_int;
	typed_int.set_typed(Variant::INT, StringName(), Variant());
	Array typed_float;
	typed_float.set_typed(Variant::FLOAT, StringName(), Variant());
	struct Case {
		Variant value;
		bool expected;
	};
	const Case array_cases[] = {{typed_int, true}, {typed_float, false}, {Array(), false}, {int64_t(3), false}};
	for (const Case &c : array_cases) {
		Assembler a(" is_array", 1);
		a.op({F::OPCODE_IS_TYPED_ARRAY, 4, 3, F::ADDR_NIL, Variant::INT, a.name("")});
		a.op({F::OPCODE_RETURN, 4});
		FunctionPtr f(a.finish(5));
		EXPECT_EQ(bool(run(f.get(), {c.value})), c.expected) << u8(c.value.stringify());
	}
	const Case builtin_cases[] = {{int64_t(1), true}, {1.0, false}, {Variant(), false}};
	for (const Case &c : builtin_cases) {
		Assembler a("is_int", 1);
		a.op({F::OPCODE_IS_BUILTIN, 4, 3, Variant::INT});
		a.op({F::OPCODE_RETURN, 4});
		FunctionPtr f(a.finish(5));
		EXPECT_EQ(bool(run(f.get(), {c.value})), c.expected) << u8(c.value.stringify());
	}

	// Native class tests: live, null, non-object and freed objects.
	Assembler a("is_ref", 1);
	a.op({F::OPCODE_IS_NATIVE, 4, 3, a.name("RefCounted")});
	a.op({F::OPCODE_RETURN, 4});
	FunctionPtr f(a.finish(5));
	Ref<RefCounted> counted = Ref<RefCounted>::instantiate();
	EXPECT_TRUE(bool(run(f.get(), {Variant(counted)})));
	Object *plain = memnew(Object);
	Variant plain_value(plain);
	EXPECT_FALSE(bool(run(f.get(), {plain_value})));
	EXPECT_FALSE(bool(run(f.get(), {Variant(static_cast<Object *>(nullptr))})));
	EXPECT_FALSE(bool(run(f.get(), {int64_t(5)})));
	memdelete(plain);
	ErrorCapture capture;
	EXPECT_EQ(run(f.get(), {plain_value}).get_type(), Variant::NIL);
	EXPECT_EQ(script_errors(capture), std::vector<std::string>{"Left operand of 'is' is a previously freed instance."});
}

TEST_F(VNScriptVMTest, KeyedIndexedAndNamedAccess) {
	// d["k"] = 5; return [d["k"], d["missing"], v.x, packed[0]]
	Assembler a("access", 3);
	a.op({F::OPCODE_SET_KEYED, 3, a.k("k"), a.k(int64_t(5))});
	a.op({F::OPCODE_GET_KEYED, 3, a.k("k"), 6});
	a.op({F::OPCODE_GET_KEYED, 3, a.k("missing"), 7});
	a.op({F::OPCODE_GET_NAMED, 4, 8, a.name("x")});
	a.function->indexed_getters.push_back(Variant::get_member_validated_indexed_getter(Variant::PACKED_INT64_ARRAY));
	a.op({F::OPCODE_GET_INDEXED_VALIDATED, 5, a.k(int64_t(0)), 9, 0});
	a.op({F::OPCODE_SET_NAMED, 4, a.k(7.0), a.name("y")});
	a.op({F::OPCODE_GET_NAMED, 4, 10, a.name("y")});
	a.call_like(F::OPCODE_CONSTRUCT_ARRAY, {6, 7, 8, 9, 10, 11}, {5});
	a.op({F::OPCODE_RETURN, 11});
	FunctionPtr f(a.finish(12));
	Dictionary dictionary;
	PackedInt64Array packed;
	packed.push_back(-9);
	const Array result = run(f.get(), {dictionary, Vector2(1.5, 2), packed});
	ASSERT_EQ(result.size(), 5);
	EXPECT_EQ(int64_t(result[0]), 5);
	EXPECT_EQ(int64_t(dictionary["k"]), 5) << "the keyed store changes the shared dictionary";
	EXPECT_EQ(result[1].get_type(), Variant::NIL);
	EXPECT_EQ(double(result[2]), 1.5);
	EXPECT_EQ(int64_t(result[3]), -9);
	EXPECT_EQ(double(result[4]), 7.0);
}

TEST_F(VNScriptVMTest, TypedAssignmentsRefuseWrongValues) {
	struct Case {
		int opcode;
		Variant source;
		Variant expected; // Nil with an error when refused
		const char *error;
	};
	Array untyped;
	Array typed_int;
	typed_int.set_typed(Variant::INT, StringName(), Variant());
	const Case cases[] = {
	    {F::OPCODE_ASSIGN_TO_BUILTIN, 3.9, int64_t(3), nullptr},
	    {F::OPCODE_ASSIGN_TO_BUILTIN, int64_t(4), int64_t(4), nullptr},
	    // A failed conversion must not leave an Array in an int slot.
	    {F::OPCODE_ASSIGN_TO_BUILTIN, untyped, int64_t(-1), "Trying to assign value of type 'Array' to a variable of type 'int'."},
	    {F::OPCODE_ASSIGN_TO_TYPED_ARRAY, untyped, int64_t(-1), "Trying to assign value of type 'Array' to a variable of type 'Array[int]'."},
	    {F::OPCODE_ASSIGN_TO_TYPED_ARRAY, typed_int, typed_int, nullptr},
	    // An int must never reach a slot typed as an engine class.
	    {F::OPCODE_ASSIGN_TO_NATIVE, int64_t(7), int64_t(-1), "Trying to assign value of type 'int' to a variable of type 'RefCounted'."},
	    {F::OPCODE_ASSIGN_TO_NATIVE, Variant(), Variant(), nullptr},
	};
	for (const Case &c : cases) {
		Assembler a("assign", 1);
		a.op({F::OPCODE_ASSIGN, 4, a.k(int64_t(-1))});
		a.op({F::OPCODE_LINE, 12});
		if (c.opcode == F::OPCODE_ASSIGN_TO_BUILTIN) {
			a.op({c.opcode, 4, 3, Variant::INT});
		} else if (c.opcode == F::OPCODE_ASSIGN_TO_TYPED_ARRAY) {
			a.op({c.opcode, 4, 3, F::ADDR_NIL, Variant::INT, a.name("")});
		} else {
			a.op({c.opcode, 4, 3, a.k(VNScriptLanguage::get_singleton() ? Variant() : Variant())});
			a.function->constants.write[a.function->constants.size() - 1] = Ref<VNScriptNativeClass>(memnew(VNScriptNativeClass("RefCounted")));
		}
		a.op({F::OPCODE_RETURN, 4});
		FunctionPtr f(a.finish(5));
		ErrorCapture capture;
		const Variant result = run(f.get(), {c.source});
		const std::vector<std::string> errors = script_errors(capture);
		if (c.error == nullptr) {
			EXPECT_TRUE(errors.empty()) << u8(c.source.stringify());
			EXPECT_EQ(result.get_type(), c.expected.get_type());
			EXPECT_TRUE(result == c.expected) << u8(result.stringify());
		} else {
			EXPECT_EQ(result.get_type(), Variant::NIL) << "an error exit returns what the call holds";
			EXPECT_EQ(errors, std::vector<std::string>{c.error});
			ASSERT_EQ(capture.reports.size(), 1u);
			EXPECT_EQ(capture.reports[0].line, 12) << "reported at the current line";
			EXPECT_EQ(capture.reports[0].function, "assign");
		}
	}
}

TEST_F(VNScriptVMTest, CastsKeepTheirDeclaredType) {
	struct Case {
		Variant source;
		Variant::Type type;
		Variant expected;
	};
	const Case cases[] = {
	    {2.5, Variant::INT, int64_t(2)},
	    {int64_t(3), Variant::FLOAT, 3.0},
	    // No conversion: the type's default, never the source itself.
	    {Array(), Variant::INT, int64_t(0)},
	    {Dictionary(), Variant::VECTOR2, Vector2()},
	};
	for (const Case &c : cases) {
		Assembler a("cast", 1);
		a.op({F::OPCODE_CAST_TO_BUILTIN, 3, 4, c.type});
		a.op({F::OPCODE_RETURN, 4});
		FunctionPtr f(a.finish(5));
		const Variant result = run(f.get(), {c.source});
		EXPECT_EQ(result.get_type(), c.type);
		EXPECT_TRUE(result == c.expected) << u8(result.stringify());
	}
	Assembler a("cast_native", 1);
	a.op({F::OPCODE_CAST_TO_NATIVE, 3, 4, a.k(Ref<VNScriptNativeClass>(memnew(VNScriptNativeClass("RefCounted"))))});
	a.op({F::OPCODE_RETURN, 4});
	FunctionPtr f(a.finish(5));
	EXPECT_EQ(int64_t(run(f.get(), {int64_t(5)})), 5);
	Object *plain = memnew(Object);
	EXPECT_EQ(run(f.get(), {Variant(plain)}).get_type(), Variant::NIL);
	memdelete(plain);
}

TEST_F(VNScriptVMTest, Constructors) {
	Assembler a("construct", 0);
	a.call_like(F::OPCODE_CONSTRUCT, {a.k(1.0), a.k(int64_t(2)), 3}, {2, Variant::VECTOR2});
	a.call_like(F::OPCODE_CONSTRUCT_DICTIONARY, {a.k("a"), a.k(int64_t(1)), a.k("b"), a.k(int64_t(2)), a.k("a"), a.k(int64_t(3)), 4}, {3});
	a.call_like(F::OPCODE_CONSTRUCT_TYPED_DICTIONARY, {a.k(int64_t(1)), a.k(int64_t(1)), a.k("s"), a.k(int64_t(2)), 5, F::ADDR_NIL, F::ADDR_NIL}, {2, Variant::STRING, a.name(""), Variant::INT, a.name("")});
	a.call_like(F::OPCODE_CONSTRUCT_ARRAY, {6}, {0});
	a.call_like(F::OPCODE_CONSTRUCT_ARRAY, {3, 4, 5, 6, 7}, {4});
	a.op({F::OPCODE_RETURN, 7});
	FunctionPtr f(a.finish(8));
	const Array result = run(f.get());
	ASSERT_EQ(result.size(), 4);
	EXPECT_TRUE(result[0] == Variant(Vector2(1, 2)));
	const Dictionary literal = result[1];
	EXPECT_EQ(literal.size(), 2);
	EXPECT_EQ(int64_t(literal["a"]), 3);
	EXPECT_EQ(u8(literal.keys()[0].stringify()), "a") << "a repeated key keeps its first place";
	const Dictionary typed = result[2];
	EXPECT_EQ(typed.size(), 1) << "an int key does not go into a String-keyed dictionary";
	EXPECT_EQ(int64_t(typed["s"]), 2);
	EXPECT_EQ(Array(result[3]).size(), 0);
}

TEST_F(VNScriptVMTest, CallEntryBindsArguments) {
	// func f(a: int, b = 10, c = 20): return [a, b, c]
	Assembler a("defaults", 3);
	a.function->argument_types.push_back(VNScriptDataType::make_builtin(Variant::INT));
	a.function->argument_types.push_back(VNScriptDataType());
	a.function->argument_types.push_back(VNScriptDataType());
	a.op({F::OPCODE_JUMP_TO_DEFAULT_ARGUMENT});
	const int init_b = a.pos();
	a.op({F::OPCODE_ASSIGN, 4, a.k(int64_t(10))});
	const int init_c = a.pos();
	a.op({F::OPCODE_ASSIGN, 5, a.k(int64_t(20))});
	const int body = a.pos();
	a.call_like(F::OPCODE_CONSTRUCT_ARRAY, {3, 4, 5, 6}, {3});
	a.op({F::OPCODE_RETURN, 6});
	// Entry k serves a call that left out the last k arguments.
	a.function->default_arguments.push_back(body);
	a.function->default_arguments.push_back(init_c);
	a.function->default_arguments.push_back(init_b);
	FunctionPtr f(a.finish(7));
	EXPECT_EQ(f->get_default_argument_count(), 2);

	struct Case {
		std::vector<Variant> args;
		Callable::CallError::Error error;
		int expected_count;
		const char *result;
	};
	const Case cases[] = {
	    {{int64_t(1), int64_t(2), int64_t(3)}, Callable::CallError::CALL_OK, 0, "[1, 2, 3]"},
	    {{int64_t(1), int64_t(2)}, Callable::CallError::CALL_OK, 0, "[1, 2, 20]"},
	    {{2.5}, Callable::CallError::CALL_OK, 0, "[2, 10, 20]"},
	    {{}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 1, "<null>"},
	    {{int64_t(1), int64_t(2), int64_t(3), int64_t(4)}, Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS, 3, "<null>"},
	    {{Array()}, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, Variant::INT, "<null>"},
	};
	for (const Case &c : cases) {
		Callable::CallError error;
		const Variant result = run(f.get(), c.args, &error);
		EXPECT_EQ(error.error, c.error);
		if (c.error != Callable::CallError::CALL_OK) {
			EXPECT_EQ(error.expected, c.expected_count);
		}
		EXPECT_EQ(u8(result.stringify()), c.result);
	}
}

TEST_F(VNScriptVMTest, RefusedArgumentReleasesTheOnesAlreadyBound) {
	// func f(a, b: int): the second argument fails after the first was bound.
	Assembler a("two", 2);
	a.function->argument_types.push_back(VNScriptDataType());
	a.function->argument_types.push_back(VNScriptDataType::make_builtin(Variant::INT));
	FunctionPtr f(a.finish(5));
	Ref<RefCounted> held = Ref<RefCounted>::instantiate();
	const int before = held->get_reference_count();
	Callable::CallError error;
	run(f.get(), {Variant(held), Array()}, &error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT);
	EXPECT_EQ(error.argument, 1);
	EXPECT_EQ(held->get_reference_count(), before) << "the bound copy of the first argument was released";
}

TEST_F(VNScriptVMTest, RestArgumentsCollectTheSurplus) {
	Assembler a("rest", 1);
	a.function->rest_argument_index = 4;
	a.call_like(F::OPCODE_CONSTRUCT_ARRAY, {3, 4, 5}, {2});
	a.op({F::OPCODE_RETURN, 5});
	FunctionPtr f(a.finish(6));
	EXPECT_EQ(u8(run(f.get(), {int64_t(1), int64_t(2), "x"}).stringify()), "[1, [2, \"x\"]]");
	EXPECT_EQ(u8(run(f.get(), {int64_t(1)}).stringify()), "[1, []]");
}

TEST_F(VNScriptVMTest, MissingAddressSpacesStopTheCall) {
	struct Case {
		int operand;
		const char *error;
	};
	const Case cases[] = {
	    {member(0), "Member variable used in a call without an instance."},
	    {(F::ADDR_TYPE_CONSTANT << F::ADDR_BITS) | 0, "Constant used by a function that has no constants."},
	    {-1, "Invalid operand address."},
	};
	for (const Case &c : cases) {
		Assembler a("space", 0);
		a.op({F::OPCODE_ASSIGN, 3, c.operand});
		a.op({F::OPCODE_ASSIGN_TRUE, 3});
		a.op({F::OPCODE_RETURN, 3});
		FunctionPtr f(a.finish(4));
		ErrorCapture capture;
		EXPECT_EQ(run(f.get()).get_type(), Variant::NIL);
		EXPECT_EQ(script_errors(capture), std::vector<std::string>{c.error});
	}
}

TEST_F(VNScriptVMTest, JumpsFollowTruthiness) {
	Array one;
	one.push_back(int64_t(0));
	struct Case {
		Variant condition;
		bool jumps;
	};
	const Case cases[] = {{Array(), false}, {String(), false}, {int64_t(0), false}, {0.0, false}, {false, false}, {Variant(), false}, {one, true}, {"0", true}, {int64_t(1), true}, {-0.5, true}, {true, true}};
	for (const Case &c : cases) {
		for (int opcode : {F::OPCODE_JUMP_IF, F::OPCODE_JUMP_IF_NOT}) {
			Assembler a("jump", 1);
			a.op({opcode, 3, 0});
			const int patch_at = a.pos() - 1;
			a.op({F::OPCODE_RETURN, a.k("fell through")});
			a.patch(patch_at, a.pos());
			a.op({F::OPCODE_RETURN, a.k("jumped")});
			FunctionPtr f(a.finish(4));
			const bool jumped = String(run(f.get(), {c.condition})) == "jumped";
			EXPECT_EQ(jumped, opcode == F::OPCODE_JUMP_IF ? c.jumps : !c.jumps) << u8(c.condition.stringify());
		}
	}
}

TEST_F(VNScriptVMTest, IterationFormsYieldTheirElements) {
	PackedByteArray bytes;
	bytes.push_back(255);
	bytes.push_back(1);
	PackedInt32Array ints;
	ints.push_back(-1);
	PackedFloat32Array floats;
	floats.push_back(0.5f);
	Dictionary dictionary;
	dictionary["b"] = 1;
	dictionary["a"] = 2;
	Array array;
	array.push_back("x");
	array.push_back(int64_t(2));
	struct Case {
		int begin;
		Variant container;
		const char *expected;
	};
	const Case cases[] = {
	    {F::OPCODE_ITERATE_BEGIN_INT, int64_t(3), "[0, 1, 2]"},
	    {F::OPCODE_ITERATE_BEGIN_INT, int64_t(0), "[]"},
	    {F::OPCODE_ITERATE_BEGIN_INT, int64_t(-3), "[]"},
	    {F::OPCODE_ITERATE_BEGIN_FLOAT, 2.5, "[0.0, 1.0, 2.0]"},
	    {F::OPCODE_ITERATE_BEGIN_FLOAT, 0.0, "[]"},
	    {F::OPCODE_ITERATE_BEGIN_VECTOR2I, Vector2i(2, 5), "[2, 3, 4]"},
	    {F::OPCODE_ITERATE_BEGIN_VECTOR2I, Vector2i(5, 2), "[]"},
	    {F::OPCODE_ITERATE_BEGIN_VECTOR2, Vector2(1, 3), "[1.0, 2.0]"},
	    {F::OPCODE_ITERATE_BEGIN_VECTOR3I, Vector3i(0, 10, 3), "[0, 3, 6, 9]"},
	    {F::OPCODE_ITERATE_BEGIN_VECTOR3I, Vector3i(10, 0, -3), "[10, 7, 4, 1]"},
	    {F::OPCODE_ITERATE_BEGIN_VECTOR3I, Vector3i(0, 10, -1), "[]"},
	    {F::OPCODE_ITERATE_BEGIN_VECTOR3I, Vector3i(4, 4, 1), "[]"},
	    {F::OPCODE_ITERATE_BEGIN_VECTOR3, Vector3(0, 1, 0.5), "[0.0, 0.5]"},
	    {F::OPCODE_ITERATE_BEGIN_STRING, "ab", "[\"a\", \"b\"]"},
	    {F::OPCODE_ITERATE_BEGIN_STRING, "", "[]"},
	    {F::OPCODE_ITERATE_BEGIN_DICTIONARY, dictionary, "[\"b\", \"a\"]"},
	    {F::OPCODE_ITERATE_BEGIN_ARRAY, array, "[\"x\", 2]"},
	    {F::OPCODE_ITERATE_BEGIN_ARRAY, Array(), "[]"},
	    {F::OPCODE_ITERATE_BEGIN_PACKED_BYTE_ARRAY, bytes, "[255, 1]"},
	    {F::OPCODE_ITERATE_BEGIN_PACKED_INT32_ARRAY, ints, "[-1]"},
	    {F::OPCODE_ITERATE_BEGIN_PACKED_FLOAT32_ARRAY, floats, "[0.5]"},
	    {F::OPCODE_ITERATE_BEGIN_PACKED_INT64_ARRAY, PackedInt64Array(), "[]"},
	    {F::OPCODE_ITERATE_BEGIN, array, "[\"x\", 2]"},
	    {F::OPCODE_ITERATE_BEGIN, int64_t(2), "[0, 1]"},
	};
	for (const Case &c : cases) {
		// for x in container: out.push_back(x)
		const int step = c.begin == F::OPCODE_ITERATE_BEGIN ? F::OPCODE_ITERATE : c.begin - F::OPCODE_ITERATE_BEGIN + F::OPCODE_ITERATE;
		Assembler a("loop", 1);
		a.call_like(F::OPCODE_CONSTRUCT_ARRAY, {4}, {0});
		a.op({c.begin, 5, 3, 6, 0});
		const int begin_end = a.pos() - 1;
		const int body = a.pos();
		a.call_like(F::OPCODE_CALL, {6, 4, 7}, {1, a.name("push_back")});
		a.op({step, 5, 3, 6, 0});
		const int step_end = a.pos() - 1;
		a.op({F::OPCODE_JUMP, body});
		a.patch(begin_end, a.pos());
		a.patch(step_end, a.pos());
		a.op({F::OPCODE_RETURN, 4});
		FunctionPtr f(a.finish(8));
		EXPECT_EQ(u8(run(f.get(), {c.container}).stringify()), c.expected) << u8(c.container.stringify());
	}

	// A range from 5 to 0 by -2.
	Assembler a("range", 0);
	a.call_like(F::OPCODE_CONSTRUCT_ARRAY, {4}, {0});
	a.op({F::OPCODE_ITERATE_BEGIN_RANGE, 5, a.k(int64_t(5)), a.k(int64_t(0)), a.k(int64_t(-2)), 6, 0});
	const int begin_end = a.pos() - 1;
	const int body = a.pos();
	a.call_like(F::OPCODE_CALL, {6, 4, 7}, {1, a.name("push_back")});
	a.op({F::OPCODE_ITERATE_RANGE, 5, a.k(int64_t(0)), a.k(int64_t(-2)), 6, 0});
	const int step_end = a.pos() - 1;
	a.op({F::OPCODE_JUMP, body});
	a.patch(begin_end, a.pos());
	a.patch(step_end, a.pos());
	a.op({F::OPCODE_RETURN, 4});
	FunctionPtr f(a.finish(8));
	EXPECT_EQ(u8(run(f.get()).stringify()), "[5, 3, 1]");
}

TEST_F(VNScriptVMTest, TypeAdjustKeepsOrResets) {
	PackedInt32Array ints;
	ints.push_back(4);
	struct Case {
		Variant::Type type;
		Variant before;
		const char *after;
	};
	const Case cases[] = {
	    {Variant::TRANSFORM2D, int64_t(1), "[X: (1.0, 0.0), Y: (0.0, 1.0), O: (0.0, 0.0)]"},
	    {Variant::QUATERNION, int64_t(1), "(0, 0, 0, 1)"},
	    {Variant::STRING, "keep", "keep"},
	    {Variant::PACKED_INT32_ARRAY, ints, "[]"},
	    {Variant::ARRAY, int64_t(1), "[]"},
	};
	for (const Case &c : cases) {
		Assembler a("adjust", 1);
		a.op({int(F::OPCODE_ADJUST_BOOL) + int(c.type) - int(Variant::BOOL), 3});
		a.op({F::OPCODE_RETURN, 3});
		FunctionPtr f(a.finish(4));
		const Variant result = run(f.get(), {c.before});
		EXPECT_EQ(result.get_type(), c.type);
		EXPECT_EQ(u8(result.stringify()), c.after);
	}
	EXPECT_EQ(ints.size(), 1) << "the reset gives a new array, the old one is untouched";
}

TEST_F(VNScriptVMTest, CallsOfEachKind) {
	Assembler a("calls", 0);
	// "hello".length() through the generic form; a missing method gives Nil.
	a.op({F::OPCODE_ASSIGN, 3, a.k("hello")});
	a.call_like(F::OPCODE_CALL_RETURN, {3, 4}, {0, a.name("length")});
	a.op({F::OPCODE_ASSIGN, 5, a.k(int64_t(99))});
	a.call_like(F::OPCODE_CALL_RETURN, {3, 5}, {0, a.name("no_such_method")});
	a.call_like(F::OPCODE_CALL_UTILITY, {a.k(int64_t(-4)), 6}, {1, a.name("absi")});
	a.function->utilities.push_back(Variant::get_validated_utility_function(StringName("maxi")));
	a.call_like(F::OPCODE_CALL_UTILITY_VALIDATED, {a.k(int64_t(3)), a.k(int64_t(8)), 7}, {2, 0});
	a.call_like(F::OPCODE_CONSTRUCT_ARRAY, {4, 5, 6, 7, 8}, {4});
	a.op({F::OPCODE_RETURN, 8});
	FunctionPtr f(a.finish(9));
	EXPECT_EQ(u8(run(f.get()).stringify()), "[5, <null>, 4, 8]");
}

TEST_F(VNScriptVMTest, MethodBindCallsRefuseNullAndFreedObjects) {
	MethodBind *get_class = ClassDB::get_method(StringName("Object"), StringName("get_class"));
	ASSERT_NE(get_class, nullptr);
	Assembler a("bind", 1);
	a.function->methods.push_back(get_class);
	a.call_like(F::OPCODE_CALL_METHOD_BIND_RETURN, {3, 4}, {0, 0});
	a.op({F::OPCODE_RETURN, 4});
	FunctionPtr f(a.finish(5));
	Object *object = memnew(Object);
	const Variant value(object);
	EXPECT_EQ(u8(String(run(f.get(), {value}))), "Object");
	memdelete(object);
	for (const Variant &base : {value, Variant(static_cast<Object *>(nullptr)), Variant(int64_t(3))}) {
		ErrorCapture capture;
		EXPECT_EQ(run(f.get(), {base}).get_type(), Variant::NIL);
		EXPECT_EQ(script_errors(capture), std::vector<std::string>{"Attempt to call function 'get_class' in base 'Object' on a null instance."});
	}
}

TEST_F(VNScriptVMTest, GlobalsByIndexAndName) {
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	ASSERT_NE(language, nullptr);
	language->add_global_constant("VM_TEST_GLOBAL", int64_t(77));
	language->add_named_global_constant("VMNamed", "named");
	Assembler a("globals", 0);
	a.op({F::OPCODE_GET_GLOBAL, 3, *language->get_global_map().getptr(StringName("VM_TEST_GLOBAL"))});
	a.op({F::OPCODE_GET_NAMED_GLOBAL, 4, a.name("VMNamed")});
	a.call_like(F::OPCODE_CONSTRUCT_ARRAY, {3, 4, 5}, {2});
	a.op({F::OPCODE_RETURN, 5});
	FunctionPtr f(a.finish(6));
	EXPECT_EQ(u8(run(f.get()).stringify()), "[77, \"named\"]");

	// Adding many globals never moves the ones already there.
	const Variant *first = &language->get_global(0);
	for (int i = 0; i < 600; i++) {
		language->add_global_constant(StringName(String("VM_FILL_") + String::itos(i)), int64_t(i));
	}
	EXPECT_EQ(first, &language->get_global(0));

	Assembler b("unknown", 0);
	b.op({F::OPCODE_GET_NAMED_GLOBAL, 3, b.name("NoSuchGlobal")});
	b.op({F::OPCODE_RETURN, b.k(int64_t(1))});
	FunctionPtr g(b.finish(4));
	ErrorCapture capture;
	EXPECT_EQ(run(g.get()).get_type(), Variant::NIL);
	EXPECT_EQ(script_errors(capture), std::vector<std::string>{"Unknown named global \"NoSuchGlobal\"."});
}

namespace {

VNScriptFunction *recursive_function = nullptr;
int deepest = 0;

// A script utility that calls the function under test again.
void recurse(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	VN_UNUSED(p_argcount);
	const int64_t depth = int64_t(*p_args[0]) + 1;
	deepest = MAX(deepest, int(depth));
	const Variant next = depth;
	const Variant *args[1] = {&next};
	*r_ret = recursive_function->call(nullptr, args, 1, r_error);
}

FunctionPtr make_recursive(int64_t p_limit) {
	// func f(d): if d < limit: recurse(d) ; return d
	Assembler a("recursive", 1);
	a.function->script_utilities.push_back(&recurse);
	a.function->operator_funcs.push_back(Variant::get_validated_operator_evaluator(Variant::OP_LESS, Variant::INT, Variant::INT));
	a.function->temporary_slots[4] = Variant::BOOL;
	a.op({F::OPCODE_LINE, 7});
	a.op({F::OPCODE_OPERATOR_VALIDATED, 3, a.k(p_limit), 4, 0});
	a.op({F::OPCODE_JUMP_IF_NOT, 4, 0});
	const int patch_at = a.pos() - 1;
	a.call_like(F::OPCODE_CALL_SCRIPT_UTILITY, {3, 5}, {1, 0});
	a.patch(patch_at, a.pos());
	a.op({F::OPCODE_RETURN, 3});
	return FunctionPtr(a.finish(6));
}

struct DepthRun {
	int limit = 0;
	int deepest = 0;
};

void *run_depth(void *p_data) {
	DepthRun *data = static_cast<DepthRun *>(p_data);
	FunctionPtr f = make_recursive(data->limit);
	recursive_function = f.get();
	deepest = 0;
	run(f.get(), {int64_t(0)});
	data->deepest = deepest;
	recursive_function = nullptr;
	return nullptr;
}

} // namespace

// Runs the recursion on a thread with a stack of p_stack_bytes.
static DepthRun run_on_thread(size_t p_stack_bytes) {
	pthread_attr_t attributes;
	pthread_attr_init(&attributes);
	pthread_attr_setstacksize(&attributes, p_stack_bytes);
	DepthRun data;
	data.limit = 5000;
	pthread_t thread;
	if (pthread_create(&thread, &attributes, &run_depth, &data) == 0) {
		pthread_join(thread, nullptr);
	}
	pthread_attr_destroy(&attributes);
	return data;
}

TEST_F(VNScriptVMTest, DepthGuardRefusesTheCallPastTheLimit) {
	// A large stack, so the depth limit is the one that acts.
	ErrorCapture capture;
	const DepthRun data = run_on_thread(256 * 1024 * 1024);
	// Calls 1 to 2048 run (depth counted from the first); the 2049th is refused.
	EXPECT_EQ(data.deepest, 2048);
	const std::vector<std::string> errors = script_errors(capture);
	ASSERT_EQ(errors.size(), 1u);
	EXPECT_NE(errors[0].find("Call depth limit reached (2048 calls"), std::string::npos) << errors[0];
}

TEST_F(VNScriptVMTest, StackBudgetStopsRecursionBeforeTheGuardPage) {
	// A worker with a small stack: the budget, not the depth, stops it.
	ErrorCapture capture;
	const DepthRun data = run_on_thread(2 * 1024 * 1024);
	EXPECT_GT(data.deepest, 10);
	EXPECT_LT(data.deepest, 2048);
	const size_t per_level = (2 * 1024 * 1024 - 256 * 1024) / size_t(MAX(data.deepest, 1));
	printf("[ measured ] about %zu bytes of machine stack per script call level\n", per_level);
	EXPECT_EQ(script_errors(capture).size(), 1u);
}

TEST_F(VNScriptVMTest, CallStackRecordsLevelsAndOverflows) {
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	ASSERT_NE(language, nullptr);
	EXPECT_EQ(language->debug_get_stack_level_count(), 0);
	{
		ErrorCapture capture;
		EXPECT_EQ(language->debug_get_stack_level_line(0), -1);
		ASSERT_EQ(capture.reports.size(), 1u);
		EXPECT_NE(capture.reports[0].error.find("p_level"), std::string::npos);
	}

	// Record the stack from inside the deepest call.
	language->set_track_call_stack(true);
	language->set_max_call_stack(512);
	static Vector<ScriptLanguage::StackInfo> seen;
	static int seen_count = 0;
	struct Probe {
		static void run(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
			const int64_t depth = int64_t(*p_args[0]) + 1;
			if (depth == 3) {
				seen = VNScriptLanguage::get_singleton()->debug_get_current_stack_info();
				seen_count = VNScriptLanguage::get_singleton()->debug_get_stack_level_count();
			}
			deepest = MAX(deepest, int(depth));
			const Variant next = depth;
			const Variant *args[1] = {&next};
			*r_ret = recursive_function->call(nullptr, args, 1, r_error);
		}
	};
	FunctionPtr f = make_recursive(600);
	f->script_utilities.write[0] = &Probe::run;
	f->update_table_caches();
	recursive_function = f.get();
	deepest = 0;
	ErrorCapture capture;
	run(f.get(), {int64_t(0)});
	EXPECT_EQ(seen_count, 3);
	ASSERT_EQ(seen.size(), 3);
	EXPECT_EQ(u8(seen[0].func), "recursive");
	EXPECT_EQ(seen[0].line, 7);
	EXPECT_EQ(u8(language->debug_get_error()), "Stack overflow (stack size: 512). Check for infinite recursion in your script.");
	EXPECT_EQ(language->debug_get_stack_level_count(), 0) << "every linked level was unlinked";
	EXPECT_TRUE(capture.errors().empty()) << "no underflow report";
	language->set_track_call_stack(false);
	recursive_function = nullptr;
}

TEST_F(VNScriptVMTest, CallErrorTexts) {
	const Variant int_arg = int64_t(1);
	const Variant *args[1] = {&int_arg};
	struct Case {
		Callable::CallError::Error error;
		int argument;
		int expected;
		Variant returned;
		const char *text;
		size_t reports;
	};
	const Case cases[] = {
	    {Callable::CallError::CALL_OK, 0, 0, Variant(), "", 0},
	    {Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND, 0, 0, String(), "Invalid call. Nonexistent function 'f'.", 0},
	    {Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND, 0, 0, int64_t(3), "Invalid call. Nonexistent function 'f'.", 0},
	    {Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND, 0, 0, "why", "Invalid call function 'f': why", 0},
	    {Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 0, Variant::STRING, Variant(), "Invalid type in function 'f'. Cannot convert argument 1 from int to String.", 0},
	    {Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT, 1, Variant::STRING, Variant(), "Bug: Invalid call error argument index.", 1},
	    {Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS, 0, 2, Variant(), "Invalid call to function 'f'. Expected 2 argument(s).", 0},
	    {Callable::CallError::CALL_ERROR_INSTANCE_IS_NULL, 0, 0, Variant(), "Attempt to call function 'f' on a null instance.", 0},
	    {Callable::CallError::CALL_ERROR_METHOD_NOT_CONST, 0, 0, Variant(), "Attempt to call function 'f' on a const instance.", 0},
	    {Callable::CallError::Error(7), 0, 0, Variant(), "Bug: Invalid call error code 7.", 0},
	};
	for (const Case &c : cases) {
		Callable::CallError error;
		error.error = c.error;
		error.argument = c.argument;
		error.expected = c.expected;
		ErrorCapture capture;
		EXPECT_EQ(u8(_get_call_error("function 'f'", args, 1, c.returned, error)), c.text);
		EXPECT_EQ(capture.count(), c.reports) << c.text;
	}
}

TEST_F(VNScriptVMTest, DefaultValuesOfTypes) {
	VNScriptDataType native;
	native.kind = VNScriptDataType::NATIVE;
	native.native_type = "Node";
	EXPECT_EQ(_get_default_variant_for_data_type(native).get_type(), Variant::NIL);
	EXPECT_EQ(u8(_get_default_variant_for_data_type(VNScriptDataType::make_builtin(Variant::COLOR)).stringify()), "(0.0, 0.0, 0.0, 1.0)");
	EXPECT_TRUE(_get_default_variant_for_data_type(VNScriptDataType::make_builtin(Variant::INT)) == Variant(int64_t(0)));
	VNScriptDataType dictionary = VNScriptDataType::make_builtin(Variant::DICTIONARY);
	dictionary.container_element_types.push_back(VNScriptDataType::make_builtin(Variant::STRING));
	const Dictionary typed = _get_default_variant_for_data_type(dictionary);
	EXPECT_TRUE(typed.is_typed_key());
	EXPECT_FALSE(typed.is_typed_value());
	const Array untyped = _get_default_variant_for_data_type(VNScriptDataType::make_builtin(Variant::ARRAY));
	EXPECT_FALSE(untyped.is_typed());

	struct Case {
		Variant::Type type;
		const char *text;
	};
	const Case cases[] = {
	    {Variant::QUATERNION, "(0, 0, 0, 1)"},
	    {Variant::BASIS, "[X: (1.0, 0.0, 0.0), Y: (0.0, 1.0, 0.0), Z: (0.0, 0.0, 1.0)]"},
	    {Variant::STRING, ""},
	};
	for (const Case &c : cases) {
		Variant slot;
		variant_initializers[c.type](&slot);
		EXPECT_EQ(slot.get_type(), c.type);
		EXPECT_EQ(u8(slot.stringify()), c.text);
	}
	EXPECT_EQ(variant_initializers[Variant::NIL], nullptr);
}

TEST_F(VNScriptVMTest, InstanceMembersStaticsAndBaseCalls) {
	Ref<VNScript> base = Ref<VNScript>::instantiate();
	Assembler greet_base("greet", 0);
	greet_base.op({F::OPCODE_RETURN, greet_base.k("base")});
	base->add_function(greet_base.finish(3));

	Ref<VNScript> derived = Ref<VNScript>::instantiate();
	derived->set_base(base);
	VNScript::MemberInfo hp;
	hp.index = 0;
	derived->add_member("hp", hp, true);
	derived->add_static_variable("count", VNScript::MemberInfo(), int64_t(5));

	// hp = 7; count = count + 1; return [super.greet(), hp, count]
	Assembler a("greet", 0);
	a.function->_script = derived.ptr();
	a.op({F::OPCODE_ASSIGN, member(0), a.k(int64_t(7))});
	a.op({F::OPCODE_GET_STATIC, 4, F::ADDR_CLASS, 0});
	a.op({F::OPCODE_OPERATOR, 4, a.k(int64_t(1)), 4, Variant::OP_ADD, 0, 0, 0, 0});
	a.op({F::OPCODE_SET_STATIC, 4, F::ADDR_CLASS, 0});
	a.call_like(F::OPCODE_CALL_SUPER, {3}, {0, a.name("greet")});
	a.call_like(F::OPCODE_CALL_SUPER, {5}, {0, a.name("_init")});
	a.call_like(F::OPCODE_CONSTRUCT_ARRAY, {3, member(0), 4, 6}, {3});
	a.op({F::OPCODE_RETURN, 6});
	VNScriptFunction *greet = a.finish(7);
	derived->add_function(greet);

	Object *owner = memnew(Object);
	VNScriptInstance instance(owner, derived);
	const Vector<Variant> shared_members = instance.members;
	EXPECT_EQ(u8(run(greet, {}, nullptr, &instance).stringify()), "[\"base\", 7, 6]");
	EXPECT_EQ(int64_t(instance.members[0]), 7);
	EXPECT_EQ(shared_members[0].get_type(), Variant::NIL) << "member writes made the instance's vector unique";
	EXPECT_EQ(int64_t(derived->get_static_variables()[0]), 6);
	Variant value;
	EXPECT_TRUE(instance.get("hp", value));
	EXPECT_EQ(int64_t(value), 7);

	// A base call that nothing declares stops the call with the call error text.
	Assembler b("missing", 0);
	b.function->_script = derived.ptr();
	b.call_like(F::OPCODE_CALL_SUPER, {3}, {0, b.name("nothing")});
	b.op({F::OPCODE_RETURN, b.k(int64_t(1))});
	FunctionPtr missing(b.finish(4));
	ErrorCapture capture;
	EXPECT_EQ(run(missing.get(), {}, nullptr, &instance).get_type(), Variant::NIL);
	EXPECT_EQ(script_errors(capture), std::vector<std::string>{"Invalid call. Nonexistent function 'nothing'."});
	memdelete(owner);
}

TEST_F(VNScriptVMTest, TypedReturnsCheckTheirValues) {
	Array untyped;
	Array typed_int;
	typed_int.set_typed(Variant::INT, StringName(), Variant());
	struct Case {
		int opcode;
		Variant value;
		const char *expected;
		const char *error;
	};
	const Case cases[] = {
	    {F::OPCODE_RETURN_TYPED_BUILTIN, 2.5, "2", nullptr},
	    {F::OPCODE_RETURN_TYPED_BUILTIN, untyped, "0", nullptr},
	    {F::OPCODE_RETURN_TYPED_ARRAY, untyped, "<null>", nullptr},
	    {F::OPCODE_RETURN_TYPED_ARRAY, typed_int, "[]", nullptr},
	    {F::OPCODE_RETURN_TYPED_NATIVE, int64_t(4), "<null>", "Trying to return value of type \"int\" from a function whose return type is \"RefCounted\"."},
	    {F::OPCODE_RETURN_TYPED_NATIVE, Variant(static_cast<Object *>(nullptr)), "<Object#null>", nullptr},
	};
	for (const Case &c : cases) {
		Assembler a("typed_return", 1);
		if (c.opcode == F::OPCODE_RETURN_TYPED_BUILTIN) {
			a.op({c.opcode, 3, Variant::INT});
		} else if (c.opcode == F::OPCODE_RETURN_TYPED_ARRAY) {
			a.op({c.opcode, 3, a.k(Variant(static_cast<Object *>(nullptr))), Variant::INT, a.name("")});
		} else {
			a.op({c.opcode, 3, a.k(Ref<VNScriptNativeClass>(memnew(VNScriptNativeClass("RefCounted"))))});
		}
		FunctionPtr f(a.finish(4));
		ErrorCapture capture;
		EXPECT_EQ(u8(run(f.get(), {c.value}).stringify()), c.expected) << u8(c.value.stringify());
		EXPECT_EQ(script_errors(capture), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
	}
}

TEST_F(VNScriptVMTest, OperatorCacheIsSafeToFillFromManyThreads) {
	// Every round gives a fresh instruction to threads that race to fill
	// its cache; each must see a complete entry or fill it itself.
	for (int round = 0; round < 20; round++) {
		Assembler a("race", 2);
		a.op({F::OPCODE_OPERATOR, 3, 4, 5, Variant::OP_MULTIPLY, 0, 0, 0, 0});
		a.op({F::OPCODE_RETURN, 5});
		FunctionPtr f(a.finish(6));
		std::atomic<int> wrong{0};
		std::vector<std::thread> threads;
		for (int t = 0; t < 4; t++) {
			threads.emplace_back([&f, &wrong, t]() {
				for (int i = 0; i < 200; i++) {
					if (int64_t(run(f.get(), {int64_t(t), int64_t(i)})) != int64_t(t) * i) {
						wrong++;
					}
				}
			});
		}
		for (std::thread &thread : threads) {
			thread.join();
		}
		EXPECT_EQ(wrong.load(), 0);
		EXPECT_EQ(f->code[5], 514);
	}
}

TEST_F(VNScriptVMTest, SharedJumpsAwaitOfPlainValuesAndValidatedMethods) {
	struct SharedCase {
		Variant value;
		bool jumps;
	};
	const SharedCase shared_cases[] = {{Array(), true}, {Dictionary(), true}, {Variant(static_cast<Object *>(nullptr)), true}, {"text", false}, {int64_t(1), false}};
	for (const SharedCase &c : shared_cases) {
		Assembler a("shared", 1);
		a.op({F::OPCODE_JUMP_IF_SHARED, 3, 0});
		const int patch_at = a.pos() - 1;
		a.op({F::OPCODE_RETURN, a.k(false)});
		a.patch(patch_at, a.pos());
		a.op({F::OPCODE_RETURN, a.k(true)});
		FunctionPtr f(a.finish(4));
		EXPECT_EQ(bool(run(f.get(), {c.value})), c.jumps) << u8(c.value.stringify());
	}

	// await 5 stores 5 into the resume target and runs on.
	Assembler a("await", 1);
	a.op({F::OPCODE_AWAIT, 3, F::OPCODE_AWAIT_RESUME, 4});
	a.op({F::OPCODE_RETURN, 4});
	FunctionPtr f(a.finish(5));
	EXPECT_EQ(int64_t(run(f.get(), {int64_t(5)})), 5);
	Object *object = memnew(Object);
	const Variant freed(object);
	memdelete(object);
	ErrorCapture capture;
	EXPECT_EQ(run(f.get(), {freed}).get_type(), Variant::NIL);
	EXPECT_EQ(script_errors(capture), std::vector<std::string>{"Trying to await on a freed object."});

	// "abc".length() through the resolved caller.
	Assembler b("length", 1);
	b.function->builtin_methods.push_back(Variant::get_validated_builtin_method(Variant::STRING, StringName("length")));
	b.function->temporary_slots[4] = Variant::INT;
	b.call_like(F::OPCODE_CALL_BUILTIN_METHOD_VALIDATED, {3, 4}, {0, 0});
	b.op({F::OPCODE_RETURN, 4});
	FunctionPtr g(b.finish(5));
	EXPECT_EQ(int64_t(run(g.get(), {"abcd"})), 4);
}

TEST_F(VNScriptVMTest, TypedDictionaryAssignmentChecksKeyAndValueTypes) {
	Dictionary typed;
	typed.set_typed(Variant::STRING, StringName(), Variant(), Variant::INT, StringName(), Variant());
	struct Case {
		Variant source;
		bool accepted;
	};
	const Case cases[] = {{typed, true}, {Dictionary(), false}, {int64_t(1), false}};
	for (const Case &c : cases) {
		Assembler a("assign_dictionary", 1);
		a.op({F::OPCODE_ASSIGN_TO_TYPED_DICTIONARY, 4, 3, F::ADDR_NIL, F::ADDR_NIL, Variant::STRING, a.name(""), Variant::INT, a.name("")});
		a.op({F::OPCODE_RETURN, a.k(true)});
		FunctionPtr f(a.finish(5));
		ErrorCapture capture;
		EXPECT_EQ(run(f.get(), {c.source}).get_type() == Variant::BOOL, c.accepted) << u8(c.source.stringify());
		EXPECT_EQ(script_errors(capture).size(), c.accepted ? 0u : 1u);
	}
}

namespace {

// An engine debugger that records the breaks it is asked for.
class BreakRecorder : public EngineDebugger {
public:
	ScriptDebugger state;
	std::vector<std::string> breaks;
	std::vector<std::string> errors_seen;

	BreakRecorder() {
		singleton = this;
		script_debugger = &state;
	}
	~BreakRecorder() override {
		singleton = nullptr;
		script_debugger = nullptr;
	}
	void send_message(const String &, const Array &) override {}
	void send_error(const String &, const String &, int, const String &, const String &, bool, ErrorHandlerType) override {}
	void debug(bool p_can_continue, bool p_is_error_breakpoint) override {
		breaks.push_back(std::string(p_can_continue ? "continue" : "stop") + (p_is_error_breakpoint ? " error" : ""));
		errors_seen.push_back(u8(VNScriptLanguage::get_singleton()->debug_get_error()));
	}
};

} // namespace

TEST_F(VNScriptVMTest, LineMarkersStopAtBreakpointsAndSteps) {
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	ASSERT_NE(language, nullptr);
	EXPECT_FALSE(language->debugger_break("Breakpoint")) << "no debugger is active";
	BreakRecorder recorder;
	recorder.state.insert_breakpoint(4, StringName("res://test.vn"));
	Assembler a("lines", 0);
	a.op({F::OPCODE_LINE, 3});
	a.op({F::OPCODE_LINE, 4});
	a.op({F::OPCODE_LINE, 5});
	FunctionPtr f(a.finish(3));
	run(f.get());
	EXPECT_EQ(recorder.breaks, std::vector<std::string>{"continue"});
	EXPECT_EQ(recorder.errors_seen, std::vector<std::string>{"Breakpoint"});
	EXPECT_EQ(u8(language->debug_get_error()), "") << "cleared once the break returns";

	// One step: the next line marker breaks.
	recorder.state.clear_breakpoints();
	recorder.state.set_lines_left(1);
	recorder.state.set_depth(0);
	run(f.get());
	EXPECT_EQ(recorder.breaks.size(), 2u);
	EXPECT_EQ(recorder.state.get_lines_left(), 0);

	// Only the exact word is a plain break.
	struct Case {
		const char *text;
		const char *kind;
	};
	const Case cases[] = {{"Breakpoint", "continue"}, {"breakpoint", "continue error"}, {"Breakpoint.", "continue error"}};
	for (const Case &c : cases) {
		EXPECT_TRUE(language->debugger_break(c.text));
		EXPECT_EQ(recorder.breaks.back(), c.kind) << c.text;
	}

	// A parse error break is refused off the main thread and then
	// describes one pseudo-level.
	bool off_main = true;
	std::thread([&]() { off_main = language->debugger_break_on_parse_error("res://broken.vn", 9, "Parser Error: x"); }).join();
	EXPECT_FALSE(off_main);
	Thread::make_main_thread();
	EXPECT_TRUE(language->debugger_break_on_parse_error("res://broken.vn", 9, "Parser Error: x"));
	EXPECT_EQ(recorder.breaks.back(), "stop error");
	EXPECT_EQ(recorder.errors_seen.back(), "Parser Error: x");
	EXPECT_EQ(language->debug_get_stack_level_count(), 1);
	EXPECT_EQ(language->debug_get_stack_level_line(7), 9);
	EXPECT_EQ(u8(language->debug_get_stack_level_source(7)), "") << "the file is kept only during the break";
	language->debugger_break("Breakpoint");
	EXPECT_EQ(language->debug_get_stack_level_count(), 0) << "the next break leaves parse-error mode";
}
