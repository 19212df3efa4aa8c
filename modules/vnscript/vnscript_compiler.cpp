#include "modules/vnscript/vnscript_compiler.h"

#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_parser.h"

Error VNScriptCompiler::compile(const VNScriptParser *p_parser, VNScript *p_script, bool p_keep_state) {
	(void)p_keep_state;
	error_line = -1;
	error_column = -1;
	error = String();
	parser = p_parser;
	main_script = p_script;
	return ERR_UNAVAILABLE;
}

VNScriptCompiler::VNScriptCompiler() {}

VNScriptCompiler::~VNScriptCompiler() {}
