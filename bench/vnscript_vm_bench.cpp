// The script virtual machine on hand-assembled loops of n iterations,
// against the same loops run by Lua 5.4 embedded in this program:
//   int add:        s = 0; for i in n: s += i
//   float multiply: x = 1.0; for i in n: x *= 1.0000001
//   mixed:          s = 0; for i in n: s = s + i * 2 % 7
// Typed forms use the validated operators and the int loop opcodes the
// compiler writes for typed code; untyped forms use the generic operator
// with its inline cache and a while loop.

#include "bench/bench_variant_setup.h"
#include "modules/vnscript/vnscript_function.h"
#include "tests/modules/vnscript/vnscript_test_assembler.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>

namespace vnscript_vm_bench {

using vnscript_test::Assembler;
typedef VNScriptFunction F;

constexpr int64_t LOOP_COUNT = 10000000;

enum Loop {
	LOOP_INT_ADD,
	LOOP_FLOAT_MULTIPLY,
	LOOP_MIXED,
};

struct Deleter {
	void operator()(VNScriptFunction *p_function) const { memdelete(p_function); }
};
typedef std::unique_ptr<VNScriptFunction, Deleter> FunctionPtr;

int validated(Assembler &r_asm, Variant::Operator p_op, Variant::Type p_a, Variant::Type p_b) {
	r_asm.function->operator_funcs.push_back(Variant::get_validated_operator_evaluator(p_op, p_a, p_b));
	return r_asm.function->operator_funcs.size() - 1;
}

// Slots: 3 n, 4 accumulator, 5 counter, 6 i, 7 and 8 temporaries.
FunctionPtr typed_loop(Loop p_loop) {
	Assembler a("typed", 1);
	const bool is_float = p_loop == LOOP_FLOAT_MULTIPLY;
	a.op({F::OPCODE_ASSIGN, 4, is_float ? a.k(1.0) : a.k(int64_t(0))});
	a.op({F::OPCODE_ITERATE_BEGIN_INT, 5, 3, 6, 0});
	const int begin_end = a.pos() - 1;
	const int body = a.pos();
	switch (p_loop) {
	case LOOP_INT_ADD:
		a.op({F::OPCODE_OPERATOR_VALIDATED, 4, 6, 4, validated(a, Variant::OP_ADD, Variant::INT, Variant::INT)});
		break;
	case LOOP_FLOAT_MULTIPLY:
		a.op({F::OPCODE_OPERATOR_VALIDATED, 4, a.k(1.0000001), 4, validated(a, Variant::OP_MULTIPLY, Variant::FLOAT, Variant::FLOAT)});
		break;
	case LOOP_MIXED:
		a.function->temporary_slots[7] = Variant::INT;
		a.function->temporary_slots[8] = Variant::INT;
		a.op({F::OPCODE_OPERATOR_VALIDATED, 6, a.k(int64_t(2)), 7, validated(a, Variant::OP_MULTIPLY, Variant::INT, Variant::INT)});
		a.op({F::OPCODE_OPERATOR_VALIDATED, 7, a.k(int64_t(7)), 8, validated(a, Variant::OP_MODULE, Variant::INT, Variant::INT)});
		a.op({F::OPCODE_OPERATOR_VALIDATED, 4, 8, 4, validated(a, Variant::OP_ADD, Variant::INT, Variant::INT)});
		break;
	}
	a.op({F::OPCODE_ITERATE_INT, 5, 3, 6, 0});
	const int step_end = a.pos() - 1;
	a.op({F::OPCODE_JUMP, body});
	a.patch(begin_end, a.pos());
	a.patch(step_end, a.pos());
	a.op({F::OPCODE_RETURN, 4});
	return FunctionPtr(a.finish(9));
}

// The same loops through the generic operator: i = 0; while i < n: ...; i += 1
FunctionPtr untyped_loop(Loop p_loop) {
	Assembler a("untyped", 1);
	a.op({F::OPCODE_ASSIGN, 4, p_loop == LOOP_FLOAT_MULTIPLY ? a.k(1.0) : a.k(int64_t(0))});
	a.op({F::OPCODE_ASSIGN, 6, a.k(int64_t(0))});
	const int top = a.pos();
	a.op({F::OPCODE_OPERATOR, 6, 3, 7, Variant::OP_LESS, 0, 0, 0, 0});
	a.op({F::OPCODE_JUMP_IF_NOT, 7, 0});
	const int exit_patch = a.pos() - 1;
	switch (p_loop) {
	case LOOP_INT_ADD:
		a.op({F::OPCODE_OPERATOR, 4, 6, 4, Variant::OP_ADD, 0, 0, 0, 0});
		break;
	case LOOP_FLOAT_MULTIPLY:
		a.op({F::OPCODE_OPERATOR, 4, a.k(1.0000001), 4, Variant::OP_MULTIPLY, 0, 0, 0, 0});
		break;
	case LOOP_MIXED:
		a.op({F::OPCODE_OPERATOR, 6, a.k(int64_t(2)), 7, Variant::OP_MULTIPLY, 0, 0, 0, 0});
		a.op({F::OPCODE_OPERATOR, 7, a.k(int64_t(7)), 8, Variant::OP_MODULE, 0, 0, 0, 0});
		a.op({F::OPCODE_OPERATOR, 4, 8, 4, Variant::OP_ADD, 0, 0, 0, 0});
		break;
	}
	a.op({F::OPCODE_OPERATOR, 6, a.k(int64_t(1)), 6, Variant::OP_ADD, 0, 0, 0, 0});
	a.op({F::OPCODE_JUMP, top});
	a.patch(exit_patch, a.pos());
	a.op({F::OPCODE_RETURN, 4});
	return FunctionPtr(a.finish(9));
}

const char *lua_source(Loop p_loop) {
	switch (p_loop) {
	case LOOP_INT_ADD:
		return "return function(n) local s = 0 for i = 0, n - 1 do s = s + i end return s end";
	case LOOP_FLOAT_MULTIPLY:
		return "return function(n) local x = 1.0 for i = 0, n - 1 do x = x * 1.0000001 end return x end";
	case LOOP_MIXED:
		return "return function(n) local s = 0 for i = 0, n - 1 do s = s + i * 2 % 7 end return s end";
	}
	return "";
}

void run_vm(benchmark::State &p_state, FunctionPtr p_function) {
	const Variant n = LOOP_COUNT;
	const Variant *args[1] = {&n};
	Variant result;
	for (auto _ : p_state) {
		Callable::CallError error;
		result = p_function->call(nullptr, args, 1, error);
		benchmark::DoNotOptimize(result);
	}
	p_state.SetItemsProcessed(p_state.iterations() * LOOP_COUNT);
	p_state.counters["result"] = double(result);
}

void BM_VM_Typed(benchmark::State &p_state) {
	run_vm(p_state, typed_loop(Loop(p_state.range(0))));
}

void BM_VM_Untyped(benchmark::State &p_state) {
	run_vm(p_state, untyped_loop(Loop(p_state.range(0))));
}

void BM_Lua(benchmark::State &p_state) {
	lua_State *lua = luaL_newstate();
	luaL_openlibs(lua);
	if (luaL_dostring(lua, lua_source(Loop(p_state.range(0)))) != LUA_OK) {
		p_state.SkipWithError(lua_tostring(lua, -1));
		lua_close(lua);
		return;
	}
	const int function = luaL_ref(lua, LUA_REGISTRYINDEX);
	double result = 0;
	for (auto _ : p_state) {
		lua_rawgeti(lua, LUA_REGISTRYINDEX, function);
		lua_pushinteger(lua, LOOP_COUNT);
		lua_call(lua, 1, 1);
		result = lua_tonumber(lua, -1);
		lua_pop(lua, 1);
		benchmark::DoNotOptimize(result);
	}
	p_state.SetItemsProcessed(p_state.iterations() * LOOP_COUNT);
	p_state.counters["result"] = result;
	lua_close(lua);
}

// Arguments: 0 int add, 1 float multiply, 2 mixed.
BENCHMARK(BM_VM_Typed)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VM_Untyped)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Lua)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

} // namespace vnscript_vm_bench
