#pragma once

// The script language's own built-in functions (beside the engine's global
// utility functions): one table by name with each function's native entry,
// its signature and whether the analyzer may run it while compiling.

#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/variant/callable.h"

class VNScriptUtilityFunctions {
public:
	typedef void (*FunctionPtr)(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);

	static void register_functions();
	static void unregister_functions();
	static void _register_function(const StringName &p_name, const MethodInfo &p_info, FunctionPtr p_function, bool p_is_constant);

	static bool function_exists(const StringName &p_function);
	static FunctionPtr get_function(const StringName &p_function);
	static MethodInfo get_function_info(const StringName &p_function);
	static int get_function_argument_count(const StringName &p_function);
	static bool is_function_constant(const StringName &p_function);
	static void get_function_list(List<StringName> *r_functions);
};
