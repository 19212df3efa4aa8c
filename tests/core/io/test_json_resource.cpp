#include "core/io/json.h"

#include "core/object/class_db.h"
#include "core/variant/dictionary.h"
#include "tests/core/io/test_file_access_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

std::string json_text_of(const Variant &p_value) {
	return u8(JSON::stringify(p_value, "", false));
}

} // namespace

TEST(JSONResourceTest, ParseReplacesDataOnlyOnSuccessAndAlwaysTheError) {
	Ref<JSON> json = Ref<JSON>::instantiate();
	ASSERT_EQ(json->parse("[1, 2]"), OK);
	EXPECT_EQ(json_text_of(json->get_data()), "[1.0,2.0]");

	// A failure keeps the previous data and records where it went wrong.
	EXPECT_NE(json->parse("\n\n{\"a\" 1}"), OK);
	EXPECT_EQ(json_text_of(json->get_data()), "[1.0,2.0]");
	EXPECT_EQ(json->get_error_line(), 2);
	EXPECT_FALSE(json->get_error_message().is_empty());

	// Success clears the error again.
	ASSERT_EQ(json->parse("{\"k\": true}"), OK);
	EXPECT_EQ(json->get_error_line(), 0);
	EXPECT_TRUE(json->get_error_message().is_empty());
	EXPECT_TRUE(bool(Dictionary(json->get_data())["k"]));
}

TEST(JSONResourceTest, KeptTextAlwaysDescribesTheCurrentData) {
	struct Step {
		const char *text; // nullptr: set_data(7) instead of a parse
		bool keep;
		const char *kept_after;
	};
	// Each row runs after a keeping parse of "[1]".
	const Step cases[] = {
		{ "[2]", true, "[2]" },
		// Data from another text: the old text no longer matches it.
		{ "[2]", false, "" },
		// A failed text is never kept, nor is the text before it.
		{ "[2", true, "" },
		{ "[2", false, "" },
		{ nullptr, false, "" },
	};
	for (const Step &c : cases) {
		Ref<JSON> json = Ref<JSON>::instantiate();
		ASSERT_EQ(json->parse("[1]", true), OK);
		EXPECT_EQ(json->get_parsed_text(), "[1]");
		if (c.text) {
			json->parse(c.text, c.keep);
		} else {
			json->set_data(7);
			EXPECT_EQ(json->get_data(), Variant(7));
		}
		EXPECT_EQ(json->get_parsed_text(), String(c.kept_after)) << (c.text ? c.text : "set_data") << " keep=" << c.keep;
	}
}

TEST(JSONResourceTest, ParseStringReportsOnlyRealFailures) {
	{
		ErrorCapture capture;
		EXPECT_EQ(JSON::parse_string("null"), Variant());
		EXPECT_EQ(capture.count(), 0u);
		EXPECT_EQ(json_text_of(JSON::parse_string("{\"a\": [1]}")), "{\"a\":[1.0]}");
		EXPECT_EQ(capture.count(), 0u);
	}
	ErrorCapture capture;
	EXPECT_EQ(JSON::parse_string("\n[1,,]"), Variant());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "parse_string");
	EXPECT_EQ(capture.reports[0].message.rfind("Parse JSON failed. Error at line 1: ", 0), 0u) << capture.reports[0].message;
}

TEST(JSONResourceTest, ClassIsRegisteredWithItsScriptMethods) {
	ASSERT_TRUE(ClassDB::class_exists("JSON"));
	EXPECT_TRUE(ClassDB::is_parent_class("JSON", "Resource"));
	for (const char *name : { "stringify", "parse_string", "parse", "get_data", "set_data", "get_parsed_text", "get_error_line", "get_error_message", "from_native", "to_native" }) {
		EXPECT_TRUE(ClassDB::has_method("JSON", name)) << name;
	}
	// The keep flag defaults to false through the generic call.
	Ref<JSON> json = Ref<JSON>::instantiate();
	const Variant text = "[3]";
	const Variant *args[1] = { &text };
	Callable::CallError ce;
	EXPECT_EQ(int(json->callp("parse", args, 1, ce)), int(OK));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(json_text_of(json->get("data")), "[3.0]");
	EXPECT_TRUE(json->get_parsed_text().is_empty());
	json->set("data", "x");
	EXPECT_EQ(json->get_data(), Variant("x"));
}

TEST(JSONResourceTest, LoaderKnowsJSONPathsInAnyCase) {
	ResourceFormatLoaderJSON loader;
	const struct {
		const char *path;
		const char *type;
	} cases[] = {
		{ "res://a.json", "JSON" },
		{ "res://a.JSON", "JSON" },
		{ "res://d.x/a.Json", "JSON" },
		{ "res://a.txt", "" },
		{ "res://json", "" },
		{ "res://a.json.bak", "" },
	};
	for (const auto &c : cases) {
		EXPECT_EQ(loader.get_resource_type(c.path), String(c.type)) << c.path;
	}
	EXPECT_TRUE(loader.handles_type("JSON"));
	EXPECT_FALSE(loader.handles_type("Resource"));
	EXPECT_FALSE(loader.handles_type("json"));
	List<String> extensions;
	loader.get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "json");
	EXPECT_EQ(loader.get_resource_uid("res://a.json"), -1);
}

class JSONLoaderTest : public FileSystemTest {
protected:
	String write_file(const std::string &p_name, const std::string &p_text) {
		const std::string path = root + "/" + p_name;
		std::ofstream out(path, std::ios::binary);
		out << p_text;
		return String::utf8(path.c_str());
	}
};

TEST_F(JSONLoaderTest, LoadGivesTheDataOrReportsWhy) {
	ResourceFormatLoaderJSON loader;
	const struct {
		const char *name;
		const char *text; // nullptr: no file
		Error error;
		const char *report; // expected report, nullptr for none
	} cases[] = {
		{ "missing.json", nullptr, ERR_FILE_NOT_FOUND, nullptr },
		{ "empty.json", "", ERR_PARSE_ERROR, "on line 0: Unknown error getting token" },
		{ "bad.json", "{\n\"a\": }", ERR_PARSE_ERROR, "on line 1: " },
		{ "good.json", "\xEF\xBB\xBF{\"z\": 3, \"a\": [true]}", OK, nullptr },
	};
	for (const auto &c : cases) {
		const String path = c.text ? write_file(c.name, c.text) : String::utf8((root + "/" + c.name).c_str());
		Error err = ERR_BUG;
		ErrorCapture capture;
		Ref<Resource> res = loader.load(path, path, &err);
		EXPECT_EQ(err, c.error) << c.name;
		EXPECT_EQ(res.is_valid(), c.error == OK) << c.name;
		if (c.report) {
			ASSERT_EQ(capture.count(), 1u) << c.name;
			const std::string expected = "Error parsing JSON file at '" + u8(path) + "', " + c.report;
			EXPECT_EQ(capture.reports[0].error.rfind(expected, 0), 0u) << capture.reports[0].error;
		} else {
			EXPECT_EQ(capture.count(), 0u) << c.name;
		}
	}

	// Numbers come back as floats and keys keep their file order.
	Ref<Resource> res = loader.load(write_file("order.json", "{\"z\": 3, \"a\": [true]}"));
	Ref<JSON> json = Object::cast_to<JSON>(res.ptr());
	ASSERT_TRUE(json.is_valid());
	const Dictionary d = json->get_data();
	EXPECT_EQ(d["z"].get_type(), Variant::FLOAT);
	EXPECT_EQ(String(d.keys()[0]), "z");
	EXPECT_TRUE(json->get_parsed_text().is_empty());
	EXPECT_EQ(JSON::stringify(json->get_data(), "", false), "{\"z\":3.0,\"a\":[true]}");
}

TEST_F(JSONLoaderTest, SaverWritesKeptTextOrTheDataAndReportsWhatItCannotSave) {
	ResourceFormatSaverJSON saver;
	ResourceFormatLoaderJSON loader;

	// Loaded data goes back through the writer: tab indent, file order, floats.
	Ref<JSON> loaded = Object::cast_to<JSON>(loader.load(write_file("in.json", "{\"z\": 3, \"a\": [true]}")).ptr());
	ASSERT_TRUE(loaded.is_valid());
	ASSERT_EQ(saver.save(Ref<Resource>(loaded.ptr()), path("out.json")), OK);
	std::ifstream out_file(root + "/out.json", std::ios::binary);
	const std::string written((std::istreambuf_iterator<char>(out_file)), std::istreambuf_iterator<char>());
	EXPECT_EQ(written, "{\n\t\"z\": 3.0,\n\t\"a\": [\n\t\ttrue\n\t]\n}");

	// Kept text is written as it was parsed.
	Ref<JSON> kept = Ref<JSON>::instantiate();
	ASSERT_EQ(kept->parse("[1,   2]", true), OK);
	const Ref<Resource> kept_res(kept.ptr());
	ASSERT_EQ(saver.save(kept_res, path("kept.json")), OK);
	std::ifstream kept_file(root + "/kept.json", std::ios::binary);
	EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept_file)), std::istreambuf_iterator<char>()), "[1,   2]");

	// Only JSON resources are recognised and listed with "json".
	Ref<Resource> other = Ref<Resource>::instantiate();
	EXPECT_TRUE(saver.recognize(kept_res));
	EXPECT_FALSE(saver.recognize(other));
	List<String> extensions;
	saver.get_recognized_extensions(other, &extensions);
	EXPECT_TRUE(extensions.is_empty());
	saver.get_recognized_extensions(kept_res, &extensions);
	ASSERT_EQ(extensions.size(), 1);
	EXPECT_EQ(extensions.front()->get(), "json");

	ErrorCapture capture;
	EXPECT_EQ(saver.save(other, path("other.json")), ERR_INVALID_PARAMETER);
	const String unopenable = path("no/such/folder/x.json");
	EXPECT_NE(saver.save(kept_res, unopenable), OK);
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"json.is_null()\" is true. Returning: ERR_INVALID_PARAMETER");
	EXPECT_EQ(capture.reports[1].message, "Cannot save json '" + u8(unopenable) + "'.");
}
