#pragma once

// Compiles script text in process and runs its functions: parse, analyse,
// compile into a fresh script, then call functions with or without an
// instance.

#include "modules/vnscript/vnscript.h"
#include "modules/vnscript/vnscript_analyzer.h"
#include "modules/vnscript/vnscript_compiler.h"
#include "modules/vnscript/vnscript_function.h"
#include "modules/vnscript/vnscript_instance.h"
#include "modules/vnscript/vnscript_parser.h"
#include "modules/vnscript/vnscript_tokenizer_buffer.h"
#include "tests/test_utils.h"

#include <memory>
#include <string>
#include <vector>

namespace vnscript_test {

// Types the classes of a tree the way the analyzer would for scripts that
// extend an engine class directly.
inline void give_native_bases(VNScriptParser::ClassNode *p_class, const char *p_native) {
	if (!p_class->base_type.is_set()) {
		VNScriptParserDataType base;
		base.kind = VNScriptParserDataType::NATIVE;
		base.type_source = VNScriptParserDataType::ANNOTATED_EXPLICIT;
		base.builtin_type = Variant::OBJECT;
		base.native_type = p_native;
		base.is_meta_type = true;
		p_class->base_type = base;
	}
	for (const VNScriptParser::ClassNode::Member &member : p_class->members) {
		if (member.type == VNScriptParser::ClassNode::Member::CLASS) {
			give_native_bases(static_cast<VNScriptParser::ClassNode *>(member.node), p_native);
		}
	}
}

struct CompiledScript {
	VNScriptParser parser;
	std::unique_ptr<VNScriptAnalyzer> analyzer;
	Error analyze_error = OK;
	Ref<VNScript> script;
	VNScriptCompiler compiler;
	Error parse_error = OK;
	Error error = OK;
	Object *owner = nullptr;
	VNScriptInstance *instance = nullptr;

	std::string error_text() const { return u8(compiler.get_error()); }
	std::string parse_errors() const {
		std::string text;
		for (const VNScriptParser::ParserError &e : parser.get_errors()) {
			text += std::to_string(e.line) + ":" + std::to_string(e.column) + " " + u8(e.message) + "\n";
		}
		return text;
	}

	VNScriptFunction *function(const char *p_name) const {
		VNScriptFunction *const *found = script->get_member_functions().getptr(StringName(p_name));
		return found != nullptr ? *found : nullptr;
	}

	// An object running the script, with its implicit initializer run.
	VNScriptInstance *instantiate() {
		if (instance == nullptr) {
			owner = memnew(Object);
			instance = memnew(VNScriptInstance(owner, script));
			owner->set_script_instance(instance);
			if (script->get_implicit_initializer() != nullptr) {
				Callable::CallError ce;
				script->get_implicit_initializer()->call(instance, nullptr, 0, ce);
			}
		}
		return instance;
	}

	// Runs the static initializers of a class and its inner classes, as
	// loading a script does.
	void run_static_init(VNScript *p_script) {
		if (p_script->get_static_initializer() != nullptr) {
			Callable::CallError ce;
			p_script->get_static_initializer()->call(nullptr, nullptr, 0, ce);
		}
		for (const KeyValue<StringName, Ref<VNScript>> &inner : p_script->get_subclasses()) {
			run_static_init(inner.value.ptr());
		}
	}

	Variant call(const char *p_name, const std::vector<Variant> &p_args = {}, Callable::CallError *r_error = nullptr) {
		VNScriptFunction *f = function(p_name);
		if (f == nullptr) {
			return Variant("<no function>");
		}
		std::vector<const Variant *> pointers;
		for (const Variant &arg : p_args) {
			pointers.push_back(&arg);
		}
		Callable::CallError ce;
		const Variant result = f->call(f->is_static ? nullptr : instantiate(), pointers.data(), int(pointers.size()), ce);
		if (r_error != nullptr) {
			*r_error = ce;
		}
		return result;
	}

	~CompiledScript() {
		if (owner != nullptr) {
			memdelete(owner);
		}
	}
};

// p_analyze false leaves the tree as the parser made it (only the bases
// typed), for the compiler's own checks.
// p_from_tokens parses the binary token file written from the text, as a
// pack's .vnc scripts are read.
inline std::unique_ptr<CompiledScript> compile_text(const std::string &p_source, bool p_analyze = true, const char *p_path = "res://compiler_test.vn", bool p_run_static_init = true, bool p_from_tokens = false) {
	std::unique_ptr<CompiledScript> compiled = std::make_unique<CompiledScript>();
	if (p_from_tokens) {
		Vector<uint8_t> tokens;
		compiled->parse_error = VNScriptTokenizerBuffer::parse_code_string(String::utf8(p_source.c_str()), VNScriptTokenizerBuffer::COMPRESS_ZSTD, tokens);
		if (compiled->parse_error == OK) {
			compiled->parse_error = compiled->parser.parse_binary(tokens, p_path);
		}
	} else {
		compiled->parse_error = compiled->parser.parse(String::utf8(p_source.c_str()), p_path, false);
	}
	if (compiled->parse_error != OK) {
		return compiled;
	}
	if (p_analyze) {
		compiled->analyzer = std::make_unique<VNScriptAnalyzer>(&compiled->parser);
		compiled->analyze_error = compiled->analyzer->analyze();
		if (compiled->analyze_error != OK) {
			compiled->parse_error = compiled->analyze_error;
			return compiled;
		}
	}
	give_native_bases(compiled->parser.get_tree(), "RefCounted");
	compiled->script = Ref<VNScript>::instantiate();
	compiled->error = compiled->compiler.compile(&compiled->parser, compiled->script.ptr(), false);
	if (compiled->error == OK && p_run_static_init) {
		compiled->run_static_init(compiled->script.ptr());
	}
	return compiled;
}

} // namespace vnscript_test
