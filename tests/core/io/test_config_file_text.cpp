#include "core/io/config_file.h"

#include "core/variant/array.h"
#include "tests/core/io/test_file_access_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace {

struct KeyCase {
	const char *key;
	const char *line; // the written line for the value 1
};

} // namespace

TEST(ConfigFileTextTest, SectionsAreWrittenWithHeadersAndBlankLines) {
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	cf->set_value("a", "x", 1);
	cf->set_value("b]c", "y", "two");
	cf->set_value("", "top", true);
	PackedByteArray bytes;
	bytes.push_back(1);
	bytes.push_back(200);
	cf->set_value("b]c", "bytes", bytes);
	EXPECT_EQ(cf->encode_to_text(), "top=true\n\n[a]\n\nx=1\n\n[b\\]c]\n\ny=\"two\"\nbytes=PackedByteArray(1, 200)\n");
}

TEST(ConfigFileTextTest, KeysNeedingQuotesAreQuotedAndReadBack) {
	const KeyCase cases[] = {
	    {"plain_key", "plain_key=1\n"},
	    {"with space", "\"with space\"=1\n"},
	    {"a=b", "\"a=b\"=1\n"},
	    {"semi;colon", "\"semi;colon\"=1\n"},
	    {"[x]", "\"[x]\"=1\n"},
	    {"say \"hi\"", "\"say \\\"hi\\\"\"=1\n"},
	    {"back\\slash", "back\\slash=1\n"},
	    {"ünï", "\"ünï\"=1\n"},
	};
	for (const KeyCase &c : cases) {
		SCOPED_TRACE(c.key);
		Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
		const String key = String::utf8(c.key);
		cf->set_value("", key, 1);
		const String text = cf->encode_to_text();
		EXPECT_EQ(text, String::utf8(c.line));
		Ref<ConfigFile> back = Ref<ConfigFile>::instantiate();
		ASSERT_EQ(back->parse(text), OK);
		EXPECT_EQ(back->get_value("", key, -1), Variant(1));
	}
}

// Whatever the file holds comes back from its text: keys with U+0000 and
// control characters, sections with backslashes anywhere (a trailing one
// would otherwise escape the closing bracket), values with U+0000.
TEST(ConfigFileTextTest, EverySectionKeyAndValueReadsBackFromItsText) {
	String nul;
	nul.resize(2);
	nul.set(0, 0);
	const String sections[] = {"sec\\", "a\\]b", "C:\\path", "x\\\\y", "lit\\u005Cral", "]", "", "plain"};
	const String keys[] = {"a" + nul + "b", String(U"\abell"), "tab\tkey", "cr\rlf\n", String(U"\x7f"), "back\\slash", "q\"", "plain"};
	for (const String &section : sections) {
		for (const String &key : keys) {
			Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
			cf->set_value(section, key, 1);
			cf->set_value(section, "value", "v" + nul + "w\\\a");
			cf->set_value("after", "k", 2);
			const String text = cf->encode_to_text();
			SCOPED_TRACE(text.utf8().get_data());
			Ref<ConfigFile> back = Ref<ConfigFile>::instantiate();
			ErrorCapture capture;
			ASSERT_EQ(back->parse(text), OK);
			EXPECT_EQ(capture.count(), 0u);
			EXPECT_EQ(back->get_value(section, key, -1), Variant(1));
			EXPECT_EQ(back->get_value(section, "value", -1), cf->get_value(section, "value"));
			EXPECT_EQ(back->get_value("after", "k", -1), Variant(2));
			EXPECT_EQ(back->encode_to_text(), text);
		}
	}
}

TEST(ConfigFileTextTest, SectionEscapesOfOlderFilesStillRead) {
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	ASSERT_EQ(cf->parse("[a\\]b]\nk=1\n[C:\\dir]\nk=2\n"), OK);
	EXPECT_EQ(cf->get_value("a]b", "k"), Variant(1));
	EXPECT_EQ(cf->get_value("C:\\dir", "k"), Variant(2));
}

TEST(ConfigFileTextTest, ParsingFollowsTheLineRules) {
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	cf->set_value("s", "kept", 0);
	ASSERT_EQ(cf->parse("first=1 ; comment\n[s]\nfoo\nbar=2\ngone=null\n[  ]\nafter=3\n=4\n"), OK);
	EXPECT_EQ(cf->get_value("", "first"), Variant(1));
	EXPECT_EQ(cf->get_value("s", "foobar"), Variant(2));
	EXPECT_EQ(cf->get_value("s", "after"), Variant(3)); // an empty header keeps the section
	EXPECT_EQ(cf->get_value("s", "kept"), Variant(0)); // parsing merges
	EXPECT_FALSE(cf->has_section_key("s", "gone"));
	EXPECT_FALSE(cf->has_section_key("s", ""));
}

TEST(ConfigFileTextTest, ASyntaxErrorNamesItsLineAndKeepsEarlierValues) {
	ErrorCapture capture;
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	EXPECT_NE(cf->parse("a=1\nb=2\nc=Vector2(1,]\nd=4\n"), OK);
	EXPECT_EQ(cf->get_value("", "a"), Variant(1));
	EXPECT_EQ(cf->get_value("", "b"), Variant(2));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_NE(capture.reports[0].error.find("ConfigFile parse error at <string>:2: "), std::string::npos) << capture.reports[0].error;
}

TEST(ConfigFileTextTest, MissingSectionsAreReported) {
	ErrorCapture capture;
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	cf->set_value("s", "k", 1);
	cf->erase_section("nope");
	cf->erase_section_key("s", "missing");
	ASSERT_EQ(capture.count(), 2u);
	EXPECT_EQ(capture.reports[0].message, "Cannot erase nonexistent section \"nope\".");
	EXPECT_EQ(capture.reports[1].message, "Cannot erase nonexistent key \"missing\" from section \"s\".");
	EXPECT_TRUE(cf->has_section_key("s", "k"));
}

class ConfigFileDiskTest : public FileSystemTest {};

TEST_F(ConfigFileDiskTest, SavedFilesLoadBackAndMerge) {
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	cf->set_value("game", "speed", 2.5);
	cf->set_value("game", "name", String::utf8("Jöe"));
	cf->set_value("other]", "v", Vector2(1, 2));
	ASSERT_EQ(cf->save(path("a.cfg")), OK);
	EXPECT_EQ(read("a.cfg"), std::string(cf->encode_to_text().utf8().get_data()));

	write("b.cfg", "[game]\nspeed=4\nlives=3\n");
	Ref<ConfigFile> loaded = Ref<ConfigFile>::instantiate();
	ASSERT_EQ(loaded->load(path("a.cfg")), OK);
	ASSERT_EQ(loaded->load(path("b.cfg")), OK);
	EXPECT_EQ(loaded->get_value("game", "speed"), Variant(4));
	EXPECT_EQ(loaded->get_value("game", "lives"), Variant(3));
	EXPECT_EQ(loaded->get_value("game", "name"), Variant(String::utf8("Jöe")));
	EXPECT_EQ(loaded->get_value("other]", "v"), Variant(Vector2(1, 2)));
	EXPECT_EQ(loaded->load(path("missing.cfg")), ERR_FILE_NOT_FOUND);
}

TEST_F(ConfigFileDiskTest, AFailedWriteIsReportedNotCalledSuccess) {
	if (!std::filesystem::exists("/dev/full")) {
		GTEST_SKIP() << "no /dev/full to fail writes";
	}
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	cf->set_value("big", "text", String("x").repeat(1 << 16)); // beyond any stdio buffer
	ErrorCapture capture;
	EXPECT_EQ(cf->save("/dev/full"), ERR_FILE_CANT_WRITE);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Couldn't write the whole configuration to \"/dev/full\".");
}

TEST_F(ConfigFileDiskTest, EncryptedFilesLoadBackOnlyWithTheirKeyOrPassword) {
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	cf->set_value("save", "level", 7);
	cf->set_value("save", "name", String::utf8("Jöe"));
	Vector<uint8_t> key;
	for (int i = 0; i < 32; i++) {
		key.push_back(uint8_t(i * 7 + 1));
	}
	Vector<uint8_t> other_key = key;
	other_key.write[31] ^= 1;

	ASSERT_EQ(cf->save_encrypted(path("k.cfg"), key), OK);
	ASSERT_EQ(cf->save_encrypted_pass(path("p.cfg"), "hunter2"), OK);
	for (const char *file : { "k.cfg", "p.cfg" }) {
		EXPECT_EQ(read(file).find("level"), std::string::npos) << file << " holds plain text";
	}

	Ref<ConfigFile> by_key = Ref<ConfigFile>::instantiate();
	ASSERT_EQ(by_key->load_encrypted(path("k.cfg"), key), OK);
	EXPECT_EQ(by_key->encode_to_text(), cf->encode_to_text());
	Ref<ConfigFile> by_pass = Ref<ConfigFile>::instantiate();
	ASSERT_EQ(by_pass->load_encrypted_pass(path("p.cfg"), "hunter2"), OK);
	EXPECT_EQ(by_pass->encode_to_text(), cf->encode_to_text());

	ErrorCapture capture;
	Ref<ConfigFile> wrong = Ref<ConfigFile>::instantiate();
	EXPECT_EQ(wrong->load_encrypted(path("k.cfg"), other_key), ERR_FILE_CORRUPT);
	EXPECT_EQ(wrong->load_encrypted_pass(path("p.cfg"), "hunter3"), ERR_FILE_CORRUPT);
	// A plain file is not a container.
	write("plain.cfg", "[a]\nb=1\n");
	EXPECT_EQ(wrong->load_encrypted(path("plain.cfg"), key), ERR_FILE_UNRECOGNIZED);
	EXPECT_TRUE(wrong->get_sections().is_empty());
	EXPECT_EQ(wrong->load_encrypted_pass(path("missing.cfg"), "x"), ERR_FILE_NOT_FOUND);
	EXPECT_GE(capture.count(), 3u);
}

TEST_F(ConfigFileDiskTest, AKeyOfTheWrongSizeLeavesTheOldFileAlone) {
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	cf->set_value("a", "b", 1);
	write("keep.cfg", "[old]\nv=1\n");
	ErrorCapture capture;
	EXPECT_EQ(cf->save_encrypted(path("keep.cfg"), Vector<uint8_t>({ 1, 2, 3 })), ERR_INVALID_PARAMETER);
	EXPECT_EQ(cf->load_encrypted(path("keep.cfg"), Vector<uint8_t>()), ERR_INVALID_PARAMETER);
	EXPECT_EQ(read("keep.cfg"), "[old]\nv=1\n");
	EXPECT_EQ(capture.count(), 2u);
}

namespace {

// A call as a script makes it: by name, with Variant arguments.
Variant script_call(Object *p_object, const StringName &p_method, std::initializer_list<Variant> p_args) {
	std::vector<const Variant *> args;
	for (const Variant &arg : p_args) {
		args.push_back(&arg);
	}
	Callable::CallError ce;
	const Variant ret = p_object->callp(p_method, args.data(), int(args.size()), ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK) << String(p_method).utf8().get_data();
	return ret;
}

} // namespace

TEST_F(ConfigFileDiskTest, ScriptsReachTheEncryptedFormsThroughCall) {
	Ref<ConfigFile> cf = Ref<ConfigFile>::instantiate();
	script_call(cf.ptr(), "set_value", { "s", "k", Vector2(1, 2) });
	EXPECT_EQ(script_call(cf.ptr(), "save_encrypted_pass", { path("s.cfg"), "pw" }), Variant(int64_t(OK)));
	Ref<ConfigFile> loaded = Ref<ConfigFile>::instantiate();
	EXPECT_EQ(script_call(loaded.ptr(), "load_encrypted_pass", { path("s.cfg"), "pw" }), Variant(int64_t(OK)));
	EXPECT_EQ(script_call(loaded.ptr(), "get_value", { "s", "k" }), Variant(Vector2(1, 2)));
	EXPECT_EQ(script_call(loaded.ptr(), "get_value", { "s", "missing", 5 }), Variant(5));
}
