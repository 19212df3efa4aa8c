#include "core/string/translation_po.h"

#include "core/string/translation.h"
#include "tests/core/io/test_file_access_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string catalogue_bytes(const std::string &p_name) {
	std::ifstream in("data/translation/" + p_name, std::ios::binary);
	std::stringstream bytes;
	bytes << in.rdbuf();
	return bytes.str();
}

} // namespace

class TranslationPOTest : public FileSystemTest {
protected:
	Ref<TranslationLoaderPO> loader = Ref<TranslationLoaderPO>::instantiate();

	void SetUp() override {
		FileSystemTest::SetUp();
		ClassDB::register_class<Translation>();
	}

	Ref<Translation> load_text(const std::string &p_name, const std::string &p_text, Error *r_error = nullptr) {
		write(p_name, p_text);
		Ref<Resource> res = loader->load(path(p_name), String(), r_error);
		return Ref<Translation>(Object::cast_to<Translation>(res.ptr()));
	}
	// The single report a failing load made.
	static std::string failure_message(const ErrorCapture &p_capture) {
		return p_capture.reports.empty() ? std::string() : p_capture.reports.back().message;
	}
};

namespace {

const char *const HEADER = "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n";

} // namespace

TEST_F(TranslationPOTest, CatalogueReadsTheSameFromTextAndCompiledForm) {
	for (const char *name : { "de.po", "de.mo" }) {
		const std::string bytes = catalogue_bytes(name);
		ASSERT_FALSE(bytes.empty()) << name;
		Error err = FAILED;
		Ref<Translation> t = load_text(name, bytes, &err);
		ASSERT_EQ(err, OK) << name;
		ASSERT_TRUE(t.is_valid()) << name;
		EXPECT_EQ(t->get_locale(), "de") << name;
		EXPECT_EQ(t->get_message("Hello"), StringName("Hallo")) << name;
		EXPECT_EQ(t->get_message("Open", "menu"), StringName(String::utf8("\xC3\x96" "ffnen"))) << name;
		EXPECT_EQ(t->get_message("Open"), StringName("Offen")) << name;
		EXPECT_EQ(t->get_plural_message("%d apple", "%d apples", 1), StringName("%d Apfel")) << name;
		EXPECT_EQ(t->get_plural_message("%d apple", "%d apples", 5), StringName(String::utf8("%d \xC3\x84pfel"))) << name;
		// Fuzzy entries are left out by both.
		EXPECT_EQ(t->get_message("Unsure"), StringName()) << name;
	}
	// Quoted text is unescaped, and continued lines are joined.
	Ref<Translation> po = load_text("de.po", catalogue_bytes("de.po"));
	EXPECT_EQ(po->get_message(String("Two\\\\nlines").c_unescape()), StringName("Zwei\nZeilen"));
}

TEST_F(TranslationPOTest, CompiledPluralsKeepEveryFormUnderTheirContext) {
	Ref<Translation> t = load_text("pl.mo", catalogue_bytes("pl.mo"));
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(t->get_locale(), "pl");
	EXPECT_EQ(t->get_plural_form_count(), 3);
	EXPECT_EQ(t->get_plural_message("%d apple", "%d apples", 1, "fruit"), StringName(String::utf8("%d jab\xC5\x82ko")));
	EXPECT_EQ(t->get_plural_message("%d apple", "%d apples", 3, "fruit"), StringName(String::utf8("%d jab\xC5\x82ka")));
	EXPECT_EQ(t->get_plural_message("%d apple", "%d apples", 5, "fruit"), StringName(String::utf8("%d jab\xC5\x82""ek")));
}

TEST_F(TranslationPOTest, TextCatalogueFailuresNameTheLine) {
	const struct {
		const char *what;
		std::string text;
		const char *message; // %s stands for the file's path
	} cases[] = {
		{ "context first", "msgctxt \"a\"\n", "Unexpected 'msgctxt', was expecting 'msgid_plural' or 'msgstr' before 'msgctxt' while parsing: %s:1." },
		{ "plural without rule", "msgid \"\"\nmsgstr \"\"\n\"Language: de\\n\"\n\nmsgid \"a\"\nmsgid_plural \"b\"\n", "PO file uses 'msgid_plural' but 'Plural-Forms' is invalid or missing in header: %s:6." },
		{ "third form of two", std::string(HEADER) + "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[0] \"x\"\nmsgstr[1] \"y\"\nmsgstr[2] \"z\"\n", "Unexpected plural form while parsing: %s:10." },
		{ "one form of two", std::string(HEADER) + "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[0] \"x\"\n\nmsgid \"c\"\nmsgstr \"d\"\n", "Number of 'msgstr[]' doesn't match with number of plural forms: %s:10." },
		{ "two-digit index", std::string(HEADER) + "msgid \"a\"\nmsgid_plural \"b\"\nmsgstr[10] \"x\"\n", "Invalid line '] \"x\"' while parsing: %s:8." },
		{ "msgid twice", std::string(HEADER) + "msgid \"a\"\nmsgid \"b\"\n", "Unexpected 'msgid', was expecting 'msgstr' while parsing: %s:7." },
		{ "msgstr without msgid", std::string(HEADER) + "msgstr \"a\"\n", "Unexpected 'msgstr', was expecting 'msgid' before 'msgstr' while parsing: %s:6." },
		{ "unclosed quote", std::string(HEADER) + "msgid \"a\n", "Expected '\"' at end of message while parsing: %s:6." },
		{ "eof after msgid", std::string(HEADER) + "msgid \"a\"\n", "Unexpected EOF while reading PO file at: %s:7." },
		{ "no header", "msgid \"a\"\nmsgstr \"b\"\n", "No config found in file: '%s'." },
		{ "big-endian compiled", std::string("\x95\x04\x12\xde", 4) + std::string(24, '\0'), "Invalid line '\x95\x04\x12\xde' while parsing: %s:1." },
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_text("bad.po", c.text, &err).is_null()) << c.what;
		EXPECT_EQ(err, ERR_FILE_CORRUPT) << c.what;
		std::string expected = c.message;
		expected.replace(expected.find("%s"), 2, u8(path("bad.po")));
		if (std::string(c.what) != "big-endian compiled") {
			EXPECT_EQ(failure_message(capture), expected) << c.what;
		} else {
			EXPECT_EQ(failure_message(capture).rfind("Invalid line '", 0), 0u) << c.what;
		}
	}
}

TEST_F(TranslationPOTest, TextCatalogueEdgesLoad) {
	// The last entry may end without a line break; a fuzzy header still
	// counts; a context belongs to the next entry only; the last
	// "Language" line wins and a longer name does not count.
	const std::string text = "#, fuzzy\nmsgid \"\"\nmsgstr \"\"\n\"X-Language: fr\\n\"\n\"Languages: it\\n\"\n\"Language: de\\n\"\n\nmsgctxt \"c\"\nmsgid \"a\"\nmsgstr \"\"\n\nmsgid \"b\"\nmsgstr \"B\"";
	Error err = FAILED;
	Ref<Translation> t = load_text("edges.po", text, &err);
	ASSERT_EQ(err, OK);
	ASSERT_TRUE(t.is_valid());
	EXPECT_EQ(t->get_locale(), "de");
	EXPECT_EQ(t->get_message_count(), 2);
	EXPECT_EQ(t->get_message("b"), StringName("B"));
	EXPECT_EQ(t->get_message("b", "c"), StringName());

	// Only a header: no messages. Its rule is the last line, without a
	// line feed.
	Ref<Translation> header_only = load_text("h.po", "msgid \"\"\nmsgstr \"Language: pt\\nPlural-Forms: nplurals=3; plural=(n%3);\"\n\nmsgid \"a\"\nmsgstr \"b\"\n");
	ASSERT_TRUE(header_only.is_valid());
	EXPECT_EQ(header_only->get_locale(), "pt");
	EXPECT_EQ(header_only->get_plural_form_count(), 3);

	// Ends right after msgid text without a line break: nothing stored,
	// no error.
	ErrorCapture capture;
	Ref<Translation> cut = load_text("cut.po", std::string(HEADER) + "msgid \"a\"", &err);
	ASSERT_TRUE(cut.is_valid());
	EXPECT_EQ(cut->get_message_count(), 0);
	EXPECT_EQ(capture.count(), 0u);
}

TEST_F(TranslationPOTest, CompiledCatalogueOffsetsAreCheckedAgainstTheFile) {
	std::string mo = catalogue_bytes("de.mo");
	ASSERT_GT(mo.size(), 28u);
	auto put32 = [&mo](size_t p_at, uint32_t p_value) { memcpy(&mo[p_at], &p_value, 4); };
	auto get32 = [&mo](size_t p_at) {
		uint32_t v;
		memcpy(&v, &mo[p_at], 4);
		return v;
	};
	const uint32_t originals = get32(12);
	const struct {
		const char *what;
		size_t at;
		uint32_t value;
	} cases[] = {
		{ "string count past the file", 8, 0x10000000 },
		{ "table past the file", 12, 0xFFFFFFF0 },
		{ "length past the file", originals + 8, 0x7FFFFFFF },
		{ "offset past the file", originals + 12, 0xFFFFFF00 },
		{ "major version 2", 4, 0x00020000 },
	};
	for (const auto &c : cases) {
		std::string bad = mo;
		std::swap(bad, mo);
		put32(c.at, c.value);
		std::swap(bad, mo);
		ErrorCapture capture;
		Error err = OK;
		EXPECT_TRUE(load_text("bad.mo", bad, &err).is_null()) << c.what;
		EXPECT_EQ(err, ERR_FILE_CORRUPT) << c.what;
		EXPECT_GE(capture.count(), 1u) << c.what;
	}
	ErrorCapture capture;
	std::string v2 = mo;
	memcpy(&v2[4], "\x00\x00\x02\x00", 4);
	load_text("v2.mo", v2);
	EXPECT_EQ(failure_message(capture), "Unsupported MO file " + u8(path("v2.mo")) + ", version 2.0.");
	std::string v1 = mo;
	memcpy(&v1[4], "\x00\x00\x01\x00", 4);
	EXPECT_TRUE(load_text("v1.mo", v1).is_valid());
}

TEST_F(TranslationPOTest, LoaderAnswersForItsTwoExtensions) {
	List<String> extensions;
	loader->get_recognized_extensions(&extensions);
	ASSERT_EQ(extensions.size(), 2);
	EXPECT_EQ(extensions.front()->get(), "po");
	EXPECT_EQ(extensions.back()->get(), "mo");
	EXPECT_EQ(loader->get_resource_type("res://a.PO"), "Translation");
	EXPECT_EQ(loader->get_resource_type("res://a.mo"), "Translation");
	EXPECT_EQ(loader->get_resource_type("res://a.pot"), "");
	EXPECT_TRUE(loader->handles_type("Translation"));
	EXPECT_FALSE(loader->handles_type("Resource"));
	EXPECT_EQ(loader->get_resource_uid("res://a.po"), -1);
	EXPECT_EQ(loader->get_class(), "ResourceFormatLoader");

	ErrorCapture capture;
	Error err = OK;
	EXPECT_TRUE(loader->load(path("none.po"), String(), &err).is_null());
	EXPECT_EQ(err, ERR_CANT_OPEN);
	EXPECT_EQ(failure_message(capture), "Cannot open file '" + u8(path("none.po")) + "'.");
}
