// The byte-code generator's calls, lambdas and constructions, its branches
// and loops, and its returns, await and debug instructions.

#include "tests/modules/vnscript/test_vnscript_byte_codegen_helpers.h"

#include "core/object/class_db.h"
#include "core/object/method_bind.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "modules/vnscript/vnscript.h"

using vnscript_codegen_test::CodegenTest;

namespace {

void script_utility_len(Variant *r_ret, const Variant **, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	*r_ret = p_argcount;
}

VNScriptUtilityFunction resolve_test_utility(const StringName &p_name) {
	return p_name == StringName("argc") ? &script_utility_len : nullptr;
}

} // namespace

TEST_F(CodegenTest, CallsWithAndWithoutAResult) {
	Gen gen;
	const A text = gen.param("s");
	const A result = gen.local("r");
	gen.g.write_call(A(), text, StringName("length"), {});
	// The target temporary is free again right after the call.
	EXPECT_EQ(gen.g.acquire_temporary(), 0u);
	gen.g.pop_temporary();
	gen.g.write_call(result, text, StringName("length"), {});
	gen.g.write_return(result);
	FunctionPtr f = gen.finish();
	EXPECT_EQ(code_of(f.get()), std::vector<int>({39, 2, 3, 5, 0, 0, 40, 2, 3, 4, 0, 0, 64, 4, 157}));
	EXPECT_EQ(f->max_instruction_args, 2);
	EXPECT_EQ(run(f.get(), {String("abc")}), Variant(int64_t(3)));
}

TEST_F(CodegenTest, SelfSuperAsyncAndScriptUtilityCallLayouts) {
	VNScriptByteCodeGenerator::set_script_utility_resolver(&resolve_test_utility);
	Gen gen;
	const A a = gen.param("a");
	const A result = gen.local("r");
	gen.g.write_call_self(result, StringName("m"), {a});
	gen.g.write_call_self_async(result, StringName("m"), {});
	gen.g.write_call_async(A(), a, StringName("m"), {});
	gen.g.write_call_super(result, StringName("m"), {a});
	gen.g.write_call_script_function(A(), a, StringName("m"), {});
	gen.g.write_call_script_utility(result, StringName("argc"), {a, a});
	gen.g.write_return(result);
	FunctionPtr f = gen.finish();
	VNScriptByteCodeGenerator::set_script_utility_resolver(nullptr);
	EXPECT_EQ(code_of(f.get()), std::vector<int>({40, 3, 3, 0, 4, 1, 0, // self call
	                                              41, 2, 0, 4, 0, 0,    // self await call
	                                              41, 2, 3, 5, 0, 0,    // call on a value, result wanted by await
	                                              46, 2, 3, 4, 1, 0,    // parent's implementation
	                                              39, 2, 3, 5, 0, 0,    // script function, result dropped
	                                              44, 3, 3, 3, 4, 2, 0, // script utility
	                                              64, 4, 157}));
	ASSERT_EQ(f->script_utilities.size(), 1);
	EXPECT_EQ(f->script_utilities[0], &script_utility_len);
	EXPECT_EQ(f->max_instruction_args, 3);

	ErrorCapture capture;
	Gen unknown;
	unknown.g.write_call_script_utility(A(A::LOCAL_VARIABLE, 3), StringName("argc"), {});
	EXPECT_EQ(unknown.code(), std::vector<int>({42, 1, 3, 0, 0}));
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Compiler bug: unknown script utility function 'argc'.");
	FunctionPtr g = unknown.finish();
	EXPECT_TRUE(g->script_utilities.is_empty());
}

TEST_F(CodegenTest, UtilityCallsAreValidatedOnlyForExactTypes) {
	ASSERT_TRUE(Variant::is_utility_function_vararg(StringName("max")));
	struct Case {
		const char *name;
		const char *function;
		bool typed;
		bool validated;
	} cases[] = {
	    {"posmod of two typed ints", "posmod", true, true},
	    {"posmod of untyped values", "posmod", false, false},
	    {"variadic max", "max", true, false},
	};
	for (const Case &c : cases) {
		Gen gen;
		const A a = gen.param("a", c.typed ? builtin(Variant::INT) : untyped());
		const A b = gen.param("b", c.typed ? builtin(Variant::INT) : untyped());
		const A result = gen.temp(builtin(Variant::INT));
		gen.g.write_call_utility(result, StringName(c.function), {a, b});
		gen.g.write_return(result);
		gen.g.pop_temporary();
		FunctionPtr f = gen.finish();
		if (c.validated) {
			EXPECT_EQ(code_of(f.get()), std::vector<int>({43, 3, 3, 4, 5, 2, 0, 64, 5, 157})) << c.name;
			EXPECT_EQ(f->utilities.size(), 1) << c.name;
		} else {
			EXPECT_EQ(code_of(f.get()), std::vector<int>({42, 3, 3, 4, 5, 2, 0, 64, 5, 157})) << c.name;
			EXPECT_EQ(f->global_names[0], StringName(c.function)) << c.name;
		}
		Variant expected;
		const Variant args[2] = {int64_t(-7), int64_t(3)};
		const Variant *pointers[2] = {&args[0], &args[1]};
		Callable::CallError error;
		Variant::call_utility_function(StringName(c.function), &expected, pointers, 2, error);
		EXPECT_EQ(run(f.get(), {args[0], args[1]}), expected) << c.name;
	}
}

TEST_F(CodegenTest, BuiltinMethodCalls) {
	{
		// A validated result into a temporary of another pool is adjusted.
		Gen gen;
		const A text = gen.param("s", builtin(Variant::STRING));
		const A result = gen.temp(builtin(Variant::FLOAT));
		gen.g.write_call_builtin_method(result, text, Variant::STRING, StringName("length"), {});
		gen.g.write_return(result);
		gen.g.pop_temporary();
		FunctionPtr f = gen.finish();
		EXPECT_EQ(code_of(f.get()), std::vector<int>({117, 4, 45, 2, 3, 4, 0, 0, 64, 4, 157}));
		EXPECT_EQ(f->builtin_methods.size(), 1);
		EXPECT_EQ(run(f.get(), {String("abcd")}), Variant(int64_t(4)));
	}
	{
		// One argument where the method takes two: by name.
		Gen gen;
		const A text = gen.param("s", builtin(Variant::STRING));
		const A from = gen.param("from", builtin(Variant::INT));
		const A result = gen.local("r");
		gen.g.write_call_builtin_method(result, text, Variant::STRING, StringName("substr"), {from});
		gen.g.write_return(result);
		FunctionPtr f = gen.finish();
		EXPECT_EQ(code_of(f.get()), std::vector<int>({40, 3, 4, 3, 5, 1, 0, 64, 5, 157}));
		EXPECT_EQ(run(f.get(), {String("abcd"), int64_t(2)}), Variant(String("cd")));
	}
	for (bool typed : {true, false}) {
		Gen gen;
		const A html = gen.param("html", typed ? builtin(Variant::STRING) : untyped());
		const A result = gen.temp(builtin(Variant::BOOL));
		gen.g.write_call_builtin_static(result, Variant::COLOR, StringName("html_is_valid"), {html});
		gen.g.write_return(result);
		gen.g.pop_temporary();
		FunctionPtr f = gen.finish();
		if (typed) {
			EXPECT_EQ(code_of(f.get()), std::vector<int>({45, 3, 3, 2, 4, 1, 0, 64, 4, 157}));
		} else {
			EXPECT_EQ(code_of(f.get()), std::vector<int>({49, 2, 3, 4, int(Variant::COLOR), 0, 1, 64, 4, 157}));
		}
		EXPECT_EQ(run(f.get(), {String("#ff0000")}), Variant(true)) << typed;
		EXPECT_EQ(run(f.get(), {String("nope")}), Variant(false)) << typed;
	}
}

TEST_F(CodegenTest, MethodBindCalls) {
	MethodBind *notification = ClassDB::get_method(StringName("Object"), StringName("notification"));
	MethodBind *instance_id = ClassDB::get_method(StringName("Object"), StringName("get_instance_id"));
	ASSERT_NE(notification, nullptr);
	ASSERT_NE(instance_id, nullptr);
	ASSERT_FALSE(notification->has_return());
	ASSERT_TRUE(instance_id->has_return());

	Gen gen;
	const A object = gen.param("o");
	const A what = gen.param("what", builtin(Variant::INT));
	const A result = gen.local("r");
	gen.g.write_call_method_bind_validated(A(), object, notification, {what});
	gen.g.write_call_native_static_validated(A(), notification, {what});
	gen.g.write_call_method_bind(A(), object, notification, {what});
	gen.g.write_call_method_bind(result, object, notification, {what});
	gen.g.write_call_native_static(result, StringName("Object"), StringName("notification"), {what});
	const A id = gen.temp(builtin(Variant::FLOAT));
	gen.g.write_call_method_bind_validated(id, object, instance_id, {});
	gen.g.write_return(id);
	gen.g.pop_temporary();
	FunctionPtr f = gen.finish();
	// Temporaries: the untyped targets share slot 6, the float one is 7.
	EXPECT_EQ(code_of(f.get()), std::vector<int>({54, 3, 4, 3, 6, 1, 0,      // no result, no adjust
	                                              52, 2, 4, 6, 1, 0,         // static form
	                                              47, 3, 4, 3, 6, 1, 0,      // result dropped
	                                              48, 3, 4, 3, 5, 1, 0,      // result kept
	                                              50, 2, 4, 5, 0, 1,         // static by class and name
	                                              117, 7, 53, 2, 3, 7, 0, 1, // int result into a float temporary
	                                              64, 7, 157}));
	ASSERT_EQ(f->methods.size(), 2);
	EXPECT_EQ(f->methods[0], notification);
	EXPECT_EQ(f->methods[1], instance_id);

	Gen id_only;
	const A base = id_only.param("o");
	const A id_result = id_only.temp(builtin(Variant::INT));
	id_only.g.write_call_method_bind_validated(id_result, base, instance_id, {});
	id_only.g.write_return(id_result);
	id_only.g.pop_temporary();
	FunctionPtr g = id_only.finish();
	Ref<VNScript> script = Ref<VNScript>::instantiate();
	EXPECT_EQ(run(g.get(), {script}), Variant(int64_t(script->get_instance_id())));
}

TEST_F(CodegenTest, LambdasShareTheirTableEntry) {
	VNScriptFunction *lambda = memnew(VNScriptFunction(nullptr, StringName("lambda")));
	Gen gen;
	const A first = gen.param("a");
	const A second = gen.param("b");
	const A result = gen.local("r");
	gen.g.write_lambda(A(), lambda, {first, second}, true);
	gen.g.write_lambda(result, lambda, {}, false);
	FunctionPtr f = gen.finish();
	EXPECT_EQ(code_of(f.get()), std::vector<int>({58, 3, 3, 4, 6, 2, 0, 57, 1, 5, 0, 0, 157}));
	ASSERT_EQ(f->lambdas.size(), 1);
	EXPECT_EQ(f->lambdas[0], lambda);
	// This test owns the lambda, not the function.
	f->lambdas.clear();
	f->update_table_caches();
	memdelete(lambda);
}

TEST_F(CodegenTest, BuiltinConstructionForms) {
	struct Case {
		const char *name;
		VNScriptDataType x, y;
		bool validated;
	} cases[] = {
	    {"two floats", builtin(Variant::FLOAT), builtin(Variant::FLOAT), true},
	    {"one untyped", builtin(Variant::FLOAT), untyped(), false},
	    {"an int where a float is taken", builtin(Variant::INT), builtin(Variant::FLOAT), false},
	};
	for (const Case &c : cases) {
		Gen gen;
		const A x = gen.param("x", c.x);
		const A y = gen.param("y", c.y);
		const A result = gen.local("r");
		gen.g.write_construct(result, Variant::VECTOR2, {x, y});
		gen.g.write_return(result);
		FunctionPtr f = gen.finish();
		if (c.validated) {
			EXPECT_EQ(code_of(f.get()), std::vector<int>({34, 3, 3, 4, 5, 2, 0, 64, 5, 157})) << c.name;
		} else {
			EXPECT_EQ(code_of(f.get()), std::vector<int>({33, 3, 3, 4, 5, 2, int(Variant::VECTOR2), 64, 5, 157})) << c.name;
		}
		const Variant x_value = c.x.builtin_type == Variant::INT ? Variant(int64_t(1)) : Variant(1.5);
		EXPECT_EQ(run(f.get(), {x_value, 2.5}), Variant(Vector2(double(x_value), 2.5))) << c.name;
	}

	Gen gen;
	const A x = gen.param("x", builtin(Variant::FLOAT));
	gen.g.write_construct(A(), Variant::VECTOR2, {x, x});
	gen.g.write_construct(A(), Variant::VECTOR2, {x, x});
	gen.g.write_construct(A(), Variant::VECTOR2, {});
	EXPECT_EQ(gen.g.acquire_temporary(), 0u);
	gen.g.pop_temporary();
	FunctionPtr f = gen.finish();
	EXPECT_EQ(code_of(f.get()), std::vector<int>({34, 3, 3, 3, 4, 2, 0, 34, 3, 3, 3, 4, 2, 0, 34, 1, 4, 0, 1, 157}));
	EXPECT_EQ(f->constructors.size(), 2);
}

TEST_F(CodegenTest, ContainerConstructions) {
	Gen gen;
	const A one = gen.k(int64_t(1));
	const A two = gen.k(int64_t(2));
	const A array = gen.local("array");
	const A dictionary = gen.local("dictionary");
	const A typed_array = gen.local("typed_array");
	const A typed_dictionary = gen.local("typed_dictionary");
	const A all = gen.local("all");
	gen.g.write_construct_array(array, {});
	gen.g.write_construct_dictionary(dictionary, {});
	gen.g.write_construct_typed_array(typed_array, builtin(Variant::INT), {one, two});
	gen.g.write_construct_typed_dictionary(typed_dictionary, builtin(Variant::INT), builtin(Variant::STRING), {one, gen.k(String("a")), two, gen.k(String("b"))});
	gen.g.write_construct_array(all, {array, dictionary, typed_array, typed_dictionary});
	gen.g.write_return(all);
	FunctionPtr f = gen.finish();
	const int k1 = constant_word(0), k2 = constant_word(1), script = constant_word(2), ka = constant_word(3), kb = constant_word(4);
	EXPECT_EQ(code_of(f.get()), std::vector<int>({35, 1, 3, 0,                                             //
	                                              37, 1, 4, 0,                                             //
	                                              36, 4, k1, k2, 5, script, 2, 2, 0,                       //
	                                              38, 7, k1, ka, k2, kb, 6, script, script, 2, 2, 0, 4, 0, //
	                                              35, 5, 3, 4, 5, 6, 7, 4,                                 //
	                                              64, 7, 157}));
	EXPECT_EQ(f->max_instruction_args, 7);
	const Array result = run(f.get());
	ASSERT_EQ(result.size(), 4);
	EXPECT_TRUE(Array(result[0]).is_empty());
	EXPECT_TRUE(Dictionary(result[1]).is_empty());
	const Array ints = result[2];
	EXPECT_TRUE(ints.is_typed());
	EXPECT_EQ(ints.get_typed_builtin(), uint32_t(Variant::INT));
	EXPECT_EQ(ints, Array({int64_t(1), int64_t(2)}));
	const Dictionary names = result[3];
	EXPECT_TRUE(names.is_typed_key());
	EXPECT_EQ(names.get_typed_value_builtin(), uint32_t(Variant::STRING));
	EXPECT_EQ(names.get(int64_t(2), Variant()), Variant(String("b")));
}

TEST_F(CodegenTest, IfElseLayoutsAndSharedSkip) {
	{
		Gen gen;
		gen.g.write_if(gen.param("c"));
		gen.g.write_endif();
		EXPECT_EQ(gen.code(), std::vector<int>({61, 3, 3}));
	}
	Gen gen;
	const A condition = gen.param("c");
	const A shared = gen.param("v");
	const A result = gen.local("r");
	gen.g.write_if(condition);
	gen.g.write_jump_if_shared(shared);
	gen.g.write_assign(result, gen.k(int64_t(1)));
	gen.g.write_end_jump_if_shared();
	gen.g.write_else();
	gen.g.write_assign(result, gen.k(int64_t(2)));
	gen.g.write_endif();
	gen.g.write_return(result);
	FunctionPtr f = gen.finish();
	EXPECT_EQ(code_of(f.get()), std::vector<int>({61, 3, 11, 63, 4, 9, 21, 5, constant_word(0), 59, 14, 21, 5, constant_word(1), 64, 5, 157}));
	EXPECT_EQ(run(f.get(), {true, int64_t(0)}), Variant(int64_t(1)));
	EXPECT_EQ(run(f.get(), {true, Array()}), Variant());
	EXPECT_EQ(run(f.get(), {false, int64_t(0)}), Variant(int64_t(2)));
}

TEST_F(CodegenTest, WhileLoopsWithBreakAndContinue) {
	// Sums i over 0..9, skipping 5 and stopping at 8; the inner loop adds
	// one per outer round and leaves through its own break.
	Gen gen;
	const A i = gen.local("i");
	const A current = gen.local("current");
	const A sum = gen.local("sum");
	const A test = gen.local("test");
	const A rounds = gen.local("rounds");
	gen.g.write_assign(i, gen.k(int64_t(0)));
	gen.g.write_assign(sum, gen.k(int64_t(0)));
	gen.g.write_assign(rounds, gen.k(int64_t(0)));
	gen.g.start_while_condition();
	const int condition_position = gen.g.get_code_size();
	gen.g.write_binary_operator(test, Variant::OP_LESS, i, gen.k(int64_t(10)));
	gen.g.write_while(test);
	gen.g.write_assign(current, i);
	gen.g.write_binary_operator(i, Variant::OP_ADD, i, gen.k(int64_t(1)));

	gen.g.start_while_condition();
	const int inner_condition = gen.g.get_code_size();
	gen.g.write_while(gen.k(true));
	gen.g.write_binary_operator(rounds, Variant::OP_ADD, rounds, gen.k(int64_t(1)));
	gen.g.write_break();
	gen.g.write_continue();
	gen.g.write_endwhile();

	gen.g.write_binary_operator(test, Variant::OP_EQUAL, current, gen.k(int64_t(8)));
	gen.g.write_if(test);
	gen.g.write_break();
	gen.g.write_endif();
	gen.g.write_binary_operator(test, Variant::OP_EQUAL, current, gen.k(int64_t(5)));
	gen.g.write_if(test);
	const int outer_continue = gen.g.get_code_size();
	gen.g.write_continue();
	gen.g.write_endif();
	gen.g.write_binary_operator(sum, Variant::OP_ADD, sum, current);
	gen.g.write_endwhile();
	const int end = gen.g.get_code_size();
	gen.g.write_construct_array(test, {sum, rounds});
	gen.g.write_return(test);
	FunctionPtr f = gen.finish();
	const std::vector<int> code = code_of(f.get());
	EXPECT_EQ(code[outer_continue], 59);
	EXPECT_EQ(code[outer_continue + 1], condition_position);
	EXPECT_EQ(code[end - 2], 59);
	EXPECT_EQ(code[end - 1], condition_position);
	// The inner continue sits right after the inner break.
	int inner_continue = -1;
	for (size_t w = 0; w + 3 < code.size(); w++) {
		if (inner_continue == -1 && code[w] == 59 && code[w + 2] == 59 && code[w + 3] == inner_condition) {
			inner_continue = int(w) + 2;
		}
	}
	ASSERT_NE(inner_continue, -1);
	EXPECT_EQ(code[inner_continue - 1], inner_continue + 4);
	EXPECT_EQ(run(f.get()), Variant(Array({int64_t(0 + 1 + 2 + 3 + 4 + 6 + 7), int64_t(9)})));
}

TEST_F(CodegenTest, ForLoopOpcodesFollowTheIteratedType) {
	struct Case {
		const char *name;
		VNScriptDataType type;
		int begin;
	} cases[] = {
	    {"untyped", untyped(), 70},
	    {"int", builtin(Variant::INT), 71},
	    {"String", builtin(Variant::STRING), 77},
	    {"Dictionary", builtin(Variant::DICTIONARY), 78},
	    {"Array", builtin(Variant::ARRAY), 79},
	    {"Array of int", array_of(builtin(Variant::INT)), 79},
	    {"PackedStringArray", builtin(Variant::PACKED_STRING_ARRAY), 85},
	    {"PackedVector4Array", builtin(Variant::PACKED_VECTOR4_ARRAY), 89},
	    {"Color", builtin(Variant::COLOR), 70},
	    {"Rect2", builtin(Variant::RECT2), 70},
	    {"engine class", native("Node"), 90},
	};
	for (const Case &c : cases) {
		Gen gen;
		const A list = gen.param("list", c.type);
		const A variable = gen.local("v");
		gen.g.start_for(untyped(), c.type, false);
		gen.g.write_for_list_assignment(list);
		gen.g.write_for(variable, false, false);
		gen.g.write_endfor(false);
		EXPECT_EQ(gen.code(), std::vector<int>({21, 6, 3, c.begin, 5, 6, 4, 17, 59, 15, c.begin + 22, 5, 6, 4, 17, 59, 10})) << c.name;
	}
}

TEST_F(CodegenTest, RangeLoops) {
	for (bool typed_bounds : {true, false}) {
		Gen gen;
		const VNScriptDataType bound = typed_bounds ? builtin(Variant::INT) : untyped();
		const A from = gen.param("from", bound);
		const A to = gen.param("to", bound);
		const A step = gen.param("step", bound);
		const A sum = gen.local("sum");
		const A variable = gen.local("v", builtin(Variant::INT));
		gen.g.write_assign(sum, gen.k(int64_t(0)));
		gen.g.start_for(builtin(Variant::INT), builtin(Variant::INT), true);
		const int assignments = gen.g.get_code_size();
		gen.g.write_for_range_assignment(from, to, step);
		const int begin = gen.g.get_code_size();
		gen.g.write_for(variable, false, true);
		gen.g.write_binary_operator(sum, Variant::OP_ADD, sum, variable);
		gen.g.write_endfor(true);
		gen.g.write_return(sum);
		FunctionPtr f = gen.finish();
		const std::vector<int> code = code_of(f.get());
		// Counter 8, from 9, to 10, step 11.
		if (typed_bounds) {
			EXPECT_EQ(std::vector<int>(code.begin() + assignments, code.begin() + begin), std::vector<int>({21, 9, 3, 21, 10, 4, 21, 11, 5}));
		} else {
			EXPECT_EQ(std::vector<int>(code.begin() + assignments, code.begin() + begin), std::vector<int>({25, 9, 3, 2, 25, 10, 4, 2, 25, 11, 5, 2}));
		}
		const int exit = int(code.size()) - 3;
		EXPECT_EQ(std::vector<int>(code.begin() + begin, code.begin() + begin + 20), std::vector<int>({91, 8, 9, 10, 11, 7, exit, 59, begin + 8 + 7, 113, 8, 10, 11, 7, exit, 0, 6, 7, 6, int(Variant::OP_ADD)})) << typed_bounds;
		EXPECT_EQ(code[exit - 2], 59);
		EXPECT_EQ(code[exit - 1], begin + 9);
		EXPECT_EQ(run(f.get(), {int64_t(0), int64_t(5), int64_t(1)}), Variant(int64_t(10)));
		EXPECT_EQ(run(f.get(), {int64_t(10), int64_t(0), int64_t(-3)}), Variant(int64_t(10 + 7 + 4 + 1)));
	}
}

TEST_F(CodegenTest, ForLoopConversionBreakAndContinue) {
	struct Case {
		const char *name;
		VNScriptDataType variable;
		bool cleared;
	} cases[] = {
	    {"int loop variable", builtin(Variant::INT), false},
	    {"engine class loop variable", native("RefCounted"), true},
	};
	for (const Case &c : cases) {
		Gen gen;
		const A list = gen.param("list");
		const A sum = gen.local("sum");
		const A variable = gen.local("v", c.variable);
		const A test = gen.local("test");
		gen.g.write_assign(sum, gen.k(int64_t(0)));
		gen.g.start_while_condition();
		const int while_condition = gen.g.get_code_size();
		gen.g.write_while(gen.k(true));
		gen.g.start_for(untyped(), untyped(), false);
		gen.g.write_for_list_assignment(list);
		const int begin = gen.g.get_code_size();
		gen.g.write_for(variable, true, false);
		const int body = gen.g.get_code_size();
		// Locals: list 3, sum 4, v 5, test 6, counter 7, container 8, @iterator_temp 9.
		const int native_class = constant_word(2);
		const std::vector<int> conversion = c.cleared ? std::vector<int>({28, 5, 9, native_class, 22, 9}) : std::vector<int>({25, 5, 9, 2});
		const std::vector<int> written = gen.code();
		std::vector<int> expected = {70, 7, 8, 9, 0, 59, begin + 6 + 6, 92, 7, 8, 9, 0};
		expected.insert(expected.end(), conversion.begin(), conversion.end());
		EXPECT_EQ(std::vector<int>(written.begin() + begin, written.end()), expected) << c.name;
		if (c.cleared) {
			gen.g.write_assign(sum, gen.k(int64_t(1)));
			gen.g.write_continue();
		} else {
			// Read untyped, so the comparison needs no typed result slot.
			gen.g.write_binary_operator(test, Variant::OP_EQUAL, A(A::LOCAL_VARIABLE, variable.index), gen.k(int64_t(3)));
			gen.g.write_if(test);
			gen.g.write_break();
			gen.g.write_endif();
			gen.g.write_binary_operator(sum, Variant::OP_ADD, sum, variable);
			gen.g.write_continue();
		}
		EXPECT_EQ(gen.code().back(), begin + 7) << c.name;
		gen.g.write_endfor(false);
		const int after_for = gen.g.get_code_size();
		gen.g.write_break();
		gen.g.write_continue();
		EXPECT_EQ(gen.code().back(), while_condition) << c.name;
		gen.g.write_endwhile();
		gen.g.write_return(sum);
		FunctionPtr f = gen.finish();
		const std::vector<int> code = code_of(f.get());
		EXPECT_EQ(code[begin + 4], after_for) << c.name;
		EXPECT_EQ(code[begin + 11], after_for) << c.name;
		EXPECT_EQ(code[begin + 12], c.cleared ? 28 : 25) << c.name;
		EXPECT_EQ(body, begin + 12 + int(conversion.size())) << c.name;
		if (c.cleared) {
			Ref<VNScript> script = Ref<VNScript>::instantiate();
			EXPECT_EQ(run(f.get(), {Array({script})}), Variant(int64_t(1))) << c.name;
		} else {
			EXPECT_EQ(run(f.get(), {Array({1.0, 2.0, 3.0, 4.0})}), Variant(int64_t(3))) << c.name;
		}
	}
}

TEST_F(CodegenTest, ReturnChoosesTheCheckedFormFromTheDeclaredType) {
	VNScriptDataType script_type;
	script_type.kind = VNScriptDataType::VNSCRIPT;
	VNScriptDataType bad_kind;
	bad_kind.kind = VNScriptDataType::Kind(9);
	const int k0 = constant_word(0);
	struct Case {
		const char *name;
		VNScriptDataType returns, value;
		bool nil_value;
		std::vector<int> code;
	} cases[] = {
	    {"untyped function", untyped(), builtin(Variant::INT), false, {64, 3}},
	    {"int from untyped", builtin(Variant::INT), untyped(), false, {65, 3, 2}},
	    {"int from float", builtin(Variant::INT), builtin(Variant::FLOAT), false, {65, 3, 2}},
	    {"int from int", builtin(Variant::INT), builtin(Variant::INT), false, {64, 3}},
	    {"int from an engine class", builtin(Variant::INT), native("RefCounted"), false, {64, 3}},
	    {"Array of String", array_of(builtin(Variant::STRING)), array_of(builtin(Variant::STRING)), false, {66, 3, k0, 4, 0}},
	    {"Dictionary of int to String", dictionary_of(builtin(Variant::INT), builtin(Variant::STRING)), untyped(), false, {67, 3, k0, k0, 2, 0, 4, 0}},
	    {"plain Dictionary from untyped", builtin(Variant::DICTIONARY), untyped(), false, {65, 3, 27}},
	    {"plain Dictionary from Dictionary", builtin(Variant::DICTIONARY), builtin(Variant::DICTIONARY), false, {64, 3}},
	    {"engine class from untyped", native("RefCounted"), untyped(), false, {68, 3, k0}},
	    {"engine class from an object", native("RefCounted"), native("RefCounted"), false, {64, 3}},
	    {"script from untyped", script_type, untyped(), false, {69, 3, k0}},
	    {"script from typed", script_type, builtin(Variant::OBJECT), false, {64, 3}},
	    {"nothing from an untyped function", untyped(), untyped(), true, {64, 2}},
	    {"nothing from a Nil function", builtin(Variant::NIL), untyped(), true, {65, 2, 0}},
	    {"typed value from an unknown kind", bad_kind, builtin(Variant::INT), false, {64, 3}},
	};
	for (const Case &c : cases) {
		ErrorCapture capture;
		Gen gen(c.returns);
		const A value = gen.param("v", c.value);
		gen.g.write_return(c.nil_value ? A() : value);
		EXPECT_EQ(gen.code(), c.code) << c.name;
		EXPECT_TRUE(capture.reports.empty()) << c.name;
		FunctionPtr f = gen.finish();
		if (c.code[0] == 68) {
			EXPECT_EQ(f->constants[0], language->get_global(*language->get_global_map().getptr(StringName("RefCounted")))) << c.name;
		}
	}

	ErrorCapture capture;
	Gen gen(bad_kind);
	gen.g.write_return(gen.param("v"));
	EXPECT_EQ(gen.code(), std::vector<int>({64, 3}));
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Compiler bug: unresolved return.");
	EXPECT_EQ(capture.reports[0].function, "write_return");

	Gen typed(builtin(Variant::INT));
	typed.g.write_return(typed.param("v"));
	FunctionPtr f = typed.finish();
	EXPECT_EQ(run(f.get(), {2.75}), Variant(int64_t(2)));
}

TEST_F(CodegenTest, AwaitAndDebugInstructions) {
	Gen gen;
	const A operand = gen.param("o");
	const A target = gen.local("t");
	gen.g.write_await(target, operand);
	EXPECT_EQ(gen.code(), std::vector<int>({55, 3, 56, 4}));
	gen.g.write_newline(12);
	EXPECT_EQ(gen.code().size(), 4u);
	language->set_track_call_stack(true);
	gen.g.write_newline(12);
	gen.g.write_newline(13);
	language->set_track_call_stack(false);
	gen.g.write_assert(operand, target);
	gen.g.write_breakpoint();
	gen.g.set_first_line(10);
	FunctionPtr f = gen.finish();
	EXPECT_EQ(code_of(f.get()), std::vector<int>({55, 3, 56, 4, 156, 12, 156, 13, 154, 3, 4, 155, 157}));
	EXPECT_EQ(f->first_line, 10);
}

TEST_F(CodegenTest, LocalDebugRecordsFollowTracking) {
	struct Case {
		const char *name;
		bool locals, call_stacks;
		std::vector<std::string> records;
	} cases[] = {
	    {"tracking off", false, false, {}},
	    {"locals only", true, false, {"0 3 + a", "0 4 + b", "0 4 - b"}},
	    {"locals and lines", true, true, {"0 3 + a", "7 4 + b", "9 4 - b"}},
	};
	for (const Case &c : cases) {
		language->set_track_locals(c.locals);
		language->set_track_call_stack(c.call_stacks);
		Gen gen;
		gen.param("a");
		gen.g.open_block();
		gen.g.write_newline(7);
		gen.local("b");
		gen.g.write_newline(9);
		gen.g.close_block();
		FunctionPtr f = gen.finish();
		std::vector<std::string> records;
		for (const VNScriptStackDebug &record : f->stack_debug) {
			records.push_back(std::to_string(record.line) + " " + std::to_string(record.pos) + (record.added ? " + " : " - ") + u8(String(record.identifier)));
		}
		EXPECT_EQ(records, c.records) << c.name;
	}
}
