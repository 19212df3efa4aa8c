#include "core/math/expression.h"

#include "core/string/vformat.h"
#include "core/variant/dictionary.h"

// Evaluation delegates every operation to the Variant services. Children
// are evaluated left to right into temporaries of their own, and the first
// failure stops the walk with its text. Recursion is bounded by the depth
// limit the parser enforces on the tree.

namespace {

template <typename... Args>
String translated(const char *p_text, const Args &...p_args) {
	return vformat(runtime_translate(p_text), p_args...);
}

} // namespace

bool Expression::_evaluate_arguments(const Array &p_inputs, Object *p_base, const Vector<ENode *> &p_nodes, bool p_const_only, String &r_error_str, Vector<Variant> &r_values, Vector<const Variant *> &r_pointers) {
	const int count = p_nodes.size();
	r_values.resize(count);
	r_pointers.resize(count);
	for (int i = 0; i < count; i++) {
		if (evaluate_node(p_inputs, p_base, p_nodes[i], r_values.write[i], p_const_only, r_error_str)) {
			return true;
		}
	}
	// Pointers taken after every write: a write may move the block.
	for (int i = 0; i < count; i++) {
		r_pointers.write[i] = &r_values[i];
	}
	return false;
}

bool Expression::evaluate_node(const Array &p_inputs, Object *p_base, ENode *p_node, Variant &r_ret, bool p_const_only, String &r_error_str) {
	switch (p_node->kind) {
	case ENode::TYPE_INPUT: {
		const InputNode *in = static_cast<const InputNode *>(p_node);
		if (in->index < 0 || in->index >= p_inputs.size()) {
			r_error_str = translated("Invalid input %d (not passed) in expression", in->index);
			return true;
		}
		r_ret = p_inputs[in->index];
		return false;
	}
	case ENode::TYPE_CONSTANT: {
		r_ret = static_cast<const ConstantNode *>(p_node)->value;
		return false;
	}
	case ENode::TYPE_SELF: {
		if (!p_base) {
			r_error_str = translated("self can't be used because instance is null (not passed)");
			return true;
		}
		r_ret = Variant(p_base);
		return false;
	}
	case ENode::TYPE_OPERATOR: {
		const OperatorNode *op = static_cast<const OperatorNode *>(p_node);
		Variant a;
		if (evaluate_node(p_inputs, p_base, op->operands[0], a, p_const_only, r_error_str)) {
			return true;
		}
		// Both sides always run: "and" and "or" do not short-circuit.
		Variant b;
		if (op->operands[1] && evaluate_node(p_inputs, p_base, op->operands[1], b, p_const_only, r_error_str)) {
			return true;
		}
		bool valid = true;
		Variant::evaluate(op->op, a, b, r_ret, valid);
		if (!valid) {
			r_error_str = translated("Invalid operands to operator %s, %s and %s.", Variant::get_operator_name(op->op), Variant::get_type_name(a.get_type()), Variant::get_type_name(b.get_type()));
			return true;
		}
		return false;
	}
	case ENode::TYPE_INDEX: {
		const IndexNode *index = static_cast<const IndexNode *>(p_node);
		Variant base;
		if (evaluate_node(p_inputs, p_base, index->base, base, p_const_only, r_error_str)) {
			return true;
		}
		Variant idx;
		if (evaluate_node(p_inputs, p_base, index->index_expr, idx, p_const_only, r_error_str)) {
			return true;
		}
		bool valid = false;
		r_ret = base.get(idx, &valid);
		if (!valid) {
			r_error_str = translated("Invalid index of type %s for base type %s", Variant::get_type_name(idx.get_type()), Variant::get_type_name(base.get_type()));
			return true;
		}
		return false;
	}
	case ENode::TYPE_NAMED_INDEX: {
		const NamedIndexNode *index = static_cast<const NamedIndexNode *>(p_node);
		Variant base;
		if (evaluate_node(p_inputs, p_base, index->base, base, p_const_only, r_error_str)) {
			return true;
		}
		bool valid = false;
		r_ret = base.get_named(index->name, valid);
		if (!valid) {
			r_error_str = translated("Invalid named index '%s' for base type %s", String(index->name), Variant::get_type_name(base.get_type()));
			return true;
		}
		return false;
	}
	case ENode::TYPE_ARRAY: {
		const ArrayNode *array = static_cast<const ArrayNode *>(p_node);
		Array arr;
		arr.resize(array->elements.size());
		for (int i = 0; i < array->elements.size(); i++) {
			Variant value;
			if (evaluate_node(p_inputs, p_base, array->elements[i], value, p_const_only, r_error_str)) {
				return true;
			}
			arr[i] = value;
		}
		r_ret = arr;
		return false;
	}
	case ENode::TYPE_DICTIONARY: {
		const DictionaryNode *dictionary = static_cast<const DictionaryNode *>(p_node);
		Dictionary d;
		for (int i = 0; i + 1 < dictionary->pairs.size(); i += 2) {
			Variant key;
			if (evaluate_node(p_inputs, p_base, dictionary->pairs[i], key, p_const_only, r_error_str)) {
				return true;
			}
			Variant value;
			if (evaluate_node(p_inputs, p_base, dictionary->pairs[i + 1], value, p_const_only, r_error_str)) {
				return true;
			}
			d[key] = value;
		}
		r_ret = d;
		return false;
	}
	case ENode::TYPE_CONSTRUCTOR: {
		const ConstructorNode *constructor = static_cast<const ConstructorNode *>(p_node);
		Vector<Variant> arguments;
		Vector<const Variant *> argp;
		if (_evaluate_arguments(p_inputs, p_base, constructor->arguments, p_const_only, r_error_str, arguments, argp)) {
			return true;
		}
		Callable::CallError ce;
		Variant::construct(constructor->value_type, r_ret, argp.ptrw(), argp.size(), ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			r_error_str = translated("Invalid arguments to construct '%s'", Variant::get_type_name(constructor->value_type));
			return true;
		}
		return false;
	}
	case ENode::TYPE_BUILTIN_FUNC: {
		const BuiltinFuncNode *bifunc = static_cast<const BuiltinFuncNode *>(p_node);
		Vector<Variant> arguments;
		Vector<const Variant *> argp;
		if (_evaluate_arguments(p_inputs, p_base, bifunc->arguments, p_const_only, r_error_str, arguments, argp)) {
			return true;
		}
		r_ret = Variant();
		Callable::CallError ce;
		Variant::call_utility_function(bifunc->function_name, &r_ret, argp.ptrw(), argp.size(), ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			r_error_str = "Builtin call failed: " + Variant::get_call_error_text(bifunc->function_name, argp.ptrw(), argp.size(), ce);
			return true;
		}
		return false;
	}
	default:
		break;
	}
	r_error_str = "Unsupported expression node.";
	return true;
}
