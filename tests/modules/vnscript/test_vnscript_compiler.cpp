// The compiler: class tables, function set-up, statements, expressions,
// calls, assignments and match patterns, checked by running the compiled
// functions on the virtual machine, and the compiler's error texts.

#include "modules/vnscript/register_types.h"
#include "modules/vnscript/vnscript_byte_codegen.h"
#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_language.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/modules/vnscript/vnscript_compile_harness.h"
#include "tests/modules/vnscript/vnscript_test_helpers.h"

#include "core/core_constants.h"
#include "core/object/class_db.h"
#include "core/object/ref_counted.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace vnscript_test;

class VNScriptCompilerTest : public testing::Test {
protected:
	void SetUp() override {
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
		if (CoreConstants::global_constant_count() == 0) {
			CoreConstants::setup_global_constants();
		}
		initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
		ClassDB::register_class<Object>();
		ClassDB::register_class<RefCounted>();
		VNScriptLanguage::get_singleton()->init();
	}

	void TearDown() override {
		uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
};

namespace {

std::string python_lines(const std::vector<std::string> &p_expressions) {
	std::string program;
	for (const std::string &expression : p_expressions) {
		program += "print(" + expression + ")\n";
	}
	const std::string path = scratch_path("compiler_expected.py");
	write_file(path, program);
	FILE *pipe = popen(("python3 " + path).c_str(), "r");
	std::string output;
	char buffer[512];
	while (pipe != nullptr && fgets(buffer, sizeof(buffer), pipe) != nullptr) {
		output += buffer;
	}
	if (pipe != nullptr) {
		pclose(pipe);
	}
	std::remove(path.c_str());
	return output;
}

std::vector<std::string> split_lines(const std::string &p_text) {
	std::vector<std::string> lines;
	size_t start = 0;
	while (start < p_text.size()) {
		size_t end = p_text.find('\n', start);
		if (end == std::string::npos) {
			end = p_text.size();
		}
		lines.push_back(p_text.substr(start, end - start));
		start = end + 1;
	}
	return lines;
}

std::string text_of(const Variant &p_value) {
	return u8(p_value.stringify());
}

} // namespace

// Each expression runs over two arguments; python3 gives the expected text.
TEST_F(VNScriptCompilerTest, ExpressionsMatchPython) {
	struct Case {
		const char *script;
		const char *python;
		int a;
		int b;
	};
	const Case cases[] = {
	    {"a + b * 3", "a + b * 3", 7, 5},
	    {"(a - b) * (a + b)", "(a - b) * (a + b)", 9, 4},
	    {"a % b", "a % b", 17, 5},
	    {"a / b", "a // b", 17, 5},
	    {"a ** b", "a ** b", 3, 7},
	    {"a << b", "a << b", 3, 9},
	    {"a >> 1", "a >> 1", 1000, 0},
	    {"a & b | 8", "a & b | 8", 12, 10},
	    {"a ^ b", "a ^ b", 12, 10},
	    {"~a", "~a", 12, 0},
	    {"-a + b", "-a + b", 4, 10},
	    {"a > b and b > 0", "str(a > b and b > 0).lower()", 5, 3},
	    {"a < b or a == 5", "str(a < b or a == 5).lower()", 5, 3},
	    {"not (a >= b)", "str(not (a >= b)).lower()", 5, 3},
	    {"a if a > b else b", "a if a > b else b", 2, 8},
	    {"float(a) / b", "a / b", 7, 2},
	    {"[a, b, a + b][2]", "a + b", 20, 22},
	    {"{\"x\": a, \"y\": b}[\"y\"]", "b", 1, 99},
	    {"str(a) + \"-\" + str(b)", "f\"{a}-{b}\"", 3, 4},
	    {"a in [1, 2, 3]", "str(a in [1, 2, 3]).lower()", 2, 0},
	    {"TYPE_FLOAT + a", "3 + a", 2, 0},
	    {"Vector2(a, b).x + Vector2(a, b).y", "float(a + b)", 3, 4},
	    {"max(a, b) - min(a, b)", "max(a, b) - min(a, b)", 3, 11},
	};
	std::vector<std::string> python;
	for (const Case &c : cases) {
		python.push_back("(lambda a, b: " + std::string(c.python) + ")(" + std::to_string(c.a) + ", " + std::to_string(c.b) + ")");
	}
	const std::vector<std::string> expected = split_lines(python_lines(python));
	ASSERT_EQ(expected.size(), std::size(cases));
	for (size_t i = 0; i < std::size(cases); i++) {
		const Case &c = cases[i];
		const std::string source = "static func f(a, b):\n\treturn " + std::string(c.script) + "\n";
		std::unique_ptr<CompiledScript> compiled = compile_text(source);
		ASSERT_EQ(compiled->parse_error, OK) << c.script << "\n"
		                                     << compiled->parse_errors();
		ASSERT_EQ(compiled->error, OK) << c.script << ": " << compiled->error_text();
		std::string got = text_of(compiled->call("f", {c.a, c.b}));
		std::string want = expected[i];
		if (want == "True" || want == "False") {
			want = want == "True" ? "true" : "false";
		}
		EXPECT_EQ(got, want) << c.script;
	}
}

// Loops of every form, with break and continue; python3 runs the same loops.
TEST_F(VNScriptCompilerTest, LoopsMatchPython) {
	struct Case {
		const char *body;
		const char *python;
	};
	const Case cases[] = {
	    {"var s = 0\n\tfor i in range(n):\n\t\ts += i\n\treturn s", "sum(range(n))"},
	    {"var s = 0\n\tfor i in range(2, n):\n\t\ts += i * i\n\treturn s", "sum(i * i for i in range(2, n))"},
	    {"var s = []\n\tfor i in range(n, 0, -3):\n\t\ts.append(i)\n\treturn s", "str(list(range(n, 0, -3))).replace(' ', '')"},
	    {"var s = 0\n\tfor x in [3, 5, 7]:\n\t\ts = s * 10 + x\n\treturn s", "357"},
	    {"var s = 0\n\tvar i = 0\n\twhile i < n:\n\t\ti += 1\n\t\tif i % 3 == 0:\n\t\t\tcontinue\n\t\tif i > 20:\n\t\t\tbreak\n\t\ts += i\n\treturn s", "sum(i for i in range(1, min(n, 20) + 1) if i % 3 != 0)"},
	    {"var s = \"\"\n\tfor c in \"abc\":\n\t\ts = c + s\n\treturn s", "'cba'"},
	    {"var s = 0\n\tfor k in {\"a\": 1, \"b\": 2}:\n\t\ts += k.length()\n\treturn s", "2"},
	    {"var s = 0\n\tfor i in n:\n\t\ts += i\n\treturn s", "sum(range(n))"},
	    {"var s = 0\n\tfor i in range(4):\n\t\tfor j in range(i):\n\t\t\ts += j\n\treturn s", "sum(j for i in range(4) for j in range(i))"},
	};
	const int n = 25;
	std::vector<std::string> python;
	for (const Case &c : cases) {
		python.push_back("(lambda n: " + std::string(c.python) + ")(" + std::to_string(n) + ")");
	}
	const std::vector<std::string> expected = split_lines(python_lines(python));
	ASSERT_EQ(expected.size(), std::size(cases));
	for (size_t i = 0; i < std::size(cases); i++) {
		const std::string source = "static func f(n):\n\t" + std::string(cases[i].body) + "\n";
		std::unique_ptr<CompiledScript> compiled = compile_text(source);
		ASSERT_EQ(compiled->parse_error, OK) << source << compiled->parse_errors();
		ASSERT_EQ(compiled->error, OK) << source << compiled->error_text();
		std::string got = text_of(compiled->call("f", {n}));
		for (size_t p; (p = got.find(' ')) != std::string::npos;) {
			got.erase(p, 1);
		}
		EXPECT_EQ(got, expected[i]) << source;
	}
}

// Match: every pattern kind against a table of values.
TEST_F(VNScriptCompilerTest, MatchPatternsPickTheFirstMatchingBranch) {
	const char *source = R"(static func f(v):
	match v:
		1, 2:
			return "small"
		"text":
			return "string"
		[1, var second]:
			return "pair " + str(second)
		[9, ..]:
			return "starts with nine"
		{"k": 5, "other"}:
			return "dict"
		var x when typeof(x) == TYPE_FLOAT and x > 10.0:
			return "big float"
		_:
			return "other"

static func g(v):
	var r = "none"
	match v:
		3:
			r = "three"
	return r
)";
	std::unique_ptr<CompiledScript> compiled = compile_text(source);
	ASSERT_EQ(compiled->parse_error, OK) << compiled->parse_errors();
	ASSERT_EQ(compiled->error, OK) << compiled->error_text();

	Array pair;
	pair.push_back(1);
	pair.push_back(42);
	Array nine;
	nine.push_back(9);
	nine.push_back(8);
	nine.push_back(7);
	Array pair_too_long = pair.duplicate();
	pair_too_long.push_back(3);
	Dictionary dict;
	dict["k"] = 5;
	dict["other"] = "anything";
	Dictionary dict_missing_key;
	dict_missing_key["k"] = 5;
	struct Case {
		Variant value;
		const char *expected;
	};
	const Case cases[] = {
	    {1, "small"},
	    {2, "small"},
	    {2.0, "other"},
	    {"text", "string"},
	    {StringName("text"), "string"},
	    {pair, "pair 42"},
	    {pair_too_long, "other"},
	    {nine, "starts with nine"},
	    {dict, "dict"},
	    {dict_missing_key, "other"},
	    {12.5, "big float"},
	    {8.5, "other"},
	};
	for (const Case &c : cases) {
		EXPECT_EQ(text_of(compiled->call("f", {c.value})), c.expected) << text_of(c.value);
	}
	EXPECT_EQ(text_of(compiled->call("g", {3})), "three");
	EXPECT_EQ(text_of(compiled->call("g", {4})), "none");
}

// Assignments to locals through chains of subscripts write the copies back.
TEST_F(VNScriptCompilerTest, ChainedAssignmentsWriteBackValueTypes) {
	struct Case {
		const char *body;
		const char *expected;
	};
	const Case cases[] = {
	    {"var a = 5\n\ta += 3\n\ta *= 2\n\treturn a", "16"},
	    {"var v = Vector2(1, 2)\n\tv.x += 3\n\treturn v", "(4.0, 2.0)"},
	    {"var a = [[1, 2], [3, 4]]\n\ta[1][0] += 10\n\treturn a", "[[1, 2], [13, 4]]"},
	    {"var d = {\"p\": Vector2(1, 1)}\n\td[\"p\"].y = 7\n\treturn d[\"p\"]", "(1.0, 7.0)"},
	    {"var a = [Vector3(1, 2, 3)]\n\ta[0].z -= 1\n\treturn a[0]", "(1.0, 2.0, 2.0)"},
	    {"var s = \"ab\"\n\ts += \"cd\"\n\treturn s", "abcd"},
	    {"var d = {}\n\td.k = 3\n\treturn d", "{ &\"k\": 3 }"},
	};
	for (const Case &c : cases) {
		const std::string source = "static func f():\n\t" + std::string(c.body) + "\n";
		std::unique_ptr<CompiledScript> compiled = compile_text(source);
		ASSERT_EQ(compiled->parse_error, OK) << source << compiled->parse_errors();
		ASSERT_EQ(compiled->error, OK) << source << compiled->error_text();
		EXPECT_EQ(text_of(compiled->call("f")), c.expected) << source;
	}
}

// Default arguments, the rest parameter and calls between functions.
TEST_F(VNScriptCompilerTest, FunctionsTakeDefaultsRestArgumentsAndCallEachOther) {
	const char *source = R"(static func add(a, b = 10, c = 100):
	return a + b + c

static func rest(first, ...others):
	return str(first) + ":" + str(others.size())

static func twice(x):
	return add(x, x, 0) * 2

static func fib(n):
	if n < 2:
		return n
	return fib(n - 1) + fib(n - 2)
)";
	std::unique_ptr<CompiledScript> compiled = compile_text(source);
	ASSERT_EQ(compiled->parse_error, OK) << compiled->parse_errors();
	ASSERT_EQ(compiled->error, OK) << compiled->error_text();
	EXPECT_EQ(int(compiled->call("add", {1})), 111);
	EXPECT_EQ(int(compiled->call("add", {1, 2})), 103);
	EXPECT_EQ(int(compiled->call("add", {1, 2, 3})), 6);
	EXPECT_EQ(text_of(compiled->call("rest", {1, 2, 3})), "1:2");
	EXPECT_EQ(int(compiled->call("twice", {21})), 84);
	EXPECT_EQ(int(compiled->call("fib", {15})), 610);

	VNScriptFunction *add = compiled->function("add");
	ASSERT_NE(add, nullptr);
	EXPECT_EQ(add->get_argument_count(), 3);
	EXPECT_EQ(add->get_default_argument_count(), 2);
	EXPECT_TRUE(add->method_info.flags & METHOD_FLAG_STATIC);
	EXPECT_TRUE(compiled->function("rest")->method_info.flags & METHOD_FLAG_VARARG);
}

// Member tables: instance variables numbered with group entries, statics
// apart, signals, inner classes as constants and script objects.
TEST_F(VNScriptCompilerTest, ClassMembersFillTheScriptTables) {
	const char *source = R"(signal hit(amount)
var health = 3
@export_group("Stats")
var speed = 2
static var count = 4
static var other

class Inner:
	var z = 1
)";
	std::unique_ptr<CompiledScript> compiled = std::make_unique<CompiledScript>();
	ASSERT_EQ(compiled->parser.parse(String::utf8(source), "res://members.vn", false), OK) << compiled->parse_errors();
	VNScriptParser::ClassNode *root = compiled->parser.get_tree();
	give_native_bases(root, "RefCounted");
	// The group's export name comes from its resolved argument.
	for (const VNScriptParser::ClassNode::Member &member : root->members) {
		if (member.type == VNScriptParser::ClassNode::Member::GROUP) {
			VNScriptParser::AnnotationNode *group = static_cast<VNScriptParser::AnnotationNode *>(member.node);
			group->resolved_arguments.push_back("Stats");
			group->apply(&compiled->parser, nullptr, root);
		}
	}
	compiled->script = Ref<VNScript>::instantiate();
	ASSERT_EQ(compiled->compiler.compile(&compiled->parser, compiled->script.ptr(), false), OK) << compiled->error_text();
	const Ref<VNScript> &script = compiled->script;
	EXPECT_TRUE(script->is_valid());
	const HashMap<StringName, VNScript::MemberInfo> &members = script->get_member_indices();
	ASSERT_TRUE(members.has("health"));
	ASSERT_TRUE(members.has("speed"));
	ASSERT_TRUE(members.has("@group_1_Stats"));
	EXPECT_EQ(members.get("health").index, 0);
	EXPECT_EQ(members.get("@group_1_Stats").index, 1);
	EXPECT_EQ(members.get("speed").index, 2);
	EXPECT_TRUE(members.get("speed").property_info.usage & PROPERTY_USAGE_SCRIPT_VARIABLE);
	EXPECT_EQ(u8(members.get("@group_1_Stats").property_info.name), "Stats");
	EXPECT_FALSE(members.has("count"));
	EXPECT_EQ(script->get_static_variables().size(), 2);
	EXPECT_TRUE(script->has_script_signal("hit"));

	const HashMap<StringName, Ref<VNScript>> &subclasses = script->get_subclasses();
	ASSERT_TRUE(subclasses.has("Inner"));
	const Ref<VNScript> inner = subclasses.get("Inner");
	EXPECT_EQ(inner->get_outer(), script.ptr());
	EXPECT_EQ(inner->get_global_name(), StringName());
	EXPECT_TRUE(inner->is_valid());
	EXPECT_TRUE(inner->get_member_indices().has("z"));

	VNScriptInstance *instance = compiled->instantiate();
	EXPECT_EQ(int(instance->members[0]), 3);
	EXPECT_EQ(int(instance->members[2]), 2);
}

// Typed members and statics hold their type's empty value before any
// initializer runs; a static initializer that reads a later static sees
// that value, and _static_init runs after the initializers.
TEST_F(VNScriptCompilerTest, TypedDefaultsComeBeforeInitializers) {
	const char *source = R"(static var first = later.size()
static var later: Array[int]
static var plain
static var log = []
var a: int = b + 1
var b: int = 5
var items: Array[String]
var node: Object

static func _static_init():
	log.append("init " + str(first))

func read():
	return [a, b, items.is_typed(), node, first, plain, log]
)";
	std::unique_ptr<CompiledScript> compiled = compile_text(source);
	ASSERT_EQ(compiled->parse_error, OK) << compiled->parse_errors();
	ASSERT_EQ(compiled->error, OK) << compiled->error_text();
	EXPECT_EQ(text_of(compiled->call("read")), "[1, 5, true, <null>, 0, <null>, [\"init 0\"]]");
}

// Errors: the text, the position of the node concerned, and the first
// error of a compile wins.
TEST_F(VNScriptCompilerTest, ErrorsReportTheirTextAndPosition) {
	struct Case {
		const char *source;
		const char *message;
		int line;
		Error error;
	};
	const Case cases[] = {
	    {"static func f():\n\treturn nowhere\n", "Identifier not found: nowhere", 2, ERR_COMPILATION_FAILED},
	    {"static func f():\n\tconst K = [1][0]\n\treturn K\n", "Local constant must have a constant value as initializer.", 2, ERR_PARSE_ERROR},
	    {"static func f():\n\treturn first\n\nstatic func g():\n\treturn second\n", "Identifier not found: first", 2, ERR_COMPILATION_FAILED},
	    {"class Object:\n\tvar a\n", "The class \"Object\" shadows a native class", 1, ERR_ALREADY_EXISTS},
	};
	for (const Case &c : cases) {
		std::unique_ptr<CompiledScript> compiled = compile_text(c.source, false);
		ASSERT_EQ(compiled->parse_error, OK) << c.source << compiled->parse_errors();
		EXPECT_EQ(compiled->error, c.error) << c.source;
		EXPECT_EQ(compiled->error_text(), c.message) << c.source;
		EXPECT_EQ(compiled->compiler.get_error_line(), c.line) << c.source;
		EXPECT_GT(compiled->compiler.get_error_column(), 0) << c.source;
		EXPECT_FALSE(compiled->script->is_valid()) << c.source;
	}
}

// Two classes of one file extending each other never finish populating.
TEST_F(VNScriptCompilerTest, CyclicBaseClassesAreRefused) {
	std::unique_ptr<CompiledScript> compiled = std::make_unique<CompiledScript>();
	ASSERT_EQ(compiled->parser.parse("class A:\n\tvar a\nclass B:\n\tvar b\n", "res://cyclic.vn", false), OK);
	VNScriptParser::ClassNode *root = compiled->parser.get_tree();
	give_native_bases(root, "RefCounted");
	VNScriptParser::ClassNode *a = static_cast<VNScriptParser::ClassNode *>(root->members[0].node);
	VNScriptParser::ClassNode *b = static_cast<VNScriptParser::ClassNode *>(root->members[1].node);
	compiled->script = Ref<VNScript>::instantiate();
	// Give each the other as its base, as a broken analysis would.
	auto base_of = [&](VNScriptParser::ClassNode *p_class) {
		VNScriptParserDataType type;
		type.kind = VNScriptParserDataType::CLASS;
		type.type_source = VNScriptParserDataType::ANNOTATED_EXPLICIT;
		type.builtin_type = Variant::OBJECT;
		type.native_type = "RefCounted";
		type.class_type = p_class;
		return type;
	};
	a->base_type = base_of(b);
	b->base_type = base_of(a);
	compiled->error = compiled->compiler.compile(&compiled->parser, compiled->script.ptr(), false);
	EXPECT_EQ(compiled->error, ERR_PARSE_ERROR);
	EXPECT_EQ(compiled->error_text(), "Cyclic class reference for \"A\".");
	EXPECT_EQ(compiled->compiler.get_error_line(), a->start_line);
}

namespace {

// Compiles p_source into the existing script of p_compiled, as a reload does.
Error recompile(CompiledScript &p_compiled, VNScriptParser &r_parser, const char *p_source, bool p_keep_state, VNScriptCompiler &r_compiler) {
	if (r_parser.parse(String::utf8(p_source), "res://compiler_test.vn", false) != OK) {
		return ERR_PARSE_ERROR;
	}
	give_native_bases(r_parser.get_tree(), "RefCounted");
	return r_compiler.compile(&r_parser, p_compiled.script.ptr(), p_keep_state);
}

} // namespace

// Inner-class scripts of an earlier compile are reused by name only when
// the state is kept.
TEST_F(VNScriptCompilerTest, RecompileReusesInnerClassScriptsWhenKeepingState) {
	const char *source = "class Inner:\n\tvar a = 1\n";
	std::unique_ptr<CompiledScript> compiled = compile_text(source);
	ASSERT_EQ(compiled->error, OK) << compiled->error_text();
	const Ref<VNScript> first = compiled->script->get_subclasses().get("Inner");

	VNScriptParser kept_parser;
	VNScriptCompiler kept_compiler;
	ASSERT_EQ(recompile(*compiled, kept_parser, source, true, kept_compiler), OK) << u8(kept_compiler.get_error());
	EXPECT_EQ(compiled->script->get_subclasses().get("Inner"), first);

	VNScriptParser fresh_parser;
	VNScriptCompiler fresh_compiler;
	ASSERT_EQ(recompile(*compiled, fresh_parser, source, false, fresh_compiler), OK) << u8(fresh_compiler.get_error());
	EXPECT_NE(compiled->script->get_subclasses().get("Inner"), first);
	EXPECT_TRUE(compiled->script->get_subclasses().get("Inner")->is_valid());
}

// Handles to lambdas follow a recompile when the lambda keeps its place and
// shape, and become null otherwise.
TEST_F(VNScriptCompilerTest, RecompileRedirectsLambdaHandles) {
	const char *source = "static func f():\n\tvar l = func(x): return x + 1\n\treturn l\n";
	std::unique_ptr<CompiledScript> compiled = compile_text(source);
	ASSERT_EQ(compiled->error, OK) << compiled->error_text();
	ASSERT_EQ(compiled->function("f")->lambdas.size(), 1);
	VNScript::UpdatableFuncPtr handle(compiled->function("f")->lambdas[0]);

	struct Step {
		const char *source;
		bool keeps_pointing;
	};
	const Step steps[] = {
	    {source, true},
	    {"static func f():\n\tvar l = func(x, y = 2): return x + y\n\treturn l\n", true},
	    {"static func f():\n\tvar l = func(x, y): return x + y\n\treturn l\n", false},
	};
	for (const Step &step : steps) {
		if (handle.get_function() == nullptr) {
			break;
		}
		VNScriptParser parser;
		VNScriptCompiler compiler;
		ASSERT_EQ(recompile(*compiled, parser, step.source, false, compiler), OK) << u8(compiler.get_error());
		VNScriptFunction *now = compiled->function("f")->lambdas[0];
		if (step.keeps_pointing) {
			EXPECT_EQ(handle.get_function(), now) << step.source;
		} else {
			EXPECT_EQ(handle.get_function(), nullptr) << step.source;
		}
	}
}

// One script per language feature under data/vnscript/compiler: its run()
// returns one value per line of the expected output, which python3 computes
// where the fixture has a .py beside it; each runs from text and from its
// binary token file.
TEST_F(VNScriptCompilerTest, GoldenScriptsGiveTheirExpectedOutput) {
	const char *features[] = {"operators", "loops", "calls", "match", "assignments"};
	for (int run = 0; run < int(std::size(features)) * 2; run++) {
		const char *feature = features[run / 2];
		const bool from_tokens = run % 2 == 1;
		const std::string base = std::string("data/vnscript/compiler/") + feature;
		const std::string source = read_text_file(base + ".vn");
		ASSERT_FALSE(source.empty()) << base;
		std::string expected;
		if (!read_text_file(base + ".py").empty()) {
			FILE *pipe = popen(("python3 " + base + ".py").c_str(), "r");
			char buffer[512];
			while (pipe != nullptr && fgets(buffer, sizeof(buffer), pipe) != nullptr) {
				expected += buffer;
			}
			if (pipe != nullptr) {
				pclose(pipe);
			}
		} else {
			expected = read_text_file(base + ".out");
		}
		std::unique_ptr<CompiledScript> compiled = compile_text(source, true, ("res://" + std::string(feature) + ".vn").c_str(), true, from_tokens);
		ASSERT_EQ(compiled->parse_error, OK) << feature << "\n"
		                                     << compiled->parse_errors();
		if (compiled->error != OK) {
			ADD_FAILURE() << feature << ": " << compiled->error_text() << " at line " << compiled->compiler.get_error_line();
			continue;
		}
		const Variant result = compiled->call("run");
		if (result.get_type() != Variant::ARRAY) {
			ADD_FAILURE() << feature << ": " << text_of(result);
			continue;
		}
		const Array lines = result;
		std::string got;
		for (int i = 0; i < lines.size(); i++) {
			got += text_of(lines[i]) + "\n";
		}
		EXPECT_EQ(got, expected) << feature << (from_tokens ? " from tokens" : " from text");
	}
}

// The run-time type of each member follows its static type: hard types
// only, enumerations as their integer, containers with element types.
TEST_F(VNScriptCompilerTest, MemberTypesFollowHardStaticTypes) {
	const char *source = R"(enum Mode { A, B }
var weak = 5
var inferred := 5
var declared: float
var mode: Mode
var node: Object
var ints: Array[int]
var table: Dictionary[String, Object]
var any
)";
	std::unique_ptr<CompiledScript> compiled = compile_text(source);
	ASSERT_EQ(compiled->parse_error, OK) << compiled->parse_errors();
	ASSERT_EQ(compiled->error, OK) << compiled->error_text();
	struct Case {
		const char *member;
		VNScriptDataType::Kind kind;
		Variant::Type builtin;
		const char *native;
		int element_types;
		bool may_hold_object;
	};
	const Case cases[] = {
	    {"weak", VNScriptDataType::VARIANT, Variant::NIL, "", 0, true},
	    {"inferred", VNScriptDataType::BUILTIN, Variant::INT, "", 0, false},
	    {"declared", VNScriptDataType::BUILTIN, Variant::FLOAT, "", 0, false},
	    {"mode", VNScriptDataType::BUILTIN, Variant::INT, "", 0, false},
	    {"node", VNScriptDataType::NATIVE, Variant::OBJECT, "Object", 0, true},
	    {"ints", VNScriptDataType::BUILTIN, Variant::ARRAY, "", 1, false},
	    {"table", VNScriptDataType::BUILTIN, Variant::DICTIONARY, "", 2, true},
	    {"any", VNScriptDataType::VARIANT, Variant::NIL, "", 0, true},
	};
	const HashMap<StringName, VNScript::MemberInfo> &members = compiled->script->get_member_indices();
	for (const Case &c : cases) {
		ASSERT_TRUE(members.has(c.member)) << c.member;
		const VNScriptDataType &type = members.get(c.member).data_type;
		EXPECT_EQ(type.kind, c.kind) << c.member;
		EXPECT_EQ(type.builtin_type, c.builtin) << c.member;
		EXPECT_EQ(u8(String(type.native_type)), c.native) << c.member;
		EXPECT_EQ(type.container_element_types.size(), c.element_types) << c.member;
		EXPECT_EQ(VNScriptCompiler::type_may_hold_object(type), c.may_hold_object) << c.member;
	}
	// The typed members start empty, typed as declared.
	VNScriptInstance *instance = compiled->instantiate();
	const Array ints = instance->members[members.get("ints").index];
	EXPECT_TRUE(ints.is_typed());
	EXPECT_EQ(instance->members[members.get("declared").index].get_type(), Variant::FLOAT);
	EXPECT_EQ(instance->members[members.get("node").index].get_type(), Variant::NIL);
}

// A class with static data stays loaded through the cache unless it asks
// to be unloaded.
TEST_F(VNScriptCompilerTest, StaticDataKeepsTheScriptLoaded) {
	struct Case {
		const char *source;
		const char *path;
		bool registered;
	};
	const Case cases[] = {
	    {"static var count = 1\n", "res://static_kept.vn", true},
	    {"class Inner:\n\tstatic var count = 1\n", "res://static_inner.vn", true},
	    {"@static_unload\nstatic var count = 1\n", "res://static_unloaded.vn", false},
	    {"var count = 1\n", "res://no_static.vn", false},
	};
	for (const Case &c : cases) {
		std::unique_ptr<CompiledScript> compiled = compile_text(c.source, true, c.path);
		ASSERT_EQ(compiled->parse_error, OK) << c.source << compiled->parse_errors();
		ASSERT_EQ(compiled->error, OK) << c.source << compiled->error_text();
		EXPECT_EQ(VNScriptCache::has_static_script(compiled->script->get_fully_qualified_name()), c.registered) << c.source;
	}
}

// Locals that may hold objects are cleared when their block ends, so the
// object is released there; a local without initializer in a loop starts
// each iteration empty.
TEST_F(VNScriptCompilerTest, BlockLocalsAreReleasedAndResetPerIteration) {
	struct Case {
		const char *body;
		const char *expected;
	};
	const Case cases[] = {
	    {"var w\n\tif true:\n\t\tvar o = RefCounted.new()\n\t\tw = weakref(o)\n\treturn w.get_ref() == null", "true"},
	    {"var w\n\tvar o = RefCounted.new()\n\tw = weakref(o)\n\treturn w.get_ref() == null", "false"},
	    {"var w\n\tfor i in 1:\n\t\tvar o = RefCounted.new()\n\t\tw = weakref(o)\n\treturn w.get_ref() == null", "true"},
	    {"var s = []\n\tfor i in range(3):\n\t\tvar x\n\t\tif i == 0:\n\t\t\tx = 5\n\t\ts.append(x)\n\treturn s", "[5, <null>, <null>]"},
	    {"var s = []\n\tvar i = 0\n\twhile i < 2:\n\t\tvar n: int\n\t\tif i == 0:\n\t\t\tn = 7\n\t\ts.append(n)\n\t\ti += 1\n\treturn s", "[7, 0]"},
	};
	for (const Case &c : cases) {
		const std::string source = "static func f():\n\t" + std::string(c.body) + "\n";
		std::unique_ptr<CompiledScript> compiled = compile_text(source);
		ASSERT_EQ(compiled->parse_error, OK) << source << compiled->parse_errors();
		ASSERT_EQ(compiled->error, OK) << source << compiled->error_text();
		EXPECT_EQ(text_of(compiled->call("f")), c.expected) << source;
	}
}
