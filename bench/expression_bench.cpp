// Expression: the cost of walking a parsed tree against making the same
// operator calls by hand (the tree adds the node dispatch, the input reads
// and the temporaries of each level), and parse time of flat operator
// chains, which the reduction keeps linear in the number of terms.

#include "bench/bench_variant_setup.h"
#include "core/math/expression.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <benchmark/benchmark.h>

namespace expression_bench {

// x * 2 + y * 3 - 1
void execute_tree(benchmark::State &p_state) {
	Expression expr;
	expr.parse("x * 2 + y * 3 - 1", {"x", "y"});
	Array inputs;
	inputs.push_back(5);
	inputs.push_back(7);
	for (auto _ : p_state) {
		Variant result = expr.execute(inputs);
		benchmark::DoNotOptimize(result);
	}
}

void evaluate_by_hand(benchmark::State &p_state) {
	Array inputs;
	inputs.push_back(5);
	inputs.push_back(7);
	const Variant two = 2;
	const Variant three = 3;
	const Variant one = 1;
	for (auto _ : p_state) {
		bool valid = true;
		Variant a, b, sum, result;
		Variant::evaluate(Variant::OP_MULTIPLY, inputs[0], two, a, valid);
		Variant::evaluate(Variant::OP_MULTIPLY, inputs[1], three, b, valid);
		Variant::evaluate(Variant::OP_ADD, a, b, sum, valid);
		Variant::evaluate(Variant::OP_SUBTRACT, sum, one, result, valid);
		benchmark::DoNotOptimize(result);
	}
}

void parse_chain(benchmark::State &p_state) {
	String text = "1";
	for (int64_t i = 1; i < p_state.range(0); i++) {
		text += (i % 3 == 0) ? " * 1" : " + 1";
	}
	Expression expr;
	for (auto _ : p_state) {
		Error err = expr.parse(text);
		benchmark::DoNotOptimize(err);
	}
	p_state.SetComplexityN(p_state.range(0));
}

BENCHMARK(execute_tree);
BENCHMARK(evaluate_by_hand);
BENCHMARK(parse_chain)->RangeMultiplier(4)->Range(16, 1000)->Complexity();

} // namespace expression_bench
