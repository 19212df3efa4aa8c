#include "core/string/translation_server.h"

#include "core/config/project_settings.h"
#include "core/object/class_db.h"
#include "core/os/main_loop.h"
#include "core/os/os.h"
#include "core/variant/packed_array_convert.h"

namespace {

// Float settings read as settings values are: bool 0 or 1, numbers as they
// are, a non-empty String as the number it spells, anything else 0.
float setting_to_float(const Variant &p_value) {
	switch (p_value.get_type()) {
	case Variant::BOOL:
		return p_value.operator bool() ? 1.0f : 0.0f;
	case Variant::INT:
		return float(p_value.operator int64_t());
	case Variant::FLOAT:
		return float(p_value.operator double());
	case Variant::STRING: {
		const String text = p_value;
		return text.is_empty() ? 0.0f : float(text.to_float());
	}
	default:
		return 0.0f;
	}
}

// A missing setting reads as Nil, which stands for no text here.
String setting_to_string(const Variant &p_value) {
	return p_value.get_type() == Variant::NIL ? String() : p_value.operator String();
}

const char *const PSEUDOLOCALIZATION_PREFIX = "internationalization/pseudolocalization/";

} // namespace

void TranslationServer::set_resource_loader_funcs(LoadResourceFunc p_load, ReloadRemapsFunc p_reload_remaps) {
	load_resource_func = p_load;
	reload_remaps_func = p_reload_remaps;
}

// --- Start-up ------------------------------------------------------------------

void TranslationServer::_apply_pseudolocalization_settings(bool p_define) {
	ProjectSettings *settings = ProjectSettings::get_singleton();
	ERR_FAIL_NULL(settings);
	auto read = [&](const char *p_name, const Variant &p_default) -> Variant {
		const String name = String(PSEUDOLOCALIZATION_PREFIX) + p_name;
		return p_define ? define_setting(name, p_default) : settings->get_setting_with_override(name);
	};
	TranslationDomain::PseudolocalizationSettings values = main_domain->get_pseudolocalization_settings();
	values.accents_enabled = read("replace_with_accents", true).booleanize();
	values.double_vowels_enabled = read("double_vowels", false).booleanize();
	values.fake_bidi_enabled = read("fake_bidi", false).booleanize();
	values.override_enabled = read("override", false).booleanize();
	values.expansion_ratio = setting_to_float(read("expansion_ratio", 0.0));
	values.prefix = setting_to_string(read("prefix", "["));
	values.suffix = setting_to_string(read("suffix", "]"));
	values.skip_placeholders_enabled = read("skip_placeholders", true).booleanize();
	main_domain->set_pseudolocalization_settings(values);
}

void TranslationServer::setup() {
	const String test = setting_to_string(define_setting("internationalization/locale/test", "")).strip_edges();
	if (!test.is_empty()) {
		set_locale(test);
	} else {
		OS *os = OS::get_singleton();
		set_locale(os ? os->get_locale() : String("en"));
	}
	const String fallback_setting = setting_to_string(define_setting("internationalization/locale/fallback", "en"));
	{
		MutexLock lock(mutex);
		fallback = fallback_setting;
	}
	// Written straight into the domain: nothing reloads or notifies yet.
	main_domain->set_pseudolocalization_enabled(define_setting(String(PSEUDOLOCALIZATION_PREFIX) + "use_pseudolocalization", false).booleanize());
	_apply_pseudolocalization_settings(true);
}

void TranslationServer::load_translations(const Ref<TranslationDomain> &p_domain) {
	ERR_FAIL_COND(p_domain.is_null());
	p_domain->clear();
	ProjectSettings *settings = ProjectSettings::get_singleton();
	static const char *const TRANSLATIONS_SETTING = "internationalization/locale/translations";
	if (settings == nullptr || !settings->has_setting(TRANSLATIONS_SETTING)) {
		return;
	}
	const Variant value = settings->get_setting_with_override(TRANSLATIONS_SETTING);
	const PackedStringArray paths = value.get_type() == Variant::PACKED_STRING_ARRAY ? value.operator PackedStringArray() : convert_array_from_variant<PackedStringArray>(value);
	if (load_resource_func == nullptr) {
		return;
	}
	for (const String &path : paths) {
		// The loader reports its own failures; anything else is skipped.
		const Ref<Resource> resource = load_resource_func(path, String(), CACHE_MODE_REUSE);
		Ref<Translation> translation;
		translation.reference_ptr(resource.ptr());
		if (translation.is_valid()) {
			p_domain->add_translation(translation);
		}
	}
}

// --- Locale ----------------------------------------------------------------------

void TranslationServer::_translation_changed() {
	if (reload_remaps_func) {
		reload_remaps_func();
	}
	OS *os = OS::get_singleton();
	MainLoop *main_loop = os ? os->get_main_loop() : nullptr;
	if (main_loop) {
		main_loop->notification(MainLoop::NOTIFICATION_TRANSLATION_CHANGED);
	}
}

void TranslationServer::set_locale(const String &p_locale) {
	ERR_FAIL_COND_MSG(p_locale.is_empty(), "Locale cannot be an empty string.");
	const String standardized = standardize_locale(p_locale, false);
	{
		MutexLock lock(mutex);
		if (standardized == locale) {
			return;
		}
		locale = standardized;
	}
	_translation_changed();
}

String TranslationServer::get_locale() const {
	MutexLock lock(mutex);
	return locale;
}

String TranslationServer::get_fallback_locale() const {
	MutexLock lock(mutex);
	return fallback;
}

String TranslationServer::get_tool_locale() {
	const String current = get_locale();
	Ref<Translation> best;
	int best_score = 0;
	for (const Ref<Translation> &E : main_domain->get_translations()) {
		const int score = compare_locales(current, E->get_locale());
		if (score == 10) {
			return current;
		}
		if (score > 0 && score >= best_score) {
			best = E;
			best_score = score;
		}
	}
	return best.is_valid() ? best->get_locale() : get_fallback_locale();
}

// --- Domains -----------------------------------------------------------------------

Ref<TranslationDomain> TranslationServer::get_or_add_domain(const StringName &p_domain) {
	if (p_domain.is_empty()) {
		return main_domain;
	}
	MutexLock lock(mutex);
	if (const Ref<TranslationDomain> *domain = domains.getptr(p_domain)) {
		if (domain->is_valid()) {
			return *domain;
		}
		ERR_PRINT("Bug (please report): Found invalid translation domain.");
	}
	const Ref<TranslationDomain> domain = Ref<TranslationDomain>::instantiate();
	domains[p_domain] = domain;
	return domain;
}

bool TranslationServer::has_domain(const StringName &p_domain) const {
	if (p_domain.is_empty()) {
		return true;
	}
	MutexLock lock(mutex);
	return domains.has(p_domain);
}

void TranslationServer::remove_domain(const StringName &p_domain) {
	ERR_FAIL_COND_MSG(p_domain == StringName(), "Cannot remove main translation domain.");
	Ref<TranslationDomain> released;
	{
		MutexLock lock(mutex);
		Ref<TranslationDomain> *domain = domains.getptr(p_domain);
		if (domain == nullptr) {
			return;
		}
		released = *domain;
		domains.erase(p_domain);
	}
	// A domain held elsewhere lives on, detached; the last reference may go
	// here, outside the lock.
}

// --- Main domain -------------------------------------------------------------------

StringName TranslationServer::translate(const StringName &p_message, const StringName &p_context) const {
	return main_domain->translate(p_message, p_context);
}

StringName TranslationServer::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	return main_domain->translate_plural(p_message, p_message_plural, p_n, p_context);
}

StringName TranslationServer::pseudolocalize(const StringName &p_message) const {
	return main_domain->pseudolocalize(p_message);
}

void TranslationServer::add_translation(const Ref<Translation> &p_translation) {
	main_domain->add_translation(p_translation);
}

void TranslationServer::remove_translation(const Ref<Translation> &p_translation) {
	main_domain->remove_translation(p_translation);
}

Ref<Translation> TranslationServer::get_translation_object(const String &p_locale) const {
	return main_domain->get_translation_object(p_locale);
}

Vector<Ref<Translation>> TranslationServer::get_translations() const {
	return main_domain->get_translations();
}

Vector<Ref<Translation>> TranslationServer::find_translations(const String &p_locale, bool p_exact) const {
	return main_domain->find_translations(p_locale, p_exact);
}

bool TranslationServer::has_translation(const Ref<Translation> &p_translation) const {
	return main_domain->has_translation(p_translation);
}

bool TranslationServer::has_translation_for_locale(const String &p_locale, bool p_exact) const {
	return main_domain->has_translation_for_locale(p_locale, p_exact);
}

void TranslationServer::clear() {
	main_domain->clear();
}

Vector<String> TranslationServer::get_loaded_locales() const {
	return main_domain->get_loaded_locales();
}

// --- Pseudolocalization ------------------------------------------------------------

bool TranslationServer::is_pseudolocalization_enabled() const {
	return main_domain->is_pseudolocalization_enabled();
}

void TranslationServer::set_pseudolocalization_enabled(bool p_enabled) {
	main_domain->set_pseudolocalization_enabled(p_enabled);
	_translation_changed();
}

void TranslationServer::reload_pseudolocalization() {
	_apply_pseudolocalization_settings(false);
	_translation_changed();
}

// --- Lifecycle -----------------------------------------------------------------------

void TranslationServer::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_locale", "locale"), &TranslationServer::set_locale);
	ClassDB::bind_method(D_METHOD("get_locale"), &TranslationServer::get_locale);
	ClassDB::bind_method(D_METHOD("get_tool_locale"), &TranslationServer::get_tool_locale);
	ClassDB::bind_method(D_METHOD("compare_locales", "locale_a", "locale_b"), &TranslationServer::compare_locales);
	ClassDB::bind_method(D_METHOD("standardize_locale", "locale", "add_defaults"), &TranslationServer::standardize_locale, false);
	ClassDB::bind_method(D_METHOD("get_all_languages"), &TranslationServer::get_all_languages);
	ClassDB::bind_method(D_METHOD("get_language_name", "language"), &TranslationServer::get_language_name);
	ClassDB::bind_method(D_METHOD("get_all_scripts"), &TranslationServer::get_all_scripts);
	ClassDB::bind_method(D_METHOD("get_script_name", "script"), &TranslationServer::get_script_name);
	ClassDB::bind_method(D_METHOD("get_all_countries"), &TranslationServer::get_all_countries);
	ClassDB::bind_method(D_METHOD("get_country_name", "country"), &TranslationServer::get_country_name);
	ClassDB::bind_method(D_METHOD("get_locale_name", "locale"), &TranslationServer::get_locale_name);
	ClassDB::bind_method(D_METHOD("get_plural_rules", "locale"), &TranslationServer::get_plural_rules);
	ClassDB::bind_method(D_METHOD("translate", "message", "context"), &TranslationServer::translate, StringName());
	ClassDB::bind_method(D_METHOD("translate_plural", "message", "plural_message", "n", "context"), &TranslationServer::translate_plural, StringName());
	ClassDB::bind_method(D_METHOD("add_translation", "translation"), &TranslationServer::add_translation);
	ClassDB::bind_method(D_METHOD("remove_translation", "translation"), &TranslationServer::remove_translation);
	ClassDB::bind_method(D_METHOD("get_translation_object", "locale"), &TranslationServer::get_translation_object);
	ClassDB::bind_method(D_METHOD("get_translations"), &TranslationServer::_get_translations_bind);
	ClassDB::bind_method(D_METHOD("find_translations", "locale", "exact"), &TranslationServer::_find_translations_bind);
	ClassDB::bind_method(D_METHOD("has_translation_for_locale", "locale", "exact"), &TranslationServer::has_translation_for_locale);
	ClassDB::bind_method(D_METHOD("has_translation", "translation"), &TranslationServer::has_translation);
	ClassDB::bind_method(D_METHOD("has_domain", "domain"), &TranslationServer::has_domain);
	ClassDB::bind_method(D_METHOD("get_or_add_domain", "domain"), &TranslationServer::get_or_add_domain);
	ClassDB::bind_method(D_METHOD("remove_domain", "domain"), &TranslationServer::remove_domain);
	ClassDB::bind_method(D_METHOD("clear"), &TranslationServer::clear);
	ClassDB::bind_method(D_METHOD("get_loaded_locales"), &TranslationServer::get_loaded_locales);
	ClassDB::bind_method(D_METHOD("format_number", "number", "locale"), &TranslationServer::format_number);
	ClassDB::bind_method(D_METHOD("get_percent_sign", "locale"), &TranslationServer::get_percent_sign);
	ClassDB::bind_method(D_METHOD("parse_number", "number", "locale"), &TranslationServer::parse_number);
	ClassDB::bind_method(D_METHOD("is_pseudolocalization_enabled"), &TranslationServer::is_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_enabled", "enabled"), &TranslationServer::set_pseudolocalization_enabled);
	ClassDB::bind_method(D_METHOD("reload_pseudolocalization"), &TranslationServer::reload_pseudolocalization);
	ClassDB::bind_method(D_METHOD("pseudolocalize", "message"), &TranslationServer::pseudolocalize);

	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::BOOL, "pseudolocalization_enabled"), "set_pseudolocalization_enabled", "is_pseudolocalization_enabled");

	ClassDB::bind_compatibility_method(D_METHOD("standardize_locale", "locale"), &TranslationServer::_standardize_locale_compat);
}

TranslationServer::TranslationServer() {
	main_domain = Ref<TranslationDomain>::instantiate();
	LocaleUtils::build_locale_tables();
	// A further server, made by class name, is complete but must not take
	// over from the one the engine translates through.
	ERR_FAIL_COND_MSG(singleton != nullptr, "Singleton for TranslationServer already exists.");
	singleton = this;
}

TranslationServer::~TranslationServer() {
	if (singleton == this) {
		singleton = nullptr;
	}
}

String runtime_translate(const String &p_text, const String &p_context) {
	const TranslationServer *server = TranslationServer::get_singleton();
	if (!server) {
		return p_text;
	}
	return server->translate(StringName(p_text), StringName(p_context));
}
