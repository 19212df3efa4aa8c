#pragma once

// gettext plural rules ("nplurals=N; plural=EXPR;"): the number of forms and
// the expression in n that picks a form. The expression is split at its
// conditional operators into a tree of nodes; every condition and result is
// run by the engine's Expression evaluator with one input named "n".
// Answers are remembered in a small least-recently-used cache.

#include "core/math/expression.h"
#include "core/object/ref_counted.h"
#include "core/string/ustring.h"

class PluralRules : public Object {
public:
	// One conditional split: test ? on_true : on_false; a leaf has no children.
	class EQNode : public RefCounted {
	public:
		String test_text;
		Ref<EQNode> on_true;
		Ref<EQNode> on_false;
	};

	static constexpr int CACHE_CAPACITY = 64;
	// Splits deeper than this are refused: rules come from translation
	// files, and both splitting and evaluation recurse once per level.
	static constexpr int MAX_SPLIT_DEPTH = 256;

private:
	struct CacheEntry {
		int32_t key = 0;
		int32_t value = 0;
		uint64_t last_use = 0; // 0: empty slot
	};

	// 64 slots scanned linearly; cheaper than any map at this size.
	mutable CacheEntry result_cache[CACHE_CAPACITY];
	mutable uint64_t cache_clock = 0;
	int32_t nplurals = 0;
	String plural;
	Ref<EQNode> condition_tree;
	Ref<Expression> expr;

	PluralRules(int32_t p_nplurals, const String &p_plural, const Ref<EQNode> &p_tree);

	// Fills r_node from p_text; false when the text has a "?" without its
	// ":" or nests deeper than MAX_SPLIT_DEPTH.
	static bool _split(const String &p_text, EQNode *r_node, int p_depth);
	int _eq_test(const Array &p_inputs, const Ref<EQNode> &p_node, const Variant &p_value) const;

public:
	// A new object owned by the caller (memdelete), or null after a report.
	static PluralRules *parse(const String &p_rules);

	// The form index for n; 0 after a report when a node cannot be parsed or
	// run by the evaluator.
	int evaluate(int p_n) const;

	int get_nplurals() const { return nplurals; }
	String get_plural() const { return plural; }
	// Whether n's form is held in the cache (tests observe eviction).
	bool is_cached(int p_n) const;
};
