// The analyzer across script files: bases named by path, members found in
// another script's classes, cycles between files, and the parser
// references' steps.

#include "modules/vnscript/vnscript_cache.h"
#include "tests/modules/vnscript/vnscript_analyzer_test_helpers.h"
#include "tests/modules/vnscript/vnscript_test_helpers.h"

#include <sys/stat.h>

using namespace vnscript_analyzer_test;

namespace {

class VNScriptAnalyzerScriptsTest : public AnalyzerTest {
protected:
	std::string directory;

	void SetUp() override {
		AnalyzerTest::SetUp();
		directory = vnscript_test::scratch_path("analyzer_dir");
		mkdir(directory.c_str(), 0700);
	}
	void TearDown() override {
		std::system(("rm -rf '" + directory + "'").c_str());
		AnalyzerTest::TearDown();
	}
	String write(const char *p_name, const char *p_source) {
		const std::string path = directory + "/" + p_name;
		vnscript_test::write_file(path, std::string(p_source));
		return String::utf8(path.c_str());
	}
	Ref<VNScriptParserRef> raise(const String &p_path, VNScriptParserRef::Status p_status, Error &r_error) {
		Ref<VNScriptParserRef> ref = VNScriptCache::get_parser(p_path, VNScriptParserRef::EMPTY, r_error);
		if (ref.is_valid()) {
			r_error = ref->raise_status(p_status);
		}
		return ref;
	}
	static std::vector<std::string> errors_of(VNScriptParser *p_parser) {
		std::vector<std::string> result;
		for (const P::ParserError &error : p_parser->get_errors()) {
			result.push_back(u8(error.message));
		}
		return result;
	}
};

TEST_F(VNScriptAnalyzerScriptsTest, MembersOfABaseScriptAreFoundThroughItsParser) {
	write("base.vn", "var base_hp := 5\nconst BASE_C = 7\nfunc base_f() -> int:\n\treturn 1\n");
	const String derived = write("derived.vn", "extends \"base.vn\"\nfunc f():\n\treturn base_hp + BASE_C + base_f()\n");
	Error err = ERR_BUG;
	Ref<VNScriptParserRef> ref = raise(derived, VNScriptParserRef::FULLY_RESOLVED, err);
	ASSERT_TRUE(ref.is_valid());
	EXPECT_EQ(err, OK) << (errors_of(ref->get_parser()).empty() ? "" : errors_of(ref->get_parser())[0]);
	VNScriptParserClassNode *head = ref->get_parser()->get_tree();
	// The relative path is made absolute from the script's folder.
	EXPECT_EQ(head->extends_path, String::utf8((directory + "/base.vn").c_str()));
	ASSERT_EQ(head->base_type.kind, DataType::CLASS);
	EXPECT_EQ(head->base_type.class_type->base_type.native_type, StringName("RefCounted"));
	EXPECT_EQ(head->get_datatype().native_type, StringName("RefCounted"));

	std::vector<std::string> found;
	for (const P::Node *node = ref->get_parser()->list; node != nullptr; node = node->next) {
		if (node->type == P::Node::IDENTIFIER && static_cast<const P::IdentifierNode *>(node)->reduced) {
			found.push_back(describe(static_cast<const P::IdentifierNode *>(node)));
		}
	}
	std::sort(found.begin(), found.end());
	EXPECT_EQ(found, (std::vector<std::string>{"BASE_C@3 member_constant int = 7", "base_hp@3 member_variable int"}));
	const P::FunctionNode *f = static_cast<const P::FunctionNode *>(head->get_member(StringName("f")).node);
	EXPECT_EQ(u8(f->get_datatype().to_string()), "int");
}

TEST_F(VNScriptAnalyzerScriptsTest, CyclesBetweenFilesAreReported) {
	const String first = write("first.vn", "extends \"second.vn\"\n");
	write("second.vn", "extends \"first.vn\"\n");
	Error err = ERR_BUG;
	Ref<VNScriptParserRef> ref = raise(first, VNScriptParserRef::INHERITANCE_RESOLVED, err);
	ASSERT_TRUE(ref.is_valid());
	EXPECT_NE(err, OK);
	const std::vector<std::string> reported = errors_of(ref->get_parser());
	ASSERT_FALSE(reported.empty());
	// The second file commits with the first as its base (the first is
	// still being resolved); the first then meets itself in its chain.
	EXPECT_EQ(reported, (std::vector<std::string>{"Cyclic inheritance."}));
}

TEST_F(VNScriptAnalyzerScriptsTest, MissingBaseFileIsReported) {
	const String lone = write("lone.vn", "extends \"nowhere.vn\"\n");
	Error err = ERR_BUG;
	Ref<VNScriptParserRef> ref = raise(lone, VNScriptParserRef::INHERITANCE_RESOLVED, err);
	ASSERT_TRUE(ref.is_valid());
	EXPECT_NE(err, OK);
	const std::vector<std::string> reported = errors_of(ref->get_parser());
	ASSERT_EQ(reported.size(), 1u);
	EXPECT_EQ(reported[0], "Could not resolve super class path \"" + directory + "/nowhere.vn\".");
}

TEST_F(VNScriptAnalyzerScriptsTest, AnalyzeStopsAtInheritanceAndChecksDependencies) {
	// An inheritance failure: no interface or body work follows.
	EXPECT_EQ(analyze("extends Missing\nfunc f():\n\treturn nope\n"), ERR_PARSE_ERROR);
	EXPECT_EQ(errors(), (std::vector<std::string>{"Could not find base class \"Missing\"."}));

	// A dependency whose table entry holds no reference fails a clean script.
	VNScriptParser other;
	ASSERT_EQ(other.parse("var a = 1\n", "res://other.vn", false), OK);
	other.depended_parsers[String("res://gone.vn")] = Ref<VNScriptParserRef>();
	VNScriptAnalyzer other_analyzer(&other);
	EXPECT_EQ(other_analyzer.analyze(), ERR_PARSE_ERROR);
	EXPECT_TRUE(other.get_errors().is_empty());
	other.clear();
}

TEST_F(VNScriptAnalyzerScriptsTest, ScopeListsTheClassThenItsBasesThenItsOuterClasses) {
	const char *source = R"(class Base:
	const B = 1
class Other extends Base:
	pass
class Inner extends Other:
	func f():
		return B
)";
	ASSERT_EQ(analyze(source), OK) << first_error();
	VNScriptParserClassNode *inner = static_cast<VNScriptParserClassNode *>(parser.get_tree()->get_member(StringName("Inner")).node);
	List<VNScriptParserClassNode *> scope;
	analyzer->get_class_node_current_scope_classes(inner, &scope, nullptr);
	std::vector<std::string> names;
	for (const VNScriptParserClassNode *class_node : scope) {
		names.push_back(class_node->identifier != nullptr ? u8(String(class_node->identifier->name)) : "<main>");
	}
	EXPECT_EQ(names, (std::vector<std::string>{"Inner", "Other", "Base", "<main>"}));
	// A constant of a base is found through the base chain.
	const std::vector<std::string> bound = identifiers();
	EXPECT_EQ(bound, (std::vector<std::string>{"B@7 member_constant int = 1"}));
}

TEST_F(VNScriptAnalyzerScriptsTest, AnnotationArgumentsAreConvertedToTheDeclaredTypes) {
	const char *source = R"(@export_range(1, 10.5) var speed: float = 1.0
@export_range(0, 10, get_step()) var other: int = 1
func get_step():
	return 1
)";
	EXPECT_EQ(analyze(source), ERR_PARSE_ERROR);
	EXPECT_EQ(errors(), (std::vector<std::string>{"Argument 3 of annotation \"@export_range\" isn't a constant expression."}));
	const P::VariableNode *speed = static_cast<const P::VariableNode *>(member("speed"));
	ASSERT_EQ(speed->annotations.size(), 1);
	const P::AnnotationNode *range = speed->annotations.front()->get();
	ASSERT_EQ(range->resolved_arguments.size(), 2);
	EXPECT_EQ(range->resolved_arguments[0].get_type(), Variant::FLOAT);
	EXPECT_EQ(range->resolved_arguments[1], Variant(10.5));
	const P::AnnotationNode *other = static_cast<const P::VariableNode *>(member("other"))->annotations.front()->get();
	// The arguments before the failing one stay.
	EXPECT_EQ(other->resolved_arguments.size(), 2);
	EXPECT_TRUE(other->is_resolved);
}

TEST_F(VNScriptAnalyzerScriptsTest, InnerClassesAreReachedByNameAndTheirStaticMembersByAttribute) {
	const String path = write("main.vn", R"(class A:
	static var s := 1
	var inst := 2
	static func make() -> A:
		return A.new()
func f():
	return A.s
func g():
	return A.make()
func h():
	return A.inst
)");
	Error err = ERR_BUG;
	Ref<VNScriptParserRef> ref = raise(path, VNScriptParserRef::FULLY_RESOLVED, err);
	ASSERT_TRUE(ref.is_valid());
	EXPECT_NE(err, OK);
	// An instance variable read from the class name is not found.
	EXPECT_EQ(errors_of(ref->get_parser()), (std::vector<std::string>{"Cannot find member \"inst\" in base \"A\"."}));
	VNScriptParserClassNode *head = ref->get_parser()->get_tree();
	auto type_of = [&](const char *p_name) {
		return u8(head->get_member(StringName(p_name)).node->get_datatype().to_string());
	};
	EXPECT_EQ(type_of("f"), "int");
	EXPECT_EQ(type_of("g"), "A");
	std::vector<std::string> attributes;
	for (const P::Node *node = ref->get_parser()->list; node != nullptr; node = node->next) {
		if (node->type == P::Node::SUBSCRIPT) {
			const P::SubscriptNode *subscript = static_cast<const P::SubscriptNode *>(node);
			if (subscript->is_attribute && subscript->attribute != nullptr && subscript->attribute->name == StringName("s")) {
				attributes.push_back(describe(subscript->attribute));
			}
			if (subscript->base != nullptr && subscript->base->type == P::Node::IDENTIFIER) {
				const P::IdentifierNode *base = static_cast<const P::IdentifierNode *>(subscript->base);
				EXPECT_EQ(base->source, P::IdentifierNode::MEMBER_CLASS);
				EXPECT_TRUE(base->is_constant);
			}
		}
	}
	EXPECT_EQ(attributes, (std::vector<std::string>{"s@7 static_variable int"}));
	// Naming its own classes does not make the script depend on itself (the
	// parser would keep its own reference alive).
	EXPECT_FALSE(ref->get_parser()->depended_parsers.has(path));
}

TEST_F(VNScriptAnalyzerScriptsTest, PreloadPathsAreRelativeToTheScript) {
	write("data.unknownext", "bytes");
	const String path = write("preloading.vn", "const A = preload(\"data.unknownext\")\nconst B = preload(\"sub/../none.png\")\n");
	Error err = ERR_BUG;
	Ref<VNScriptParserRef> ref = raise(path, VNScriptParserRef::FULLY_RESOLVED, err);
	ASSERT_TRUE(ref.is_valid());
	EXPECT_NE(err, OK);
	EXPECT_EQ(errors_of(ref->get_parser()), (std::vector<std::string>{
	                                            "Preload file \"" + directory + "/data.unknownext\" has no resource loaders (unrecognized file extension).",
	                                            "Preload file \"" + directory + "/none.png\" does not exist.",
	                                        }));
	// A failed preload is still a constant: a null object, typed Variant.
	const P::ConstantNode *a = static_cast<const P::ConstantNode *>(ref->get_parser()->get_tree()->get_member(StringName("A")).node);
	EXPECT_TRUE(a->initializer->is_constant);
	EXPECT_EQ(a->initializer->get_datatype().kind, DataType::VARIANT);
}

TEST_F(VNScriptAnalyzerScriptsTest, UnknownAnnotationsAreAnEngineErrorAndStayUnresolved) {
	analyzer = new VNScriptAnalyzer(&parser);
	P::AnnotationNode annotation;
	annotation.name = StringName("@nope");
	ErrorCapture capture;
	analyzer->resolve_annotation(&annotation);
	analyzer->resolve_annotation(&annotation);
	ASSERT_EQ(capture.reports.size(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Annotation \"@nope\" not found to validate.");
	EXPECT_FALSE(annotation.is_resolved);
	EXPECT_TRUE(parser.get_errors().is_empty());
}

} // namespace
