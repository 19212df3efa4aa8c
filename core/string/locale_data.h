#pragma once

// Constant source tables of the locale layer: codes with English names,
// default scripts, renamed codes, plural rules and native number systems.
// Names are UTF-8; codes are ASCII. The lookup maps are built from these by
// locale_utils.

#include "core/typedefs.h"

struct LocaleCodeName {
	const char *code;
	const char *name; // For the language scripts: script codes split by spaces.
};

// Which script a language takes by default, for which countries.
struct LocaleScriptEntryRow {
	const char *language;
	const char *script;
	const char *default_country;     // May be empty.
	const char *supported_countries; // Comma-separated.
};

struct LocaleCodePair {
	const char *from;
	const char *to;
};

struct LocalePluralRuleRow {
	const char *locales; // Separated by single spaces.
	const char *rule;    // gettext "Plural-Forms" text.
};

struct LocaleNumberSystemRow {
	const char *locales; // Separated by single spaces.
	char32_t digits[11]; // Zero to nine, then the decimal separator.
	const char32_t *percent_sign;
	const char32_t *exponent_lower; // Stands for "e"; may be several code points.
	const char32_t *exponent_upper; // Stands for "E".
};

inline constexpr int LOCALE_LANGUAGE_COUNT = 615;
inline constexpr int LOCALE_SCRIPT_COUNT = 191;
inline constexpr int LOCALE_COUNTRY_COUNT = 261;
inline constexpr int LOCALE_LANGUAGE_SCRIPTS_COUNT = 614;
inline constexpr int LOCALE_SCRIPT_ENTRY_COUNT = 18;
inline constexpr int LOCALE_VARIANT_COUNT = 4;
inline constexpr int LOCALE_LANGUAGE_RENAME_COUNT = 4;
inline constexpr int LOCALE_COUNTRY_RENAME_COUNT = 4;
inline constexpr int LOCALE_PLURAL_RULE_COUNT = 30;
inline constexpr int LOCALE_NUMBER_SYSTEM_COUNT = 9;

extern const LocaleCodeName locale_language_names[LOCALE_LANGUAGE_COUNT];
extern const LocaleCodeName locale_script_names[LOCALE_SCRIPT_COUNT];
extern const LocaleCodeName locale_country_names[LOCALE_COUNTRY_COUNT];
extern const LocaleCodeName locale_language_scripts[LOCALE_LANGUAGE_SCRIPTS_COUNT];
extern const LocaleScriptEntryRow locale_script_entries[LOCALE_SCRIPT_ENTRY_COUNT];
extern const LocaleCodePair locale_variants[LOCALE_VARIANT_COUNT]; // Variant -> its language.
extern const LocaleCodePair locale_language_renames[LOCALE_LANGUAGE_RENAME_COUNT];
extern const LocaleCodePair locale_country_renames[LOCALE_COUNTRY_RENAME_COUNT];
extern const LocalePluralRuleRow locale_plural_rules[LOCALE_PLURAL_RULE_COUNT];
extern const LocaleNumberSystemRow locale_number_systems[LOCALE_NUMBER_SYSTEM_COUNT];
