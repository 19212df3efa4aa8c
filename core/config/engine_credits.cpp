// The build's credit tables turned into script values. The tables are data
// fixed at build time; every call builds new containers from them.

#include "core/config/engine.h"

#include <iterator>

namespace engine_credits {

// A list of names ended by a null entry, under its key.
struct NameList {
	const char *key;
	const char *const *names;
};

struct ComponentCopyrightPart {
	const char *license;
	const char *const *files;
	int32_t file_count;
	const char *const *copyright_statements;
	int32_t copyright_count;
};

struct ComponentCopyright {
	const char *name;
	const ComponentCopyrightPart *parts;
	int32_t part_count;
};

} // namespace engine_credits

#include "core/config/engine_credits.gen.h"

using namespace engine_credits;

static Array utf8_array(const char *const *p_strings, int32_t p_count) {
	Array array;
	for (int32_t i = 0; i < p_count; i++) {
		array.push_back(String::utf8(p_strings[i]));
	}
	return array;
}

template <size_t N>
static Dictionary name_lists(const NameList (&p_lists)[N]) {
	Dictionary dict;
	for (const NameList &list : p_lists) {
		int32_t count = 0;
		while (list.names[count] != nullptr) {
			count++;
		}
		dict[String(list.key)] = utf8_array(list.names, count);
	}
	return dict;
}

Dictionary Engine::get_author_info() const {
	return name_lists(author_lists);
}

Dictionary Engine::get_donor_info() const {
	return name_lists(donor_lists);
}

Array Engine::get_copyright_info() const {
	Array components;
	components.set_typed(Variant::DICTIONARY, StringName(), Variant());
	for (const ComponentCopyright &component : engine_credits::components) {
		Array parts;
		for (int32_t i = 0; i < component.part_count; i++) {
			const ComponentCopyrightPart &part = component.parts[i];
			Dictionary part_dict;
			part_dict["files"] = utf8_array(part.files, part.file_count);
			part_dict["copyright"] = utf8_array(part.copyright_statements, part.copyright_count);
			part_dict["license"] = String::utf8(part.license);
			parts.push_back(part_dict);
		}
		Dictionary component_dict;
		component_dict["name"] = String::utf8(component.name);
		component_dict["parts"] = parts;
		components.push_back(component_dict);
	}
	return components;
}

Dictionary Engine::get_license_info() const {
	static_assert(std::size(license_names) == std::size(license_bodies));
	Dictionary licenses;
	for (size_t i = 0; i < std::size(license_names); i++) {
		licenses[String::utf8(license_names[i])] = String::utf8(license_bodies[i]);
	}
	return licenses;
}

String Engine::get_license_text() const {
	return String::utf8(engine_license_text);
}
