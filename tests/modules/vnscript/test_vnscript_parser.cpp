// The parser: golden trees of small scripts, the reported errors with their
// positions, recovery, the nesting cap, and class lookup.

#include "modules/vnscript/vnscript_parser.h"
#include "modules/vnscript/vnscript_tokenizer_buffer.h"
#include "tests/modules/vnscript/vnscript_test_helpers.h"
#include "tests/modules/vnscript/vnscript_tree_dump.h"

#include <gtest/gtest.h>

#include <random>

using namespace vnscript_test;

namespace {

std::vector<std::string> errors_of(const VNScriptParser &p_parser) {
	std::vector<std::string> errors;
	for (const VNScriptParser::ParserError &error : p_parser.get_errors()) {
		errors.push_back(std::to_string(error.line) + ":" + std::to_string(error.column) + ": " + u8(error.message));
	}
	return errors;
}

std::string body_of(const char *p_source) {
	VNScriptParser parser;
	const Error err = parser.parse(String::utf8(p_source), "res://test.vn", false);
	EXPECT_EQ(err, OK) << p_source << "\n"
	                   << ::testing::PrintToString(errors_of(parser));
	return dump(parser.get_tree());
}

} // namespace

TEST(VNScriptParserTest, GoldenTrees) {
	static const struct {
		const char *source;
		const char *tree;
	} cases[] = {
	    {"", "(class _)"},
	    {"\n\n\n", "(class _)"},
	    {"extends Node\nclass_name Player\n", "(class Player extends .Node)"},
	    {"extends \"res://base.vn\".Inner\n", "(class _ extends \"res://base.vn\".Inner)"},
	    {"var a = 1 + 2 * 3\n", "(class _ (var a = (bin0 1 (bin2 2 3))))"},
	    {"var a = (1 + 2) * 3\n", "(class _ (var a = (bin2 (bin0 1 2) 3)))"},
	    {"var a = x - y - z\n", "(class _ (var a = (bin1 (bin1 x y) z)))"},
	    {"var a = 2 ** 3 ** 2\n", "(class _ (var a = (bin5 (bin5 2 3) 2)))"},
	    {"var a = p if c else q if d else r\n", "(class _ (var a = (?: c p (?: d q r))))"},
	    {"var a = -2 ** 2\n", "(class _ (var a = (bin5 -2 2)))"},
	    {"var a = - 2 ** 2\n", "(class _ (var a = (un1 (bin5 2 2))))"},
	    {"var a = not x in y\n", "(class _ (var a = (un3 (bin13 x y))))"},
	    {"var a = x not in y\n", "(class _ (var a = (un3 (bin13 x y))))"},
	    {"var a = x is int and y\n", "(class _ (var a = (bin11 (is x int) y)))"},
	    {"var a = x is not Node\n", "(class _ (var a = (un3 (is x Node))))"},
	    {"var a = v as float\n", "(class _ (var a = (as v float)))"},
	    {"var a = f(1, b,)[0].c.d(e)\n", "(class _ (var a = (call (. (. ([] (call f 1 b) 0) c) d) e)))"},
	    {"var a = [1, [2,], {}]\n", "(class _ (var a = (array 1 (array 2) (dict:))))"},
	    {"var a = {x = 1, \"y\" = 2}\n", "(class _ (var a = (dict= x 1 \"y\" 2)))"},
	    {"var a = {\"k\": [1,\n\t2]}\n", "(class _ (var a = (dict: \"k\" (array 1 2))))"},
	    {"var a = $Player/Sprite\nvar b = %Score\nvar c = $\"../UI\"\nvar d = $/root/Main\n", "(class _ (var a = $\"Player/Sprite\") (var b = %\"%Score\") (var c = $\"../UI\") (var d = $\"/root/Main\"))"},
	    {"var a = preload(\"res://x.png\")\n", "(class _ (var a = (preload \"res://x.png\")))"},
	    {"var a = match + when\n", "(class _ (var a = (bin0 match when)))"},
	    {"var a = PI * TAU\n", "(class _ (var a = (bin2 PI TAU)))"},
	    {"const A := 5\nconst B: int = 6\n", "(class _ (const A := = 5) (const B : int = 6))"},
	    {"var t: Array[int]\nvar u: Dictionary[String, Node]\nvar v: Outer.Inner\n", "(class _ (var t : Array[int]) (var u : Dictionary[String,Node]) (var v : Outer.Inner))"},
	    {"signal hit(amount: int, source)\nsignal done\n", "(class _ (signal hit (params (param amount : int) (param source))) (signal done (params)))"},
	    {"func f(a, b = a, ...rest) -> int:\n\treturn a + b\n", "(class _ (func f (params (param a) (param b = a)) ...(param rest) -> int { (return (bin0 a b)) }))"},
	    {"func f():\n\tpass\nfunc g() -> void\n", "(class _ (func f (params) { (pass) }) (func g (params) -> void { }))"},
	    {"static func s(): pass\n", "(class _ (func s static (params) { (pass) }))"},
	    {"func f():\n\tvar x := 1\n\tx += 2\n\tx **= 3\n\tfor i in range(3):\n\t\tif i == 1:\n\t\t\tcontinue\n\t\telif i:\n\t\t\tbreak\n\t\telse:\n\t\t\tpass\n\twhile x: x -= 1\n",
	     "(class _ (func f (params) { (var x := = 1) (= op1 x 2) (= op6 x 3) (for i (call range 3) { (if (bin14 i 1) { (continue) } { (if i { (break) } { (pass) }) }) }) (while x { (= op2 x 1) }) }))"},
	    {"func f(v):\n\tmatch v:\n\t\t1, 2:\n\t\t\tpass\n\t\t[var a, ..] when a > 0:\n\t\t\treturn a\n\t\t{\"k\": var b}:\n\t\t\treturn b\n\t\t_:\n\t\t\treturn null\n",
	     "(class _ (func f (params (param v)) { (match v (branches (branch 1 2) { (pass) } (branch (parray (bind a) ..)) when { (bin18 a 0) } { (return a) } (branch (pdict \"k\":(bind b))) { (return b) } (branch _) { (return nil) })) }))"},
	    {"func f():\n\tvar g = func(x): return x * 2\n\tcall(func(y):\n\t\treturn y\n\t, 3)\n\tassert(g, \"msg\",)\n\tawait g\n\tbreakpoint\n",
	     "(class _ (func f (params) { (var g = (lambda (func _ (params (param x)) { (return (bin2 x 2)) }))) (call call (lambda (func _ (params (param y)) { (return y) })) 3) (assert g \"msg\") (await g) (breakpoint) }))"},
	    {"var p: int:\n\tget:\n\t\treturn p\n\tset(value):\n\t\tp = value\nvar q = 0: get = get_q, set = set_q\n",
	     "(class _ (var p : int get (func @p_getter (params) { (return p) }) set (func @p_setter (params (param value)) { (= op0 p value) })) (var q = 0 get=get_q set=set_q))"},
	    {"enum Mode { IDLE, RUN = 3 }\nenum { A, B }\n", "(class _ (enum Mode IDLE RUN=3) (enum_value A) (enum_value B))"},
	    {"class Stats:\n\tvar speed = 10\n\tclass Bonus extends Stats:\n\t\tpass\nclass One: var x = 1\n",
	     "(class _ (class Stats (var speed = 10) (class Bonus extends .Stats)) (class One (var x = 1)))"},
	    {"@tool\n@icon(\"res://i.png\")\nextends Node\n@export var a = 1\n@export_group(\"Stats\", \"stat_\")\n@onready var b\n@rpc(\"any_peer\") func f(): pass\n",
	     "(class _ extends .Node (@export) (var a = 1) (group (@export_group \"Stats\" \"stat_\")) (@onready) (var b) (@rpc \"any_peer\") (func f (params) { (pass) }))"},
	    {"func f():\n\t@warning_ignore(\"unused\")\n\tvar x = 1\n", "(class _ (func f (params) { (@warning_ignore \"unused\") (var x = 1) }))"},
	    {"var a = 1; var b = 2\n\"comment string\"\n", "(class _ (var a = 1) (var b = 2))"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(body_of(c.source), c.tree) << c.source;
	}
}

TEST(VNScriptParserTest, ReportedErrors) {
	static const struct {
		const char *source;
		std::vector<std::string> errors;
	} cases[] = {
	    {"var = 1\n", {"1:1: Expected variable name after \"var\"."}},
	    {"const A\n", {"1:7: Expected initializer after constant name."}},
	    {"const A = 1 2\n", {"1:11: Expected end of statement after constant declaration, found \"Literal\" instead."}},
	    {"var a = b = c\n", {"1:11: Assignment is not allowed inside an expression."}},
	    {"func f():\n\tf() = 1\n", {"2:9: Only identifier, attribute access, and subscription access can be used as assignment target."}},
	    {"func f():\n\tbreak\n", {"2:5: Cannot use \"break\" outside of a loop."}},
	    {"func f():\n\tcontinue\n", {"2:5: Cannot use \"continue\" outside of a loop."}},
	    {"foo\n", {"1:1: Unexpected identifier \"foo\" in class body."}},
	    {"onready var a\n", {"1:1: The \"onready\" keyword was removed in Vantor 4. Use the \"@onready\" annotation instead."}},
	    {"1\n", {"1:1: Unexpected \"Literal\" in class body."}},
	    {"var a\nvar a\n", {"2:5: Variable \"a\" has the same name as a previously declared variable."}},
	    {"@foo(1, 2)\nvar a\n", {"1:1: Unrecognized annotation: \"@foo\"."}},
	    {"@deprecated\nvar a\n", {"1:1: \"@deprecated\" annotation does not exist. Use \"## @deprecated: Reason here.\" instead."}},
	    {"func f():\n\t@export\n\tvar a\n", {"2:5: Annotation \"@export\" is not allowed in this level."}},
	    {"var a\n@tool\n", {"2:1: Annotation \"@tool\" must be at the top of the script, before \"extends\" and \"class_name\"."}},
	    {"@export_custom(1)\nvar a\n", {"1:18: Annotation \"@export_custom\" requires at least 2 arguments, but 1 were given."}},
	    {"@rpc(1, 2, 3, 4, 5)\nfunc f(): pass\n", {"1:20: Annotation \"@rpc\" requires at most 4 arguments, but 5 were given."}},
	    {"@icon(42)\n", {"1:7: Argument 1 of annotation \"@icon\" must be a string literal."}},
	    {"@export\nenum E { A }\n", {"2:1: Annotation \"@export\" cannot be applied to a enum.", "1:1: Annotation \"@export\" does not precede a valid target, so it will have no effect."}},
	    {"@export\n", {"1:1: Annotation \"@export\" does not precede a valid target, so it will have no effect."}},
	    {"static const A = 1\n", {"1:1: Expected \"func\" or \"var\" after \"static\"."}},
	    {"func _static_init(x):\n\tpass\n", {"1:20: Static constructor must be declared static.", "1:20: Static constructor cannot have parameters."}},
	    {"func f(a = 1, b):\n\tpass\n", {"1:15: Cannot have mandatory parameters after optional parameters."}},
	    {"var a = {a = 1, b: 2}\n", {"1:18: Expected \"=\" after dictionary key. Mixing dictionary styles is not allowed.", "1:20: Expected expression as dictionary value."}},
	    {"var a = [1,,2]\n", {"1:11: Expected expression as array element."}},
	    {"var a = $1\n", {"1:9: Expected node path as string or identifier after \"$\".", "1:9: Expected expression for variable initial value after \"=\".", "1:9: Expected end of statement after variable declaration, found \"Literal\" instead."}},
	    {"var a = x ? y : z\n", {"1:11: Unexpected \"?\" in source. If you want a ternary operator, use \"truthy_value if true_condition else falsy_value\".", "1:11: Expected end of statement after variable declaration, found \"Identifier\" instead."}},
	    {"var a = (\n", {"1:9: Expected grouping expression.", "1:9: Expected expression for variable initial value after \"=\"."}},
	    {"var a: void\n", {"1:8: \"void\" is only allowed for a function return type."}},
	    {"var a: Array[Array[int]]\n", {"1:23: Nested typed collections are not supported."}},
	    {"func f():\n\tvar x = 1\n\tvar x = 2\n", {"3:9: There is already a variable named \"x\" declared in this scope."}},
	    {"func f():\n\treturn yield\n", {"2:12: \"yield\" was removed in Vantor 4. Use \"await\" instead."}},
	    {"func _init():\n\treturn 1\n", {"2:5: Constructor cannot return a value."}},
	    {"class A:\nvar b\n", {"1:9: Expected indented block after class declaration."}},
	    {"var s = \"abc\n", {"1:7: Unterminated string.", "1:7: Expected expression for variable initial value after \"=\"."}},
	    // A tokenizer error before the first token is placed at 0:0.
	    {"\u00a7\nvar a\n", {"0:0: Invalid character \"\u00a7\" (U+00A7)."}},
	};
	for (const auto &c : cases) {
		VNScriptParser parser;
		EXPECT_EQ(parser.parse(String::utf8(c.source), "res://test.vn", false), ERR_PARSE_ERROR) << c.source;
		EXPECT_EQ(errors_of(parser), c.errors) << c.source;
	}
}

TEST(VNScriptParserTest, AnnotationRegistryHoldsEveryAnnotationWithItsHandler) {
	VNScriptParser parser;
	List<MethodInfo> annotations;
	VNScriptParser::get_annotation_list(&annotations);
	static const char *const names[] = {"@tool", "@icon", "@static_unload", "@abstract", "@onready", "@export", "@export_enum", "@export_file",
	                                    "@export_file_path", "@export_dir", "@export_global_file", "@export_global_dir", "@export_multiline", "@export_placeholder", "@export_range",
	                                    "@export_exp_easing", "@export_color_no_alpha", "@export_node_path", "@export_flags", "@export_flags_2d_render", "@export_flags_2d_physics",
	                                    "@export_flags_2d_navigation", "@export_flags_3d_render", "@export_flags_3d_physics", "@export_flags_3d_navigation", "@export_flags_avoidance",
	                                    "@export_storage", "@export_custom", "@export_tool_button", "@export_category", "@export_group", "@export_subgroup", "@warning_ignore",
	                                    "@warning_ignore_start", "@warning_ignore_restore", "@rpc"};
	ASSERT_EQ(annotations.size(), 36);
	int i = 0;
	for (const MethodInfo &info : annotations) {
		EXPECT_EQ(u8(info.name), names[i]);
		const VNScriptParser::AnnotationInfo *entry = VNScriptParser::valid_annotations.getptr(StringName(names[i]));
		ASSERT_NE(entry, nullptr);
		EXPECT_NE(entry->apply, nullptr) << names[i];
		i++;
	}
	static const struct {
		const char *name;
		uint32_t targets;
		uint32_t flags;
		int defaults;
	} rows[] = {
	    {"@abstract", 35, 1, 0},
	    {"@export_range", 4, 17, 2},
	    {"@export_custom", 4, 1, 1},
	    {"@warning_ignore", 126, 17, 0},
	    {"@export_group", 128, 1, 1},
	    {"@rpc", 32, 1, 4},
	};
	for (const auto &row : rows) {
		const VNScriptParser::AnnotationInfo &entry = VNScriptParser::valid_annotations.get(StringName(row.name));
		EXPECT_EQ(entry.target_kind, row.targets) << row.name;
		EXPECT_EQ(entry.info.flags, row.flags) << row.name;
		EXPECT_EQ(entry.info.default_arguments.size(), row.defaults) << row.name;
	}
	ErrorCapture capture;
	EXPECT_FALSE(VNScriptParser::register_annotation(MethodInfo("@tool"), 1, nullptr));
	ASSERT_EQ(capture.reports.size(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Annotation \"@tool\" already registered.");
}

// The first parsers of a process may be built on several threads at once;
// each must find the whole registry.
TEST(VNScriptParserTest, ConcurrentFirstParsersShareOneRegistryFill) {
	VNScriptParser::cleanup();
	std::vector<std::thread> threads;
	std::atomic<int> good{0};
	for (int t = 0; t < 8; t++) {
		threads.emplace_back([&good]() {
			VNScriptParser parser;
			const Error err = parser.parse("@export_range(0, 10) var a: int\n@rpc func f(): pass\n", "res://t.vn", false);
			if (err == OK && VNScriptParser::valid_annotations.size() == 36 && VNScriptParser::get_builtin_type("Vector2") == Variant::VECTOR2) {
				good++;
			}
		});
	}
	for (std::thread &thread : threads) {
		thread.join();
	}
	EXPECT_EQ(good, 8);
}

TEST(VNScriptParserTest, BuiltinTypeNames) {
	EXPECT_EQ(VNScriptParser::get_builtin_type("int"), Variant::INT);
	EXPECT_EQ(VNScriptParser::get_builtin_type("PackedVector4Array"), Variant::PACKED_VECTOR4_ARRAY);
	EXPECT_EQ(VNScriptParser::get_builtin_type("Object"), Variant::VARIANT_MAX);
	EXPECT_EQ(VNScriptParser::get_builtin_type("Nil"), Variant::VARIANT_MAX);
	EXPECT_EQ(VNScriptParser::get_builtin_type("Node"), Variant::VARIANT_MAX);
}

// Without a cap a deep nesting of brackets or blocks runs the machine stack
// out; it is a parse error instead.
TEST(VNScriptParserTest, DeepNestingIsAParseError) {
	std::string brackets = "var a = ";
	brackets += std::string(20000, '(') + "1" + std::string(20000, ')') + "\n";
	std::string blocks = "func f():\n";
	for (int i = 1; i < 600; i++) {
		blocks += std::string(i, '\t') + "if x:\n";
	}
	blocks += std::string(600, '\t') + "pass\n";
	std::string arrays = "var a = " + std::string(20000, '[') + std::string(20000, ']') + "\n";
	std::string signs = "var a = " + std::string(20000, '-') + "x\n";
	std::string lambdas = "var a = ";
	for (int i = 0; i < 400; i++) {
		lambdas += "func(): return ";
	}
	lambdas += "1\n";
	const std::string nesting_error = "Code is nested too deeply (more than 256 levels).";
	for (const std::string &source : {brackets, blocks, arrays, signs, lambdas}) {
		VNScriptParser parser;
		EXPECT_EQ(parser.parse(String::utf8(source.c_str()), "res://deep.vn", false), ERR_PARSE_ERROR);
		bool found = false;
		for (const VNScriptParser::ParserError &error : parser.get_errors()) {
			found = found || u8(error.message) == nesting_error;
		}
		EXPECT_TRUE(found) << source.substr(0, 40) << " " << ::testing::PrintToString(errors_of(parser));
	}
	// Nesting within the cap parses.
	VNScriptParser parser;
	const std::string fine = "var a = " + std::string(100, '(') + "1" + std::string(100, ')') + "\n";
	EXPECT_EQ(parser.parse(String::utf8(fine.c_str()), "res://fine.vn", false), OK);
}

// A crafted token file can nest as deep as it likes without any source.
TEST(VNScriptParserTest, DeepNestingFromATokenFileIsAParseError) {
	Vector<VNScriptTokenizerBuffer::WrittenToken> tokens;
	auto add = [&](VNScriptTokenizer::Token::Type p_type, const Variant &p_literal = Variant()) {
		VNScriptTokenizerBuffer::WrittenToken written;
		written.token.type = p_type;
		written.token.literal = p_literal;
		written.token.start_line = 1;
		written.token.start_column = 1;
		written.starts_line = tokens.is_empty();
		tokens.push_back(written);
	};
	add(VNScriptTokenizer::Token::KW_VAR);
	add(VNScriptTokenizer::Token::IDENTIFIER, StringName("a"));
	add(VNScriptTokenizer::Token::OP_ASSIGN);
	for (int i = 0; i < 100000; i++) {
		add(VNScriptTokenizer::Token::PUNCT_BRACKET_OPEN);
	}
	Vector<uint8_t> bytes;
	ASSERT_EQ(VNScriptTokenizerBuffer::write_tokens(tokens, VNScriptTokenizerBuffer::COMPRESS_ZSTD, bytes), OK);
	VNScriptParser parser;
	EXPECT_EQ(parser.parse_binary(bytes, "res://deep.vnc"), ERR_PARSE_ERROR);
}

// Damaged sources give errors or a tree, never a crash or a hang.
TEST(VNScriptParserTest, MalformedSourcesNeverCrash) {
	const std::string base = "extends Node\n@export var a: Array[int] = [1, 2]\nfunc f(x, y = 2) -> int:\n\tmatch x:\n\t\t[var p, ..]:\n\t\t\treturn p\n\tvar g = func(z): return {\"k\": z, w = $A/%B}\n\tif x is int and not y in [1]:\n\t\twhile true: break\n\treturn await g.call(x)\n";
	const char alphabet[] = "()[]{}:=,.\n\t \"'@$%-+*\\#&^|!<>?`";
	std::mt19937 random(1234);
	int failed_parses = 0;
	for (int round = 0; round < 400; round++) {
		std::string source = base;
		const int edits = 1 + int(random() % 6);
		for (int e = 0; e < edits; e++) {
			const size_t at = random() % source.size();
			switch (random() % 3) {
			case 0:
				source.erase(at, 1 + random() % 8);
				break;
			case 1:
				source.insert(at, 1, alphabet[random() % (sizeof(alphabet) - 1)]);
				break;
			default:
				source.insert(at, source.substr(random() % source.size(), random() % 20));
				break;
			}
		}
		VNScriptParser parser;
		const Error err = parser.parse(String::utf8(source.c_str()), "res://m.vn", false);
		ASSERT_TRUE(err == OK || err == ERR_PARSE_ERROR) << source;
		EXPECT_EQ(err == OK, parser.get_errors().is_empty()) << source;
		failed_parses += err != OK;
	}
	EXPECT_GT(failed_parses, 0);
}

TEST(VNScriptParserTest, ParseAgainGivesTheSameTreeAndEmptySourceIsOk) {
	VNScriptParser parser;
	const char *source = "var a = 1\nfunc f(): pass\n";
	ASSERT_EQ(parser.parse(source, "res://a.vn", false), OK);
	const std::string first = dump(parser.get_tree());
	ASSERT_EQ(parser.parse(source, "res://a.vn", false), OK);
	EXPECT_EQ(dump(parser.get_tree()), first);
	ASSERT_EQ(parser.parse("", "res://a.vn", false), OK);
	EXPECT_EQ(dump(parser.get_tree()), "(class _)");
}

TEST(VNScriptParserTest, HeaderOnlyParseStopsAfterTheHeader) {
	VNScriptParser parser;
	ASSERT_EQ(parser.parse("@tool\nclass_name Door extends Node\nfunc broken(:\n", "res://door.vn", false, false), OK) << ::testing::PrintToString(errors_of(parser));
	const VNScriptParser::ClassNode *head = parser.get_tree();
	ASSERT_NE(head, nullptr);
	EXPECT_EQ(name_of(head->identifier), "Door");
	EXPECT_EQ(name_of(head->extends[0]), "Node");
	EXPECT_TRUE(parser.is_tool_script());
	EXPECT_TRUE(head->members.is_empty());
}

TEST(VNScriptParserTest, RejectedTokenFileLeavesNoTree) {
	VNScriptParser parser;
	ErrorCapture capture;
	Vector<uint8_t> junk;
	junk.push_back('x');
	EXPECT_EQ(parser.parse_binary(junk, "res://x.vnc"), ERR_INVALID_DATA);
	EXPECT_TRUE(parser.get_errors().is_empty());
	EXPECT_EQ(parser.get_tree(), nullptr);
}

TEST(VNScriptParserTest, ExtentsSpanTheirTokens) {
	VNScriptParser parser;
	ASSERT_EQ(parser.parse("const LIMIT = 1 + 22\n", "res://e.vn", false), OK);
	const VNScriptParser::Node *constant = parser.get_tree()->members[0].node;
	EXPECT_EQ(constant->start_line, 1);
	EXPECT_EQ(constant->start_column, 1);
	EXPECT_EQ(constant->end_column, 21);
	const VNScriptParser::IdentifierNode *name = static_cast<const VNScriptParser::ConstantNode *>(constant)->identifier;
	EXPECT_EQ(name->start_column, 7);
	EXPECT_EQ(name->end_column, 12);
}

TEST(VNScriptParserTest, ClassLookupByQualifiedName) {
	VNScriptParser parser;
	ASSERT_EQ(parser.parse("class Stats:\n\tclass Bonus:\n\t\tpass\nconst Other = 1\n", "res://actor.vn", false), OK);
	VNScriptParser::ClassNode *head = parser.get_tree();
	VNScriptParser::ClassNode *stats = static_cast<VNScriptParser::ClassNode *>(head->get_member("Stats").node);
	VNScriptParser::ClassNode *bonus = static_cast<VNScriptParser::ClassNode *>(stats->get_member("Bonus").node);
	EXPECT_EQ(u8(bonus->fully_qualified_name), "res://actor.vn::Stats::Bonus");
	static const struct {
		const char *name;
		int expected; // 0 none, 1 head, 2 Stats, 3 Bonus
	} cases[] = {
	    {"", 1}, {"res://actor.vn", 1}, {"res://actor.vn::Stats::Bonus", 3}, {"Stats::Bonus", 3}, {"Stats", 2}, {"Stats::Missing", 0}, {"res://other.vn::Stats", 0}, {"Other::Bonus", 0}};
	VNScriptParser::ClassNode *const expected[] = {nullptr, head, stats, bonus};
	for (const auto &c : cases) {
		EXPECT_EQ(parser.find_class(c.name), expected[c.expected]) << c.name;
	}
	EXPECT_TRUE(parser.has_class(head));
	EXPECT_TRUE(parser.has_class(bonus));
	VNScriptParser other;
	ASSERT_EQ(other.parse("class Stats:\n\tclass Bonus:\n\t\tpass\n", "res://actor.vn", false), OK);
	EXPECT_FALSE(parser.has_class(other.find_class("Stats::Bonus")));
}
