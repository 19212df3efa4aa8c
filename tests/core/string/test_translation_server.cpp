#include "core/string/translation_server.h"

#include "core/config/project_settings.h"
#include "core/os/main_loop.h"
#include "tests/core/os/test_os_fixture.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

class TranslationChangeCountingLoop : public MainLoop {
	VNCLASS(TranslationChangeCountingLoop, MainLoop);

public:
	int translation_changes = 0;

protected:
	void _notification_in_chain(int p_what) override {
		if (p_what == NOTIFICATION_TRANSLATION_CHANGED) {
			translation_changes++;
		}
	}
};

// A stand-in resource loader: answers from a map of paths and counts the
// remap reloads.
struct FakeResourceLoader {
	static inline std::map<std::string, Ref<Resource>> *resources = nullptr;
	static inline std::vector<std::string> *requests = nullptr;
	static inline int remap_reloads = 0;

	static Ref<Resource> load(const String &p_path, const String &p_type_hint, int p_cache_mode) {
		EXPECT_TRUE(p_type_hint.is_empty());
		EXPECT_EQ(p_cache_mode, TranslationServer::CACHE_MODE_REUSE);
		requests->push_back(p_path.utf8().get_data());
		auto found = resources->find(p_path.utf8().get_data());
		return found == resources->end() ? Ref<Resource>() : found->second;
	}
	static void reload_remaps() { remap_reloads++; }
};

class TranslationServerTest : public testing::Test {
protected:
	TestOS os;
	ProjectSettings settings;
	TranslationServer server;
	TranslationChangeCountingLoop *loop = memnew(TranslationChangeCountingLoop);
	std::map<std::string, Ref<Resource>> resources;
	std::vector<std::string> requests;

	void SetUp() override {
		os.set_main_loop(loop);
		FakeResourceLoader::resources = &resources;
		FakeResourceLoader::requests = &requests;
		FakeResourceLoader::remap_reloads = 0;
		TranslationServer::set_resource_loader_funcs(FakeResourceLoader::load, FakeResourceLoader::reload_remaps);
	}
	void TearDown() override {
		TranslationServer::set_resource_loader_funcs(nullptr, nullptr);
		os.set_main_loop(nullptr);
		memdelete(loop);
	}

	Ref<Translation> add(const String &p_locale) {
		Ref<Translation> t = Ref<Translation>::instantiate();
		t->set_locale(p_locale);
		server.add_translation(t);
		return t;
	}
};

TEST_F(TranslationServerTest, IsTheSingletonForItsLifetime) {
	EXPECT_EQ(TranslationServer::get_singleton(), &server);
	EXPECT_EQ(server.get_locale(), "en");
	EXPECT_EQ(server.get_fallback_locale(), "");
	EXPECT_TRUE(server.get_main_domain().is_valid());
}

TEST_F(TranslationServerTest, SettingTheLocaleStandardizesItAndNotifiesOnChange) {
	server.set_locale("en-US");
	EXPECT_EQ(server.get_locale(), "en_US");
	EXPECT_EQ(loop->translation_changes, 1);
	EXPECT_EQ(FakeResourceLoader::remap_reloads, 1);

	server.set_locale("en_US");
	EXPECT_EQ(loop->translation_changes, 1);

	server.set_locale("zh_TW");
	EXPECT_EQ(server.get_locale(), "zh_TW"); // no defaults added
	EXPECT_EQ(loop->translation_changes, 2);

	ErrorCapture capture;
	server.set_locale("");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "set_locale");
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_locale.is_empty()\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Locale cannot be an empty string.");
	EXPECT_NE(capture.reports[0].file.find("core/string/translation_server"), std::string::npos);
	EXPECT_EQ(server.get_locale(), "zh_TW");
	EXPECT_EQ(loop->translation_changes, 2);
}

TEST_F(TranslationServerTest, WithoutAMainLoopNobodyIsNotified) {
	os.set_main_loop(nullptr);
	server.set_locale("fr");
	EXPECT_EQ(server.get_locale(), "fr");
	EXPECT_EQ(loop->translation_changes, 0);
	EXPECT_EQ(FakeResourceLoader::remap_reloads, 1);
}

TEST_F(TranslationServerTest, TheToolLocaleIsTheBestLoadedMatch) {
	EXPECT_EQ(server.get_tool_locale(), ""); // nothing loaded, no fallback yet
	server.setup();
	EXPECT_EQ(server.get_tool_locale(), "en"); // the fallback

	add("en");
	add("pt_BR");
	const struct {
		const char *locale;
		const char *expected;
	} cases[] = {
	    {"pt_PT", "pt_BR"},
	    {"en_GB", "en"},
	    {"en", "en"},
	    {"de", "en"}, // no match: the fallback
	};
	for (const auto &c : cases) {
		server.set_locale(c.locale);
		EXPECT_EQ(server.get_tool_locale(), c.expected) << c.locale;
	}

	add("en_US");
	server.set_locale("en-US");
	EXPECT_EQ(server.get_tool_locale(), "en_US");
}

TEST_F(TranslationServerTest, NamedDomainsLiveUntilRemoved) {
	EXPECT_EQ(server.get_or_add_domain(StringName()), server.get_main_domain());
	EXPECT_TRUE(server.has_domain(StringName()));
	EXPECT_FALSE(server.has_domain("editor"));

	const Ref<TranslationDomain> editor = server.get_or_add_domain("editor");
	EXPECT_NE(editor, server.get_main_domain());
	EXPECT_EQ(server.get_or_add_domain("editor"), editor);
	EXPECT_TRUE(server.has_domain("editor"));

	server.remove_domain("editor");
	EXPECT_FALSE(server.has_domain("editor"));
	EXPECT_EQ(editor->get_reference_count(), 1); // held here only, detached
	EXPECT_NE(server.get_or_add_domain("editor"), editor);
	server.remove_domain("unknown");

	ErrorCapture capture;
	server.remove_domain(StringName());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].function, "remove_domain");
	EXPECT_EQ(capture.reports[0].error, "Condition \"p_domain == StringName()\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Cannot remove main translation domain.");
	EXPECT_TRUE(server.get_main_domain().is_valid());
}

TEST_F(TranslationServerTest, MainDomainOperationsAreForwarded) {
	Ref<Translation> fr = add("fr");
	fr->add_message("yes", "oui");
	server.set_locale("fr");
	EXPECT_EQ(server.translate("yes"), StringName("oui"));
	EXPECT_TRUE(server.has_translation(fr));
	EXPECT_TRUE(server.has_translation_for_locale("fr", true));
	EXPECT_EQ(server.get_translation_object("fr_CA"), fr);
	EXPECT_EQ(server.get_loaded_locales(), (Vector<String>{"fr"}));
	EXPECT_EQ(server.find_translations("fr", false).size(), 1);

	ErrorCapture capture;
	server.add_translation(Ref<Translation>());
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Invalid translation provided.");

	const int changes = loop->translation_changes;
	server.clear();
	EXPECT_TRUE(server.get_translations().is_empty());
	EXPECT_EQ(loop->translation_changes, changes);
}

TEST_F(TranslationServerTest, SetupReadsTheInternationalizationSettings) {
	settings.set_setting("internationalization/locale/test", "  fr  ");
	settings.set_setting("internationalization/locale/fallback", "pt-BR");
	settings.set_setting("internationalization/pseudolocalization/use_pseudolocalization", true);
	settings.set_setting("internationalization/pseudolocalization/expansion_ratio", "0.25");
	settings.set_setting("internationalization/pseudolocalization/prefix", 7);
	settings.set_setting("internationalization/pseudolocalization/double_vowels", 1);
	server.setup();

	EXPECT_EQ(server.get_locale(), "fr");
	EXPECT_EQ(server.get_fallback_locale(), "pt-BR"); // not standardized
	const Ref<TranslationDomain> domain = server.get_main_domain();
	EXPECT_TRUE(domain->is_pseudolocalization_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_double_vowels_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_accents_enabled());
	EXPECT_TRUE(domain->is_pseudolocalization_skip_placeholders_enabled());
	EXPECT_FALSE(domain->is_pseudolocalization_fake_bidi_enabled());
	EXPECT_EQ(domain->get_pseudolocalization_expansion_ratio(), 0.25f);
	EXPECT_EQ(domain->get_pseudolocalization_prefix(), "7");
	EXPECT_EQ(domain->get_pseudolocalization_suffix(), "]");

	// Missing settings were created with their defaults.
	EXPECT_EQ(settings.get_setting("internationalization/pseudolocalization/suffix").operator String(), "]");
	EXPECT_TRUE(settings.get_setting("internationalization/pseudolocalization/replace_with_accents").booleanize());
}

TEST_F(TranslationServerTest, AnEmptyTestLocaleUsesTheSystemLocale) {
	server.set_locale("de");
	server.setup();
	EXPECT_EQ(server.get_locale(), os.get_locale());
}

TEST_F(TranslationServerTest, PseudolocalizationChangesNotifyEveryTime) {
	server.set_pseudolocalization_enabled(true);
	server.set_pseudolocalization_enabled(true);
	EXPECT_TRUE(server.is_pseudolocalization_enabled());
	EXPECT_EQ(loop->translation_changes, 2);
	EXPECT_EQ(FakeResourceLoader::remap_reloads, 2);
	EXPECT_EQ(server.pseudolocalize("a"), StringName(String(U"[\u00E1]")));
}

TEST_F(TranslationServerTest, ReloadingPseudolocalizationReadsTheSettingsAgain) {
	server.setup();
	settings.set_setting("internationalization/pseudolocalization/fake_bidi", true);
	settings.set_setting("internationalization/pseudolocalization/expansion_ratio", 2);
	server.reload_pseudolocalization();
	const Ref<TranslationDomain> domain = server.get_main_domain();
	EXPECT_TRUE(domain->is_pseudolocalization_fake_bidi_enabled());
	EXPECT_EQ(domain->get_pseudolocalization_expansion_ratio(), 2.0f);
	EXPECT_EQ(loop->translation_changes, 1);

	// Settings that are gone read as Nil: false, 0 and no text. (The store
	// is the one singleton, so the settings are cleared rather than a second
	// store made.)
	List<PropertyInfo> properties;
	settings.get_property_list(&properties);
	for (const PropertyInfo &property : properties) {
		if (property.name.begins_with("internationalization/pseudolocalization/")) {
			settings.clear(property.name);
		}
	}
	ErrorCapture capture;
	server.reload_pseudolocalization();
	EXPECT_EQ(capture.count(), 8u);
	EXPECT_EQ(capture.reports[0].error, "Property not found: 'internationalization/pseudolocalization/replace_with_accents'.");
	EXPECT_FALSE(domain->is_pseudolocalization_accents_enabled());
	EXPECT_FALSE(domain->is_pseudolocalization_skip_placeholders_enabled());
	EXPECT_EQ(domain->get_pseudolocalization_expansion_ratio(), 0.0f);
	EXPECT_EQ(domain->get_pseudolocalization_prefix(), "");
	EXPECT_EQ(domain->get_pseudolocalization_suffix(), "");
}

TEST_F(TranslationServerTest, LoadTranslationsAddsWhatLoadsAsATranslation) {
	Ref<Translation> stale = add("de");
	server.load_translations(server.get_main_domain());
	EXPECT_TRUE(server.get_translations().is_empty()); // cleared, then no setting
	EXPECT_TRUE(requests.empty());

	Ref<Translation> fr = Ref<Translation>::instantiate();
	fr->set_locale("fr");
	Ref<Translation> es = Ref<Translation>::instantiate();
	es->set_locale("es");
	resources["res://fr.translation"] = Ref<Resource>(fr.ptr());
	resources["res://es.translation"] = Ref<Resource>(es.ptr());
	resources["res://icon.res"] = Ref<Resource>::instantiate();
	// An Array of paths is converted to packed Strings.
	settings.set_setting("internationalization/locale/translations", Array{"res://fr.translation", "res://missing.translation", "res://icon.res", "res://es.translation"});
	server.add_translation(stale);
	server.load_translations(server.get_main_domain());

	EXPECT_EQ(requests, (std::vector<std::string>{"res://fr.translation", "res://missing.translation", "res://icon.res", "res://es.translation"}));
	EXPECT_EQ(server.get_translations(), (Vector<Ref<Translation>>{fr, es}));
}
