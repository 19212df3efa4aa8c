// The translation classes as scripts see them: their bound methods,
// properties and hooks, reached by name through the class database.

#include "core/object/class_db.h"
#include "core/string/optimized_translation.h"
#include "core/string/translation_server.h"
#include "core/variant/array.h"
#include "tests/core/object/test_object_call.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_translation_registration {

struct ExpectedMethod {
	const char *name;
	int arguments;
	int defaults;
	bool is_const;
	Variant::Type result;
	// Every default of the translation classes is the empty name but one.
	Variant default_value = StringName();
};

void expect_methods(const char *p_class, const std::vector<ExpectedMethod> &p_expected) {
	List<MethodInfo> methods;
	ClassDB::get_method_list(p_class, &methods, true);
	ASSERT_EQ(size_t(methods.size()), p_expected.size()) << p_class;
	size_t i = 0;
	for (const MethodInfo &info : methods) {
		const ExpectedMethod &e = p_expected[i++];
		EXPECT_EQ(info.name, e.name) << p_class;
		EXPECT_EQ(info.arguments.size(), e.arguments) << p_class << "::" << e.name;
		EXPECT_EQ(info.default_arguments.size(), e.defaults) << p_class << "::" << e.name;
		EXPECT_EQ((info.flags & METHOD_FLAG_CONST) != 0, e.is_const) << p_class << "::" << e.name;
		EXPECT_EQ(info.return_val.type, e.result) << p_class << "::" << e.name;
		for (const Variant &def : info.default_arguments) {
			EXPECT_EQ(def, e.default_value) << p_class << "::" << e.name;
		}
	}
}

Variant call(Object *p_object, const char *p_method, const std::vector<Variant> &p_args, Callable::CallError::Error p_expected_error = Callable::CallError::CALL_OK) {
	const test_object_call::CallResult result = test_object_call::call_method(p_object, p_method, p_args);
	EXPECT_EQ(result.error.error, p_expected_error) << p_method;
	return result.value;
}

struct ExpectedProperty {
	const char *name;
	Variant::Type type;
	PropertyHint hint;
	const char *hint_string;
	uint32_t usage;
};

// The entries after the class's category, up to the next category.
void expect_properties_after_category(const Object *p_object, const char *p_category, const std::vector<ExpectedProperty> &p_expected) {
	List<PropertyInfo> list;
	p_object->get_property_list(&list);
	std::vector<PropertyInfo> after;
	bool in_category = false;
	for (const PropertyInfo &info : list) {
		if (info.usage & PROPERTY_USAGE_CATEGORY) {
			in_category = info.name == p_category;
			continue;
		}
		// Every object lists its script last, whatever its class.
		if (in_category && info.name != "script") {
			after.push_back(info);
		}
	}
	ASSERT_EQ(after.size(), p_expected.size()) << p_category;
	for (size_t i = 0; i < after.size(); i++) {
		EXPECT_EQ(after[i].name, p_expected[i].name);
		EXPECT_EQ(after[i].type, p_expected[i].type) << p_expected[i].name;
		EXPECT_EQ(after[i].hint, p_expected[i].hint) << p_expected[i].name;
		EXPECT_EQ(after[i].hint_string, p_expected[i].hint_string) << p_expected[i].name;
		EXPECT_EQ(after[i].usage, p_expected[i].usage) << p_expected[i].name;
	}
}

class TranslationRegistrationTest : public ::testing::Test {
protected:
	void SetUp() override {
		ClassDB::register_class<Translation>();
		ClassDB::register_class<OptimizedTranslation>();
		ClassDB::register_class<TranslationDomain>();
		ClassDB::register_class<TranslationServer>();
	}
};

TEST_F(TranslationRegistrationTest, TranslationBindsItsMethodsInOrder) {
	expect_methods("Translation", {
	                                  {"set_locale", 1, 0, false, Variant::NIL},
	                                  {"get_locale", 0, 0, true, Variant::STRING},
	                                  {"add_message", 3, 1, false, Variant::NIL},
	                                  {"add_plural_message", 3, 1, false, Variant::NIL},
	                                  {"get_message", 2, 1, true, Variant::STRING_NAME},
	                                  {"get_plural_message", 4, 1, true, Variant::STRING_NAME},
	                                  {"erase_message", 2, 1, false, Variant::NIL},
	                                  {"get_message_list", 0, 0, true, Variant::PACKED_STRING_ARRAY},
	                                  {"get_translated_message_list", 0, 0, true, Variant::PACKED_STRING_ARRAY},
	                                  {"get_message_count", 0, 0, true, Variant::INT},
	                                  {"_set_messages", 1, 0, false, Variant::NIL},
	                                  {"_get_messages", 0, 0, true, Variant::DICTIONARY},
	                                  {"set_plural_rules_override", 1, 0, false, Variant::NIL},
	                                  {"get_plural_rules_override", 0, 0, true, Variant::STRING},
	                              });
	// The lookup hooks are found by name when called, not registered.
	EXPECT_FALSE(ClassDB::has_method("Translation", "_get_message"));
	EXPECT_EQ(ClassDB::get_parent_class("Translation"), StringName("Resource"));
	EXPECT_EQ(ClassDB::get_parent_class("OptimizedTranslation"), StringName("Translation"));
}

TEST_F(TranslationRegistrationTest, TranslationPropertiesFollowItsCategory) {
	Ref<Translation> t = Ref<Translation>::instantiate();
	expect_properties_after_category(t.ptr(), "Translation", {
	                                                             {"messages", Variant::DICTIONARY, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_INTERNAL},
	                                                             {"locale", Variant::STRING, PROPERTY_HINT_LOCALE_ID, "", PROPERTY_USAGE_DEFAULT},
	                                                             {"plural_rules_override", Variant::STRING, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_DEFAULT},
	                                                         });
	EXPECT_EQ(t->get_base_extension(), "translation");
	EXPECT_EQ(t->get_save_class(), "Translation");
}

TEST_F(TranslationRegistrationTest, ScriptsEditAndReadATranslationByName) {
	Object *object = ClassDB::instantiate("Translation");
	ASSERT_NE(object, nullptr);
	Ref<Translation> t(Object::cast_to<Translation>(object));

	t->set("locale", "en-US");
	EXPECT_EQ(t->get("locale"), Variant("en_US"));
	call(t.ptr(), "add_message", {StringName("hello"), StringName("hallo")});
	call(t.ptr(), "add_message", {StringName("hello"), StringName("servus"), StringName("greeting")});
	call(t.ptr(), "add_plural_message", {StringName("file"), PackedStringArray{"Datei", "Dateien"}});
	EXPECT_EQ(call(t.ptr(), "get_message", {StringName("hello")}), Variant(StringName("hallo")));
	EXPECT_EQ(call(t.ptr(), "get_message", {StringName("hello"), StringName("greeting")}), Variant(StringName("servus")));
	EXPECT_EQ(call(t.ptr(), "get_plural_message", {StringName("file"), StringName("files"), 3}), Variant(StringName("Dateien")));
	EXPECT_EQ(call(t.ptr(), "get_message_count", {}), Variant(3));
	EXPECT_EQ(call(t.ptr(), "get_message_list", {}), Variant(PackedStringArray{"hello", String("greeting") + char32_t(0x04) + "hello", "file"}));
	call(t.ptr(), "erase_message", {StringName("hello"), StringName("greeting")});
	EXPECT_EQ(call(t.ptr(), "get_message_count", {}), Variant(2));
	call(t.ptr(), "get_message", {}, Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS);

	// The stored form round-trips through the property.
	Ref<Translation> copy = Ref<Translation>::instantiate();
	copy->set("messages", t->get("messages"));
	EXPECT_EQ(copy->get_message("file"), StringName("Datei"));
	EXPECT_EQ(copy->get_plural_message("file", "files", 2), StringName("Dateien"));

	t->set("plural_rules_override", "nplurals=1; plural=0;");
	EXPECT_EQ(call(t.ptr(), "get_plural_rules_override", {}), Variant("nplurals=1; plural=0;"));
	EXPECT_EQ(call(t.ptr(), "get_plural_message", {StringName("file"), StringName("files"), 3}), Variant(StringName("Datei")));
}

TEST_F(TranslationRegistrationTest, OptimizedTranslationAnswersTheInheritedMethodsItself) {
	expect_methods("OptimizedTranslation", {{"generate", 1, 0, false, Variant::NIL}});
	MethodInfo generate;
	ASSERT_TRUE(ClassDB::get_method_info("OptimizedTranslation", "generate", &generate, true));
	EXPECT_EQ(generate.arguments[0].type, Variant::OBJECT);
	EXPECT_EQ(generate.arguments[0].class_name, StringName("Translation"));

	Object *object = ClassDB::instantiate("OptimizedTranslation");
	ASSERT_NE(object, nullptr);
	Ref<OptimizedTranslation> t(Object::cast_to<OptimizedTranslation>(object));
	expect_properties_after_category(t.ptr(), "OptimizedTranslation", {
	                                                                      {"hash_table", Variant::PACKED_INT32_ARRAY, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE},
	                                                                      {"bucket_table", Variant::PACKED_INT32_ARRAY, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE},
	                                                                      {"strings", Variant::PACKED_BYTE_ARRAY, PROPERTY_HINT_NONE, "", PROPERTY_USAGE_STORAGE},
	                                                                      {"load_from", Variant::OBJECT, PROPERTY_HINT_RESOURCE_TYPE, "Translation", PROPERTY_USAGE_EDITOR},
	                                                                  });
	EXPECT_EQ(t->get_save_class(), "Translation");

	// Bound on Translation, answered by the subclass: the message map is not
	// consulted.
	call(t.ptr(), "add_message", {StringName("hello"), StringName("hallo")});
	EXPECT_EQ(call(t.ptr(), "get_message", {StringName("hello")}), Variant(StringName()));
	Ref<Translation> source = Ref<Translation>::instantiate();
	call(t.ptr(), "generate", {source});
	EXPECT_TRUE(t->get_translated_message_list().is_empty());
}

TEST_F(TranslationRegistrationTest, DomainMethodsAndPropertiesWorkByName) {
	expect_methods("TranslationDomain", {
	                                        {"get_translation_object", 1, 0, true, Variant::OBJECT},
	                                        {"add_translation", 1, 0, false, Variant::NIL},
	                                        {"remove_translation", 1, 0, false, Variant::NIL},
	                                        {"clear", 0, 0, false, Variant::NIL},
	                                        {"get_translations", 0, 0, true, Variant::ARRAY},
	                                        {"has_translation_for_locale", 2, 0, true, Variant::BOOL},
	                                        {"has_translation", 1, 0, true, Variant::BOOL},
	                                        {"find_translations", 2, 0, true, Variant::ARRAY},
	                                        {"translate", 2, 1, true, Variant::STRING_NAME},
	                                        {"translate_plural", 4, 1, true, Variant::STRING_NAME},
	                                        {"get_locale_override", 0, 0, true, Variant::STRING},
	                                        {"set_locale_override", 1, 0, false, Variant::NIL},
	                                        {"is_enabled", 0, 0, true, Variant::BOOL},
	                                        {"set_enabled", 1, 0, false, Variant::NIL},
	                                        {"is_pseudolocalization_enabled", 0, 0, true, Variant::BOOL},
	                                        {"set_pseudolocalization_enabled", 1, 0, false, Variant::NIL},
	                                        {"is_pseudolocalization_accents_enabled", 0, 0, true, Variant::BOOL},
	                                        {"set_pseudolocalization_accents_enabled", 1, 0, false, Variant::NIL},
	                                        {"is_pseudolocalization_double_vowels_enabled", 0, 0, true, Variant::BOOL},
	                                        {"set_pseudolocalization_double_vowels_enabled", 1, 0, false, Variant::NIL},
	                                        {"is_pseudolocalization_fake_bidi_enabled", 0, 0, true, Variant::BOOL},
	                                        {"set_pseudolocalization_fake_bidi_enabled", 1, 0, false, Variant::NIL},
	                                        {"is_pseudolocalization_override_enabled", 0, 0, true, Variant::BOOL},
	                                        {"set_pseudolocalization_override_enabled", 1, 0, false, Variant::NIL},
	                                        {"is_pseudolocalization_skip_placeholders_enabled", 0, 0, true, Variant::BOOL},
	                                        {"set_pseudolocalization_skip_placeholders_enabled", 1, 0, false, Variant::NIL},
	                                        {"get_pseudolocalization_expansion_ratio", 0, 0, true, Variant::FLOAT},
	                                        {"set_pseudolocalization_expansion_ratio", 1, 0, false, Variant::NIL},
	                                        {"get_pseudolocalization_prefix", 0, 0, true, Variant::STRING},
	                                        {"set_pseudolocalization_prefix", 1, 0, false, Variant::NIL},
	                                        {"get_pseudolocalization_suffix", 0, 0, true, Variant::STRING},
	                                        {"set_pseudolocalization_suffix", 1, 0, false, Variant::NIL},
	                                        {"pseudolocalize", 1, 0, true, Variant::STRING_NAME},
	                                    });

	Object *object = ClassDB::instantiate("TranslationDomain");
	ASSERT_NE(object, nullptr);
	Ref<TranslationDomain> domain(Object::cast_to<TranslationDomain>(object));
	const struct {
		const char *property;
		Variant value;
	} properties[] = {
	    {"enabled", false},
	    {"pseudolocalization_enabled", true},
	    {"pseudolocalization_accents_enabled", false},
	    {"pseudolocalization_double_vowels_enabled", true},
	    {"pseudolocalization_fake_bidi_enabled", true},
	    {"pseudolocalization_override_enabled", true},
	    {"pseudolocalization_skip_placeholders_enabled", false},
	    {"pseudolocalization_expansion_ratio", 0.5},
	    {"pseudolocalization_prefix", "<<"},
	    {"pseudolocalization_suffix", ">>"},
	};
	for (const auto &p : properties) {
		bool valid = false;
		domain->set(p.property, p.value, &valid);
		EXPECT_TRUE(valid) << p.property;
		EXPECT_EQ(domain->get(p.property), p.value) << p.property;
	}
	const TranslationDomain::PseudolocalizationSettings settings = domain->get_pseudolocalization_settings();
	EXPECT_FALSE(settings.accents_enabled);
	EXPECT_EQ(settings.prefix, "<<");
	EXPECT_FALSE(domain->is_enabled());
	// The locale override is a method pair, not a property.
	bool valid = true;
	domain->get("locale_override", &valid);
	EXPECT_FALSE(valid);
}

TEST_F(TranslationRegistrationTest, DomainTakesTranslationsAsVariants) {
	Ref<TranslationDomain> domain = Ref<TranslationDomain>::instantiate();
	Ref<Translation> german = Ref<Translation>::instantiate();
	german->set_locale("de");
	german->add_message("yes", "ja");

	call(domain.ptr(), "add_translation", {german});
	EXPECT_TRUE(domain->has_translation(german));
	EXPECT_EQ(german->get_reference_count(), 2); // the test's and the domain's
	call(domain.ptr(), "remove_translation", {german});
	EXPECT_EQ(german->get_reference_count(), 1);
	call(domain.ptr(), "add_translation", {german});
	EXPECT_EQ(call(domain.ptr(), "has_translation", {german}), Variant(true));
	EXPECT_EQ(call(domain.ptr(), "get_translation_object", {"de_AT"}), Variant(german));

	const Array all = call(domain.ptr(), "get_translations", {});
	ASSERT_EQ(all.size(), 1);
	EXPECT_TRUE(all.is_typed());
	EXPECT_EQ(all[0], Variant(german));
	const Array found = call(domain.ptr(), "find_translations", {"de", true});
	EXPECT_EQ(found.size(), 1);

	call(domain.ptr(), "set_locale_override", {"de"});
	EXPECT_EQ(call(domain.ptr(), "translate", {StringName("yes")}), Variant(StringName("ja")));

	// An object of another class is no translation.
	ErrorCapture capture;
	call(domain.ptr(), "add_translation", {domain});
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Invalid translation provided.");
	EXPECT_EQ(domain->get_translations().size(), 1);
}

TEST_F(TranslationRegistrationTest, ReferenceArgumentsTravelInEveryCallForm) {
	Ref<TranslationDomain> domain = Ref<TranslationDomain>::instantiate();
	Ref<Translation> german = Ref<Translation>::instantiate();
	german->set_locale("de");
	MethodBind *add = ClassDB::get_method("TranslationDomain", "add_translation");
	MethodBind *has = ClassDB::get_method("TranslationDomain", "has_translation");
	MethodBind *get = ClassDB::get_method("TranslationDomain", "get_translation_object");
	ASSERT_TRUE(add && has && get);
	EXPECT_EQ(add->get_argument_info(0).class_name, StringName("Translation"));
	EXPECT_EQ(get->get_return_value_info().class_name, StringName("Translation"));

	// Pointer calls pass and return the reference itself.
	const void *add_args[] = {&german};
	add->ptrcall(domain.ptr(), add_args, nullptr);
	EXPECT_EQ(german->get_reference_count(), 2);
	bool found = false;
	has->ptrcall(domain.ptr(), add_args, &found);
	EXPECT_TRUE(found);
	const String locale = "de";
	const void *get_args[] = {&locale};
	Ref<Translation> result;
	get->ptrcall(domain.ptr(), get_args, &result);
	EXPECT_EQ(result, german);
	EXPECT_EQ(german->get_reference_count(), 3);
	result.unref();

	// Validated calls read the object from a Variant and write one back.
	const Variant as_variant = german;
	const Variant *validated_args[] = {&as_variant};
	Variant has_result = false;
	has->validated_call(domain.ptr(), validated_args, &has_result);
	EXPECT_EQ(has_result, Variant(true));
	const Variant locale_variant = locale;
	const Variant *locale_args[] = {&locale_variant};
	Variant get_result = Variant(static_cast<Object *>(nullptr));
	get->validated_call(domain.ptr(), locale_args, &get_result);
	EXPECT_EQ(get_result, as_variant);
}

TEST_F(TranslationRegistrationTest, ServerBindsItsMethodsAndTheOlderStandardizeLocale) {
	expect_methods("TranslationServer", {
	                                        {"set_locale", 1, 0, false, Variant::NIL},
	                                        {"get_locale", 0, 0, true, Variant::STRING},
	                                        {"get_tool_locale", 0, 0, false, Variant::STRING},
	                                        {"compare_locales", 2, 0, true, Variant::INT},
	                                        {"standardize_locale", 2, 1, true, Variant::STRING, false},
	                                        {"get_all_languages", 0, 0, true, Variant::PACKED_STRING_ARRAY},
	                                        {"get_language_name", 1, 0, true, Variant::STRING},
	                                        {"get_all_scripts", 0, 0, true, Variant::PACKED_STRING_ARRAY},
	                                        {"get_script_name", 1, 0, true, Variant::STRING},
	                                        {"get_all_countries", 0, 0, true, Variant::PACKED_STRING_ARRAY},
	                                        {"get_country_name", 1, 0, true, Variant::STRING},
	                                        {"get_locale_name", 1, 0, true, Variant::STRING},
	                                        {"get_plural_rules", 1, 0, true, Variant::STRING},
	                                        {"translate", 2, 1, true, Variant::STRING_NAME},
	                                        {"translate_plural", 4, 1, true, Variant::STRING_NAME},
	                                        {"add_translation", 1, 0, false, Variant::NIL},
	                                        {"remove_translation", 1, 0, false, Variant::NIL},
	                                        {"get_translation_object", 1, 0, true, Variant::OBJECT},
	                                        {"get_translations", 0, 0, true, Variant::ARRAY},
	                                        {"find_translations", 2, 0, true, Variant::ARRAY},
	                                        {"has_translation_for_locale", 2, 0, true, Variant::BOOL},
	                                        {"has_translation", 1, 0, true, Variant::BOOL},
	                                        {"has_domain", 1, 0, true, Variant::BOOL},
	                                        {"get_or_add_domain", 1, 0, false, Variant::OBJECT},
	                                        {"remove_domain", 1, 0, false, Variant::NIL},
	                                        {"clear", 0, 0, false, Variant::NIL},
	                                        {"get_loaded_locales", 0, 0, true, Variant::PACKED_STRING_ARRAY},
	                                        {"format_number", 2, 0, true, Variant::STRING},
	                                        {"get_percent_sign", 1, 0, true, Variant::STRING},
	                                        {"parse_number", 2, 0, true, Variant::STRING},
	                                        {"is_pseudolocalization_enabled", 0, 0, true, Variant::BOOL},
	                                        {"set_pseudolocalization_enabled", 1, 0, false, Variant::NIL},
	                                        {"reload_pseudolocalization", 0, 0, false, Variant::NIL},
	                                        {"pseudolocalize", 1, 0, true, Variant::STRING_NAME},
	                                    });

	MethodBind *current = ClassDB::get_method("TranslationServer", "standardize_locale");
	ASSERT_NE(current, nullptr);
	MethodInfo older = method_info_from_bind(current);
	older.arguments.resize(1);
	older.default_arguments.clear();
	bool deprecated = false;
	MethodBind *compat = ClassDB::get_method_with_compatibility("TranslationServer", "standardize_locale", older.get_compatibility_hash(), nullptr, &deprecated);
	ASSERT_NE(compat, nullptr);
	EXPECT_NE(compat, current);
	EXPECT_TRUE(deprecated);
	EXPECT_EQ(compat->get_argument_count(), 1);

	TranslationServer server;
	const Variant locale = "en-US";
	const Variant *args[] = {&locale};
	Callable::CallError ce;
	EXPECT_EQ(compat->call(&server, args, 1, ce), Variant("en_US"));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(call(&server, "standardize_locale", {"en-US"}), Variant("en_US"));
	// The second argument reaches the method: defaults are added.
	const String with_defaults = server.standardize_locale("zh_HK", true);
	EXPECT_NE(with_defaults, "zh_HK");
	EXPECT_EQ(call(&server, "standardize_locale", {"zh_HK", true}), Variant(with_defaults));
}

TEST_F(TranslationRegistrationTest, ServerForwardsScriptCallsToItsMainDomain) {
	TranslationServer server;
	Ref<Translation> french = Ref<Translation>::instantiate();
	french->set_locale("fr");
	french->add_message("yes", "oui");

	call(&server, "add_translation", {french});
	call(&server, "set_locale", {"fr_FR"});
	EXPECT_EQ(call(&server, "get_locale", {}), Variant("fr_FR"));
	EXPECT_EQ(call(&server, "translate", {StringName("yes")}), Variant(StringName("oui")));
	EXPECT_EQ(call(&server, "get_loaded_locales", {}), Variant(PackedStringArray{"fr"}));
	const Array all = call(&server, "get_translations", {});
	ASSERT_EQ(all.size(), 1);
	EXPECT_EQ(all[0], Variant(french));

	const Variant domain = call(&server, "get_or_add_domain", {StringName("ui")});
	EXPECT_NE(Object::cast_to<TranslationDomain>(domain.get_validated_object()), nullptr);
	EXPECT_EQ(call(&server, "has_domain", {StringName("ui")}), Variant(true));
	call(&server, "remove_domain", {StringName("ui")});
	EXPECT_EQ(call(&server, "has_domain", {StringName("ui")}), Variant(false));

	bool valid = false;
	server.set("pseudolocalization_enabled", true, &valid);
	EXPECT_TRUE(valid);
	EXPECT_TRUE(server.get_main_domain()->is_pseudolocalization_enabled());
	EXPECT_EQ(server.get("pseudolocalization_enabled"), Variant(true));
}

TEST_F(TranslationRegistrationTest, ASecondServerMadeByNameLeavesTheFirstInCharge) {
	TranslationServer server;
	ErrorCapture capture;
	Object *second = ClassDB::instantiate("TranslationServer");
	ASSERT_NE(second, nullptr);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Singleton for TranslationServer already exists.");
	EXPECT_EQ(TranslationServer::get_singleton(), &server);
	// Complete all the same.
	EXPECT_EQ(call(second, "translate", {StringName("x")}), Variant(StringName("x")));
	memdelete(second);
	EXPECT_EQ(TranslationServer::get_singleton(), &server);
}

} // namespace test_translation_registration
