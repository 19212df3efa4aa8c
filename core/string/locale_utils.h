#pragma once

// Locale strings: parsing into parts, the canonical form, match scores,
// English display names, plural rule selection, script support and the
// native digits of number text. Everything reads constant tables that are
// built into hash maps once, on first use, and never change afterwards, so
// every function here may run on any thread.

#include "core/os/mutex.h"
#include "core/string/ustring.h"
#include "core/templates/hash_map.h"

struct ParsedLocale {
	String language;
	String script;
	String country;
	String variant;

	bool operator==(const ParsedLocale &p_other) const {
		return language == p_other.language && script == p_other.script && country == p_other.country && variant == p_other.variant;
	}
	// Language, then "_" and each of script, country and variant present.
	String to_string() const;
};

class LocaleUtils {
public:
	// Builds the lookup maps if that has not happened yet; every other
	// function does it on demand, this only moves the cost to start-up.
	static void build_locale_tables();

	static ParsedLocale parse_locale(const String &p_locale, bool p_add_defaults);
	static String standardize_locale(const String &p_locale, bool p_add_defaults = false);
	// 0 for different languages up to 10 for the same locale; uncached (see
	// LocaleCompareCache).
	static int score_locales(const String &p_locale_a, const String &p_locale_b);

	// "Language (Script), Country"; unknown codes stand for themselves.
	static String get_locale_name(const String &p_locale);
	static String get_language_name(const String &p_language);
	static String get_script_name(const String &p_script);
	static String get_country_name(const String &p_country);
	// Codes in table order.
	static PackedStringArray get_all_languages();
	static PackedStringArray get_all_scripts();
	static PackedStringArray get_all_countries();

	// gettext plural rule text, or "" when the locale has none.
	static String get_plural_rules(const String &p_locale);
	static bool is_script_supported_by_locale(const String &p_locale, const String &p_script);

	// ASCII number text to the locale's digits, separator and exponent marks
	// and back; text of a locale without a native number system is returned
	// unchanged. Both '.' and ',' are decimal separators on the way out.
	static String format_number(const String &p_string, const String &p_locale);
	static String parse_number(const String &p_string, const String &p_locale);
	static String get_percent_sign(const String &p_locale);
};

// Scores of ordered locale pairs already compared. Translation lookups and
// the resource loader ask for the same pairs over and over, from the loader
// threads as well as the main one, so the cache is locked.
class LocaleCompareCache {
	mutable BinaryMutex mutex;
	HashMap<String, int> scores; // Key: first + "|" + second.

public:
	int compare_locales(const String &p_locale_a, const String &p_locale_b);
	uint32_t size() const;
};
