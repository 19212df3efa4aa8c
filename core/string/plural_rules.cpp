#include "core/string/plural_rules.h"

#include "core/os/memory.h"

#include <climits>

namespace {

// Recursive descent over C's precedence levels, from the conditional down to
// the primaries. Every node records its depth so a tree deeper than
// MAX_DEPTH is refused while it is built.
class PluralCompiler {
	const String &text;
	int pos = 0;
	Vector<PluralRules::Node> &nodes;
	Vector<int> depths;
	int nesting = 0; // parser recursion, bounded like the tree depth

	// Counts one level of parser recursion for its scope.
	struct NestingGuard {
		PluralCompiler &compiler;
		bool ok;
		explicit NestingGuard(PluralCompiler &p_compiler)
		    : compiler(p_compiler), ok(++p_compiler.nesting <= PluralRules::MAX_DEPTH) {
			if (!ok && compiler.error.is_empty()) {
				compiler.error = "Expression is nested too deeply.";
			}
		}
		~NestingGuard() { compiler.nesting--; }
	};

public:
	String error;

	PluralCompiler(const String &p_text, Vector<PluralRules::Node> &r_nodes)
	    : text(p_text), nodes(r_nodes) {}

	void skip_spaces() {
		while (pos < text.length() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r')) {
			pos++;
		}
	}

	bool at_end() {
		skip_spaces();
		return pos >= text.length();
	}

	// Consumes p_token when it comes next.
	bool accept(const char *p_token) {
		skip_spaces();
		int i = 0;
		while (p_token[i]) {
			if (pos + i >= text.length() || text[pos + i] != char32_t(p_token[i])) {
				return false;
			}
			i++;
		}
		pos += i;
		return true;
	}

	int32_t add(PluralRules::Op p_op, int32_t p_a = -1, int32_t p_b = -1, int32_t p_c = -1, int64_t p_value = 0) {
		if (!error.is_empty()) {
			return -1;
		}
		int depth = 1;
		for (int32_t operand : {p_a, p_b, p_c}) {
			if (operand >= 0) {
				depth = MAX(depth, depths[operand] + 1);
			}
		}
		if (depth > PluralRules::MAX_DEPTH) {
			error = "Expression is nested too deeply.";
			return -1;
		}
		PluralRules::Node node;
		node.op = p_op;
		node.value = p_value;
		node.operands[0] = p_a;
		node.operands[1] = p_b;
		node.operands[2] = p_c;
		nodes.push_back(node);
		depths.push_back(depth);
		return int32_t(nodes.size() - 1);
	}

	int32_t primary() {
		if (!error.is_empty()) {
			return -1;
		}
		skip_spaces();
		if (pos >= text.length()) {
			error = "Unexpected end of expression.";
			return -1;
		}
		const char32_t c = text[pos];
		if (c == 'n') {
			pos++;
			return add(PluralRules::OP_N);
		}
		if (c >= '0' && c <= '9') {
			int64_t value = 0;
			while (pos < text.length() && text[pos] >= '0' && text[pos] <= '9') {
				const int digit = int(text[pos] - '0');
				if (value > (INT64_MAX - digit) / 10) {
					error = "Number is too large.";
					return -1;
				}
				value = value * 10 + digit;
				pos++;
			}
			return add(PluralRules::OP_CONSTANT, -1, -1, -1, value);
		}
		if (c == '(') {
			pos++;
			const int32_t inner = conditional();
			if (error.is_empty() && !accept(")")) {
				error = "Expected ')'.";
			}
			return inner;
		}
		error = String("Unexpected character '") + c + "'.";
		return -1;
	}

	int32_t unary() {
		const NestingGuard guard(*this);
		if (!guard.ok) {
			return -1;
		}
		if (accept("!")) {
			return add(PluralRules::OP_NOT, unary());
		}
		if (accept("-")) {
			return add(PluralRules::OP_NEGATE, unary());
		}
		if (accept("+")) {
			const int32_t operand = unary();
			return add(PluralRules::OP_ADD, add(PluralRules::OP_CONSTANT), operand);
		}
		return primary();
	}

	int32_t multiplicative() {
		int32_t left = unary();
		while (error.is_empty()) {
			if (accept("*")) {
				left = add(PluralRules::OP_MULTIPLY, left, unary());
			} else if (accept("/")) {
				left = add(PluralRules::OP_DIVIDE, left, unary());
			} else if (accept("%")) {
				left = add(PluralRules::OP_MODULO, left, unary());
			} else {
				break;
			}
		}
		return left;
	}

	int32_t additive() {
		int32_t left = multiplicative();
		while (error.is_empty()) {
			if (accept("+")) {
				left = add(PluralRules::OP_ADD, left, multiplicative());
			} else if (accept("-")) {
				left = add(PluralRules::OP_SUBTRACT, left, multiplicative());
			} else {
				break;
			}
		}
		return left;
	}

	int32_t relational() {
		int32_t left = additive();
		while (error.is_empty()) {
			// The two-character operators are tried first.
			if (accept("<=")) {
				left = add(PluralRules::OP_LESS_EQUAL, left, additive());
			} else if (accept(">=")) {
				left = add(PluralRules::OP_GREATER_EQUAL, left, additive());
			} else if (accept("<")) {
				left = add(PluralRules::OP_LESS, left, additive());
			} else if (accept(">")) {
				left = add(PluralRules::OP_GREATER, left, additive());
			} else {
				break;
			}
		}
		return left;
	}

	int32_t equality() {
		int32_t left = relational();
		while (error.is_empty()) {
			if (accept("==")) {
				left = add(PluralRules::OP_EQUAL, left, relational());
			} else if (accept("!=")) {
				left = add(PluralRules::OP_NOT_EQUAL, left, relational());
			} else {
				break;
			}
		}
		return left;
	}

	int32_t logical_and() {
		int32_t left = equality();
		while (error.is_empty() && accept("&&")) {
			left = add(PluralRules::OP_AND, left, equality());
		}
		return left;
	}

	int32_t logical_or() {
		int32_t left = logical_and();
		while (error.is_empty() && accept("||")) {
			left = add(PluralRules::OP_OR, left, logical_and());
		}
		return left;
	}

	int32_t conditional() {
		const NestingGuard guard(*this);
		if (!guard.ok) {
			return -1;
		}
		const int32_t condition = logical_or();
		if (!error.is_empty() || !accept("?")) {
			return condition;
		}
		const int32_t if_true = conditional();
		if (error.is_empty() && !accept(":")) {
			error = "Expected ':'.";
			return -1;
		}
		const int32_t if_false = conditional();
		return add(PluralRules::OP_CONDITIONAL, condition, if_true, if_false);
	}

	int32_t compile() {
		const int32_t root = conditional();
		if (error.is_empty() && !at_end()) {
			error = String("Unexpected character '") + text[pos] + "'.";
		}
		return error.is_empty() ? root : -1;
	}
};

// Checked arithmetic: false on overflow (no compiler builtins, for MSVC).
bool checked_add(int64_t p_a, int64_t p_b, int64_t &r_value) {
	if ((p_b > 0 && p_a > INT64_MAX - p_b) || (p_b < 0 && p_a < INT64_MIN - p_b)) {
		return false;
	}
	r_value = p_a + p_b;
	return true;
}

bool checked_subtract(int64_t p_a, int64_t p_b, int64_t &r_value) {
	if ((p_b < 0 && p_a > INT64_MAX + p_b) || (p_b > 0 && p_a < INT64_MIN + p_b)) {
		return false;
	}
	r_value = p_a - p_b;
	return true;
}

bool checked_multiply(int64_t p_a, int64_t p_b, int64_t &r_value) {
	if (p_a != 0 && p_b != 0) {
		if ((p_a == -1 && p_b == INT64_MIN) || (p_b == -1 && p_a == INT64_MIN)) {
			return false;
		}
		if (p_a != -1 && p_b != -1) {
			const int64_t limit_a = p_a < 0 ? -p_a : p_a;
			const int64_t limit_b = p_b < 0 ? -p_b : p_b;
			if (p_a == INT64_MIN || p_b == INT64_MIN || limit_a > INT64_MAX / limit_b) {
				return false;
			}
		}
	}
	r_value = p_a * p_b;
	return true;
}

} // namespace

PluralRules::PluralRules(int p_nplurals, const String &p_plural)
    : nplurals(p_nplurals), plural(p_plural) {
	PluralCompiler compiler(plural, nodes);
	root = compiler.compile();
	parse_error = compiler.error;
}

PluralRules *PluralRules::parse(const String &p_rules) {
	const int nplurals_pos = p_rules.find("nplurals");
	ERR_FAIL_COND_V_MSG(nplurals_pos < 0, nullptr, "Invalid plural rules format. Missing `nplurals`.");
	const int key_end = nplurals_pos + 8;
	const int nplurals_eq = p_rules.find_char('=', key_end);
	const bool has_nplurals_eq = nplurals_eq >= 0 && p_rules.substr(key_end, nplurals_eq - key_end).strip_edges().is_empty();
	ERR_FAIL_COND_V_MSG(!has_nplurals_eq, nullptr, "Invalid plural rules format. Missing equal sign after `nplurals`.");
	const int nplurals_end = p_rules.find_char(';', nplurals_eq + 1);
	ERR_FAIL_COND_V_MSG(nplurals_end < 0, nullptr, "Invalid plural rules format. Missing semicolon after `nplurals`.");
	const String count_text = p_rules.substr(nplurals_eq + 1, nplurals_end - nplurals_eq - 1).strip_edges();
	ERR_FAIL_COND_V_MSG(!count_text.is_valid_int(), nullptr, "Invalid plural rules format. `nplurals` should be an integer.");
	const int64_t count = count_text.to_int();
	ERR_FAIL_COND_V_MSG(count < 1, nullptr, "Invalid plural rules format. `nplurals` should be at least 1.");
	ERR_FAIL_COND_V_MSG(count > INT32_MAX, nullptr, "Invalid plural rules format. `nplurals` is too large.");

	const int plural_eq = p_rules.find_char('=', nplurals_end + 1);
	const bool has_plural_eq = plural_eq >= 0 && p_rules.substr(nplurals_end + 1, plural_eq - nplurals_end - 1).strip_edges() == "plural";
	ERR_FAIL_COND_V_MSG(!has_plural_eq, nullptr, "Invalid plural rules format. Missing equal sign after `plural`.");
	int plural_end = p_rules.find_char(';', plural_eq + 1);
	if (plural_end < 0) {
		WARN_PRINT("Invalid plural rules format. Missing semicolon at the end of `plural` expression. Assuming ends at the end of the string.");
		plural_end = p_rules.length();
	}
	const String expression = p_rules.substr(plural_eq + 1, plural_end - plural_eq - 1).strip_edges();
	ERR_FAIL_COND_V_MSG(expression.is_empty(), nullptr, "Invalid plural rules format. `plural` expression is empty.");

	return memnew(PluralRules(int(count), expression));
}

bool PluralRules::_evaluate_node(int32_t p_index, int64_t p_n, int64_t &r_value) const {
	// Operand indices always point at earlier nodes, and the depth of the
	// tree was bounded when it was built.
	const Node &node = nodes[p_index];
	int64_t a = 0;
	int64_t b = 0;
	switch (node.op) {
	case OP_CONSTANT:
		r_value = node.value;
		return true;
	case OP_N:
		r_value = p_n;
		return true;
	case OP_NOT:
		if (!_evaluate_node(node.operands[0], p_n, a)) {
			return false;
		}
		r_value = a == 0 ? 1 : 0;
		return true;
	case OP_NEGATE:
		if (!_evaluate_node(node.operands[0], p_n, a) || a == INT64_MIN) {
			return false;
		}
		r_value = -a;
		return true;
	case OP_AND:
		// Short-circuit, as in C: "n != 0 && 10 / n" must not divide by 0.
		if (!_evaluate_node(node.operands[0], p_n, a)) {
			return false;
		}
		if (a == 0) {
			r_value = 0;
			return true;
		}
		if (!_evaluate_node(node.operands[1], p_n, b)) {
			return false;
		}
		r_value = b != 0 ? 1 : 0;
		return true;
	case OP_OR:
		if (!_evaluate_node(node.operands[0], p_n, a)) {
			return false;
		}
		if (a != 0) {
			r_value = 1;
			return true;
		}
		if (!_evaluate_node(node.operands[1], p_n, b)) {
			return false;
		}
		r_value = b != 0 ? 1 : 0;
		return true;
	case OP_CONDITIONAL:
		if (!_evaluate_node(node.operands[0], p_n, a)) {
			return false;
		}
		return _evaluate_node(node.operands[a != 0 ? 1 : 2], p_n, r_value);
	default:
		break;
	}

	if (!_evaluate_node(node.operands[0], p_n, a) || !_evaluate_node(node.operands[1], p_n, b)) {
		return false;
	}
	switch (node.op) {
	case OP_MULTIPLY:
		return checked_multiply(a, b, r_value);
	case OP_DIVIDE:
	case OP_MODULO:
		if (b == 0 || (a == INT64_MIN && b == -1)) {
			return false;
		}
		r_value = node.op == OP_DIVIDE ? a / b : a % b;
		return true;
	case OP_ADD:
		return checked_add(a, b, r_value);
	case OP_SUBTRACT:
		return checked_subtract(a, b, r_value);
	case OP_LESS:
		r_value = a < b;
		return true;
	case OP_LESS_EQUAL:
		r_value = a <= b;
		return true;
	case OP_GREATER:
		r_value = a > b;
		return true;
	case OP_GREATER_EQUAL:
		r_value = a >= b;
		return true;
	case OP_EQUAL:
		r_value = a == b;
		return true;
	case OP_NOT_EQUAL:
		r_value = a != b;
		return true;
	default:
		return false;
	}
}

int PluralRules::evaluate(int p_n) const {
	CacheEntry &entry = cache[uint32_t(p_n) % CACHE_SIZE];
	if (p_n >= 0) {
		MutexLock lock(cache_mutex);
		if (entry.n == p_n) {
			return entry.form;
		}
	}

	if (!parse_error.is_empty()) {
		ERR_PRINT("Cannot parse expression \"" + plural + "\". Error: " + parse_error);
		return 0;
	}
	int64_t value = 0;
	if (!_evaluate_node(root, p_n, value)) {
		ERR_PRINT("Cannot evaluate expression \"" + plural + "\".");
		return 0;
	}
	// A form index outside int is no form at all; the caller's range check
	// reports it as such.
	const int form = (value < INT_MIN || value > INT_MAX) ? -1 : int(value);

	if (p_n >= 0) {
		MutexLock lock(cache_mutex);
		entry.n = p_n;
		entry.form = form;
	}
	return form;
}
