#include "core/string/plural_rules.h"

#include "core/os/memory.h"
#include "core/string/vformat.h"
#include "core/variant/array.h"

namespace {

// The evaluator's input names: one list for every rule, made on first use.
const Vector<String> &plural_input_names() {
	static const Vector<String> names = {"n"};
	return names;
}

} // namespace

PluralRules::PluralRules(int32_t p_nplurals, const String &p_plural, const Ref<EQNode> &p_tree)
    : nplurals(p_nplurals), plural(p_plural), condition_tree(p_tree) {
	expr = Ref<Expression>::instantiate();
}

bool PluralRules::_split(const String &p_text, EQNode *r_node, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > MAX_SPLIT_DEPTH, false, "Invalid plural rules format. `plural` expression is nested too deeply.");
	String text = p_text;
	const int len = text.length();
	if (len >= 2 && text[0] == '(' && text[len - 1] == ')') {
		int depth = 0;
		for (int i = 1; i < len - 1 && depth >= 0; i++) {
			if (text[i] == '(') {
				depth++;
			} else if (text[i] == ')') {
				depth--;
			}
		}
		if (depth == 0) {
			text = text.substr(1, len - 2);
		}
	}

	// A "(" opens a stretch that the next ")" closes; stretches do not nest.
	int q = -1;
	int c = -1;
	bool in_parens = false;
	for (int i = 0; i < text.length() && (q == -1 || c == -1); i++) {
		const char32_t ch = text[i];
		if (in_parens) {
			in_parens = ch != ')';
		} else if (ch == '(') {
			in_parens = true;
		} else if (ch == '?' && q == -1) {
			q = i;
		} else if (ch == ':' && c == -1) {
			c = i;
		}
	}

	if (q == -1) {
		r_node->test_text = text.strip_edges();
		return true;
	}
	// Without its ":" the part after it would be the whole text again.
	ERR_FAIL_COND_V_MSG(c == -1, false, vformat("Invalid plural rules format. Conditional without ':' in \"%s\".", text));
	r_node->test_text = text.substr(0, q).strip_edges();
	r_node->on_true = Ref<EQNode>::instantiate();
	r_node->on_false = Ref<EQNode>::instantiate();
	const String true_text = c > q ? text.substr(q + 1, c - q - 1).strip_edges() : String();
	return _split(true_text, r_node->on_true.ptr(), p_depth + 1) &&
	       _split(text.substr(c + 1).strip_edges(), r_node->on_false.ptr(), p_depth + 1);
}

PluralRules *PluralRules::parse(const String &p_rules) {
	const int nplurals_eq = p_rules.find_char('=');
	ERR_FAIL_COND_V_MSG(nplurals_eq == -1, nullptr, "Invalid plural rules format. Missing equal sign for `nplurals`.");
	const int nplurals_semi_col = p_rules.find_char(';', nplurals_eq);
	ERR_FAIL_COND_V_MSG(nplurals_semi_col == -1, nullptr, "Invalid plural rules format. Missing semicolon for `nplurals`.");
	const String nplurals_str = p_rules.substr(nplurals_eq + 1, nplurals_semi_col - (nplurals_eq + 1)).strip_edges();
	ERR_FAIL_COND_V_MSG(!nplurals_str.is_valid_int(), nullptr, "Invalid plural rules format. `nplurals` should be an integer.");
	// Clamped so a huge count stays huge instead of wrapping to a small one.
	const int64_t nplurals = MIN(nplurals_str.to_int(), int64_t(INT32_MAX));
	ERR_FAIL_COND_V_MSG(nplurals < 1, nullptr, "Invalid plural rules format. `nplurals` should be at least 1.");

	const int expression_eq = p_rules.find_char('=', nplurals_semi_col + 1);
	ERR_FAIL_COND_V_MSG(expression_eq == -1, nullptr, "Invalid plural rules format. Missing equal sign for `plural`.");
	int expression_end = p_rules.rfind_char(';');
	if (expression_end <= expression_eq) {
		WARN_PRINT("Invalid plural rules format. Missing semicolon at the end of `plural` expression. Assuming ends at the end of the string.");
		expression_end = p_rules.length();
	}
	const int expression_start = expression_eq + 1;
	ERR_FAIL_COND_V_MSG(expression_end <= expression_start, nullptr, "Invalid plural rules format. `plural` expression is empty.");

	const String plural = p_rules.substr(expression_start, expression_end - expression_start).strip_edges();
	Ref<EQNode> tree;
	tree = Ref<EQNode>::instantiate();
	if (!_split(plural, tree.ptr(), 0)) {
		return nullptr;
	}
	return memnew(PluralRules(int32_t(nplurals), plural, tree));
}

int PluralRules::_eq_test(const Array &p_inputs, const Ref<EQNode> &p_node, const Variant &p_value) const {
	if (p_node.is_null()) {
		return p_value;
	}
	const Error err = expr->parse(p_node->test_text, plural_input_names());
	ERR_FAIL_COND_V_MSG(err != OK, 0, vformat("Cannot parse expression \"%s\". Error: %s", p_node->test_text, expr->get_error_text()));
	const Variant result = expr->execute(p_inputs, nullptr, true, false);
	ERR_FAIL_COND_V_MSG(expr->has_execute_failed(), 0, vformat("Cannot evaluate expression \"%s\".", p_node->test_text));
	return _eq_test(p_inputs, result.is_zero() ? p_node->on_false : p_node->on_true, result);
}

bool PluralRules::is_cached(int p_n) const {
	for (const CacheEntry &entry : result_cache) {
		if (entry.last_use != 0 && entry.key == p_n) {
			return true;
		}
	}
	return false;
}

int PluralRules::evaluate(int p_n) const {
	CacheEntry *oldest = &result_cache[0];
	for (CacheEntry &entry : result_cache) {
		if (entry.last_use != 0 && entry.key == p_n) {
			entry.last_use = ++cache_clock;
			return entry.value;
		}
		if (entry.last_use < oldest->last_use) {
			oldest = &entry;
		}
	}

	Array inputs;
	inputs.push_back(p_n);
	const int value = _eq_test(inputs, condition_tree, 0);
	// An empty slot has the smallest stamp, so it is filled before any
	// entry is evicted.
	oldest->key = p_n;
	oldest->value = value;
	oldest->last_use = ++cache_clock;
	return value;
}
