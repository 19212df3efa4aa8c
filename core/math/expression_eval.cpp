#include "core/math/expression.h"

#include "core/string/vformat.h"
#include "core/variant/dictionary.h"

// Evaluation delegates every operation to the Variant services. Children
// are evaluated left to right into temporaries of their own, and the first
// failure stops the walk with its text. Recursion is bounded by the depth
// limit the parser enforces on the tree; the steps of each kind stay out of
// line so that one level costs little stack.

namespace {

template <typename... Args>
_NO_INLINE_ String translated(const char *p_text, const Args &...p_args) {
	return vformat(runtime_translate(p_text), p_args...);
}

} // namespace

bool Expression::evaluate_node(const Array &p_inputs, Object *p_base, ENode *p_node, Variant &r_ret, bool p_const_only, String &r_error_str) {
	const EvalContext ctx{p_inputs, p_base, p_const_only, r_error_str};
	return _evaluate(ctx, p_node, r_ret);
}

bool Expression::_evaluate(const EvalContext &p_ctx, const ENode *p_node, Variant &r_ret) {
	switch (p_node->kind) {
	case ENode::TYPE_INPUT: {
		const int index = static_cast<const InputNode *>(p_node)->index;
		if (index < 0 || index >= p_ctx.inputs.size()) {
			p_ctx.error = translated("Invalid input %d (not passed) in expression", index);
			return true;
		}
		r_ret = p_ctx.inputs[index];
		return false;
	}
	case ENode::TYPE_CONSTANT:
		r_ret = static_cast<const ConstantNode *>(p_node)->value;
		return false;
	case ENode::TYPE_SELF:
		if (!p_ctx.base) {
			p_ctx.error = translated("self can't be used because instance is null (not passed)");
			return true;
		}
		r_ret = Variant(p_ctx.base);
		return false;
	case ENode::TYPE_OPERATOR:
		return _evaluate_operator(p_ctx, static_cast<const OperatorNode *>(p_node), r_ret);
	case ENode::TYPE_INDEX:
		return _evaluate_index(p_ctx, static_cast<const IndexNode *>(p_node), r_ret);
	case ENode::TYPE_NAMED_INDEX:
		return _evaluate_named_index(p_ctx, static_cast<const NamedIndexNode *>(p_node), r_ret);
	case ENode::TYPE_ARRAY:
		return _evaluate_array(p_ctx, static_cast<const ArrayNode *>(p_node), r_ret);
	case ENode::TYPE_DICTIONARY:
		return _evaluate_dictionary(p_ctx, static_cast<const DictionaryNode *>(p_node), r_ret);
	case ENode::TYPE_CONSTRUCTOR:
		return _evaluate_constructor(p_ctx, static_cast<const ConstructorNode *>(p_node), r_ret);
	case ENode::TYPE_BUILTIN_FUNC:
		return _evaluate_builtin_func(p_ctx, static_cast<const BuiltinFuncNode *>(p_node), r_ret);
	case ENode::TYPE_CALL:
		return _evaluate_call(p_ctx, static_cast<const CallNode *>(p_node), r_ret);
	}
	return true;
}

_NO_INLINE_ bool Expression::_evaluate_operator(const EvalContext &p_ctx, const OperatorNode *p_node, Variant &r_ret) {
	Variant a;
	if (_evaluate(p_ctx, p_node->operands[0], a)) {
		return true;
	}
	// Both sides always run: "and" and "or" do not short-circuit.
	Variant b;
	if (p_node->operands[1] && _evaluate(p_ctx, p_node->operands[1], b)) {
		return true;
	}
	bool valid = true;
	Variant::evaluate(p_node->op, a, b, r_ret, valid);
	if (!valid) {
		p_ctx.error = translated("Invalid operands to operator %s, %s and %s.", Variant::get_operator_name(p_node->op), Variant::get_type_name(a.get_type()), Variant::get_type_name(b.get_type()));
		return true;
	}
	return false;
}

_NO_INLINE_ bool Expression::_evaluate_index(const EvalContext &p_ctx, const IndexNode *p_node, Variant &r_ret) {
	Variant base;
	if (_evaluate(p_ctx, p_node->base, base)) {
		return true;
	}
	Variant idx;
	if (_evaluate(p_ctx, p_node->index_expr, idx)) {
		return true;
	}
	bool valid = false;
	r_ret = base.get(idx, &valid);
	if (!valid) {
		p_ctx.error = translated("Invalid index of type %s for base type %s", Variant::get_type_name(idx.get_type()), Variant::get_type_name(base.get_type()));
		return true;
	}
	return false;
}

_NO_INLINE_ bool Expression::_evaluate_named_index(const EvalContext &p_ctx, const NamedIndexNode *p_node, Variant &r_ret) {
	Variant base;
	if (_evaluate(p_ctx, p_node->base, base)) {
		return true;
	}
	bool valid = false;
	r_ret = base.get_named(p_node->name, valid);
	if (!valid) {
		p_ctx.error = translated("Invalid named index '%s' for base type %s", String(p_node->name), Variant::get_type_name(base.get_type()));
		return true;
	}
	return false;
}

_NO_INLINE_ bool Expression::_evaluate_array(const EvalContext &p_ctx, const ArrayNode *p_node, Variant &r_ret) {
	Array arr;
	arr.resize(p_node->elements.size());
	for (int i = 0; i < p_node->elements.size(); i++) {
		Variant value;
		if (_evaluate(p_ctx, p_node->elements[i], value)) {
			return true;
		}
		arr[i] = value;
	}
	r_ret = arr;
	return false;
}

_NO_INLINE_ bool Expression::_evaluate_dictionary(const EvalContext &p_ctx, const DictionaryNode *p_node, Variant &r_ret) {
	Dictionary d;
	for (int i = 0; i + 1 < p_node->pairs.size(); i += 2) {
		Variant key;
		if (_evaluate(p_ctx, p_node->pairs[i], key)) {
			return true;
		}
		Variant value;
		if (_evaluate(p_ctx, p_node->pairs[i + 1], value)) {
			return true;
		}
		d[key] = value;
	}
	r_ret = d;
	return false;
}

bool Expression::_evaluate_arguments(const EvalContext &p_ctx, const Vector<ENode *> &p_nodes, Vector<Variant> &r_values, Vector<const Variant *> &r_pointers) {
	const int count = p_nodes.size();
	r_values.resize(count);
	r_pointers.resize(count);
	for (int i = 0; i < count; i++) {
		if (_evaluate(p_ctx, p_nodes[i], r_values.write[i])) {
			return true;
		}
		r_pointers.write[i] = &r_values[i];
	}
	return false;
}

_NO_INLINE_ bool Expression::_evaluate_constructor(const EvalContext &p_ctx, const ConstructorNode *p_node, Variant &r_ret) {
	Vector<Variant> arguments;
	Vector<const Variant *> argp;
	if (_evaluate_arguments(p_ctx, p_node->arguments, arguments, argp)) {
		return true;
	}
	Callable::CallError ce;
	Variant::construct(p_node->value_type, r_ret, argp.ptrw(), argp.size(), ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		p_ctx.error = translated("Invalid arguments to construct '%s'", Variant::get_type_name(p_node->value_type));
		return true;
	}
	return false;
}

_NO_INLINE_ bool Expression::_evaluate_builtin_func(const EvalContext &p_ctx, const BuiltinFuncNode *p_node, Variant &r_ret) {
	Vector<Variant> arguments;
	Vector<const Variant *> argp;
	if (_evaluate_arguments(p_ctx, p_node->arguments, arguments, argp)) {
		return true;
	}
	r_ret = Variant();
	Callable::CallError ce;
	Variant::call_utility_function(p_node->function_name, &r_ret, argp.ptrw(), argp.size(), ce);
	if (ce.error != Callable::CallError::CALL_OK) {
		p_ctx.error = "Builtin call failed: " + Variant::get_call_error_text(p_node->function_name, argp.ptrw(), argp.size(), ce);
		return true;
	}
	return false;
}

_NO_INLINE_ bool Expression::_evaluate_call(const EvalContext &p_ctx, const CallNode *p_node, Variant &r_ret) {
	Variant base;
	if (_evaluate(p_ctx, p_node->base, base)) {
		return true;
	}
	Vector<Variant> arguments;
	Vector<const Variant *> argp;
	if (_evaluate_arguments(p_ctx, p_node->arguments, arguments, argp)) {
		return true;
	}
	Callable::CallError ce;
	if (p_ctx.const_only) {
		base.call_const(p_node->method_name, argp.ptrw(), argp.size(), r_ret, ce);
	} else {
		base.callp(p_node->method_name, argp.ptrw(), argp.size(), r_ret, ce);
	}
	if (ce.error != Callable::CallError::CALL_OK) {
		p_ctx.error = translated("On call to '%s':", String(p_node->method_name));
		return true;
	}
	return false;
}
