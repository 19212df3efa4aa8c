#pragma once

// The table of integer constants that scripts see outside any class, each
// in a named enum (MIDIMessage, ...). A constant's global index is its
// position in registration order; scripts walk the table by index and look
// constants and enums up by name.

#include "core/object/property_info.h"
#include "core/string/string_name.h"
#include "core/templates/hash_map.h"
#include "core/templates/vector.h"

struct GlobalConstant {
	// The enum in its stored, dotted form ("MIDIMessage", "Variant.Type").
	StringName enum_name;
	// Text that lives as long as the program; never copied or freed.
	const char *name = nullptr;
	int64_t value = 0;
};

namespace CoreConstants {

// One constant of the start-up table and one enum's run of them.
struct TableRow {
	const char *name;
	int64_t value;
};
struct TableEnum {
	// The qualified C++ name ("Variant::Type"); stored dotted.
	const char *qualified_name;
	const TableRow *rows;
	size_t count;
	// Members combine as flags rather than naming one choice.
	bool bitfield;
};
// The enums in registration order; their rows give every global index.
extern const TableEnum global_enum_table[];
extern const size_t global_enum_table_size;

// The stored form of an enum's qualified C++ name: split at "::", empty
// pieces dropped, the last two pieces joined with ".".
String enum_stored_name(const char *p_qualified_name);

// How a method argument, result or property of an enum type is described:
// an int whose class name is the enum's stored name, marked as enum or as
// bit field.
PropertyInfo enum_property_info(const char *p_qualified_name, bool p_bitfield);

// Registers one constant at the end of the table. A name registered again
// keeps both entries; lookups by name find the newer one. A constant with an
// empty enum name is a plain constant and is listed under no enum.
void append_global_enum_constant(const char *p_enum_qualified_name, const char *p_name, int64_t p_value);

// Fills the table once at start-up, after the name table is set up.
void setup_global_constants();
// Empties the table and both lookups, before the name table goes.
void clear_global_constants();

int global_constant_count();
// Index checks report and give a neutral value.
StringName global_constant_enum_at(int p_index);
const char *global_constant_name_at(int p_index);
int64_t global_constant_value_at(int p_index);

bool has_global_constant(const StringName &p_name);
// -1, with a report, when the name is unknown.
int get_global_constant_index(const StringName &p_name);
bool has_global_enum(const StringName &p_enum);
// The enum's constants in registration order; empty for an unknown enum.
Vector<GlobalConstant> get_enum_values(const StringName &p_enum);
// Writes the enum's members into r_values by name: new names are appended in
// registration order, names already there keep their place and take the
// enum's value, other entries stay. Reports a null map or an unknown enum.
void get_enum_values(const StringName &p_enum, HashMap<StringName, int64_t> *r_values);
// Enum names in the order their first constant was registered.
Vector<StringName> get_global_enum_names();

} // namespace CoreConstants
