#pragma once

// A tiny assembler of compiled-function code for the virtual machine tests:
// operands are built by helpers, instructions are plain word lists, and
// finish() lays out the stack and fixes the tables.

#include "modules/vnscript/vnscript_function.h"

#include <initializer_list>

namespace vnscript_test {

typedef VNScriptFunction F;

// Operand words.
inline int stack_slot(int p_slot) {
	return p_slot;
}
inline int member(int p_index) {
	return (F::ADDR_TYPE_MEMBER << F::ADDR_BITS) | p_index;
}

class Assembler {
public:
	VNScriptFunction *function;
	int max_args = 0;

	explicit Assembler(const char *p_name = "test", int p_argument_count = 0) {
		function = memnew(VNScriptFunction(nullptr, StringName(p_name)));
		function->argument_count = p_argument_count;
		function->source = StringName("res://test.vn");
	}

	// A constant operand; equal values share one entry.
	int k(const Variant &p_value) {
		for (int i = 0; i < function->constants.size(); i++) {
			if (function->constants[i].get_type() == p_value.get_type() && function->constants[i] == p_value) {
				return (F::ADDR_TYPE_CONSTANT << F::ADDR_BITS) | i;
			}
		}
		function->constants.push_back(p_value);
		return (F::ADDR_TYPE_CONSTANT << F::ADDR_BITS) | (function->constants.size() - 1);
	}
	// "" stands for no name, as typed containers without a class hold it.
	int name(const char *p_name) {
		const StringName interned = p_name[0] == 0 ? StringName() : StringName(p_name);
		for (int i = 0; i < function->global_names.size(); i++) {
			if (function->global_names[i] == interned) {
				return i;
			}
		}
		function->global_names.push_back(interned);
		return function->global_names.size() - 1;
	}
	int pos() const { return function->code.size(); }
	Assembler &op(std::initializer_list<int> p_words) {
		for (int word : p_words) {
			function->code.push_back(word);
		}
		return *this;
	}
	// A call-like instruction: opcode, count, the addresses, the immediates.
	Assembler &call_like(int p_opcode, std::initializer_list<int> p_addresses, std::initializer_list<int> p_immediates) {
		function->code.push_back(p_opcode);
		function->code.push_back(int(p_addresses.size()));
		max_args = MAX(max_args, int(p_addresses.size()));
		for (int word : p_addresses) {
			function->code.push_back(word);
		}
		for (int word : p_immediates) {
			function->code.push_back(word);
		}
		return *this;
	}
	void patch(int p_position, int p_value) { function->code.write[p_position] = p_value; }

	// Ends the code and fixes the layout; the caller owns the function.
	VNScriptFunction *finish(int p_stack_size) {
		function->code.push_back(F::OPCODE_END);
		function->stack_size = p_stack_size;
		function->max_instruction_args = max_args;
		function->update_table_caches();
		return function;
	}
};

} // namespace vnscript_test
