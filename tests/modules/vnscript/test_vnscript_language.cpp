// The language singleton, native class objects, the script cache with its
// parser references, and the annotation handlers applied to parsed nodes.

#include "modules/vnscript/register_types.h"
#include "modules/vnscript/vnscript_cache.h"
#include "modules/vnscript/vnscript_language.h"
#include "modules/vnscript/vnscript_native_class.h"
#include "modules/vnscript/vnscript_parser.h"
#include "modules/vnscript/vnscript_tokenizer_buffer.h"
#include "tests/core/io/test_file_access_posix.h"
#include "tests/modules/vnscript/vnscript_test_helpers.h"
#include "tests/modules/vnscript/vnscript_tree_dump.h"

#include "core/object/class_db.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace vnscript_test;

class VNScriptModuleTest : public testing::Test {
protected:
	void SetUp() override {
		FileAccess::make_default<TestFileAccess>(FileAccess::ACCESS_FILESYSTEM);
		initialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
	void TearDown() override {
		uninitialize_vnscript_module(MODULE_INITIALIZATION_LEVEL_SERVERS);
	}
};

TEST_F(VNScriptModuleTest, LanguageNamesWordsAndGlobals) {
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	ASSERT_NE(language, nullptr);
	EXPECT_EQ(u8(language->get_name()), "VNScript");
	EXPECT_EQ(u8(language->get_extension()), "vn");
	EXPECT_TRUE(language->handles_global_class_type("VNScript"));
	EXPECT_FALSE(language->handles_global_class_type("Script"));
	EXPECT_EQ(language->get_reserved_words().size(), 43);
	for (const char *word : {"break", "when", "pass", "elif"}) {
		EXPECT_TRUE(language->is_control_flow_keyword(word)) << word;
	}
	EXPECT_FALSE(language->is_control_flow_keyword("func"));

	language->init();
	const int *pi = language->get_global_map().getptr(StringName("PI"));
	ASSERT_NE(pi, nullptr);
	EXPECT_EQ(double(language->get_global(*pi)), 3.141592653589793);
	EXPECT_TRUE(std::isnan(double(language->get_any_global_constant("NAN"))));
	// An engine class is a native class object under its own name.
	const Variant object_class = language->get_any_global_constant("RefCounted");
	VNScriptNativeClass *native = Object::cast_to<VNScriptNativeClass>(object_class.get_validated_object());
	ASSERT_NE(native, nullptr);
	EXPECT_EQ(native->get_name(), StringName("RefCounted"));

	// Replacing a global keeps its index: compiled code holds it.
	const int index = *pi;
	language->add_global_constant("PI", 3.0);
	EXPECT_EQ(*language->get_global_map().getptr(StringName("PI")), index);
	EXPECT_EQ(double(language->get_any_global_constant("PI")), 3.0);

	language->add_named_global_constant("Answer", 42);
	EXPECT_EQ(int64_t(language->get_any_global_constant("Answer")), 42);
	language->remove_named_global_constant("Answer");
	ErrorCapture capture;
	language->remove_named_global_constant("Answer");
	EXPECT_EQ(language->get_any_global_constant("Nothing"), Variant());
	ASSERT_EQ(capture.reports.size(), 2u);
	EXPECT_NE(capture.reports[0].error.find("!named_globals.has(p_name)"), std::string::npos);
	EXPECT_EQ(capture.reports[1].message, "Could not find any global constant with name: Nothing.");
}

TEST_F(VNScriptModuleTest, LanguageValidatesAndListsAnnotations) {
	VNScriptLanguage *language = VNScriptLanguage::get_singleton();
	List<String> functions;
	List<ScriptLanguage::ScriptError> errors;
	EXPECT_TRUE(language->validate("func a():\n\tpass\nfunc b(): pass\n", "res://v.vn", &functions, &errors));
	EXPECT_EQ(functions.size(), 2);
	EXPECT_EQ(u8(functions.front()->get()), "a:1");
	EXPECT_FALSE(language->validate("var = 1\n", "res://v.vn", nullptr, &errors));
	ASSERT_EQ(errors.size(), 1);
	EXPECT_EQ(u8(errors.front()->get().message), "Expected variable name after \"var\".");
	List<MethodInfo> annotations;
	language->get_public_annotations(&annotations);
	EXPECT_EQ(annotations.size(), 36);
}

TEST_F(VNScriptModuleTest, NativeClassMakesObjectsAndRefusesUnknownMethods) {
	Ref<VNScriptNativeClass> native = memnew(VNScriptNativeClass("VNScriptNativeClass"));
	const Variant made = native->_new();
	// A reference-counted object comes back held by the Variant.
	ASSERT_NE(Object::cast_to<VNScriptNativeClass>(made.get_validated_object()), nullptr);
	Callable::CallError error;
	native->callp("no_such_method", nullptr, 0, error);
	EXPECT_EQ(error.error, Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND);

	Ref<VNScriptNativeClass> missing = memnew(VNScriptNativeClass("NoSuchClass"));
	ErrorCapture capture;
	EXPECT_EQ(missing->_new(), Variant());
	ASSERT_FALSE(capture.reports.empty());
	EXPECT_EQ(capture.reports.back().message, "Class type: 'NoSuchClass' is not instantiable.");
}

TEST(VNScriptCacheTest, StalenessHashes) {
	static const struct {
		const char *text;
		uint32_t bytes_hash;
		uint32_t text_hash;
	} cases[] = {
	    {"", 5381u, 5381u},
	    {"a", (5381u * 33u) ^ 97u, 5381u * 33u + 97u},
	    {"ab", (((5381u * 33u) ^ 97u) * 33u) ^ 98u, (5381u * 33u + 97u) * 33u + 98u},
	};
	for (const auto &c : cases) {
		Vector<uint8_t> bytes;
		for (const char *p = c.text; *p; p++) {
			bytes.push_back(uint8_t(*p));
		}
		EXPECT_EQ(VNScriptParserRef::hash_bytes(bytes), c.bytes_hash) << c.text;
		EXPECT_EQ(VNScriptParserRef::hash_text(c.text), c.text_hash) << c.text;
	}
	// Code points, not bytes, for text.
	EXPECT_EQ(VNScriptParserRef::hash_text(String::utf8("\u00e9")), 5381u * 33u + 0xE9u);
}

TEST_F(VNScriptModuleTest, CacheSharesOneParsePerPathAndReadsTokenFiles) {
	const std::string source_path = scratch_path("cached.vn");
	write_file(source_path, std::string("class_name Cached\nvar a = 1\n"));
	Error err = ERR_BUG;
	Ref<VNScriptParserRef> first = VNScriptCache::get_parser(String::utf8(source_path.c_str()), VNScriptParserRef::PARSED, err, "res://owner.vn");
	ASSERT_TRUE(first.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(first->get_status(), VNScriptParserRef::PARSED);
	EXPECT_EQ(first->get_source_hash(), VNScriptParserRef::hash_text("class_name Cached\nvar a = 1\n"));
	EXPECT_EQ(name_of(first->get_parser()->get_tree()->identifier), "Cached");
	Ref<VNScriptParserRef> second = VNScriptCache::get_parser(String::utf8(source_path.c_str()), VNScriptParserRef::EMPTY, err);
	EXPECT_EQ(first.ptr(), second.ptr());
	EXPECT_TRUE(VNScriptCache::has_parser(String::utf8(source_path.c_str())));

	// The analyzer takes a clean script through every step past the parse.
	EXPECT_EQ(first->raise_status(VNScriptParserRef::FULLY_RESOLVED), OK);
	EXPECT_EQ(first->get_status(), VNScriptParserRef::FULLY_RESOLVED);

	// A dependent's reference is dropped with the one it asked for.
	VNScriptCache::remove_parser(String::utf8(source_path.c_str()));
	EXPECT_FALSE(VNScriptCache::has_parser(String::utf8(source_path.c_str())));
	EXPECT_TRUE(first->is_abandoned());

	const std::string token_path = scratch_path("cached.vnc");
	Vector<uint8_t> bytes;
	ASSERT_EQ(VNScriptTokenizerBuffer::parse_code_string("extends Node\nfunc f(): pass\n", VNScriptTokenizerBuffer::COMPRESS_ZSTD, bytes), OK);
	write_file(token_path, bytes);
	Ref<VNScriptParserRef> binary = VNScriptCache::get_parser(String::utf8(token_path.c_str()), VNScriptParserRef::PARSED, err);
	ASSERT_TRUE(binary.is_valid());
	EXPECT_EQ(err, OK);
	EXPECT_EQ(binary->get_source_hash(), VNScriptParserRef::hash_bytes(bytes));
	EXPECT_EQ(dump(binary->get_parser()->get_tree()), "(class _ extends .Node (func f (params) { (pass) }))");

	EXPECT_FALSE(VNScriptCache::get_parser("/no/such/script.vn", VNScriptParserRef::PARSED, err).is_valid());
	EXPECT_EQ(err, ERR_FILE_NOT_FOUND);

	// The header alone gives the global name, base, icon and flags.
	String base, icon;
	bool is_abstract = true, is_tool = false;
	write_file(source_path, std::string("@tool\n@icon(\"i.png\")\nclass_name Door extends Node2D\nfunc broken(:\n"));
	EXPECT_EQ(u8(VNScriptLanguage::get_singleton()->get_global_class_name(String::utf8(source_path.c_str()), &base, &icon, &is_abstract, &is_tool)), "Door");
	EXPECT_EQ(u8(base), "Node2D");
	EXPECT_EQ(u8(icon), u8(String::utf8(source_path.c_str()).get_base_dir().path_join("i.png")));
	EXPECT_FALSE(is_abstract);
	EXPECT_TRUE(is_tool);
	std::remove(source_path.c_str());
	std::remove(token_path.c_str());
}

namespace {

// Parses p_source and applies the annotations of its members the way the
// analyzer will: arguments resolved from their literal values.
struct Applied {
	VNScriptParser parser;
	std::vector<std::string> errors;

	explicit Applied(const char *p_source) {
		EXPECT_EQ(parser.parse(String::utf8(p_source), "res://dir/a.vn", false), OK) << p_source;
		VNScriptParser::ClassNode *head = parser.get_tree();
		for (const VNScriptParser::ClassNode::Member &member : head->members) {
			if (member.node == nullptr) {
				continue;
			}
			if (member.type == VNScriptParser::ClassNode::Member::GROUP) {
				apply(static_cast<VNScriptParser::AnnotationNode *>(member.node), nullptr, head);
				continue;
			}
			for (VNScriptParser::AnnotationNode *annotation : member.node->annotations) {
				apply(annotation, member.node, head);
			}
		}
		for (const VNScriptParser::ParserError &error : parser.get_errors()) {
			errors.push_back(u8(error.message));
		}
	}
	void apply(VNScriptParser::AnnotationNode *p_annotation, VNScriptParser::Node *p_target, VNScriptParser::ClassNode *p_class) {
		if (p_annotation->resolved_arguments.is_empty()) {
			for (VNScriptParser::ExpressionNode *argument : p_annotation->arguments) {
				ASSERT_EQ(argument->type, VNScriptParser::Node::LITERAL);
				p_annotation->resolved_arguments.push_back(static_cast<VNScriptParser::LiteralNode *>(argument)->value);
			}
		}
		p_annotation->apply(&parser, p_target, p_class);
	}
	VNScriptParser::Node *member(const char *p_name) { return parser.get_tree()->get_member(p_name).node; }
};

} // namespace

TEST(VNScriptAnnotationTest, RpcConfigurations) {
	static const struct {
		const char *arguments;
		const char *config;
		std::vector<std::string> errors;
	} cases[] = {
	    {"", "{ \"rpc_mode\": 2 }", {}},
	    {"(\"any_peer\", \"call_local\")", "{ \"rpc_mode\": 1, \"call_local\": true }", {}},
	    {"(\"any_peer\", \"call_local\", \"unreliable_ordered\", 2)", "{ \"rpc_mode\": 1, \"call_local\": true, \"transfer_mode\": 1, \"channel\": 2 }", {}},
	    {"(\"reliable\", \"authority\")", "{ \"rpc_mode\": 2, \"transfer_mode\": 2 }", {}},
	    {"(\"call_local\", \"call_remote\")", "{ \"rpc_mode\": 2, \"call_local\": false }", {"Invalid RPC config. The locality (\"call_local\"/\"call_remote\") must be specified no more than once."}},
	    {"(\"any_peer\", \"authority\", \"reliable\")", "{ \"rpc_mode\": 2, \"transfer_mode\": 2 }", {"Invalid RPC config. The permission (\"any_peer\"/\"authority\") must be specified no more than once."}},
	    {"(\"sideways\")", "{ \"rpc_mode\": 2 }", {"Invalid RPC argument. Must be one of: \"call_local\"/\"call_remote\" (local calls), \"any_peer\"/\"authority\" (permission), \"reliable\"/\"unreliable\"/\"unreliable_ordered\" (transfer mode)."}},
	};
	for (const auto &c : cases) {
		const std::string source = std::string("@rpc") + c.arguments + "\nfunc f(): pass\n";
		Applied applied(source.c_str());
		const VNScriptParser::FunctionNode *f = static_cast<const VNScriptParser::FunctionNode *>(applied.member("f"));
		EXPECT_EQ(u8(f->rpc_config.stringify()), c.config) << source;
		EXPECT_EQ(applied.errors, c.errors) << source;
	}
	Applied twice("@rpc\n@rpc(\"any_peer\")\nfunc f(): pass\n");
	EXPECT_EQ(twice.errors, std::vector<std::string>{"RPC annotations can only be used once per function."});
	EXPECT_EQ(u8(static_cast<const VNScriptParser::FunctionNode *>(twice.member("f"))->rpc_config.stringify()), "{ \"rpc_mode\": 2 }");
}

TEST(VNScriptAnnotationTest, ExportsGroupsAndMarks) {
	Applied applied(
	    "@export_range(0.0, 10.0) var speed\n"
	    "@export_storage var stored\n"
	    "@export_custom(1, \"0,10,1\") var custom\n"
	    "@export_category(\"Main\")\n"
	    "@export_group(\"Stats\", \"stat_\")\n"
	    "@export_subgroup(\"Sub\")\n"
	    "@export_tool_button(\"Press\") var button\n"
	    "@export_flags(\"A\", \"B:4\") var flags\n"
	    "@abstract func f()\n"
	    "@export_range(0.0, 1.0) @export_storage var twice = 1\n"
	    "@export_enum(\"\") var empty\n");
	auto info = [&](const char *p_name) { return static_cast<VNScriptParser::VariableNode *>(applied.member(p_name))->export_info; };
	EXPECT_EQ(info("speed").hint, PROPERTY_HINT_RANGE);
	EXPECT_EQ(u8(info("speed").hint_string), "0.0,10.0");
	EXPECT_EQ(info("speed").type, Variant::FLOAT);
	EXPECT_EQ(info("stored").usage, uint32_t(PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_NIL_IS_VARIANT));
	EXPECT_EQ(int(info("custom").hint), 1);
	EXPECT_EQ(u8(info("custom").hint_string), "0,10,1");
	EXPECT_EQ(info("custom").usage, uint32_t(PROPERTY_USAGE_DEFAULT));
	EXPECT_FALSE(static_cast<VNScriptParser::VariableNode *>(applied.member("button"))->exported);
	EXPECT_EQ(u8(info("flags").hint_string), "A,B:4");
	EXPECT_TRUE(static_cast<VNScriptParser::FunctionNode *>(applied.member("f"))->is_abstract);

	std::vector<std::pair<std::string, int>> groups;
	for (const VNScriptParser::ClassNode::Member &member : applied.parser.get_tree()->members) {
		if (member.type == VNScriptParser::ClassNode::Member::GROUP) {
			const PropertyInfo &group = static_cast<VNScriptParser::AnnotationNode *>(member.node)->export_info;
			groups.push_back({u8(group.name) + "|" + u8(group.hint_string), int(group.usage)});
		}
	}
	EXPECT_EQ(groups, (std::vector<std::pair<std::string, int>>{{"Main|", 128}, {"Stats|stat_", 64}, {"Sub|", 256}}));
	EXPECT_EQ(applied.errors, (std::vector<std::string>{
	                              "Annotation \"@export_storage\" cannot be used with another \"@export\" annotation.",
	                              "Argument 1 of annotation \"@export_enum\" is empty."}));
}
