#pragma once

// The state of one function under compilation, shared by the compiler's
// files and never seen outside them.

#include "core/templates/list.h"
#include "modules/vnscript/vnscript_byte_codegen.h"
#include "modules/vnscript/vnscript_compiler.h"

struct VNScriptCodeGenContext {
	typedef VNScriptCodeGenerator::Address Address;

	VNScript *script = nullptr;
	const VNScriptParser::ClassNode *class_node = nullptr;
	const VNScriptParser::FunctionNode *function_node = nullptr;
	StringName function_name;
	VNScriptCodeGenerator *generator = nullptr;
	HashMap<StringName, Address> parameters;
	HashMap<StringName, Address> locals;
	List<HashMap<StringName, Address>> locals_stack;
	bool is_static = false;

	Address add_local(const StringName &p_name, const VNScriptDataType &p_type) {
		const uint32_t slot = generator->declare_local(p_name, p_type);
		const Address address(Address::LOCAL_VARIABLE, slot, p_type);
		locals[p_name] = address;
		return address;
	}
	Address add_local_constant(const StringName &p_name, const Variant &p_value) {
		const uint32_t index = generator->declare_local_constant(p_name, p_value);
		const Address address(Address::CONSTANT, index);
		locals[p_name] = address;
		return address;
	}
	Address add_temporary(const VNScriptDataType &p_type = VNScriptDataType()) {
		const uint32_t number = generator->acquire_temporary(p_type);
		return Address(Address::TEMPORARY, number, p_type);
	}
	// A constant of the function's pool, typed after its value.
	Address add_constant(const Variant &p_value);
	// Writes the empty value of a built-in type (typed containers with their
	// element types) into p_target; object types write nothing.
	void write_empty_value(const Address &p_target, const VNScriptDataType &p_type);
	void start_block() {
		locals_stack.push_back(locals);
		generator->open_block();
	}
	void end_block() {
		locals = locals_stack.back()->get();
		locals_stack.erase(locals_stack.back());
		generator->close_block();
	}
	bool is_local_or_parameter(const StringName &p_name) const { return parameters.has(p_name) || locals.has(p_name); }
	// Releases p_address when it is a temporary.
	void release(const Address &p_address) {
		if (p_address.mode == Address::TEMPORARY) {
			generator->pop_temporary();
		}
	}

	~VNScriptCodeGenContext() {
		locals_stack.clear();
		locals.clear();
		parameters.clear();
		function_name = StringName();
	}
};
