#include "core/string/locale_utils.h"

#include "core/string/locale_data.h"

namespace {

struct LocaleScriptEntry {
	String language;
	String script;
	String default_country;
	Vector<String> supported_countries;
};

// The lookup maps over the constant tables. Built once and read-only after.
struct LocaleTables {
	HashMap<String, String> language_name_map;
	Vector<LocaleScriptEntry> locale_script_entries;
	HashMap<String, String> script_name_map;
	HashMap<String, String> variant_language_map;
	HashMap<String, String> language_rename_map;
	HashMap<String, Vector<String>> language_script_map; // Vector as a small set.
	HashMap<String, String> country_name_map;
	HashMap<String, String> country_rename_map;
	HashMap<String, String> plural_rule_map;
	HashMap<String, int> number_system_map; // Locale -> row of the number systems.
	PackedStringArray all_languages;
	PackedStringArray all_scripts;
	PackedStringArray all_countries;

	LocaleTables();
};

void fill_name_map(HashMap<String, String> &r_map, PackedStringArray &r_keys, const LocaleCodeName *p_rows, int p_count) {
	for (int i = 0; i < p_count; i++) {
		const String code = p_rows[i].code;
		if (!r_map.has(code)) {
			r_keys.push_back(code);
		}
		r_map[code] = String::utf8(p_rows[i].name);
	}
}

void fill_pair_map(HashMap<String, String> &r_map, const LocaleCodePair *p_rows, int p_count) {
	for (int i = 0; i < p_count; i++) {
		if (p_rows[i].to[0] != 0) {
			r_map[String(p_rows[i].from)] = String(p_rows[i].to);
		}
	}
}

LocaleTables::LocaleTables() {
	fill_name_map(language_name_map, all_languages, locale_language_names, LOCALE_LANGUAGE_COUNT);

	for (const LocaleScriptEntryRow &row : ::locale_script_entries) {
		LocaleScriptEntry entry;
		entry.language = row.language;
		entry.script = row.script;
		entry.default_country = row.default_country;
		entry.supported_countries = String(row.supported_countries).split(",", false);
		locale_script_entries.push_back(entry);
	}

	fill_name_map(script_name_map, all_scripts, locale_script_names, LOCALE_SCRIPT_COUNT);
	fill_pair_map(variant_language_map, locale_variants, LOCALE_VARIANT_COUNT);
	fill_pair_map(language_rename_map, locale_language_renames, LOCALE_LANGUAGE_RENAME_COUNT);

	for (const LocaleCodeName &row : locale_language_scripts) {
		Vector<String> &scripts = language_script_map[String(row.code)];
		for (const String &script : String(row.name).split(" ", false)) {
			if (!scripts.has(script)) {
				scripts.push_back(script);
			}
		}
	}

	fill_name_map(country_name_map, all_countries, locale_country_names, LOCALE_COUNTRY_COUNT);
	fill_pair_map(country_rename_map, locale_country_renames, LOCALE_COUNTRY_RENAME_COUNT);

	for (const LocalePluralRuleRow &row : locale_plural_rules) {
		const String rule = row.rule;
		for (const String &locale : String(row.locales).split(" ")) {
			plural_rule_map[locale] = rule;
		}
	}

	for (int i = 0; i < LOCALE_NUMBER_SYSTEM_COUNT; i++) {
		for (const String &locale : String(locale_number_systems[i].locales).split(" ")) {
			number_system_map[locale] = i;
		}
	}
}

const LocaleTables &tables() {
	// Thread-safe initialisation; the maps never change afterwards.
	static const LocaleTables built;
	return built;
}

bool is_script_code(const String &p_part) {
	if (p_part.length() != 4) {
		return false;
	}
	const char32_t *c = p_part.get_data();
	return c[0] >= 'A' && c[0] <= 'Z' && c[1] >= 'a' && c[1] <= 'z' && c[2] >= 'a' && c[2] <= 'z' && c[3] >= 'a' && c[3] <= 'z';
}

bool is_country_code(const String &p_part) {
	if (p_part.length() != 2) {
		return false;
	}
	const char32_t *c = p_part.get_data();
	return c[0] >= 'A' && c[0] <= 'Z' && c[1] >= 'A' && c[1] <= 'Z';
}

// The lower-cased part when it names a variant of p_language, else "".
String variant_of(const LocaleTables &p_tables, const String &p_part, const String &p_language) {
	const String lower = p_part.to_lower();
	const String *language = p_tables.variant_language_map.getptr(lower);
	return (language && *language == p_language) ? lower : String();
}

const String &name_or_code(const HashMap<String, String> &p_map, const String &p_code) {
	const String *name = p_map.getptr(p_code);
	return name ? *name : p_code;
}

const LocaleNumberSystemRow *number_system_of(const String &p_locale) {
	const int *row = tables().number_system_map.getptr(p_locale);
	return row ? &locale_number_systems[*row] : nullptr;
}

// Whether p_text holds p_mark at p_at (p_mark is 0-terminated and non-empty).
bool mark_at(const char32_t *p_text, int64_t p_length, int64_t p_at, const char32_t *p_mark) {
	for (int64_t k = 0; p_mark[k]; k++) {
		if (p_at + k >= p_length || p_text[p_at + k] != p_mark[k]) {
			return false;
		}
	}
	return true;
}

int64_t mark_length(const char32_t *p_mark) {
	int64_t length = 0;
	while (p_mark[length]) {
		length++;
	}
	return length;
}

} // namespace

String ParsedLocale::to_string() const {
	String out = language;
	for (const String *part : {&script, &country, &variant}) {
		if (!part->is_empty()) {
			out += "_";
			out += *part;
		}
	}
	return out;
}

void LocaleUtils::build_locale_tables() {
	tables();
}

ParsedLocale LocaleUtils::parse_locale(const String &p_locale, bool p_add_defaults) {
	const LocaleTables &t = tables();
	ParsedLocale p;

	// "-" is read as "_". Extras follow the first "@", up to a second one.
	const String text = p_locale.replace_char('-', '_');
	const int at = text.find_char('@');
	const String main_part = at < 0 ? text : text.substr(0, at);
	const String extras = at < 0 ? String() : text.substr(at + 1).get_slicec('@', 0);

	const Vector<String> parts = main_part.split("_");
	p.language = parts[0];
	if (parts.size() >= 2) {
		if (is_script_code(parts[1])) {
			p.script = parts[1];
		}
		if (is_country_code(parts[1])) {
			p.country = parts[1];
		}
	}
	if (parts.size() >= 3) {
		if (is_country_code(parts[2])) {
			p.country = parts[2];
		} else {
			const String variant = variant_of(t, parts[2], p.language);
			if (!variant.is_empty()) {
				p.variant = variant;
			}
		}
	}
	if (parts.size() >= 4) {
		const String variant = variant_of(t, parts[3], p.language);
		if (!variant.is_empty()) {
			p.variant = variant;
		}
	}

	if (!extras.is_empty()) {
		for (const String &extra : extras.split(";")) {
			const String lower = extra.to_lower();
			if (lower == "cyrillic") {
				p.script = "Cyrl";
				break;
			} else if (lower == "latin") {
				p.script = "Latn";
				break;
			} else if (lower == "devanagari") {
				p.script = "Deva";
				break;
			}
			const String *language = t.variant_language_map.getptr(lower);
			if (language && *language == p.language) {
				p.variant = lower;
			}
		}
	}

	if (const String *renamed = t.language_rename_map.getptr(p.language)) {
		p.language = *renamed;
	}
	if (const String *renamed = t.country_rename_map.getptr(p.country)) {
		p.country = *renamed;
	}
	if (!t.script_name_map.has(p.script)) {
		p.script = String();
	}

	if (p_add_defaults) {
		if (p.script.is_empty()) {
			for (const LocaleScriptEntry &entry : t.locale_script_entries) {
				if (entry.language == p.language && (p.country.is_empty() || entry.supported_countries.has(p.country))) {
					p.script = entry.script;
					break;
				}
			}
		}
		if (!p.script.is_empty() && p.country.is_empty()) {
			for (const LocaleScriptEntry &entry : t.locale_script_entries) {
				if (entry.language == p.language && entry.script == p.script) {
					p.country = entry.default_country;
					break;
				}
			}
		}
	}
	return p;
}

String LocaleUtils::standardize_locale(const String &p_locale, bool p_add_defaults) {
	return parse_locale(p_locale, p_add_defaults).to_string();
}

int LocaleUtils::score_locales(const String &p_locale_a, const String &p_locale_b) {
	if (p_locale_a == p_locale_b) {
		return 10;
	}
	const ParsedLocale a = parse_locale(p_locale_a, true);
	const ParsedLocale b = parse_locale(p_locale_b, true);
	if (a == b) {
		return 10;
	}
	if (a.language != b.language) {
		return 0;
	}
	int score = 5;
	if (!a.script.is_empty() && !b.script.is_empty()) {
		score = a.script == b.script ? 6 : 4;
	}
	if (!a.country.is_empty() && !b.country.is_empty()) {
		score += a.country == b.country ? 1 : -1;
	}
	if (!a.variant.is_empty() && !b.variant.is_empty()) {
		score += a.variant == b.variant ? 1 : -1;
	}
	return score;
}

String LocaleUtils::get_locale_name(const String &p_locale) {
	const LocaleTables &t = tables();
	const Vector<String> parts = standardize_locale(p_locale, false).split("_");

	String script;
	String country;
	if (parts.size() >= 2) {
		if (is_script_code(parts[1])) {
			script = parts[1];
		} else if (is_country_code(parts[1])) {
			country = parts[1];
		}
	}
	if (parts.size() >= 3 && is_country_code(parts[2])) {
		country = parts[2];
	}

	String name = name_or_code(t.language_name_map, parts[0]);
	if (!script.is_empty()) {
		name += " (";
		name += name_or_code(t.script_name_map, script);
		name += ")";
	}
	if (!country.is_empty()) {
		name += ", ";
		name += name_or_code(t.country_name_map, country);
	}
	return name;
}

String LocaleUtils::get_language_name(const String &p_language) {
	return name_or_code(tables().language_name_map, p_language);
}

String LocaleUtils::get_script_name(const String &p_script) {
	return name_or_code(tables().script_name_map, p_script);
}

String LocaleUtils::get_country_name(const String &p_country) {
	return name_or_code(tables().country_name_map, p_country);
}

PackedStringArray LocaleUtils::get_all_languages() {
	return tables().all_languages;
}

PackedStringArray LocaleUtils::get_all_scripts() {
	return tables().all_scripts;
}

PackedStringArray LocaleUtils::get_all_countries() {
	return tables().all_countries;
}

String LocaleUtils::get_plural_rules(const String &p_locale) {
	const HashMap<String, String> &rules = tables().plural_rule_map;
	// The exact text first, so an obsolete code with a rule of its own keeps it.
	if (const String *rule = rules.getptr(p_locale)) {
		return *rule;
	}
	const ParsedLocale p = parse_locale(p_locale, false);
	if (!p.country.is_empty()) {
		if (const String *rule = rules.getptr(p.language + "_" + p.country)) {
			return *rule;
		}
	}
	const String *rule = rules.getptr(p.language);
	return rule ? *rule : String();
}

bool LocaleUtils::is_script_supported_by_locale(const String &p_locale, const String &p_script) {
	const ParsedLocale p = parse_locale(p_locale, true);
	if (p.script == p_script) {
		return true;
	}
	const Vector<String> *scripts = tables().language_script_map.getptr(p.language);
	return scripts && scripts->has(p_script);
}

String LocaleUtils::format_number(const String &p_string, const String &p_locale) {
	const LocaleNumberSystemRow *system = number_system_of(p_locale);
	if (!system) {
		return p_string;
	}
	String out;
	const char32_t *text = p_string.get_data();
	for (int64_t i = 0; i < p_string.length(); i++) {
		const char32_t c = text[i];
		if (c == 'e') {
			out += system->exponent_lower;
		} else if (c == 'E') {
			out += system->exponent_upper;
		} else if (c >= '0' && c <= '9') {
			out += system->digits[c - '0'];
		} else if (c == '.' || c == ',') {
			out += system->digits[10];
		} else {
			out += c;
		}
	}
	return out;
}

String LocaleUtils::parse_number(const String &p_string, const String &p_locale) {
	const LocaleNumberSystemRow *system = number_system_of(p_locale);
	if (!system) {
		return p_string;
	}
	const int64_t lower_length = mark_length(system->exponent_lower);
	const int64_t upper_length = mark_length(system->exponent_upper);
	String out;
	const char32_t *text = p_string.get_data();
	const int64_t length = p_string.length();
	for (int64_t i = 0; i < length; i++) {
		// Where both marks are the same, every mark reads as "e".
		if (mark_at(text, length, i, system->exponent_lower)) {
			out += U'e';
			i += lower_length - 1;
			continue;
		}
		if (mark_at(text, length, i, system->exponent_upper)) {
			out += U'E';
			i += upper_length - 1;
			continue;
		}
		char32_t c = text[i];
		if (c == system->digits[10]) {
			c = '.';
		} else {
			for (int k = 0; k < 10; k++) {
				if (c == system->digits[k]) {
					c = char32_t('0' + k);
					break;
				}
			}
		}
		out += c;
	}
	return out;
}

String LocaleUtils::get_percent_sign(const String &p_locale) {
	const LocaleNumberSystemRow *system = number_system_of(p_locale);
	return system ? String(system->percent_sign) : String("%");
}

int LocaleCompareCache::compare_locales(const String &p_locale_a, const String &p_locale_b) {
	if (p_locale_a == p_locale_b) {
		return 10;
	}
	const String key = p_locale_a + "|" + p_locale_b;
	{
		MutexLock lock(mutex);
		if (const int *cached = scores.getptr(key)) {
			return *cached;
		}
	}
	// Scored outside the lock: the score depends only on the two texts, so a
	// pair scored twice by racing threads stores the same value.
	const int score = LocaleUtils::score_locales(p_locale_a, p_locale_b);
	MutexLock lock(mutex);
	scores[key] = score;
	return score;
}

uint32_t LocaleCompareCache::size() const {
	MutexLock lock(mutex);
	return scores.size();
}
