#include "core/io/config_file.h"

void ConfigFile::set_value(const String &p_section, const String &p_key, const Variant &p_value) {
	if (p_value.get_type() == Variant::NIL) {
		HashMap<String, Variant> *section = values.getptr(p_section);
		if (section == nullptr) {
			return;
		}
		section->erase(p_key);
		if (section->is_empty()) {
			values.erase(p_section);
		}
		return;
	}

	if (!values.has(p_section)) {
		values.insert(p_section, HashMap<String, Variant>());
		if (p_section.is_empty() && values.size() > 1) {
			// Moves the new unnamed section to the front; the others keep
			// their order (the sort is stable).
			typedef HashMap<String, HashMap<String, Variant>>::Element Section;
			values.sort_elements([](const Section &p_a, const Section &p_b) {
				return p_a.data.key.is_empty() && !p_b.data.key.is_empty();
			});
		}
	}
	values[p_section][p_key] = p_value;
}

Variant ConfigFile::get_value(const String &p_section, const String &p_key, const Variant &p_default) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	const Variant *value = section ? section->getptr(p_key) : nullptr;
	if (value == nullptr) {
		ERR_FAIL_COND_V_MSG(p_default.get_type() == Variant::NIL, Variant(), "Couldn't find the given section \"" + p_section + "\" and key \"" + p_key + "\", and no default was given.");
		return p_default;
	}
	return *value;
}

bool ConfigFile::has_section(const String &p_section) const {
	return values.has(p_section);
}

bool ConfigFile::has_section_key(const String &p_section, const String &p_key) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	return section && section->has(p_key);
}

PackedStringArray ConfigFile::get_sections() const {
	PackedStringArray sections;
	for (const KeyValue<String, HashMap<String, Variant>> &E : values) {
		sections.push_back(E.key);
	}
	return sections;
}

PackedStringArray ConfigFile::get_section_keys(const String &p_section) const {
	const HashMap<String, Variant> *section = values.getptr(p_section);
	ERR_FAIL_NULL_V_MSG(section, PackedStringArray(), "Cannot get keys from nonexistent section \"" + p_section + "\".");
	PackedStringArray keys;
	for (const KeyValue<String, Variant> &E : *section) {
		keys.push_back(E.key);
	}
	return keys;
}

void ConfigFile::erase_section(const String &p_section) {
	values.erase(p_section);
}

void ConfigFile::erase_section_key(const String &p_section, const String &p_key) {
	HashMap<String, Variant> *section = values.getptr(p_section);
	ERR_FAIL_NULL_MSG(section, "Cannot erase key \"" + p_key + "\" from nonexistent section \"" + p_section + "\".");
	ERR_FAIL_COND_MSG(!section->has(p_key), "Cannot erase nonexistent key \"" + p_key + "\" from section \"" + p_section + "\".");
	section->erase(p_key);
	if (section->is_empty()) {
		values.erase(p_section);
	}
}
