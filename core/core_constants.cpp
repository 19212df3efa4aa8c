#include "core/core_constants.h"

#include "core/error/error_macros.h"
#include "core/templates/hash_map.h"

namespace {

Vector<GlobalConstant> global_constant_table;
HashMap<StringName, int> global_constants_map;
// Iterates in the order the enums were first registered.
HashMap<StringName, Vector<GlobalConstant>> global_enums;

} // namespace

String CoreConstants::enum_stored_name(const char *p_qualified_name) {
	const Vector<String> pieces = String(p_qualified_name).split("::", false);
	if (pieces.size() <= 2) {
		return String(".").join(pieces);
	}
	return pieces[pieces.size() - 2] + "." + pieces[pieces.size() - 1];
}

PropertyInfo CoreConstants::enum_property_info(const char *p_qualified_name, bool p_bitfield) {
	return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_NONE, String(), PROPERTY_USAGE_DEFAULT | (p_bitfield ? PROPERTY_USAGE_CLASS_IS_BITFIELD : PROPERTY_USAGE_CLASS_IS_ENUM), StringName(enum_stored_name(p_qualified_name)));
}

void CoreConstants::append_global_enum_constant(const char *p_enum_qualified_name, const char *p_name, int64_t p_value) {
	const StringName enum_name(enum_stored_name(p_enum_qualified_name));
	global_constant_table.push_back(GlobalConstant{enum_name, p_name, p_value});
	global_constants_map[StringName(p_name)] = int(global_constant_table.size() - 1);
	if (!enum_name.is_empty()) {
		global_enums[enum_name].push_back(global_constant_table[global_constant_table.size() - 1]);
	}
}

void CoreConstants::setup_global_constants() {
	for (size_t e = 0; e < global_enum_table_size; e++) {
		const TableEnum &block = global_enum_table[e];
		for (size_t i = 0; i < block.count; i++) {
			append_global_enum_constant(block.qualified_name, block.rows[i].name, block.rows[i].value);
		}
	}
}

void CoreConstants::clear_global_constants() {
	global_constant_table.clear();
	global_constants_map.clear();
	global_enums.clear();
}

int CoreConstants::global_constant_count() {
	return int(global_constant_table.size());
}

StringName CoreConstants::global_constant_enum_at(int p_index) {
	ERR_FAIL_INDEX_V(p_index, global_constant_table.size(), StringName());
	return global_constant_table[p_index].enum_name;
}

const char *CoreConstants::global_constant_name_at(int p_index) {
	ERR_FAIL_INDEX_V(p_index, global_constant_table.size(), nullptr);
	return global_constant_table[p_index].name;
}

int64_t CoreConstants::global_constant_value_at(int p_index) {
	ERR_FAIL_INDEX_V(p_index, global_constant_table.size(), 0);
	return global_constant_table[p_index].value;
}

bool CoreConstants::has_global_constant(const StringName &p_name) {
	return global_constants_map.has(p_name);
}

int CoreConstants::get_global_constant_index(const StringName &p_name) {
	const int *index = global_constants_map.getptr(p_name);
	ERR_FAIL_NULL_V_MSG(index, -1, "Trying to get index of non-existing constant.");
	return *index;
}

bool CoreConstants::has_global_enum(const StringName &p_enum) {
	return global_enums.has(p_enum);
}

Vector<GlobalConstant> CoreConstants::get_enum_values(const StringName &p_enum) {
	const Vector<GlobalConstant> *values = global_enums.getptr(p_enum);
	return values ? *values : Vector<GlobalConstant>();
}

void CoreConstants::get_enum_values(const StringName &p_enum, HashMap<StringName, int64_t> *r_values) {
	ERR_FAIL_NULL_MSG(r_values, "Trying to get enum values with null map.");
	const Vector<GlobalConstant> *values = global_enums.getptr(p_enum);
	ERR_FAIL_NULL_MSG(values, "Trying to get values of non-existing enum.");
	for (const GlobalConstant &constant : *values) {
		(*r_values)[StringName(constant.name)] = constant.value;
	}
}

Vector<StringName> CoreConstants::get_global_enum_names() {
	Vector<StringName> names;
	for (const KeyValue<StringName, Vector<GlobalConstant>> &E : global_enums) {
		names.push_back(E.key);
	}
	return names;
}
