#include "core/string/translation.h"

#include "core/variant/array.h"
#include "tests/core/object/test_class_db_classes.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

// A translation with a stand-in script that answers both lookup hooks (the
// translation owns and deletes the script instance).
StubScriptInstance *attach_lookup_script(Translation *p_translation, const Variant &p_answer) {
	StubScriptInstance *script = memnew(StubScriptInstance);
	script->answers.push_back({StringName("_get_message"), p_answer});
	script->answers.push_back({StringName("_get_plural_message"), p_answer});
	p_translation->set_script_instance(script);
	return script;
}

Vector<String> plural_forms(std::initializer_list<const char *> p_forms) {
	Vector<String> res;
	for (const char *form : p_forms) {
		res.push_back(form);
	}
	return res;
}

std::vector<std::string> listed_messages(const Translation &p_translation) {
	std::vector<std::string> res;
	for (const String &message : p_translation._get_message_list()) {
		res.push_back(message.utf8().get_data());
	}
	return res;
}

} // namespace

TEST(TranslationTest, AMessageIsKeyedByItsContextToo) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	t->add_message("Open", "Ouvrir");
	t->add_message("Open", "Ouvert", "adjective");
	EXPECT_EQ(t->get_message("Open"), StringName("Ouvrir"));
	EXPECT_EQ(t->get_message("Open", "adjective"), StringName("Ouvert"));
	EXPECT_TRUE(t->get_message("Open", "verb").is_empty());
	EXPECT_TRUE(t->get_message("Close").is_empty());
	EXPECT_EQ(t->get_message_count(), 2);
}

TEST(TranslationTest, StoringUnderAnExistingKeyReplacesTheTextInPlace) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	t->add_message("a", "1");
	t->add_message("b", "2");
	t->add_message("a", "3");
	EXPECT_EQ(listed_messages(**t), (std::vector<std::string>{"a", "b"}));
	EXPECT_EQ(t->get_message("a"), StringName("3"));

	t->add_plural_message("b", plural_forms({"x", "y"}));
	EXPECT_EQ(listed_messages(**t), (std::vector<std::string>{"a", "b"}));
	EXPECT_EQ(t->get_message("b"), StringName("x")); // form 0 of a plural entry

	t->erase_message("a");
	t->erase_message("missing");
	EXPECT_EQ(listed_messages(**t), (std::vector<std::string>{"b"}));
}

TEST(TranslationTest, AnEmptyPluralListIsRefusedAndKeepsTheEntry) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	t->add_plural_message("file", plural_forms({"fichier", "fichiers"}));
	ErrorCapture capture;
	t->add_plural_message("file", Vector<String>());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "add_plural_message");
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_plural_xlated_texts.is_empty()\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Parameter vector p_plural_xlated_texts passed in is empty.");
	EXPECT_EQ(t->get_plural_message("file", "files", 2), StringName("fichiers"));
}

TEST(TranslationTest, ANegativeCountIsRefused) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	t->add_plural_message("file", plural_forms({"fichier", "fichiers"}));
	ErrorCapture capture;
	EXPECT_TRUE(t->get_plural_message("file", "files", -1).is_empty());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "get_plural_message");
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_n < 0\" is true. Returning: StringName()");
	EXPECT_EQ(capture.reports[0].message, "N passed into translation to get a plural message should not be negative. For negative numbers, use singular translation please. Search \"gettext PO Plural Forms\" online for details on translating negative numbers.");
}

TEST(TranslationTest, AScriptAnswersLookupsBeforeTheCatalogue) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	t->add_message("a", "catalogue");
	// Without a script the hooks are not asked.
	EXPECT_EQ(t->get_message("a"), StringName("catalogue"));

	StubScriptInstance *script = attach_lookup_script(t.ptr(), "from script");
	EXPECT_EQ(t->get_message("a", "ctx"), StringName("from script"));
	ASSERT_EQ(script->calls.size(), 1);
	EXPECT_EQ(script->calls[0], StringName("_get_message"));
	EXPECT_EQ(script->call_args[0], (Vector<Variant>{StringName("a"), StringName("ctx")}));

	ErrorCapture capture;
	EXPECT_EQ(t->get_plural_message("a", "as", -1, "ctx"), StringName("from script"));
	EXPECT_EQ(capture.count(), 0u); // the hook answers before the count is checked
	ASSERT_EQ(script->calls.size(), 2);
	EXPECT_EQ(script->calls[1], StringName("_get_plural_message"));
	EXPECT_EQ(script->call_args[1], (Vector<Variant>{StringName("a"), StringName("as"), -1, StringName("ctx")}));
}

TEST(TranslationTest, AHookAnswerThatIsNotTextIsNoText) {
	const struct {
		Variant answer;
		const char *expected;
	} cases[] = {
	    {Variant("text"), "text"},
	    {Variant(StringName("name")), "name"},
	    {Variant(42), ""},
	    {Variant(), ""},
	};
	for (const auto &c : cases) {
		Ref<Translation> t = Ref<Translation>::instantiate();
		t->add_message("a", "catalogue");
		attach_lookup_script(t.ptr(), c.answer);
		EXPECT_EQ(t->get_message("a"), StringName(c.expected)) << c.answer.stringify().utf8().get_data();
		EXPECT_EQ(t->get_plural_message("a", "as", 2), StringName(c.expected));
	}
}

TEST(TranslationTest, AScriptWithoutTheHooksLeavesLookupsToTheCatalogue) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	t->add_message("a", "catalogue");
	StubScriptInstance *script = memnew(StubScriptInstance);
	t->set_script_instance(script);
	EXPECT_EQ(t->get_message("a"), StringName("catalogue"));
	EXPECT_EQ(script->calls.size(), 1);
}

TEST(TranslationTest, DefaultRulesPickTheSingularOnlyForOne) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	t->set_locale("qq"); // no rules known for it
	t->add_plural_message("file", plural_forms({"one", "other"}));
	EXPECT_EQ(t->get_plural_form_count(), 2);
	for (int n : {0, 2, 3, 11, 100}) {
		EXPECT_EQ(t->get_plural_message("file", "files", n), StringName("other")) << n;
	}
	EXPECT_EQ(t->get_plural_message("file", "files", 1), StringName("one"));

	t->add_plural_message("single", plural_forms({"only"}));
	EXPECT_EQ(t->get_plural_message("single", "singles", 1), StringName("only"));
	for (int n : {0, 2}) {
		ErrorCapture capture;
		EXPECT_TRUE(t->get_plural_message("single", "singles", n).is_empty());
		ASSERT_EQ(capture.count(), 1u);
		EXPECT_EQ(capture.reports[0].error, "Index index = 1 is out of bounds (msgstrs->size() = 1).");
		EXPECT_EQ(capture.reports[0].message, "Plural index returned or number of plural translations is not valid.");
	}
}

TEST(TranslationTest, PluralRulesFollowTheOverrideThenTheLocale) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	t->add_plural_message("file", plural_forms({"A", "B", "C"}));

	t->set_locale("ru");
	EXPECT_EQ(t->get_plural_form_count(), 3);
	EXPECT_EQ(t->get_plural_message("file", "files", 21), StringName("A"));
	EXPECT_EQ(t->get_plural_message("file", "files", 3), StringName("B"));
	EXPECT_EQ(t->get_plural_message("file", "files", 5), StringName("C"));

	t->set_plural_rules_override("nplurals=1; plural=0;");
	EXPECT_EQ(t->get_plural_rules_override(), "nplurals=1; plural=0;");
	EXPECT_EQ(t->get_plural_form_count(), 1);
	for (int n : {0, 1, 5, 21}) {
		EXPECT_EQ(t->get_plural_message("file", "files", n), StringName("A")) << n;
	}
	// The override outlives a locale change.
	t->set_locale("en");
	EXPECT_EQ(t->get_plural_message("file", "files", 5), StringName("A"));

	// Without it the rules are rebuilt for the locale of the moment.
	t->set_plural_rules_override("");
	EXPECT_EQ(t->get_plural_message("file", "files", 5), StringName("B"));
	t->set_locale("ru");
	EXPECT_EQ(t->get_plural_message("file", "files", 5), StringName("C"));
}

TEST(TranslationTest, AnUnusableOverrideFallsBackToTheLocaleRules) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	t->set_locale("ru");
	t->add_plural_message("file", plural_forms({"A", "B", "C"}));
	ErrorCapture capture;
	t->set_plural_rules_override("nplurals=0; plural=0;");
	EXPECT_EQ(t->get_plural_message("file", "files", 5), StringName("C"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Invalid plural rules format. `nplurals` should be at least 1.");
}

TEST(TranslationTest, TheLocaleIsStoredStandardized) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	EXPECT_EQ(t->get_locale(), "en");
	t->set_locale("en-US");
	EXPECT_EQ(t->get_locale(), "en_US");
	t->set_locale("zh_TW");
	EXPECT_EQ(t->get_locale(), "zh_TW");
}

TEST(TranslationTest, StoredMessagesRoundTripThroughTheDictionaryForm) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	t->add_message("Hello", "Bonjour");
	t->add_plural_message("file", plural_forms({"fichier", "fichiers"}), "noun");

	const Dictionary stored = t->_get_messages();
	ASSERT_EQ(stored.size(), 2);
	const Array first_key = {StringName(), StringName("Hello")};
	const Array second_key = {StringName("noun"), StringName("file")};
	ASSERT_TRUE(stored.has(first_key));
	ASSERT_TRUE(stored.has(second_key));
	EXPECT_EQ(stored[first_key], Variant(Array{StringName("Bonjour")}));
	EXPECT_EQ(stored[second_key], Variant(Array{StringName("fichier"), StringName("fichiers")}));
	const Array keys = stored.keys();
	EXPECT_EQ(keys[0], Variant(first_key)); // entry order is kept

	Ref<Translation> copy = Ref<Translation>::instantiate();
	copy->add_message("stale", "gone");
	copy->_set_messages(stored);
	EXPECT_TRUE(copy->get_message("stale").is_empty());
	EXPECT_EQ(copy->get_message("Hello"), StringName("Bonjour"));
	EXPECT_EQ(copy->get_plural_message("file", "files", 2, "noun"), StringName("fichiers"));
	EXPECT_EQ(copy->_get_messages(), stored);
}

TEST(TranslationTest, TheOlderStoredFormIsReadAsContextFreeMessages) {
	Dictionary stored;
	stored["Hello"] = "Bonjour";
	stored[StringName("Bye")] = StringName("Salut");
	stored["Odd"] = 5; // no text: an empty form
	Ref<Translation> t = Ref<Translation>::instantiate();
	t->_set_messages(stored);
	EXPECT_EQ(t->get_message("Hello"), StringName("Bonjour"));
	EXPECT_EQ(t->get_message("Bye"), StringName("Salut"));
	EXPECT_EQ(t->get_message_count(), 3);
	EXPECT_TRUE(t->get_message("Odd").is_empty());

	const Dictionary written = t->_get_messages();
	const Array key = {StringName(), StringName("Hello")};
	ASSERT_TRUE(written.has(key));
	EXPECT_EQ(written[key], Variant(Array{StringName("Bonjour")}));
}

TEST(TranslationTest, UnreadableStoredEntriesAreSkippedWithAReport) {
	Dictionary stored;
	stored[Array{StringName("ctx"), StringName("empty")}] = Array();
	stored[7] = "seven";
	stored[Array{StringName("short")}] = Array{"x"};
	stored[Array{"", "packed"}] = PackedStringArray{String("a"), String("b")};

	Ref<Translation> t = Ref<Translation>::instantiate();
	ErrorCapture capture;
	t->_set_messages(stored);
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].function, "_set_messages");
	EXPECT_EQ(capture.reports[0].error, "Condition \"storage_value.is_empty()\" is true. Continuing.");
	EXPECT_EQ(capture.reports[0].message, "No translated strings for untranslated string 'empty' with context 'ctx'.");
	EXPECT_EQ(capture.reports[1].type, ERR_HANDLER_WARNING);
	EXPECT_EQ(capture.reports[1].error, "Invalid key type in messages dictionary: int.");
	EXPECT_EQ(capture.reports[2].type, ERR_HANDLER_ERROR);

	// Only the packed-array entry is stored, its forms converted.
	EXPECT_EQ(t->get_message_count(), 1);
	EXPECT_EQ(t->get_plural_message("packed", "", 2), StringName("b"));
}

TEST(TranslationTest, ContextsListWithTheSeparatorAndTroublesomeTextsAreWarnedAbout) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	ErrorCapture capture;
	t->add_message("Open", "Ouvrir", "menu");
	t->add_message(String(U"a\u0004b"), "x");
	t->add_message("", "y");
	t->add_message("m", "z", String(U"c\u0004"));
	t->add_plural_message(String(U"\u0004"), plural_forms({"p"}), String(U"\u0004"));

	const std::string eot = "\x04";
	const std::string tail = ". This may cause issues with the translation system and external tools.";
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
	                                "Found EOT character (0x04) within untranslated string 'a" + eot + "b'" + tail,
	                                "Both context and the untranslated string are empty" + tail,
	                                "Found EOT character (0x04) within context 'c" + eot + "'" + tail,
	                                "Found EOT character (0x04) within context '" + eot + "'" + tail,
	                                "Found EOT character (0x04) within untranslated string '" + eot + "'" + tail,
	                            }));
	for (const ErrorReport &report : capture.reports) {
		EXPECT_EQ(report.type, ERR_HANDLER_WARNING);
		EXPECT_EQ(report.function, "_check_for_incompatibility");
	}
	// Everything is stored anyway.
	EXPECT_EQ(listed_messages(**t), (std::vector<std::string>{"menu" + eot + "Open", "a" + eot + "b", "", "c" + eot + eot + "m", eot + eot + eot}));
}

TEST(TranslationTest, CountsAndTranslatedListsCoverEveryForm) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	t->add_plural_message("file", plural_forms({"f1", "f2"}));
	t->add_plural_message("dir", plural_forms({"d1", "d2", "d3"}), "ctx");
	t->add_message("x", "x1");
	EXPECT_EQ(t->get_message_count(), 3);
	EXPECT_EQ(t->get_translated_message_list(), plural_forms({"f1", "f2", "d1", "d2", "d3", "x1"}));
}

TEST(TranslationTest, ResourceIdentity) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	EXPECT_EQ(t->get_base_extension(), "translation");
	EXPECT_EQ(t->get_save_class(), "Translation");
	EXPECT_TRUE(t->is_class("Resource"));
	EXPECT_TRUE(t->has_ancestry(Object::RESOURCE));
}

// Plural lookups on loader and text threads while the main thread switches
// locale and override: the rules are built, used and dropped under the
// translation's lock (the sanitizer build catches a use after free).
TEST(TranslationTest, PluralLookupsSurviveConcurrentRuleChanges) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	t->add_plural_message("file", plural_forms({"A", "B", "C"}));
	std::atomic<bool> stop{false};
	std::atomic<int> bad{0};
	std::vector<std::thread> readers;
	for (int i = 0; i < 4; i++) {
		readers.emplace_back([&]() {
			while (!stop.load()) {
				for (int n = 0; n < 30; n++) {
					const StringName form = t->get_plural_message("file", "files", n);
					if (form != StringName("A") && form != StringName("B") && form != StringName("C")) {
						bad++;
					}
					t->get_locale();
				}
			}
		});
	}
	for (int i = 0; i < 300; i++) {
		t->set_locale(i % 2 ? "ru" : "fr");
		t->set_plural_rules_override(i % 3 ? "" : "nplurals=3; plural=n%3;");
	}
	stop = true;
	for (std::thread &thread : readers) {
		thread.join();
	}
	EXPECT_EQ(bad.load(), 0);
}
