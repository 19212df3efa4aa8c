#include "core/string/translation_domain.h"

#include "core/config/project_settings.h"
#include "core/string/translation_server.h"
#include "core/variant/array.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>
#include <vector>

namespace {

// Counts the lookups that reach it.
class CountingTranslation : public Translation {
	VNCLASS(CountingTranslation, Translation);

public:
	mutable int asked = 0;
	StringName get_message(const StringName &p_src_text, const StringName &p_context = StringName()) const override {
		asked++;
		return Translation::get_message(p_src_text, p_context);
	}
};

Ref<Translation> make_domain_translation(const String &p_locale, std::initializer_list<std::pair<const char *, const char *>> p_messages) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	t->set_locale(p_locale);
	for (const auto &message : p_messages) {
		t->add_message(message.first, message.second);
	}
	return t;
}

String code_points(std::initializer_list<char32_t> p_chars) {
	String res;
	for (char32_t c : p_chars) {
		res += c;
	}
	return res;
}

} // namespace

// The server gives the current locale and the fallback; it starts with 'en'.
class TranslationDomainTest : public testing::Test {
protected:
	TranslationServer server;
	Ref<TranslationDomain> domain = Ref<TranslationDomain>::instantiate();
};

TEST_F(TranslationDomainTest, ANewDomainTranslatesNothing) {
	EXPECT_TRUE(domain->is_enabled());
	EXPECT_FALSE(domain->is_pseudolocalization_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_accents_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_skip_placeholders_enabled());
	EXPECT_FALSE(domain->is_pseudolocalization_double_vowels_enabled());
	EXPECT_FALSE(domain->is_pseudolocalization_fake_bidi_enabled());
	EXPECT_FALSE(domain->is_pseudolocalization_override_enabled());
	EXPECT_EQ(domain->get_pseudolocalization_expansion_ratio(), 0.0f);
	EXPECT_EQ(domain->get_pseudolocalization_prefix(), "[");
	EXPECT_EQ(domain->get_pseudolocalization_suffix(), "]");
	EXPECT_EQ(domain->translate("Hello"), StringName("Hello"));
	EXPECT_EQ(domain->translate_plural("file", "files", 0), StringName("files"));
	EXPECT_EQ(domain->translate_plural("file", "files", 1), StringName("file"));
	EXPECT_EQ(domain->translate_plural("file", "files", -1), StringName("files"));
}

TEST_F(TranslationDomainTest, ADisabledDomainReturnsItsInput) {
	Ref<Translation> t = make_domain_translation("en", {{"Hello", "Howdy"}});
	t->add_plural_message("file", Vector<String>{"doc", "docs"});
	domain->add_translation(t);
	domain->set_pseudolocalization_enabled(true);
	EXPECT_EQ(domain->translate_plural("file", "files", 2), StringName("docs"));
	domain->set_enabled(false);
	EXPECT_EQ(domain->translate("Hello"), StringName("Hello")); // not pseudolocalized either
	EXPECT_EQ(domain->translate_plural("file", "files", 1), StringName("file"));
	EXPECT_EQ(domain->translate_plural("file", "files", 2), StringName("files"));
}

TEST_F(TranslationDomainTest, AmongEqualScoresTheLaterTranslationWins) {
	server.set_locale("en_US");
	Ref<Translation> first = make_domain_translation("en", {{"color", "first"}});
	Ref<Translation> second = make_domain_translation("en", {{"color", "second"}});
	domain->add_translation(first);
	domain->add_translation(second);
	EXPECT_EQ(domain->translate("color"), StringName("second"));

	// Removing and adding again puts it last.
	domain->remove_translation(first);
	domain->add_translation(first);
	EXPECT_EQ(domain->translate("color"), StringName("first"));
	EXPECT_EQ(domain->get_translation_object("en_US"), first);
}

TEST_F(TranslationDomainTest, TheFirstExactLocaleAnswerEndsTheSearch) {
	CountingTranslation *second_counter = memnew(CountingTranslation);
	const Ref<Translation> first = make_domain_translation("en", {{"color", "first"}});
	const Ref<Translation> second = second_counter;
	second->add_message("color", "second");
	domain->add_translation(first);
	domain->add_translation(second);
	EXPECT_EQ(domain->translate("color"), StringName("first"));
	EXPECT_EQ(second_counter->asked, 0);
	EXPECT_EQ(domain->get_translation_object("en"), first);
}

TEST_F(TranslationDomainTest, ATranslationWithoutTheMessageDoesNotBlockAWeakerOne) {
	server.set_locale("pt_BR");
	domain->add_translation(make_domain_translation("pt", {{"bus", "autocarro"}}));
	domain->add_translation(make_domain_translation("pt_BR", {{"train", "trem"}}));
	EXPECT_EQ(domain->translate("bus"), StringName("autocarro"));
	EXPECT_EQ(domain->translate("train"), StringName("trem"));
}

TEST_F(TranslationDomainTest, TheFallbackIsSearchedWhenLongEnough) {
	ProjectSettings settings;
	settings.set_setting("internationalization/locale/fallback", "fr");
	settings.set_setting("internationalization/locale/test", "de");
	server.setup();
	ASSERT_EQ(server.get_locale(), "de");
	domain->add_translation(make_domain_translation("fr", {{"yes", "oui"}}));
	EXPECT_EQ(domain->translate("yes"), StringName("oui"));

	settings.set_setting("internationalization/locale/fallback", "f");
	server.setup();
	EXPECT_EQ(domain->translate("yes"), StringName("yes"));
}

TEST_F(TranslationDomainTest, TheLocaleOverrideReplacesTheServerLocale) {
	domain->add_translation(make_domain_translation("de", {{"yes", "ja"}}));
	EXPECT_EQ(domain->translate("yes"), StringName("yes"));
	domain->set_locale_override("de-AT");
	EXPECT_EQ(domain->get_locale_override(), "de_AT");
	EXPECT_EQ(domain->translate("yes"), StringName("ja"));
	domain->set_locale_override("");
	EXPECT_EQ(domain->get_locale_override(), "");
	EXPECT_EQ(domain->translate("yes"), StringName("yes"));
}

TEST_F(TranslationDomainTest, PluralLookupsFollowTheSameSearch) {
	server.set_locale("ru");
	Ref<Translation> t = Ref<Translation>::instantiate();
	t->set_locale("ru");
	t->add_plural_message("file", Vector<String>{"A", "B", "C"});
	domain->add_translation(t);
	domain->set_pseudolocalization_enabled(true);
	// Found texts come back as they are: plural lookups never pseudolocalize.
	EXPECT_EQ(domain->translate_plural("file", "files", 5), StringName("C"));
	EXPECT_EQ(domain->translate_plural("dir", "dirs", 5), StringName("dirs"));
}

TEST_F(TranslationDomainTest, TheSetHoldsEachTranslationOnceAndRefusesNull) {
	Ref<Translation> t = make_domain_translation("en", {});
	domain->add_translation(t);
	domain->add_translation(t);
	EXPECT_EQ(domain->get_translations().size(), 1);
	EXPECT_TRUE(domain->has_translation(t));

	ErrorCapture capture;
	domain->add_translation(Ref<Translation>());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "add_translation");
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_translation.is_null()\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Invalid translation provided.");
	EXPECT_NE(capture.reports[0].file.find("core/string/translation_domain"), std::string::npos);
	EXPECT_EQ(domain->get_translations().size(), 1);

	domain->remove_translation(make_domain_translation("en", {})); // not in the set
	EXPECT_EQ(domain->get_translations().size(), 1);
	domain->clear();
	EXPECT_FALSE(domain->has_translation(t));
	EXPECT_EQ(t->get_reference_count(), 1); // the domain let go
}

TEST_F(TranslationDomainTest, RemovalMovesTheLastTranslationIntoTheGap) {
	Ref<Translation> a = make_domain_translation("en", {});
	Ref<Translation> b = make_domain_translation("fr", {});
	Ref<Translation> c = make_domain_translation("de", {});
	Ref<Translation> d = make_domain_translation("fr", {});
	for (const Ref<Translation> &t : {a, b, c, d}) {
		domain->add_translation(t);
	}
	domain->remove_translation(a);
	EXPECT_EQ(domain->get_translations(), (Vector<Ref<Translation>>{d, b, c}));
	EXPECT_EQ(domain->get_loaded_locales(), (Vector<String>{"fr", "de"}));
	const Array scripted = domain->get_translations_array();
	EXPECT_EQ(scripted.get_typed_builtin(), uint32_t(Variant::OBJECT));
	EXPECT_EQ(scripted.get_typed_class_name(), StringName("Translation"));
	EXPECT_EQ(scripted.size(), 3);
	EXPECT_EQ(scripted[0], Variant(d));
}

TEST_F(TranslationDomainTest, FindingTranslationsByLocaleExactOrMatching) {
	Ref<Translation> us = make_domain_translation("en_US", {});
	Ref<Translation> gb = make_domain_translation("en_GB", {});
	Ref<Translation> fr = make_domain_translation("fr", {});
	for (const Ref<Translation> &t : {us, gb, fr}) {
		domain->add_translation(t);
	}
	EXPECT_FALSE(domain->has_translation_for_locale("en", true));
	EXPECT_TRUE(domain->has_translation_for_locale("en", false));
	EXPECT_TRUE(domain->has_translation_for_locale("en_US", true));
	EXPECT_FALSE(domain->has_translation_for_locale("en-US", true)); // no standardisation
	EXPECT_FALSE(domain->has_translation_for_locale("de", false));
	EXPECT_EQ(domain->find_translations("en", false), (Vector<Ref<Translation>>{us, gb}));
	EXPECT_EQ(domain->find_translations("en_GB", true), (Vector<Ref<Translation>>{gb}));
	EXPECT_EQ(domain->find_translations_array("fr", false).size(), 1);
	EXPECT_TRUE(domain->get_translation_object("de").is_null());
}

TEST_F(TranslationDomainTest, PseudolocalizationStages) {
	const struct {
		const char *name;
		bool override_on, double_vowels, accents, fake_bidi, skip_placeholders;
		String message;
		String expected;
	} cases[] = {
	    {"defaults", false, false, true, false, true, "Hi %s!", String(U"[\u0124\u00ED %s!]")},
	    {"override keeps placeholders", true, false, false, false, true, "a%db", "[*%d*]"},
	    {"override masks placeholders", true, false, false, false, false, "a%db", "[****]"},
	    {"double vowels", false, true, false, false, true, "Too", "[Toooo]"},
	    {"double vowels then accents", false, true, true, false, true, "Ua", String(U"[\u0168\u0168\u00E1\u00E1]")},
	    {"fake bidi", false, false, false, true, true, "a\nb", String("[") + code_points({0x202E, 'a', 0x202C, '\n', 0x202E, 'b', 0x202C}) + "]"},
	    {"fake bidi placeholder", false, false, false, true, true, "%d", String("[") + code_points({0x202E, 0x202C, '%', 'd', 0x202E, 0x202C}) + "]"},
	    {"not placeholders", true, false, false, false, true, "%%%i%", "[*****]"},
	    {"two-point accents", false, false, true, false, true, "dFN", String(U"[d\u0301F\u0301\u0439]")},
	    {"accents leave other text", false, false, true, false, true, String(U"1 \u00e9!"), String(U"[1 \u00e9!]")},
	};
	for (const auto &c : cases) {
		domain->set_pseudolocalization_override_enabled(c.override_on);
		domain->set_pseudolocalization_double_vowels_enabled(c.double_vowels);
		domain->set_pseudolocalization_accents_enabled(c.accents);
		domain->set_pseudolocalization_fake_bidi_enabled(c.fake_bidi);
		domain->set_pseudolocalization_skip_placeholders_enabled(c.skip_placeholders);
		EXPECT_EQ(String(domain->pseudolocalize(StringName(c.message))), c.expected) << c.name;
	}
}

TEST_F(TranslationDomainTest, EveryLetterHasItsAccentedForm) {
	const String upper = String(domain->pseudolocalize("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
	EXPECT_EQ(upper, String(U"[\u00C5\u00DF\u00C7\u00D0\u00C9F\u0301\u011C\u0124\u0128\u0134\u0138\u0141\u1E3E\u0439\u00D6\u1E54Q\u0301\u0158\u015C\u0166\u0168\u1E7C\u0174X\u0301\u0178\u017D]"));
	const String lower = String(domain->pseudolocalize("abcdefghijklmnopqrstuvwxyz"));
	EXPECT_EQ(lower, String(U"[\u00E1\u1E05\u0107d\u0301\u00E9f\u0301\u01F5h\u0300\u00ED\u01F0\u1E31\u0142m\u0300\u1F75\u00F4\u1E55q\u0301\u0155\u0161\u0167\u00FC\u1E7D\u0175x\u0301\u00FD\u017A]"));
}

TEST_F(TranslationDomainTest, PaddingFollowsTheExpansionRatio) {
	domain->set_pseudolocalization_accents_enabled(false);
	domain->set_pseudolocalization_prefix("<");
	domain->set_pseudolocalization_suffix(">");
	const struct {
		float ratio;
		const char *message;
		const char *expected;
	} cases[] = {
	    {0.5f, "abcde", "<_abcde_>"}, // trunc(5 * 0.5 * 0.5) = 1
	    {1.0f, "abcd", "<__abcd__>"},
	    {0.3f, "abc", "<abc>"},
	    {2.0f, "", ""}, // empty stays empty, without prefix and suffix
	};
	for (const auto &c : cases) {
		domain->set_pseudolocalization_expansion_ratio(c.ratio);
		EXPECT_EQ(domain->pseudolocalize(c.message), StringName(c.expected)) << c.message;
	}

	ErrorCapture capture;
	domain->set_pseudolocalization_expansion_ratio(-1.0f);
	EXPECT_EQ(domain->pseudolocalize("abcd"), StringName("<abcd>"));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Parameter count should be a positive number.");

	// Out-of-range ratios end in the repeat's own refusal, not in an
	// undefined conversion.
	for (float ratio : {1e30f, -1e30f, std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()}) {
		domain->set_pseudolocalization_expansion_ratio(ratio);
		const String result = domain->pseudolocalize("abcd");
		EXPECT_TRUE(result.begins_with("<") && result.ends_with(">")) << ratio;
		EXPECT_LE(result.length(), 6) << ratio;
	}
}

TEST_F(TranslationDomainTest, TranslatePseudolocalizesFoundAndUntranslatedText) {
	domain->add_translation(make_domain_translation("en", {{"Hi", "Yo"}}));
	domain->set_pseudolocalization_enabled(true);
	domain->set_pseudolocalization_accents_enabled(false);
	EXPECT_EQ(domain->translate("Hi"), StringName("[Yo]"));
	EXPECT_EQ(domain->translate("Other"), StringName("[Other]"));
}

// Lookups on other threads while the main thread edits the set and the
// settings (the sanitizer build catches a torn read).
TEST_F(TranslationDomainTest, LookupsSurviveConcurrentEdits) {
	Ref<Translation> t = make_domain_translation("en", {{"a", "b"}});
	std::atomic<bool> stop{false};
	std::atomic<int> bad{0};
	std::vector<std::thread> readers;
	for (int i = 0; i < 3; i++) {
		readers.emplace_back([&]() {
			while (!stop.load()) {
				const StringName r = domain->translate("a");
				if (r != StringName("a") && r != StringName("b")) {
					bad++;
				}
			}
		});
	}
	for (int i = 0; i < 500; i++) {
		domain->add_translation(t);
		domain->set_pseudolocalization_prefix(i % 2 ? "<" : "<<");
		domain->remove_translation(t);
		domain->set_locale_override(i % 3 ? "" : "en");
	}
	stop = true;
	for (std::thread &thread : readers) {
		thread.join();
	}
	EXPECT_EQ(bad.load(), 0);
}
