#include "core/string/translation_domain.h"

#include "core/object/class_db.h"
#include "core/string/locale_utils.h"
#include "core/string/translation_server.h"
#include "core/variant/array.h"

#include <climits>
#include <cmath>

namespace {

int compare_locales(const String &p_locale_a, const String &p_locale_b) {
	TranslationServer *server = TranslationServer::get_singleton();
	return server ? server->compare_locales(p_locale_a, p_locale_b) : LocaleUtils::score_locales(p_locale_a, p_locale_b);
}

String get_fallback_locale() {
	TranslationServer *server = TranslationServer::get_singleton();
	return server ? server->get_fallback_locale() : String();
}

// Replacements of the accent stage, A to Z then a to z: a letter with
// accent, or the letter followed by a combining accent.
const char32_t *const accented_letters[52] = {
    U"\u00C5", U"\u00DF", U"\u00C7", U"\u00D0", U"\u00C9", U"F\u0301", U"\u011C", U"\u0124", U"\u0128", U"\u0134", U"\u0138", U"\u0141", U"\u1E3E",
    U"\u0439", U"\u00D6", U"\u1E54", U"Q\u0301", U"\u0158", U"\u015C", U"\u0166", U"\u0168", U"\u1E7C", U"\u0174", U"X\u0301", U"\u0178", U"\u017D",
    U"\u00E1", U"\u1E05", U"\u0107", U"d\u0301", U"\u00E9", U"f\u0301", U"\u01F5", U"h\u0300", U"\u00ED", U"\u01F0", U"\u1E31", U"\u0142", U"m\u0300",
    U"\u1F75", U"\u00F4", U"\u1E55", U"q\u0301", U"\u0155", U"\u0161", U"\u0167", U"\u00FC", U"\u1E7D", U"\u0175", U"x\u0301", U"\u00FD", U"\u017A"};

bool is_format_placeholder(const String &p_text, int p_index, bool p_skip_placeholders) {
	return p_skip_placeholders && TranslationDomain::is_format_placeholder(p_text, p_index);
}

// Copies each format placeholder through p_placeholder and hands every other
// character to p_char; the stages differ only in those two.
template <typename CharFunc, typename PlaceholderFunc>
String transform_stage(const String &p_text, bool p_skip_placeholders, const CharFunc &p_char, const PlaceholderFunc &p_placeholder) {
	String res;
	for (int i = 0; i < p_text.length(); i++) {
		if (is_format_placeholder(p_text, i, p_skip_placeholders)) {
			p_placeholder(res, p_text[i], p_text[i + 1]);
			i++;
		} else {
			p_char(res, p_text[i]);
		}
	}
	return res;
}

void copy_placeholder(String &r_res, char32_t p_percent, char32_t p_conversion) {
	r_res += p_percent;
	r_res += p_conversion;
}

bool is_vowel(char32_t p_char) {
	switch (p_char) {
	case 'A':
	case 'E':
	case 'I':
	case 'O':
	case 'U':
	case 'a':
	case 'e':
	case 'i':
	case 'o':
	case 'u':
		return true;
	default:
		return false;
	}
}

String override_stage(const String &p_text, bool p_skip_placeholders) {
	return transform_stage(
	    p_text, p_skip_placeholders, [](String &r_res, char32_t) { r_res += '*'; }, copy_placeholder);
}

String double_vowels_stage(const String &p_text, bool p_skip_placeholders) {
	return transform_stage(
	    p_text, p_skip_placeholders, [](String &r_res, char32_t p_c) {
		    r_res += p_c;
		    if (is_vowel(p_c)) {
			    r_res += p_c;
		    }
	    },
	    copy_placeholder);
}

String accents_stage(const String &p_text, bool p_skip_placeholders) {
	return transform_stage(
	    p_text, p_skip_placeholders, [](String &r_res, char32_t p_c) {
		    if (p_c >= 'A' && p_c <= 'Z') {
			    r_res += accented_letters[p_c - 'A'];
		    } else if (p_c >= 'a' && p_c <= 'z') {
			    r_res += accented_letters[26 + p_c - 'a'];
		    } else {
			    r_res += p_c;
		    }
	    },
	    copy_placeholder);
}

constexpr char32_t RLO = 0x202E; // right-to-left override
constexpr char32_t PDF = 0x202C; // pop directional formatting

String fake_bidi_stage(const String &p_text, bool p_skip_placeholders) {
	// Line feeds and placeholders stay outside the override, so layout and
	// formatting still see them as they are.
	const String body = transform_stage(
	    p_text, p_skip_placeholders, [](String &r_res, char32_t p_c) {
				if (p_c == '\n') {
					r_res += PDF;
					r_res += p_c;
					r_res += RLO;
				} else {
					r_res += p_c;
				} },
	    [](String &r_res, char32_t p_percent, char32_t p_conversion) {
		    r_res += PDF;
		    copy_placeholder(r_res, p_percent, p_conversion);
		    r_res += RLO;
	    });
	return RLO + body + PDF;
}

} // namespace

// --- The set -----------------------------------------------------------------

Vector<Ref<Translation>> TranslationDomain::_get_translation_set() const {
	MutexLock lock(mutex);
	return translations;
}

String TranslationDomain::_get_effective_locale() const {
	{
		MutexLock lock(mutex);
		if (!locale_override.is_empty()) {
			return locale_override;
		}
	}
	TranslationServer *server = TranslationServer::get_singleton();
	return server ? server->get_locale() : String("en");
}

void TranslationDomain::add_translation(const Ref<Translation> &p_translation) {
	ERR_FAIL_COND_MSG(p_translation.is_null(), "Invalid translation provided.");
	MutexLock lock(mutex);
	if (translations.find(p_translation) < 0) {
		translations.push_back(p_translation);
	}
}

void TranslationDomain::remove_translation(const Ref<Translation> &p_translation) {
	MutexLock lock(mutex);
	const int index = translations.find(p_translation);
	if (index < 0) {
		return;
	}
	const int last = translations.size() - 1;
	if (index != last) {
		translations.write[index] = translations[last];
	}
	translations.resize(last);
}

void TranslationDomain::clear() {
	Vector<Ref<Translation>> released;
	{
		MutexLock lock(mutex);
		released = translations;
		translations.clear();
	}
	// The last references may go here, outside the lock.
}

bool TranslationDomain::has_translation(const Ref<Translation> &p_translation) const {
	MutexLock lock(mutex);
	return translations.find(p_translation) >= 0;
}

Ref<Translation> TranslationDomain::get_translation_object(const String &p_locale) const {
	Ref<Translation> res;
	_lookup(p_locale, [&](const Ref<Translation> &p_translation) {
		res = p_translation;
		return true;
	});
	return res;
}

bool TranslationDomain::is_format_placeholder(const String &p_text, int p_index) {
	if (p_index >= p_text.length() - 1 || p_text[p_index] != '%') {
		return false;
	}
	switch (p_text[p_index + 1]) {
	case 's':
	case 'c':
	case 'd':
	case 'o':
	case 'x':
	case 'X':
	case 'f':
		return true;
	default:
		return false;
	}
}

// Exact: the same text, code point for code point; else any score above 0.
static bool translation_matches(const Ref<Translation> &p_translation, const String &p_locale, bool p_exact) {
	return p_exact ? p_translation->get_locale() == p_locale : compare_locales(p_locale, p_translation->get_locale()) > 0;
}

Vector<Ref<Translation>> TranslationDomain::find_translations(const String &p_locale, bool p_exact) const {
	Vector<Ref<Translation>> res;
	for (const Ref<Translation> &E : _get_translation_set()) {
		if (translation_matches(E, p_locale, p_exact)) {
			res.push_back(E);
		}
	}
	return res;
}

bool TranslationDomain::has_translation_for_locale(const String &p_locale, bool p_exact) const {
	for (const Ref<Translation> &E : _get_translation_set()) {
		if (translation_matches(E, p_locale, p_exact)) {
			return true;
		}
	}
	return false;
}

static Array make_translation_array(const Vector<Ref<Translation>> &p_translations) {
	Array res;
	res.set_typed(Variant::OBJECT, StringName("Translation"), Variant());
	res.reserve(p_translations.size());
	for (const Ref<Translation> &E : p_translations) {
		res.push_back(E);
	}
	return res;
}

Array TranslationDomain::get_translations_array() const {
	return make_translation_array(_get_translation_set());
}

Array TranslationDomain::find_translations_array(const String &p_locale, bool p_exact) const {
	return make_translation_array(find_translations(p_locale, p_exact));
}

Vector<String> TranslationDomain::get_loaded_locales() const {
	Vector<String> locales;
	for (const Ref<Translation> &E : _get_translation_set()) {
		const String locale = E->get_locale();
		if (!locales.has(locale)) {
			locales.push_back(locale);
		}
	}
	return locales;
}

// --- Lookup --------------------------------------------------------------------

template <typename AskFunc>
void TranslationDomain::_lookup(const String &p_locale, const AskFunc &p_ask) const {
	// Among equal scores the later translation that answers wins; the first
	// exact-locale answer ends the search.
	int best_score = 0;
	for (const Ref<Translation> &E : _get_translation_set()) {
		const int score = compare_locales(p_locale, E->get_locale());
		if (score > 0 && score >= best_score && p_ask(E)) {
			best_score = score;
			if (score == 10) {
				break;
			}
		}
	}
}

StringName TranslationDomain::find_best_message(const String &p_locale, const StringName &p_message, const StringName &p_context) const {
	StringName res;
	_lookup(p_locale, [&](const Ref<Translation> &p_translation) {
		const StringName r = p_translation->get_message(p_message, p_context);
		if (!r.is_empty()) {
			res = r;
		}
		return !r.is_empty();
	});
	return res;
}

StringName TranslationDomain::find_best_plural_message(const String &p_locale, const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	StringName res;
	_lookup(p_locale, [&](const Ref<Translation> &p_translation) {
		const StringName r = p_translation->get_plural_message(p_message, p_message_plural, p_n, p_context);
		if (!r.is_empty()) {
			res = r;
		}
		return !r.is_empty();
	});
	return res;
}

StringName TranslationDomain::translate(const StringName &p_message, const StringName &p_context) const {
	if (!is_enabled()) {
		return p_message;
	}
	StringName res = find_best_message(_get_effective_locale(), p_message, p_context);
	if (res.is_empty()) {
		const String fallback = get_fallback_locale();
		if (fallback.length() >= 2) {
			res = find_best_message(fallback, p_message, p_context);
		}
	}
	if (res.is_empty()) {
		res = p_message;
	}
	const PseudolocalizationSettings settings = get_pseudolocalization_settings();
	if (settings.enabled) {
		return StringName(_pseudolocalize(res, settings));
	}
	return res;
}

StringName TranslationDomain::translate_plural(const StringName &p_message, const StringName &p_message_plural, int p_n, const StringName &p_context) const {
	if (is_enabled()) {
		StringName res = find_best_plural_message(_get_effective_locale(), p_message, p_message_plural, p_n, p_context);
		if (res.is_empty()) {
			const String fallback = get_fallback_locale();
			if (fallback.length() >= 2) {
				res = find_best_plural_message(fallback, p_message, p_message_plural, p_n, p_context);
			}
		}
		if (!res.is_empty()) {
			return res;
		}
	}
	return p_n == 1 ? p_message : p_message_plural;
}

// --- Pseudolocalization ----------------------------------------------------------

String TranslationDomain::_pseudolocalize(const String &p_message, const PseudolocalizationSettings &p_settings) {
	if (p_message.is_empty()) {
		return p_message;
	}
	const int length = p_message.length();
	String text = p_message;
	if (p_settings.override_enabled) {
		text = override_stage(text, p_settings.skip_placeholders_enabled);
	}
	if (p_settings.double_vowels_enabled) {
		text = double_vowels_stage(text, p_settings.skip_placeholders_enabled);
	}
	if (p_settings.accents_enabled) {
		text = accents_stage(text, p_settings.skip_placeholders_enabled);
	}
	if (p_settings.fake_bidi_enabled) {
		text = fake_bidi_stage(text, p_settings.skip_placeholders_enabled);
	}

	// Single precision, truncated toward zero. A ratio beyond int (or NaN)
	// would make the conversion undefined, so the count saturates; repeat
	// itself refuses negative counts and oversized results.
	const float padding = float(length) * p_settings.expansion_ratio * 0.5f;
	int count = 0;
	if (std::isnan(padding)) {
		count = 0;
	} else if (padding >= float(INT_MAX)) {
		count = INT_MAX;
	} else if (padding <= float(INT_MIN)) {
		count = INT_MIN;
	} else {
		count = int(padding);
	}
	const String pad = String("_").repeat(count);
	return p_settings.prefix + pad + text + pad + p_settings.suffix;
}

StringName TranslationDomain::pseudolocalize(const StringName &p_message) const {
	return StringName(_pseudolocalize(p_message, get_pseudolocalization_settings()));
}

// --- Settings --------------------------------------------------------------------

String TranslationDomain::get_locale_override() const {
	MutexLock lock(mutex);
	return locale_override;
}

void TranslationDomain::set_locale_override(const String &p_locale) {
	const String locale = p_locale.is_empty() ? String() : LocaleUtils::standardize_locale(p_locale, false);
	MutexLock lock(mutex);
	locale_override = locale;
}

bool TranslationDomain::is_enabled() const {
	MutexLock lock(mutex);
	return enabled;
}

void TranslationDomain::set_enabled(bool p_enabled) {
	MutexLock lock(mutex);
	enabled = p_enabled;
}

TranslationDomain::PseudolocalizationSettings TranslationDomain::get_pseudolocalization_settings() const {
	MutexLock lock(mutex);
	return pseudolocalization;
}

void TranslationDomain::set_pseudolocalization_settings(const PseudolocalizationSettings &p_settings) {
	MutexLock lock(mutex);
	pseudolocalization = p_settings;
}

#define PSEUDOLOCALIZATION_ACCESSORS(m_type, m_param_type, m_getter, m_setter, m_field) \
	m_type TranslationDomain::m_getter() const {                                        \
		MutexLock lock(mutex);                                                          \
		return pseudolocalization.m_field;                                              \
	}                                                                                   \
	void TranslationDomain::m_setter(m_param_type p_value) {                            \
		MutexLock lock(mutex);                                                          \
		pseudolocalization.m_field = p_value;                                           \
	}

PSEUDOLOCALIZATION_ACCESSORS(bool, bool, is_pseudolocalization_enabled, set_pseudolocalization_enabled, enabled)
PSEUDOLOCALIZATION_ACCESSORS(bool, bool, is_pseudolocalization_accents_enabled, set_pseudolocalization_accents_enabled, accents_enabled)
PSEUDOLOCALIZATION_ACCESSORS(bool, bool, is_pseudolocalization_double_vowels_enabled, set_pseudolocalization_double_vowels_enabled, double_vowels_enabled)
PSEUDOLOCALIZATION_ACCESSORS(bool, bool, is_pseudolocalization_fake_bidi_enabled, set_pseudolocalization_fake_bidi_enabled, fake_bidi_enabled)
PSEUDOLOCALIZATION_ACCESSORS(bool, bool, is_pseudolocalization_override_enabled, set_pseudolocalization_override_enabled, override_enabled)
PSEUDOLOCALIZATION_ACCESSORS(bool, bool, is_pseudolocalization_skip_placeholders_enabled, set_pseudolocalization_skip_placeholders_enabled, skip_placeholders_enabled)
PSEUDOLOCALIZATION_ACCESSORS(float, float, get_pseudolocalization_expansion_ratio, set_pseudolocalization_expansion_ratio, expansion_ratio)
PSEUDOLOCALIZATION_ACCESSORS(String, const String &, get_pseudolocalization_prefix, set_pseudolocalization_prefix, prefix)
PSEUDOLOCALIZATION_ACCESSORS(String, const String &, get_pseudolocalization_suffix, set_pseudolocalization_suffix, suffix)

#undef PSEUDOLOCALIZATION_ACCESSORS

void TranslationDomain::_bind_methods() {
	ClassDB::bind_method(D_METHOD("get_translation_object", "locale"), &TranslationDomain::get_translation_object);
	ClassDB::bind_method(D_METHOD("add_translation", "translation"), &TranslationDomain::add_translation);
	ClassDB::bind_method(D_METHOD("remove_translation", "translation"), &TranslationDomain::remove_translation);
	ClassDB::bind_method(D_METHOD("clear"), &TranslationDomain::clear);
	ClassDB::bind_method(D_METHOD("get_translations"), &TranslationDomain::get_translations_array);
	ClassDB::bind_method(D_METHOD("has_translation_for_locale", "locale", "exact"), &TranslationDomain::has_translation_for_locale);
	ClassDB::bind_method(D_METHOD("has_translation", "translation"), &TranslationDomain::has_translation);
	ClassDB::bind_method(D_METHOD("find_translations", "locale", "exact"), &TranslationDomain::find_translations_array);
	ClassDB::bind_method(D_METHOD("translate", "message", "context"), &TranslationDomain::translate, StringName());
	ClassDB::bind_method(D_METHOD("translate_plural", "message", "message_plural", "n", "context"), &TranslationDomain::translate_plural, StringName());
	ClassDB::bind_method(D_METHOD("get_locale_override"), &TranslationDomain::get_locale_override);
	ClassDB::bind_method(D_METHOD("set_locale_override", "locale"), &TranslationDomain::set_locale_override);

	// Each property over its getter and setter, bound in that order.
	struct BoolProperty {
		const char *name;
		bool (TranslationDomain::*getter)() const;
		void (TranslationDomain::*setter)(bool);
		const char *getter_name;
		const char *setter_name;
	};
	const BoolProperty bool_properties[] = {
	    {"enabled", &TranslationDomain::is_enabled, &TranslationDomain::set_enabled, "is_enabled", "set_enabled"},
	    {"pseudolocalization_enabled", &TranslationDomain::is_pseudolocalization_enabled, &TranslationDomain::set_pseudolocalization_enabled, "is_pseudolocalization_enabled", "set_pseudolocalization_enabled"},
	    {"pseudolocalization_accents_enabled", &TranslationDomain::is_pseudolocalization_accents_enabled, &TranslationDomain::set_pseudolocalization_accents_enabled, "is_pseudolocalization_accents_enabled", "set_pseudolocalization_accents_enabled"},
	    {"pseudolocalization_double_vowels_enabled", &TranslationDomain::is_pseudolocalization_double_vowels_enabled, &TranslationDomain::set_pseudolocalization_double_vowels_enabled, "is_pseudolocalization_double_vowels_enabled", "set_pseudolocalization_double_vowels_enabled"},
	    {"pseudolocalization_fake_bidi_enabled", &TranslationDomain::is_pseudolocalization_fake_bidi_enabled, &TranslationDomain::set_pseudolocalization_fake_bidi_enabled, "is_pseudolocalization_fake_bidi_enabled", "set_pseudolocalization_fake_bidi_enabled"},
	    {"pseudolocalization_override_enabled", &TranslationDomain::is_pseudolocalization_override_enabled, &TranslationDomain::set_pseudolocalization_override_enabled, "is_pseudolocalization_override_enabled", "set_pseudolocalization_override_enabled"},
	    {"pseudolocalization_skip_placeholders_enabled", &TranslationDomain::is_pseudolocalization_skip_placeholders_enabled, &TranslationDomain::set_pseudolocalization_skip_placeholders_enabled, "is_pseudolocalization_skip_placeholders_enabled", "set_pseudolocalization_skip_placeholders_enabled"},
	};
	for (const BoolProperty &property : bool_properties) {
		ClassDB::bind_method(D_METHOD(property.getter_name), property.getter);
		ClassDB::bind_method(D_METHOD(property.setter_name, "enabled"), property.setter);
	}
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_expansion_ratio"), &TranslationDomain::get_pseudolocalization_expansion_ratio);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_expansion_ratio", "ratio"), &TranslationDomain::set_pseudolocalization_expansion_ratio);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_prefix"), &TranslationDomain::get_pseudolocalization_prefix);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_prefix", "prefix"), &TranslationDomain::set_pseudolocalization_prefix);
	ClassDB::bind_method(D_METHOD("get_pseudolocalization_suffix"), &TranslationDomain::get_pseudolocalization_suffix);
	ClassDB::bind_method(D_METHOD("set_pseudolocalization_suffix", "suffix"), &TranslationDomain::set_pseudolocalization_suffix);
	ClassDB::bind_method(D_METHOD("pseudolocalize", "message"), &TranslationDomain::pseudolocalize);

	const StringName class_name = get_class_static();
	for (const BoolProperty &property : bool_properties) {
		ClassDB::add_property(class_name, PropertyInfo(Variant::BOOL, property.name), property.setter_name, property.getter_name);
	}
	ClassDB::add_property(class_name, PropertyInfo(Variant::FLOAT, "pseudolocalization_expansion_ratio"), "set_pseudolocalization_expansion_ratio", "get_pseudolocalization_expansion_ratio");
	ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "pseudolocalization_prefix"), "set_pseudolocalization_prefix", "get_pseudolocalization_prefix");
	ClassDB::add_property(class_name, PropertyInfo(Variant::STRING, "pseudolocalization_suffix"), "set_pseudolocalization_suffix", "get_pseudolocalization_suffix");
}
