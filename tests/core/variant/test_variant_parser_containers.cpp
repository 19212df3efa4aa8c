#include "core/variant/variant_parser.h"

#include "core/io/resource.h"
#include "core/variant/variant_parser_objects.h"
#include "tests/core/object/test_objects.h"
#include "tests/core/variant/variant_parser_test_utils.h"

#include <gtest/gtest.h>

namespace test_variant_parser_containers {

using namespace variant_parser_test;
typedef VariantParser VP;

struct FailCase {
	const char *text;
	const char *message;
	Error code = ERR_PARSE_ERROR;
};

void expect_fails(const FailCase &p_case, const VP::ResourceResolver *p_resolver = nullptr) {
	const ReadResult result = read_text(p_case.text, p_resolver);
	EXPECT_EQ(result.error, p_case.code) << p_case.text;
	EXPECT_EQ(result.error_text, p_case.message) << p_case.text;
	EXPECT_EQ(result.value.get_type(), Variant::NIL) << p_case.text;
}

// The array a text holds, read from either kind of stream; empty when the
// read fails.
Array read_array(const std::string &p_text, bool p_from_file) {
	TestStream stream(p_text, p_from_file);
	Variant value;
	String error_text;
	int line = 1;
	EXPECT_EQ(VP::read_stream_value(stream.get(), value, error_text, line), OK) << utf8(error_text);
	EXPECT_EQ(value.get_type(), Variant::ARRAY);
	return value.get_type() == Variant::ARRAY ? Array(value) : Array();
}

Variant read_ok(const String &p_text, const VP::ResourceResolver *p_resolver = nullptr) {
	const ReadResult result = read_text(p_text, p_resolver);
	EXPECT_EQ(result.error, OK) << utf8(p_text) << ": " << utf8(result.error_text);
	return result.value;
}

Object *as_object(const Variant &p_value) {
	return p_value;
}

std::string repeat(const char *p_piece, int p_count) {
	std::string text;
	for (int i = 0; i < p_count; i++) {
		text += p_piece;
	}
	return text;
}

// --- Arrays and dictionaries -------------------------------------------------

TEST(VariantParserContainersTest, LiteralsAcceptEmptyFormsAndTrailingCommas) {
	EXPECT_EQ(Dictionary(read_ok("{}")).size(), 0);
	EXPECT_EQ(Array(read_ok("[]")).size(), 0);
	EXPECT_EQ(Array(read_ok("[1, \"a\",]")), Array({1, "a"}));
	const Dictionary dictionary = read_ok("{\"a\": 1, 2: [3],}");
	EXPECT_EQ(dictionary.size(), 2);
	EXPECT_EQ(int(dictionary["a"]), 1);
	EXPECT_EQ(Array(dictionary[2]), Array({3}));
	// Literals are untyped.
	EXPECT_FALSE(dictionary.is_typed());
	EXPECT_FALSE(Array(read_ok("[1]")).is_typed());
}

TEST(VariantParserContainersTest, AnyValueMayBeAKeyAndRepeatsKeepTheirPlace) {
	const Dictionary dictionary = read_ok("{[1]: \"array\", {}: \"dict\", 1.5: \"float\", \"b\": 1, \"a\": 2, \"b\": 3}");
	const Array keys = dictionary.keys();
	ASSERT_EQ(keys.size(), 5);
	EXPECT_EQ(keys[0], Variant(Array({1})));
	EXPECT_EQ(keys[1].get_type(), Variant::DICTIONARY);
	EXPECT_EQ(String(keys[3]), "b");
	EXPECT_EQ(String(keys[4]), "a");
	EXPECT_EQ(int(dictionary["b"]), 3);
}

TEST(VariantParserContainersTest, RepeatedTextsShareABufferAndNeverMixUp) {
	// Many more distinct texts than a stream remembers, each seen twice,
	// with neighbours that differ in length, escapes, non-ASCII bytes or
	// kind (string, name, word).
	std::string text = "[";
	std::vector<String> expected;
	for (int pass = 0; pass < 2; pass++) {
		for (int i = 0; i < 300; i++) {
			const std::string n = std::to_string(i);
			const std::string long_text = std::string(40, 'x') + n;
			text += "\"k" + n + "\", \"k" + n + "\\n\", \"\xC3\xA9" + n + "\", &\"k" + n + "\", \"" + long_text + "\", ";
			for (const String &s : {String("k" + String(n.c_str())), String("k" + String(n.c_str()) + "\n"), String(U"\u00e9") + n.c_str(), String("k" + String(n.c_str())), String(long_text.c_str())}) {
				expected.push_back(s);
			}
		}
	}
	text += "]";
	for (bool from_file : {false, true}) {
		const Array array = read_array(text, from_file);
		ASSERT_EQ(array.size(), int64_t(expected.size()));
		for (int64_t i = 0; i < array.size(); i++) {
			EXPECT_EQ(array[i].get_type(), i % 5 == 3 ? Variant::STRING_NAME : Variant::STRING) << i;
			EXPECT_EQ(String(array[i]), expected[size_t(i)]) << i;
		}
		// A text read again right after shares the first one's buffer.
		const Array pair = read_array("[\"same\", \"same\"]", from_file);
		ASSERT_EQ(pair.size(), 2);
		const String first = pair[0];
		const String second = pair[1];
		EXPECT_EQ(first, "same");
		EXPECT_EQ(first.ptr(), second.ptr());
	}
}

TEST(VariantParserContainersTest, LongTextsKeepSharingRepeatsPastManyDistinctTexts) {
	// Enough distinct words that a stream moves its table of recent texts
	// to a larger one, then pairs of new texts: the second of each pair
	// shares the first one's buffer whichever table is in use.
	const int distinct = VP::Stream::RECENT_TEXT_MISSES_TO_GROW + 100;
	const int pairs = 300;
	std::string text = "[";
	for (int i = 0; i < distinct; i++) {
		text += "\"d" + std::to_string(i) + "\", ";
	}
	for (int i = 0; i < pairs; i++) {
		const std::string pair_text = "\"p" + std::to_string(i) + "\"";
		text += pair_text + ", " + pair_text + ", ";
	}
	text += "]";
	for (bool from_file : {false, true}) {
		const Array array = read_array(text, from_file);
		ASSERT_EQ(array.size(), distinct + 2 * pairs);
		for (int i = 0; i < distinct; i++) {
			EXPECT_EQ(String(array[i]), "d" + String::num_int64(i)) << i;
		}
		for (int i = 0; i < pairs; i++) {
			const String first = array[distinct + 2 * i];
			const String second = array[distinct + 2 * i + 1];
			EXPECT_EQ(first, "p" + String::num_int64(i)) << i;
			EXPECT_EQ(second, first) << i;
			EXPECT_EQ(second.ptr(), first.ptr()) << i;
		}
	}
}

TEST(VariantParserContainersTest, MalformedLiteralsFail) {
	const FailCase cases[] = {
	    {"[1 2]", "Expected ','"},
	    {"{1: 2 3: 4}", "Expected '}' or ','"},
	    {"{1 2}", "Expected ':'"},
	    {"[,]", "Expected value, got '',''"},
	    {"{,}", "Expected value, got '',''"},
	    {"[", "Expected value, got 'EOF'"},
	    {"{", "Expected value, got 'EOF'"},
	    {"[1", "Unexpected EOF while parsing array", ERR_FILE_CORRUPT},
	    {"{\"a\": 1", "Unexpected EOF while parsing dictionary", ERR_FILE_CORRUPT},
	    {"{\"a\": 1,", "Expected value, got 'EOF'"},
	    {"[\"a\"", "Expected ','"},
	    {"{\"a\": \"b\"", "Expected '}' or ','"},
	    {"[1, $]", "Unexpected character"},
	    {"{\"a\" $}", "Unexpected character"},
	};
	for (const FailCase &c : cases) {
		expect_fails(c);
	}
}

TEST(VariantParserContainersTest, NestingIsBoundedInsteadOfExhaustingTheStack) {
	const int limit = VP::MAX_NESTING_DEPTH;
	// The deepest accepted nesting reads back whole.
	Variant value = read_ok(String((repeat("[", limit) + repeat("]", limit)).c_str()));
	for (int i = 1; i < limit; i++) {
		ASSERT_EQ(value.get_type(), Variant::ARRAY) << i;
		value = Array(value)[0];
	}
	EXPECT_EQ(Array(value).size(), 0);

	const FailCase too_deep[] = {
	    {"", "Maximum nesting depth exceeded"},
	};
	const std::string texts[] = {
	    repeat("[", limit + 1) + repeat("]", limit + 1),
	    repeat("{1: ", limit + 1),
	    repeat("Array[int]([", limit + 1),
	    repeat("Dictionary[int, int]({1: ", limit + 1),
	    repeat("[{\"k\": ", limit),
	    repeat("[", 100000),
	};
	for (const std::string &text : texts) {
		expect_fails({text.c_str(), too_deep[0].message});
	}
}

// --- Typed containers --------------------------------------------------------

TEST(VariantParserContainersTest, TypedArraysTakeBuiltinClassOrNoType) {
	TestNode::initialize_class(); // registers the class name
	struct Case {
		const char *text;
		Variant::Type type;
		const char *class_name;
	};
	const Case cases[] = {
	    {"Array[int]([1, 2])", Variant::INT, ""},
	    {"Array[PackedVector4Array]([])", Variant::PACKED_VECTOR4_ARRAY, ""},
	    {"Array[Variant]([1, \"a\"])", Variant::NIL, ""},
	    {"Array[Nil]([])", Variant::NIL, ""},
	    {"Array[NoSuchName]([])", Variant::NIL, ""},
	    {"Array[TestNode]([])", Variant::OBJECT, "TestNode"},
	    {"Array[Resource]([])", Variant::OBJECT, "Resource"},
	};
	for (const Case &c : cases) {
		const ReadResult result = read_text(c.text);
		ASSERT_EQ(result.error, OK) << c.text << ": " << utf8(result.error_text);
		EXPECT_TRUE(result.error_text.is_empty()) << c.text;
		const Array array = result.value;
		EXPECT_EQ(array.get_typed_builtin(), uint32_t(c.type)) << c.text;
		EXPECT_EQ(String(array.get_typed_class_name()), c.class_name) << c.text;
	}
	EXPECT_EQ(Array(read_ok("Array[int]([1, 2])")), Array({1, 2}));
	// Elements convert where a strict conversion exists.
	const Array floats = read_ok("Array[float]([1])");
	EXPECT_EQ(floats[0].get_type(), Variant::FLOAT);
}

TEST(VariantParserContainersTest, TypedDictionariesTypeEachSide) {
	struct Case {
		const char *text;
		Variant::Type key_type;
		Variant::Type value_type;
		const char *key_class;
	};
	const Case cases[] = {
	    {"Dictionary[String, int]({\"a\": 1})", Variant::STRING, Variant::INT, ""},
	    {"Dictionary[Variant, int]({})", Variant::NIL, Variant::INT, ""},
	    {"Dictionary[Variant, Variant]({})", Variant::NIL, Variant::NIL, ""},
	    {"Dictionary[Resource, Resource]({})", Variant::OBJECT, Variant::OBJECT, "Resource"},
	};
	for (const Case &c : cases) {
		const Dictionary dictionary = read_ok(c.text);
		EXPECT_EQ(dictionary.get_typed_key_builtin(), uint32_t(c.key_type)) << c.text;
		EXPECT_EQ(dictionary.get_typed_value_builtin(), uint32_t(c.value_type)) << c.text;
		EXPECT_EQ(String(dictionary.get_typed_key_class_name()), c.key_class) << c.text;
	}
	EXPECT_EQ(int(Dictionary(read_ok("Dictionary[String, int]({\"a\": 1})"))["a"]), 1);
}

TEST(VariantParserContainersTest, MalformedTypedFormsFail) {
	const FailCase cases[] = {
	    {"Array(", "Expected '['"},
	    {"Array[1]", "Expected type identifier"},
	    {"Array[int)", "Expected ']'"},
	    {"Array[int][", "Expected '('"},
	    {"Array[int](1", "Expected '['"},
	    {"Array[int]([1]", "Expected ')'"},
	    {"Array[int]([1 2])", "Expected ','"},
	    {"Array[SubResource]([])", "Expected '('"},
	    {"Dictionary(", "Expected '['"},
	    {"Dictionary[1", "Expected type identifier for key"},
	    {"Dictionary[int]", "Expected ',' after key type"},
	    {"Dictionary[int, 1", "Expected type identifier for value"},
	    {"Dictionary[int, int)", "Expected ']'"},
	    {"Dictionary[int, int]{", "Expected '('"},
	    {"Dictionary[int, int]([])", "Expected '{'"},
	    {"Dictionary[int, int]({}", "Expected ')'"},
	};
	for (const FailCase &c : cases) {
		expect_fails(c);
	}
}

TEST(VariantParserContainersTest, ElementsTheTypeRefusesFailTheRead) {
	ErrorCapture capture;
	expect_fails({"Array[int]([\"a\"])", "Elements don't match the typed array's element type", ERR_INVALID_DATA});
	expect_fails({"Dictionary[String, int]({\"a\": \"b\"})", "Entries don't match the typed dictionary's key and value types", ERR_INVALID_DATA});
	// The containers reported why.
	EXPECT_EQ(capture.count(), 2u);
}

// --- Objects -------------------------------------------------------------

Object *test_instantiate(const StringName &p_class) {
	if (p_class == StringName("TestNode")) {
		return memnew(TestNode);
	}
	if (p_class == StringName("TestResource")) {
		return memnew(TestResource);
	}
	if (p_class == StringName("TestScript")) {
		return memnew(TestScript);
	}
	return variant_text_objects::engine_object_model.instantiate(p_class);
}

// Lets the Object() form create the test classes.
class ObjectFormTest : public testing::Test {
protected:
	void SetUp() override { variant_text_objects::object_model.instantiate = test_instantiate; }
	void TearDown() override { variant_text_objects::object_model = variant_text_objects::engine_object_model; }
};

TEST_F(ObjectFormTest, CreatesTheObjectAndSetsItsProperties) {
	for (const char *text : {"Object(TestNode,)", "Object(TestNode,\"script\":null)", "Object(TestNode,\"script\":null,)"}) {
		const Variant value = read_ok(text);
		ASSERT_EQ(value.get_type(), Variant::OBJECT) << text;
		Object *object = value;
		ASSERT_NE(object, nullptr);
		EXPECT_EQ(String(object->get_class_name()), "TestNode");
		memdelete(object);
	}

	// Nested values go through the same reader.
	const Variant value = read_ok("Object(TestNode,\"script\":Object(TestScript,))");
	Object *object = value;
	const Variant script = object->get_script();
	ASSERT_EQ(script.get_type(), Variant::OBJECT);
	EXPECT_EQ(String(static_cast<Object *>(script)->get_class_name()), "TestScript");
	memdelete(object);
}

TEST_F(ObjectFormTest, MalformedFormsFailAndFreeTheObject) {
	const FailCase cases[] = {
	    {"Object 1", "Expected '('"},
	    {"Object(1)", "Expected identifier with type of object"},
	    {"Object(TestNode)", "Expected ',' after object type"},
	    {"Object(TestNode,\"script\":null \"x\":1)", "Expected '}' or ','"},
	    {"Object(TestNode,&\"script\":null)", "Expected property name as string"},
	    {"Object(TestNode,\"script\" null)", "Expected ':'"},
	    {"Object(TestNode,\"script\":5", "Unexpected EOF while parsing Object()", ERR_FILE_CORRUPT},
	    {"Object(TestNode,\"script\":\"s\"", "Expected '}' or ','"},
	    {"Object(TestNode,\"script\":[)", "Expected value, got '')''"},
	    {"Object(TestNode,\"script\":$)", "Unexpected character"},
	};
	for (const FailCase &c : cases) {
		const int destroyed = TestNode::destroyed;
		expect_fails(c);
		const bool created = std::string(c.text).find("TestNode") != std::string::npos;
		EXPECT_EQ(TestNode::destroyed, destroyed + (created ? 1 : 0)) << c.text;
	}
	// A reference-counted object goes with the parser's reference.
	const int destroyed = TestResource::destroyed;
	expect_fails({"Object(TestResource,\"script\":[)", "Expected value, got '')''"});
	EXPECT_EQ(TestResource::destroyed, destroyed + 1);
}

TEST(VariantParserObjectsTest, UnknownClassesCannotBeInstantiated) {
	ErrorCapture capture;
	expect_fails({"Object(NoSuchClass,)", "Can't instantiate Object() of type 'NoSuchClass'"});
	ASSERT_GE(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Cannot get class 'NoSuchClass'.");
}

// --- Resource references ---------------------------------------------------

// Resolver callbacks read the rest of the reference themselves: everything
// up to the closing parenthesis.
Error skip_arguments(VP::Stream *p_stream, int &r_line, String &r_err_str) {
	VP::Token token;
	do {
		VP::get_token(p_stream, token, r_line, r_err_str);
	} while (token.kind != VP::TOKEN_PAREN_CLOSE && token.kind != VP::TOKEN_EOF);
	return OK;
}

struct ResolverLog {
	Error result = OK;
	bool give_resource = true;
	int calls = 0;
	Ref<Resource> resource = Ref<Resource>(memnew(Resource));
};

Error resolve(void *p_user, VP::Stream *p_stream, Ref<Resource> &r_resource, int &r_line, String &r_err_str) {
	ResolverLog *log = static_cast<ResolverLog *>(p_user);
	log->calls++;
	skip_arguments(p_stream, r_line, r_err_str);
	if (log->give_resource) {
		r_resource = log->resource;
	}
	if (log->result != OK) {
		r_err_str = "resolver failed";
	}
	return log->result;
}

VP::ResourceResolver resolver_for(ResolverLog &p_log, bool p_resource, bool p_ext, bool p_sub) {
	VP::ResourceResolver resolver;
	resolver.user_data = &p_log;
	resolver.resolve_resource = p_resource ? resolve : nullptr;
	resolver.resolve_ext_resource = p_ext ? resolve : nullptr;
	resolver.resolve_sub_resource = p_sub ? resolve : nullptr;
	return resolver;
}

TEST(VariantParserResourcesTest, CallbacksResolveTheirWords) {
	ResolverLog log;
	const VP::ResourceResolver resolver = resolver_for(log, true, true, true);
	for (const char *text : {"Resource(\"res://a.tres\")", "ExtResource(\"1_abc\")", "SubResource(\"Sub_1\")"}) {
		const Variant value = read_ok(text, &resolver);
		EXPECT_EQ(as_object(value), static_cast<Object *>(log.resource.ptr())) << text;
	}
	EXPECT_EQ(log.calls, 3);

	// References inside containers resolve the same way.
	const Array array = read_ok("[ExtResource(\"1\"), {\"k\": SubResource(\"2\")}]", &resolver);
	EXPECT_EQ(as_object(array[0]), static_cast<Object *>(log.resource.ptr()));
	EXPECT_EQ(as_object(Dictionary(array[1])["k"]), static_cast<Object *>(log.resource.ptr()));
}

TEST(VariantParserResourcesTest, MissingExternalFilesReadAsNull) {
	ResolverLog log;
	log.give_resource = false;
	const VP::ResourceResolver resolver = resolver_for(log, false, true, true);
	for (Error missing : {ERR_FILE_NOT_FOUND, ERR_FILE_CANT_OPEN, ERR_CANT_OPEN}) {
		log.result = missing;
		const ReadResult result = read_text("ExtResource(\"1\")", &resolver);
		EXPECT_EQ(result.error, OK);
		EXPECT_EQ(result.value.get_type(), Variant::OBJECT);
		EXPECT_EQ(as_object(result.value), nullptr);
	}
	// Any other failure, and any failure of the other words, stands.
	log.result = ERR_INVALID_DATA;
	expect_fails({"ExtResource(\"1\")", "resolver failed", ERR_INVALID_DATA}, &resolver);
	log.result = ERR_FILE_NOT_FOUND;
	expect_fails({"SubResource(\"1\")", "resolver failed", ERR_FILE_NOT_FOUND}, &resolver);
}

TEST(VariantParserResourcesTest, MissingDependenciesAreNilInDictionariesOnly) {
	ResolverLog log;
	log.result = ERR_FILE_MISSING_DEPENDENCIES;
	const VP::ResourceResolver resolver = resolver_for(log, false, false, true);
	const Dictionary dictionary = read_ok("{\"a\": SubResource(\"x\"), \"b\": 1}", &resolver);
	EXPECT_EQ(dictionary.size(), 2);
	EXPECT_EQ(dictionary["a"].get_type(), Variant::NIL);
	EXPECT_EQ(int(dictionary["b"]), 1);
	expect_fails({"[SubResource(\"x\")]", "resolver failed", ERR_FILE_MISSING_DEPENDENCIES}, &resolver);
}

TEST(VariantParserResourcesTest, BuiltInFormChecksItsArgumentsThenLoads) {
	ResolverLog log;
	// No callback for Resource: the built-in form applies to it.
	const VP::ResourceResolver resolver = resolver_for(log, false, true, true);
	const FailCase cases[] = {
	    {"Resource", "Expected '('"},
	    {"Resource(5)", "Expected string as argument for Resource()"},
	    {"Resource(&\"a\")", "Expected string as argument for Resource()"},
	    {"Resource(\"a\", 5)", "Expected string in Resource reference"},
	    {"Resource(\"uid://a\", \"uid://b\")", "Two uid:// paths in one Resource reference"},
	    {"Resource(\"res://a\", \"res://b\")", "Two non-uid paths in one Resource reference"},
	    {"Resource(\"\", \"res://b\")", "Can't load resource at path: res://b with uid: "},
	    {"Resource(\"uid://x\")", "Can't load resource at path:  with uid: uid://x"},
	    {"Resource(\"uid://x\", \"res://a.tres\")", "Can't load resource at path: res://a.tres with uid: uid://x"},
	    {"Resource(\"res://a.tres\", \"uid://x\")", "Can't load resource at path: res://a.tres with uid: uid://x"},
	    // Loading comes before the closing parenthesis is looked for.
	    {"Resource(\"res://a\" \"res://b\")", "Can't load resource at path: res://a with uid: "},
	};
	for (const FailCase &c : cases) {
		expect_fails(c, &resolver);
	}
	EXPECT_EQ(log.calls, 0);
}

TEST(VariantParserResourcesTest, ResourceWordTypesContainersThroughReferences) {
	// A reference to a resource that is no script leaves the array untyped.
	ResolverLog log;
	const VP::ResourceResolver resolver = resolver_for(log, false, true, false);
	const Array array = read_ok("Array[ExtResource(\"1\")]([1])", &resolver);
	EXPECT_FALSE(array.is_typed());
	EXPECT_EQ(array, Array({1}));
	// A failing reference ends the typed form.
	log.result = ERR_INVALID_DATA;
	expect_fails({"Array[ExtResource(\"1\")]([1])", "resolver failed", ERR_INVALID_DATA}, &resolver);
}

} // namespace test_variant_parser_containers
