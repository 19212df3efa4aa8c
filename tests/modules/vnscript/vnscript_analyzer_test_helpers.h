#pragma once

// Helpers of the analyzer tests: analyze a script text and read back what
// the analyzer recorded on the nodes.

#include "core/io/file_access.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "modules/vnscript/register_types.h"
#include "modules/vnscript/vnscript_analyzer.h"
#include "modules/vnscript/vnscript_parser.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vnscript_analyzer_test {

typedef VNScriptParser P;
typedef VNScriptParserDataType DataType;

class AnalyzerTest : public testing::Test {
protected:
	VNScriptParser parser;
	VNScriptAnalyzer *analyzer = nullptr;
	P::PassNode missing;

	void SetUp() override {
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
		initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
		// Scripts build on engine classes; the module's tests run without
		// the core registration.
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		VNScriptAnalyzer::utility_lookup = &test_utilities;
		VNScriptAnalyzer::utility_call = &test_utility_call;
	}
	// Stands in for the language's utility table: range, len and
	// type_exists with their usual signatures.
	static bool test_utilities(const StringName &p_name, MethodInfo *r_info, bool *r_is_constant) {
		if (p_name == StringName("range")) {
			*r_info = MethodInfo("range");
			r_info->return_val.type = Variant::ARRAY;
			r_info->flags |= METHOD_FLAG_VARARG;
			*r_is_constant = false;
			return true;
		}
		if (p_name == StringName("len")) {
			*r_info = MethodInfo("len", PropertyInfo(Variant::NIL, "var"));
			r_info->return_val.type = Variant::INT;
			*r_is_constant = true;
			return true;
		}
		return false;
	}
	static void test_utility_call(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		if (p_name == StringName("len") && p_argcount == 1) {
			Variant value = *p_args[0];
			value.callp(StringName(value.get_type() == Variant::STRING ? "length" : "size"), nullptr, 0, *r_ret, r_error);
			return;
		}
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
	}

	void TearDown() override {
		VNScriptAnalyzer::utility_lookup = nullptr;
		VNScriptAnalyzer::utility_call = nullptr;
		if (analyzer != nullptr) {
			delete analyzer;
			analyzer = nullptr;
		}
		parser.clear();
		uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}

	// Parses and analyzes; the result of the analysis.
	Error analyze(const char *p_source, const char *p_path = "res://analyzed.vn") {
		const Error parsed = parser.parse(String::utf8(p_source), p_path, false);
		EXPECT_EQ(parsed, OK) << first_error();
		analyzer = new VNScriptAnalyzer(&parser);
		return analyzer->analyze();
	}

	std::string first_error() const {
		return parser.get_errors().is_empty() ? std::string() : u8(parser.get_errors().front()->get().message);
	}

	std::vector<std::string> errors() const {
		std::vector<std::string> result;
		for (const P::ParserError &error : parser.get_errors()) {
			result.push_back(u8(error.message));
		}
		return result;
	}

	// Every identifier the analyzer reduced, in source order, as
	// "name@line source type [= value]".
	std::vector<std::string> identifiers() const {
		std::vector<const P::IdentifierNode *> found;
		for (const P::Node *node = parser.list; node != nullptr; node = node->next) {
			if (node->type == P::Node::IDENTIFIER && static_cast<const P::IdentifierNode *>(node)->reduced) {
				found.push_back(static_cast<const P::IdentifierNode *>(node));
			}
		}
		std::sort(found.begin(), found.end(), [](const P::IdentifierNode *a, const P::IdentifierNode *b) {
			return a->start_line != b->start_line ? a->start_line < b->start_line : a->start_column < b->start_column;
		});
		std::vector<std::string> result;
		for (const P::IdentifierNode *identifier : found) {
			result.push_back(describe(identifier));
		}
		return result;
	}

	static std::string describe(const P::IdentifierNode *p_identifier) {
		static const char *sources[] = {"undefined", "parameter", "local", "local_constant", "iterator", "bind", "member_variable", "member_constant", "member_function", "member_signal", "member_class", "inherited", "static_variable", "native_class"};
		std::string text = u8(String(p_identifier->name)) + "@" + std::to_string(p_identifier->start_line) + " " + sources[p_identifier->source] + " " + u8(p_identifier->get_datatype().to_string());
		if (p_identifier->is_constant) {
			text += " = " + u8(p_identifier->reduced_value.stringify());
		}
		return text;
	}

	// The type of the head class's member of that name.
	std::string member_type(const char *p_name) const {
		const StringName name(p_name);
		if (!parser.get_tree()->has_member(name)) {
			return "<no member>";
		}
		return u8(VNScriptAnalyzer::member_datatype(parser.get_tree()->get_member(name)).to_string());
	}

	// The class member of that name in the head class.
	const P::Node *member(const char *p_name) const {
		const StringName name(p_name);
		if (!parser.get_tree()->has_member(name)) {
			ADD_FAILURE() << "no member " << p_name;
			return &missing;
		}
		return parser.get_tree()->get_member(name).node;
	}
};

} // namespace vnscript_analyzer_test
