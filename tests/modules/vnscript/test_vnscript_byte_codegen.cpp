// The byte-code generator's frame, pools and temporaries, and its
// operators, type tests, access and assignments: the words it writes where
// their layout is fixed, and the functions it produces run on the machine.

#include "tests/modules/vnscript/test_vnscript_byte_codegen_helpers.h"

#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "modules/vnscript/vnscript_native_class.h"

using vnscript_codegen_test::CodegenTest;

TEST_F(CodegenTest, EmptyFunctionHasOnlyEndAndEmptyTables) {
	Gen gen;
	FunctionPtr f = gen.finish();
	EXPECT_EQ(code_of(f.get()), std::vector<int>({157}));
	EXPECT_EQ(f->stack_size, 3);
	EXPECT_EQ(f->name, StringName("generated"));
	for (int table = F::TABLE_DEFAULT_ARGUMENTS; table < F::TABLE_MAX; table++) {
		EXPECT_EQ(f->get_table_count(F::Table(table)), 0) << table;
		EXPECT_EQ(f->get_table_pointer(F::Table(table)), nullptr) << table;
	}
	EXPECT_TRUE(f->temporary_slots.is_empty());
}

TEST_F(CodegenTest, ParametersLocalsAndTemporariesGetTheirSlots) {
	Gen gen;
	const A a = gen.param("a");
	const A b = gen.param("b", builtin(Variant::INT));
	const A c = gen.local("c");
	EXPECT_EQ(a.index, 3u);
	EXPECT_EQ(b.index, 4u);
	EXPECT_EQ(c.index, 5u);
	const A t0 = gen.temp(builtin(Variant::INT));
	const A t1 = gen.temp(builtin(Variant::FLOAT));
	EXPECT_EQ(t0.index, 0u);
	EXPECT_EQ(t1.index, 1u);
	gen.g.write_assign(t0, b);
	gen.g.write_assign(t1, b);
	gen.g.pop_temporary();
	gen.g.pop_temporary();
	gen.g.write_return(c);
	FunctionPtr f = gen.finish();
	// Temporaries land after the locals: 3 + 3 locals + number.
	EXPECT_EQ(code_of(f.get()), std::vector<int>({21, 6, 4, 25, 7, 4, 3, 64, 5, 157}));
	EXPECT_EQ(f->stack_size, 8);
	EXPECT_EQ(f->argument_count, 2);
	ASSERT_EQ(f->argument_types.size(), 2);
	EXPECT_EQ(f->argument_types[1].builtin_type, Variant::INT);
	EXPECT_EQ(f->temporary_slots.size(), 2u);
	EXPECT_EQ(f->temporary_slots[6], Variant::INT);
	EXPECT_EQ(f->temporary_slots[7], Variant::FLOAT);
	EXPECT_EQ(run(f.get(), {Variant(), int64_t(5)}), Variant());
}

TEST_F(CodegenTest, SiblingBlocksShareSlotsAndTrackDirtyLocals) {
	Gen gen;
	gen.g.open_block();
	const A x = gen.local("x", builtin(Variant::INT));
	gen.g.close_block();
	gen.g.open_block();
	const A y = gen.local("y", builtin(Variant::STRING));
	EXPECT_EQ(x.index, 3u);
	EXPECT_EQ(y.index, 3u);
	EXPECT_TRUE(gen.g.is_local_dirty(y));
	gen.g.write_clear(y);
	EXPECT_FALSE(gen.g.is_local_dirty(y));
	gen.g.close_block();
	{
		ErrorCapture capture;
		EXPECT_FALSE(gen.g.is_local_dirty(A(A::TEMPORARY, 0)));
		ASSERT_EQ(capture.reports.size(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Condition \"p_address.mode != Address::LOCAL_VARIABLE\" is true. Returning: false");
	}
	FunctionPtr f = gen.finish();
	EXPECT_EQ(f->stack_size, 4);
	// The clear of a String local builds an empty String through the
	// pre-resolved constructor.
	EXPECT_EQ(code_of(f.get()), std::vector<int>({34, 1, 3, 0, 0, 157}));
	EXPECT_EQ(f->constructors.size(), 1);
}

TEST_F(CodegenTest, WriteClearResetsEachKindOfType) {
	struct Case {
		const char *name;
		VNScriptDataType type;
		std::vector<int> code;
	} cases[] = {
	    {"bool", builtin(Variant::BOOL), {24, 3}},
	    {"untyped", untyped(), {22, 3}},
	    {"object", builtin(Variant::OBJECT), {22, 3}},
	    {"engine class", native("Node"), {22, 3}},
	    {"untyped Array", builtin(Variant::ARRAY), {34, 1, 3, 0, 0}},
	    {"Array of int", array_of(builtin(Variant::INT)), {36, 2, 3, constant_word(0), 0, 2, 0}},
	    {"Dictionary of int to String", dictionary_of(builtin(Variant::INT), builtin(Variant::STRING)), {38, 3, 3, constant_word(0), constant_word(0), 0, 2, 0, 4, 0}},
	};
	for (const Case &c : cases) {
		Gen gen;
		const A local = gen.local("v", c.type);
		gen.g.write_clear(local);
		EXPECT_EQ(gen.code(), c.code) << c.name;
	}
}

TEST_F(CodegenTest, TemporaryPoolsByType) {
	struct Case {
		const char *name;
		VNScriptDataType first;
		bool release_first;
		VNScriptDataType second;
		bool same;
	} cases[] = {
	    {"int reused", builtin(Variant::INT), true, builtin(Variant::INT), true},
	    {"int in use", builtin(Variant::INT), false, builtin(Variant::INT), false},
	    {"int then float", builtin(Variant::INT), true, builtin(Variant::FLOAT), false},
	    {"Array and Object share the Nil pool", builtin(Variant::ARRAY), true, builtin(Variant::OBJECT), true},
	    {"packed array and untyped share it too", builtin(Variant::PACKED_INT32_ARRAY), true, untyped(), true},
	    {"engine class in the Nil pool", native("Node"), true, builtin(Variant::DICTIONARY), true},
	    {"Callable and Signal have pools of their own", builtin(Variant::CALLABLE), true, builtin(Variant::SIGNAL), false},
	    {"Callable reused", builtin(Variant::CALLABLE), true, builtin(Variant::CALLABLE), true},
	};
	for (const Case &c : cases) {
		Gen gen;
		const uint32_t first = gen.g.acquire_temporary(c.first);
		if (c.release_first) {
			gen.g.pop_temporary();
		}
		const uint32_t second = gen.g.acquire_temporary(c.second);
		EXPECT_EQ(first == second, c.same) << c.name;
	}
}

TEST_F(CodegenTest, PopTemporaryReleasesTheNewestAndReportsUnderflow) {
	Gen gen;
	const uint32_t a = gen.g.acquire_temporary(builtin(Variant::INT));
	const uint32_t b = gen.g.acquire_temporary(builtin(Variant::INT));
	gen.g.pop_temporary();
	EXPECT_EQ(gen.g.acquire_temporary(builtin(Variant::INT)), b);
	gen.g.pop_temporary();
	gen.g.pop_temporary();
	// Both free now; the oldest released comes back first.
	EXPECT_EQ(gen.g.acquire_temporary(builtin(Variant::INT)), b);
	EXPECT_EQ(gen.g.acquire_temporary(builtin(Variant::INT)), a);
	gen.g.pop_temporary();
	gen.g.pop_temporary();
	ErrorCapture capture;
	gen.g.pop_temporary();
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"used_temporaries.is_empty()\" is true.");
	EXPECT_EQ(capture.reports[0].function, "pop_temporary");
}

TEST_F(CodegenTest, PendingTemporariesThatMayHoldObjectsAreCleared) {
	Gen gen;
	gen.temp(untyped());
	gen.temp(builtin(Variant::INT));
	gen.g.pop_temporary();
	gen.g.pop_temporary();
	gen.g.clear_pending_temporaries();
	EXPECT_EQ(gen.code(), std::vector<int>({22, -1}));
	// Cleared once: the next statement boundary writes nothing.
	gen.g.clear_pending_temporaries();
	FunctionPtr f = gen.finish();
	EXPECT_EQ(code_of(f.get()), std::vector<int>({22, 3, 157}));
}

// A temporary first made for a value that holds no object, then reused for
// an object, must still be cleared at the statement's end: otherwise the
// frame keeps the object alive until the call returns.
TEST_F(CodegenTest, ReusedTemporaryReleasesItsObjectAtTheStatementEnd) {
	Gen gen;
	const A id = gen.local("id");
	const A alive = gen.local("alive");
	const A packed = gen.temp(builtin(Variant::PACKED_INT32_ARRAY));
	gen.g.write_construct(packed, Variant::PACKED_INT32_ARRAY, {});
	gen.g.pop_temporary();
	gen.g.clear_pending_temporaries();

	const A object = gen.temp(untyped());
	ASSERT_EQ(object.index, packed.index);
	// A script resource is a reference-counted engine class.
	const A refcounted_class = gen.k(Ref<VNScriptNativeClass>(memnew(VNScriptNativeClass("VNScript"))));
	gen.g.write_call(object, refcounted_class, StringName("new"), {});
	gen.g.write_call(id, object, StringName("get_instance_id"), {});
	gen.g.pop_temporary();
	gen.g.clear_pending_temporaries();

	gen.g.write_call_utility(alive, StringName("is_instance_id_valid"), {id});
	const A both = gen.local("both");
	gen.g.write_construct_array(both, {alive, id});
	gen.g.write_return(both);
	FunctionPtr f = gen.finish();
	ErrorCapture capture;
	const Array result = run(f.get());
	EXPECT_TRUE(capture.reports.empty());
	ASSERT_EQ(result.size(), 2);
	EXPECT_EQ(result[1].get_type(), Variant::INT);
	EXPECT_NE(int64_t(result[1]), 0);
	EXPECT_EQ(result[0], Variant(false));
}

TEST_F(CodegenTest, ConstantsAndNamesAreInternedOnce) {
	Gen gen;
	EXPECT_EQ(gen.g.intern_constant(int64_t(1)), 0u);
	EXPECT_EQ(gen.g.intern_constant(1.0), 1u);
	EXPECT_EQ(gen.g.intern_constant(String("s")), 2u);
	EXPECT_EQ(gen.g.intern_constant(String("s")), 2u);
	EXPECT_EQ(gen.g.intern_constant(int64_t(1)), 0u);
	EXPECT_EQ(gen.g.intern_name(StringName("a")), 0u);
	EXPECT_EQ(gen.g.intern_name(StringName("b")), 1u);
	EXPECT_EQ(gen.g.intern_name(StringName("a")), 0u);
	EXPECT_EQ(gen.g.declare_local_constant(StringName("k"), String("s")), 2u);
	// Hash equality: NaN meets itself, containers compare by elements.
	EXPECT_EQ(gen.g.intern_constant(NAN), 3u);
	EXPECT_EQ(gen.g.intern_constant(NAN), 3u);
	EXPECT_EQ(gen.g.intern_constant(Array({1, 2})), 4u);
	EXPECT_EQ(gen.g.intern_constant(Array({1, 2})), 4u);
	EXPECT_EQ(gen.g.intern_constant(Array({1, 3})), 5u);

	struct Case {
		A address;
		int word;
	} cases[] = {
	    {A(A::CONSTANT, 5), 16777221},
	    {A(A::MEMBER, 5), 33554437},
	    {A(A::SELF), 0},
	    {A(A::CLASS), 1},
	    {A(A::NIL), 2},
	    {A(A::LOCAL_VARIABLE, 7), 7},
	    {A(A::FUNCTION_PARAMETER, 4), 4},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(gen.g.encode_address(c.address), c.word) << int(c.address.mode);
	}
	FunctionPtr f = gen.finish();
	ASSERT_EQ(f->constants.size(), 6);
	EXPECT_EQ(f->constants[0].get_type(), Variant::INT);
	EXPECT_EQ(f->constants[1].get_type(), Variant::FLOAT);
	EXPECT_EQ(f->constants[2], Variant(String("s")));
	ASSERT_EQ(f->global_names.size(), 2);
	EXPECT_EQ(f->global_names[1], StringName("b"));
}

TEST_F(CodegenTest, DefaultArgumentsEntryTable) {
	Gen gen;
	const A p = gen.param("p", untyped(), true);
	gen.g.begin_default_arguments();
	gen.g.write_default_argument(p, gen.k(int64_t(5)), false);
	gen.g.end_default_arguments();
	gen.g.write_return(p);
	FunctionPtr f = gen.finish();
	EXPECT_EQ(code_of(f.get()), std::vector<int>({62, 21, 3, constant_word(0), 64, 3, 157}));
	ASSERT_EQ(f->default_arguments.size(), 2);
	EXPECT_EQ(f->default_arguments[0], 4);
	EXPECT_EQ(f->default_arguments[1], 1);
	EXPECT_EQ(f->get_default_argument_count(), 1);
	EXPECT_EQ(run(f.get()), Variant(int64_t(5)));
	EXPECT_EQ(run(f.get(), {int64_t(9)}), Variant(int64_t(9)));

	Gen plain;
	plain.param("q");
	plain.g.begin_default_arguments();
	plain.g.end_default_arguments();
	FunctionPtr g = plain.finish();
	EXPECT_EQ(code_of(g.get()), std::vector<int>({157}));
	EXPECT_EQ(g->get_default_argument_count(), 0);
	EXPECT_EQ(g->get_table_pointer(F::TABLE_DEFAULT_ARGUMENTS), nullptr);
}

TEST_F(CodegenTest, RetypeWritesTheAdjustOfEachType) {
	for (int type = Variant::NIL; type <= Variant::VARIANT_MAX; type++) {
		Gen gen;
		gen.g.write_retype(A(A::LOCAL_VARIABLE, 3), Variant::Type(type));
		if (type == Variant::NIL || type == Variant::VARIANT_MAX) {
			EXPECT_TRUE(gen.code().empty()) << type;
		} else {
			EXPECT_EQ(gen.code(), std::vector<int>({115 + type, 3})) << type;
		}
	}
	Gen gen;
	gen.g.write_retype(A(A::LOCAL_VARIABLE, 3), Variant::VECTOR4);
	gen.g.write_retype(A(A::LOCAL_VARIABLE, 3), Variant::VECTOR4I);
	EXPECT_EQ(gen.code(), std::vector<int>({127, 3, 128, 3}));
}

TEST_F(CodegenTest, BinaryOperatorsChooseTheValidatedFormFromStaticTypes) {
	struct Case {
		Variant::Operator op;
		Variant left, right;
		bool left_typed, right_typed;
		bool validated;
	} cases[] = {
	    {Variant::OP_ADD, int64_t(7), int64_t(3), true, true, true},
	    {Variant::OP_ADD, int64_t(7), int64_t(3), false, true, false},
	    {Variant::OP_ADD, int64_t(7), int64_t(3), true, false, false},
	    {Variant::OP_DIVIDE, int64_t(7), int64_t(2), true, true, false},
	    {Variant::OP_DIVIDE, int64_t(7), 2.0, true, true, true},
	    {Variant::OP_MODULE, int64_t(7), int64_t(3), true, true, false},
	    {Variant::OP_MODULE, int64_t(7), 2.0, true, true, false},
	    {Variant::OP_DIVIDE, Vector2i(6, 4), int64_t(2), true, true, false},
	    {Variant::OP_DIVIDE, Vector2i(6, 4), 2.0, true, true, true},
	    {Variant::OP_DIVIDE, Vector2i(6, 4), Vector2i(2, 2), true, true, false},
	    {Variant::OP_MODULE, Vector3i(7, 8, 9), int64_t(4), true, true, false},
	    {Variant::OP_DIVIDE, 7.0, 2.0, true, true, true},
	    {Variant::OP_MULTIPLY, String("ab"), int64_t(3), false, false, false},
	    {Variant::OP_LESS, 1.5, int64_t(2), true, true, true},
	    {Variant::OP_EQUAL, String("a"), String("a"), true, true, true},
	};
	for (const Case &c : cases) {
		const std::string label = std::string(Variant::get_operator_name(c.op).utf8().get_data()) + " " + Variant::get_type_name(c.left.get_type()).utf8().get_data() + " " + Variant::get_type_name(c.right.get_type()).utf8().get_data();
		Gen gen;
		const A left = gen.param("l", c.left_typed ? builtin(c.left.get_type()) : untyped());
		const A right = gen.param("r", c.right_typed ? builtin(c.right.get_type()) : untyped());
		// Validated evaluators write into a slot that already has their type.
		const A result = gen.temp(builtin(Variant::get_operator_return_type(c.op, c.left.get_type(), c.right.get_type())));
		gen.g.write_binary_operator(result, c.op, left, right);
		gen.g.write_return(result);
		gen.g.pop_temporary();
		FunctionPtr f = gen.finish();
		if (c.validated) {
			EXPECT_EQ(code_of(f.get()), std::vector<int>({1, 3, 4, 5, 0, 64, 5, 157})) << label;
			EXPECT_EQ(f->operator_funcs.size(), 1) << label;
		} else {
			EXPECT_EQ(code_of(f.get()), std::vector<int>({0, 3, 4, 5, int(c.op), 0, 0, 0, 0, 64, 5, 157})) << label;
			EXPECT_TRUE(f->operator_funcs.is_empty()) << label;
		}
		bool valid = false;
		Variant expected;
		Variant::evaluate(c.op, c.left, c.right, expected, valid);
		if (valid) {
			const Variant got = run(f.get(), {c.left, c.right});
			EXPECT_EQ(got.get_type(), expected.get_type()) << label;
			EXPECT_EQ(got, expected) << label;
		}
	}
}

TEST_F(CodegenTest, ValidatedResultIntoATemporaryOfAnotherPoolIsAdjustedFirst) {
	Gen gen;
	const A a = gen.param("a", builtin(Variant::INT));
	const A b = gen.param("b", builtin(Variant::INT));
	const A result = gen.local("result");
	const A sum = gen.temp(builtin(Variant::FLOAT));
	gen.g.write_binary_operator(sum, Variant::OP_ADD, a, b);
	gen.g.write_assign(result, sum);
	gen.g.pop_temporary();
	const A same = gen.temp(builtin(Variant::INT));
	gen.g.write_binary_operator(same, Variant::OP_ADD, a, b);
	gen.g.pop_temporary();
	gen.g.write_return(result);
	FunctionPtr f = gen.finish();
	EXPECT_EQ(code_of(f.get()), std::vector<int>({117, 6, 1, 3, 4, 6, 0, 21, 5, 6, 1, 3, 4, 7, 0, 64, 5, 157}));
	EXPECT_EQ(f->operator_funcs.size(), 1);
	EXPECT_EQ(run(f.get(), {int64_t(40), int64_t(2)}), Variant(int64_t(42)));
}

TEST_F(CodegenTest, UnaryOperators) {
	Gen gen;
	const A a = gen.param("a", builtin(Variant::INT));
	const A b = gen.param("b");
	const A u = gen.local("u");
	const A t = gen.temp(builtin(Variant::INT));
	gen.g.write_unary_operator(t, Variant::OP_NEGATE, a);
	gen.g.write_unary_operator(u, Variant::OP_NOT, b);
	gen.g.write_return(t);
	gen.g.pop_temporary();
	FunctionPtr f = gen.finish();
	EXPECT_EQ(code_of(f.get()), std::vector<int>({1, 3, 2, 6, 0, 0, 4, 2, 5, int(Variant::OP_NOT), 0, 0, 0, 0, 64, 6, 157}));
	EXPECT_EQ(run(f.get(), {int64_t(5), false}), Variant(int64_t(-5)));
}

TEST_F(CodegenTest, ShortCircuitAndOrLayoutAndResults) {
	for (bool is_and : {true, false}) {
		Gen gen;
		const A a = gen.param("a");
		const A b = gen.param("b");
		const A t = gen.local("t");
		if (is_and) {
			gen.g.write_and_left(a);
			gen.g.write_and_right(b);
			gen.g.write_and_end(t);
		} else {
			gen.g.write_or_left(a);
			gen.g.write_or_right(b);
			gen.g.write_or_end(t);
		}
		gen.g.write_return(t);
		FunctionPtr f = gen.finish();
		if (is_and) {
			EXPECT_EQ(code_of(f.get()), std::vector<int>({61, 3, 10, 61, 4, 10, 23, 5, 59, 12, 24, 5, 64, 5, 157}));
		} else {
			EXPECT_EQ(code_of(f.get()), std::vector<int>({60, 3, 10, 60, 4, 10, 24, 5, 59, 12, 23, 5, 64, 5, 157}));
		}
		for (int l = 0; l < 2; l++) {
			for (int r = 0; r < 2; r++) {
				const bool expected = is_and ? (l && r) : (l || r);
				EXPECT_EQ(run(f.get(), {int64_t(l), int64_t(r)}), Variant(expected)) << is_and << l << r;
			}
		}
	}
}

TEST_F(CodegenTest, NestedConditionalExpressions) {
	// c1 ? (c2 ? 1 : 2) : 3
	Gen gen;
	const A c1 = gen.param("c1");
	const A c2 = gen.param("c2");
	const A outer = gen.local("outer");
	const A inner = gen.local("inner");
	gen.g.write_ternary_begin(outer);
	gen.g.write_ternary_condition(c1);
	gen.g.write_ternary_begin(inner);
	gen.g.write_ternary_condition(c2);
	gen.g.write_ternary_true(gen.k(int64_t(1)));
	gen.g.write_ternary_false(gen.k(int64_t(2)));
	gen.g.write_ternary_end();
	gen.g.write_ternary_true(inner);
	gen.g.write_ternary_false(gen.k(int64_t(3)));
	gen.g.write_ternary_end();
	gen.g.write_return(outer);
	FunctionPtr f = gen.finish();
	EXPECT_EQ(run(f.get(), {true, true}), Variant(int64_t(1)));
	EXPECT_EQ(run(f.get(), {true, false}), Variant(int64_t(2)));
	EXPECT_EQ(run(f.get(), {false, true}), Variant(int64_t(3)));
}

TEST_F(CodegenTest, TypeTestsByKind) {
	struct Case {
		const char *name;
		VNScriptDataType type;
		std::vector<int> code;
	} cases[] = {
	    {"int", builtin(Variant::INT), {2, 4, 3, 2}},
	    {"Array of int", array_of(builtin(Variant::INT)), {3, 4, 3, constant_word(0), 2, 0}},
	    {"Dictionary of String to untyped", dictionary_of(builtin(Variant::STRING), untyped()), {4, 4, 3, constant_word(0), constant_word(0), 4, 0, 0, 0}},
	    {"engine class", native("Node"), {5, 4, 3, 0}},
	};
	for (const Case &c : cases) {
		Gen gen;
		const A value = gen.param("v");
		const A result = gen.local("r");
		gen.g.write_type_test(result, value, c.type);
		EXPECT_EQ(gen.code(), c.code) << c.name;
		FunctionPtr f = gen.finish();
		if (c.type.kind == VNScriptDataType::NATIVE) {
			EXPECT_EQ(f->global_names[0], StringName("Node"));
		} else if (c.type.builtin_type != Variant::INT || c.type.kind != VNScriptDataType::BUILTIN || !c.type.container_element_types.is_empty()) {
			EXPECT_EQ(f->global_names[0], StringName()) << c.name;
			EXPECT_EQ(f->constants[0].get_type(), Variant::OBJECT) << c.name;
			EXPECT_EQ(f->constants[0].get_validated_object(), nullptr) << c.name;
		}
	}

	Gen gen;
	const A value = gen.param("v");
	const A result = gen.local("r");
	gen.g.write_type_test(result, value, builtin(Variant::INT));
	gen.g.write_return(result);
	FunctionPtr f = gen.finish();
	EXPECT_EQ(run(f.get(), {int64_t(3)}), Variant(true));
	EXPECT_EQ(run(f.get(), {3.0}), Variant(false));

	ErrorCapture capture;
	Gen broken;
	broken.g.write_type_test(A(A::LOCAL_VARIABLE, 3), A(A::LOCAL_VARIABLE, 4), untyped());
	EXPECT_EQ(broken.code(), std::vector<int>({24, 3}));
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Compiler bug: unresolved type in type test.");
	EXPECT_EQ(capture.reports[0].function, "write_type_test");
	EXPECT_NE(capture.reports[0].file.find("modules/vnscript/vnscript_byte_codegen"), std::string::npos);
}

TEST_F(CodegenTest, KeyedAndIndexedAccessForms) {
	const int keyed_packed_set = Variant::get_member_validated_keyed_setter(Variant::PACKED_INT32_ARRAY) != nullptr ? 8 : 7;
	// Dictionaries take int keys through their indexed getter as well.
	const int dictionary_get = Variant::get_member_validated_indexed_getter(Variant::DICTIONARY) != nullptr ? 12 : 11;
	struct Case {
		const char *name;
		VNScriptDataType target, index, source;
		int set_opcode;
		int get_opcode;
	} cases[] = {
	    {"typed packed, int index, int value", builtin(Variant::PACKED_INT32_ARRAY), builtin(Variant::INT), builtin(Variant::INT), 9, 12},
	    {"typed packed, untyped value", builtin(Variant::PACKED_INT32_ARRAY), builtin(Variant::INT), untyped(), keyed_packed_set, 12},
	    {"typed packed, float value", builtin(Variant::PACKED_INT32_ARRAY), builtin(Variant::INT), builtin(Variant::FLOAT), keyed_packed_set, 12},
	    {"untyped target", untyped(), builtin(Variant::INT), builtin(Variant::INT), 7, 10},
	    {"typed Dictionary", builtin(Variant::DICTIONARY), builtin(Variant::INT), builtin(Variant::INT), 8, dictionary_get},
	};
	for (const Case &c : cases) {
		Gen gen;
		const A container = gen.param("c", c.target);
		const A index = gen.param("i", c.index);
		const A value = gen.param("v", c.source);
		const A result = gen.temp(builtin(Variant::INT));
		gen.g.write_set_index(container, index, value);
		gen.g.write_get_index(result, index, container);
		gen.g.write_return(result);
		gen.g.pop_temporary();
		FunctionPtr f = gen.finish();
		const std::vector<int> code = code_of(f.get());
		const int set_size = c.set_opcode == 7 ? 4 : 5;
		ASSERT_GE(code.size(), size_t(set_size + 4)) << c.name;
		EXPECT_EQ(code[0], c.set_opcode) << c.name;
		EXPECT_EQ(std::vector<int>(code.begin() + 1, code.begin() + 4), std::vector<int>({3, 4, 5})) << c.name;
		EXPECT_EQ(code[set_size], c.get_opcode) << c.name;
		EXPECT_EQ(std::vector<int>(code.begin() + set_size + 1, code.begin() + set_size + 4), std::vector<int>({3, 4, 6})) << c.name;
		Variant container_value = c.target.builtin_type == Variant::DICTIONARY ? Variant(Dictionary()) : Variant(PackedInt32Array({1, 2, 3}));
		EXPECT_EQ(run(f.get(), {container_value, int64_t(1), int64_t(42)}), Variant(int64_t(42))) << c.name;
	}
}

TEST_F(CodegenTest, NamedAccessForms) {
	for (bool typed_source : {true, false}) {
		Gen gen;
		const A vector = gen.param("v", builtin(Variant::VECTOR2));
		const A value = gen.param("x", typed_source ? builtin(Variant::FLOAT) : untyped());
		const A result = gen.temp(builtin(Variant::FLOAT));
		gen.g.write_set_named(vector, StringName("x"), value);
		gen.g.write_get_named(result, StringName("x"), vector);
		gen.g.write_return(result);
		gen.g.pop_temporary();
		FunctionPtr f = gen.finish();
		if (typed_source) {
			EXPECT_EQ(code_of(f.get()), std::vector<int>({14, 3, 4, 0, 16, 3, 5, 0, 64, 5, 157}));
		} else {
			EXPECT_EQ(code_of(f.get()), std::vector<int>({13, 3, 4, 0, 16, 3, 5, 0, 64, 5, 157}));
		}
		EXPECT_EQ(run(f.get(), {Vector2(1, 2), 2.5}), Variant(2.5));
	}
	Gen gen;
	const A any = gen.param("a");
	const A result = gen.local("r");
	gen.g.write_get_named(result, StringName("x"), any);
	EXPECT_EQ(gen.code(), std::vector<int>({15, 3, 4, 0}));
}

TEST_F(CodegenTest, InstanceStaticAndGlobalAccessLayouts) {
	Gen gen;
	const A value = gen.local("v");
	gen.g.write_set_self_property(value, StringName("name"));
	gen.g.write_get_self_property(value, StringName("name"));
	gen.g.write_set_static(value, A(A::CLASS), 4);
	gen.g.write_get_static(value, A(A::CLASS), 4);
	gen.g.write_load_global(value, 7);
	gen.g.write_load_named_global(value, StringName("Autoload"));
	EXPECT_EQ(gen.code(), std::vector<int>({17, 3, 0, 18, 3, 0, 19, 3, 1, 4, 20, 3, 1, 4, 114, 3, 7, 115, 3, 1}));

	Gen global;
	const A pi = global.local("pi");
	global.g.write_load_global(pi, *language->get_global_map().getptr(StringName("PI")));
	global.g.write_return(pi);
	FunctionPtr f = global.finish();
	EXPECT_EQ(run(f.get()), Variant(3.141592653589793));
}

TEST_F(CodegenTest, AssignmentsAndCasts) {
	struct Case {
		const char *name;
		VNScriptDataType target, source;
		bool conversion;
		std::vector<int> code;
	} cases[] = {
	    {"float into int", builtin(Variant::INT), builtin(Variant::FLOAT), false, {25, 3, 4, 2}},
	    {"int into int", builtin(Variant::INT), builtin(Variant::INT), false, {21, 3, 4}},
	    {"untyped into int", builtin(Variant::INT), untyped(), false, {21, 3, 4}},
	    {"converted int into int", builtin(Variant::INT), builtin(Variant::INT), true, {25, 3, 4, 2}},
	    {"into Array of int", array_of(builtin(Variant::INT)), untyped(), false, {26, 3, 4, constant_word(0), 2, 0}},
	    {"converted into Array of int", array_of(builtin(Variant::INT)), untyped(), true, {26, 3, 4, constant_word(0), 2, 0}},
	    {"into Dictionary of int", dictionary_of(builtin(Variant::INT), builtin(Variant::FLOAT)), untyped(), false, {27, 3, 4, constant_word(0), constant_word(0), 2, 0, 3, 0}},
	    {"converted into engine class", native("RefCounted"), untyped(), true, {28, 3, 4, constant_word(0)}},
	};
	for (const Case &c : cases) {
		Gen gen;
		const A target = gen.local("t", c.target);
		const A source = gen.local("s", c.source);
		if (c.conversion) {
			gen.g.write_assign_with_conversion(target, source);
		} else {
			gen.g.write_assign(target, source);
		}
		EXPECT_EQ(gen.code(), c.code) << c.name;
		FunctionPtr f = gen.finish();
		if (c.target.kind == VNScriptDataType::NATIVE) {
			EXPECT_EQ(Object::cast_to<VNScriptNativeClass>(f->constants[0].get_validated_object())->get_name(), StringName("RefCounted"));
		}
	}

	{
		ErrorCapture capture;
		Gen gen;
		const A target = gen.local("t");
		const A source = gen.local("s");
		gen.g.write_assign_with_conversion(target, source);
		EXPECT_EQ(gen.code(), std::vector<int>({21, 3, 4}));
		ASSERT_EQ(capture.reports.size(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Compiler bug: unresolved assign.");
		EXPECT_EQ(capture.reports[0].function, "write_assign_with_conversion");
	}

	Gen gen;
	const A source = gen.param("s");
	const A result = gen.local("r");
	gen.g.write_cast(result, source, untyped());
	EXPECT_TRUE(gen.code().empty());
	gen.g.write_cast(result, source, builtin(Variant::INT));
	gen.g.write_return(result);
	FunctionPtr f = gen.finish();
	EXPECT_EQ(code_of(f.get()), std::vector<int>({30, 3, 4, 2, 64, 4, 157}));
	EXPECT_EQ(run(f.get(), {2.75}), Variant(int64_t(2)));

	Gen constants;
	const A t = constants.local("t");
	constants.g.write_assign_true(t);
	constants.g.write_assign_false(t);
	constants.g.write_assign_null(t);
	EXPECT_EQ(constants.code(), std::vector<int>({23, 3, 24, 3, 22, 3}));
}
