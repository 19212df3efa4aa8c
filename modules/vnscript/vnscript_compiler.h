#pragma once

// Turns the analyzed tree of one script file into the runtime objects of a
// VNScript: one script object per class, the member tables of each and one
// compiled function per function, accessor, implicit initializer, static
// initializer and lambda. The first error of a compile wins.

#include "core/error/error_list.h"
#include "core/string/ustring.h"

class VNScript;
class VNScriptParser;

class VNScriptCompiler {
	const VNScriptParser *parser = nullptr;
	VNScript *main_script = nullptr;
	int error_line = -1;
	int error_column = -1;
	String error;

public:
	// Compiles p_parser's tree into p_script. p_keep_state only decides
	// whether inner-class scripts of an earlier compile are reused by name.
	Error compile(const VNScriptParser *p_parser, VNScript *p_script, bool p_keep_state);

	const String &get_error() const { return error; }
	int get_error_line() const { return error_line; }
	int get_error_column() const { return error_column; }

	VNScriptCompiler();
	~VNScriptCompiler();
};
