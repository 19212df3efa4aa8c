#pragma once

// TranslationServer: the engine's translation singleton. It holds the
// current and fallback locales, owns the main translation domain and the
// named ones, reads the internationalization settings at start-up, loads the
// project's translations and tells the main loop when the locale changes.
// It also offers the locale services (canonical forms, match scores, names,
// plural rules, native digits).

#include "core/io/resource.h"
#include "core/object/object.h"
#include "core/os/mutex.h"
#include "core/string/locale_utils.h"
#include "core/string/translation_domain.h"

class TranslationServer : public Object {
	VNCLASS(TranslationServer, Object);

public:
	// The resource loader's entry points: a load by path with a type hint
	// and a cache mode, and the reload of translation-remapped resources.
	// The loader installs them; while none is installed nothing is loaded.
	typedef Ref<Resource> (*LoadResourceFunc)(const String &p_path, const String &p_type_hint, int p_cache_mode);
	typedef void (*ReloadRemapsFunc)();
	static constexpr int CACHE_MODE_REUSE = 1;

private:
	static inline TranslationServer *singleton = nullptr;
	static inline LoadResourceFunc load_resource_func = nullptr;
	static inline ReloadRemapsFunc reload_remaps_func = nullptr;

	// The text server asks for the locale while shaping on its own threads;
	// locale, fallback and the domain table are read and changed under it.
	mutable BinaryMutex mutex;
	String locale = "en";
	String fallback;
	Ref<TranslationDomain> main_domain;
	HashMap<StringName, Ref<TranslationDomain>> domains;
	mutable LocaleCompareCache locale_compare_cache;

	// Remapped resources follow the locale, then the main loop is told.
	void _translation_changed();
	// The eight pseudolocalization settings after the on/off switch, read
	// with overrides; p_define creates missing ones with their defaults.
	void _apply_pseudolocalization_settings(bool p_define);

	// Script-facing forms: typed Arrays of Translation, and the older
	// one-argument signature of standardize_locale.
	Array _get_translations_bind() const { return main_domain->get_translations_array(); }
	Array _find_translations_bind(const String &p_locale, bool p_exact) const { return main_domain->find_translations_array(p_locale, p_exact); }
	String _standardize_locale_compat(const String &p_locale) const { return standardize_locale(p_locale, false); }

protected:
	static void _bind_methods();

public:
	static TranslationServer *get_singleton() { return singleton; }
	static void set_resource_loader_funcs(LoadResourceFunc p_load, ReloadRemapsFunc p_reload_remaps);

	void setup();
	void load_translations(const Ref<TranslationDomain> &p_domain);

	void set_locale(const String &p_locale);
	String get_locale() const;
	String get_fallback_locale() const;
	// The locale of the loaded translation that best matches the current
	// one, else the fallback.
	// Scripts see it as a non-const method.
	String get_tool_locale();

	Ref<TranslationDomain> get_main_domain() const { return main_domain; }
	Ref<TranslationDomain> get_or_add_domain(const StringName &p_domain);
	bool has_domain(const StringName &p_domain) const;
	void remove_domain(const StringName &p_domain);

	// Forwarded to the main domain.
	StringName translate(const StringName &p_message, const StringName &p_context = StringName()) const;
	StringName translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context = StringName()) const;
	StringName pseudolocalize(const StringName &p_message) const;
	void add_translation(const Ref<Translation> &p_translation);
	void remove_translation(const Ref<Translation> &p_translation);
	Ref<Translation> get_translation_object(const String &p_locale) const;
	Vector<Ref<Translation>> get_translations() const;
	Vector<Ref<Translation>> find_translations(const String &p_locale, bool p_exact) const;
	bool has_translation(const Ref<Translation> &p_translation) const;
	bool has_translation_for_locale(const String &p_locale, bool p_exact) const;
	void clear();
	Vector<String> get_loaded_locales() const;

	bool is_pseudolocalization_enabled() const;
	void set_pseudolocalization_enabled(bool p_enabled);
	void reload_pseudolocalization();

	// Locale services.
	String standardize_locale(const String &p_locale, bool p_add_defaults = false) const { return LocaleUtils::standardize_locale(p_locale, p_add_defaults); }
	// 0 (different languages) to 10 (the same locale); cached per ordered pair.
	int compare_locales(const String &p_locale_a, const String &p_locale_b) const { return locale_compare_cache.compare_locales(p_locale_a, p_locale_b); }
	String get_locale_name(const String &p_locale) const { return LocaleUtils::get_locale_name(p_locale); }
	String get_language_name(const String &p_language) const { return LocaleUtils::get_language_name(p_language); }
	String get_script_name(const String &p_script) const { return LocaleUtils::get_script_name(p_script); }
	String get_country_name(const String &p_country) const { return LocaleUtils::get_country_name(p_country); }
	PackedStringArray get_all_languages() const { return LocaleUtils::get_all_languages(); }
	PackedStringArray get_all_scripts() const { return LocaleUtils::get_all_scripts(); }
	PackedStringArray get_all_countries() const { return LocaleUtils::get_all_countries(); }
	String get_plural_rules(const String &p_locale) const { return LocaleUtils::get_plural_rules(p_locale); }
	bool is_script_supported_by_locale(const String &p_locale, const String &p_script) const { return LocaleUtils::is_script_supported_by_locale(p_locale, p_script); }
	String format_number(const String &p_string, const String &p_locale) const { return LocaleUtils::format_number(p_string, p_locale); }
	String parse_number(const String &p_string, const String &p_locale) const { return LocaleUtils::parse_number(p_string, p_locale); }
	String get_percent_sign(const String &p_locale) const { return LocaleUtils::get_percent_sign(p_locale); }

	TranslationServer();
	~TranslationServer() override;
};
