#pragma once

// gettext plural rules ("nplurals=N; plural=EXPR;"): the number of forms and
// the C expression in n that picks a form. The rules come from translation
// files, so the expression is compiled into a small tree whose depth is
// bounded and evaluated with checked 64-bit arithmetic.

#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"

class PluralRules {
public:
	// Trees deeper than this are refused, so evaluation cannot exhaust the
	// stack whatever the file holds. Real rules stay below 20.
	static constexpr int MAX_DEPTH = 128;

	enum Op : uint8_t {
		OP_CONSTANT,
		OP_N,
		OP_NOT,
		OP_NEGATE,
		OP_MULTIPLY,
		OP_DIVIDE,
		OP_MODULO,
		OP_ADD,
		OP_SUBTRACT,
		OP_LESS,
		OP_LESS_EQUAL,
		OP_GREATER,
		OP_GREATER_EQUAL,
		OP_EQUAL,
		OP_NOT_EQUAL,
		OP_AND,
		OP_OR,
		OP_CONDITIONAL,
	};

	// Operands are indices into the node list; -1 where unused.
	struct Node {
		int64_t value = 0;
		int32_t operands[3] = {-1, -1, -1};
		Op op = OP_CONSTANT;
	};

private:
	static constexpr int CACHE_SIZE = 16;
	struct CacheEntry {
		int n = -1; // -1: empty
		int form = 0;
	};

	int nplurals = 0;
	String plural;
	Vector<Node> nodes;
	int32_t root = -1;
	String parse_error; // empty when the expression compiled

	// Evaluations are remembered per n; several threads may evaluate.
	mutable BinaryMutex cache_mutex;
	mutable CacheEntry cache[CACHE_SIZE];

	PluralRules(int p_nplurals, const String &p_plural);
	bool _evaluate_node(int32_t p_index, int64_t p_n, int64_t &r_value) const;

public:
	// A new object owned by the caller (memdelete), or null after a report.
	static PluralRules *parse(const String &p_rules);

	// The form index for n; 0 after a report when the expression cannot be
	// compiled or evaluated (division by zero, overflow).
	int evaluate(int p_n) const;

	int get_nplurals() const { return nplurals; }
	String get_plural() const { return plural; }
};
