#pragma once

// Descriptions of properties and methods as the class database, the script
// languages and the extension interface exchange them.

#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/vector.h"
#include "core/variant/variant.h"

class Array;
class Dictionary;
template <typename T>
class List;

enum PropertyHint {
	PROPERTY_HINT_NONE = 0,
	PROPERTY_HINT_RANGE = 1,
	PROPERTY_HINT_ENUM = 2,
	PROPERTY_HINT_FLAGS = 6,
	PROPERTY_HINT_FILE = 13,
	PROPERTY_HINT_RESOURCE_TYPE = 17,
	PROPERTY_HINT_MULTILINE_TEXT = 18,
	PROPERTY_HINT_INT_IS_OBJECTID = 29,
	PROPERTY_HINT_INT_IS_POINTER = 30,
	PROPERTY_HINT_ARRAY_TYPE = 31,
	PROPERTY_HINT_LOCALE_ID = 32,
	PROPERTY_HINT_LOCALIZABLE_STRING = 33,
	PROPERTY_HINT_ONESHOT = 40,
	PROPERTY_HINT_INPUT_NAME = 43,
};

enum PropertyUsageFlags {
	PROPERTY_USAGE_NONE = 0,
	PROPERTY_USAGE_STORAGE = 1 << 1,
	PROPERTY_USAGE_EDITOR = 1 << 2,
	PROPERTY_USAGE_INTERNAL = 1 << 3,
	PROPERTY_USAGE_GROUP = 1 << 6,
	PROPERTY_USAGE_CATEGORY = 1 << 7,
	PROPERTY_USAGE_SUBGROUP = 1 << 8,
	PROPERTY_USAGE_CLASS_IS_BITFIELD = 1 << 9,
	PROPERTY_USAGE_RESTART_IF_CHANGED = 1 << 11,
	PROPERTY_USAGE_SCRIPT_VARIABLE = 1 << 12,
	PROPERTY_USAGE_STORE_IF_NULL = 1 << 13,
	PROPERTY_USAGE_CLASS_IS_ENUM = 1 << 16,
	// A Nil type stands for "any value", not for null.
	PROPERTY_USAGE_NIL_IS_VARIANT = 1 << 17,
	PROPERTY_USAGE_ARRAY = 1 << 18,
	// Force or forbid copying the resource a property holds.
	PROPERTY_USAGE_ALWAYS_DUPLICATE = 1 << 19,
	PROPERTY_USAGE_NEVER_DUPLICATE = 1 << 20,
	// Computed by the resource, not kept: a saver reads it once in its
	// collection pass and writes that copy.
	PROPERTY_USAGE_RESOURCE_NOT_PERSISTENT = 1 << 23,
	PROPERTY_USAGE_DEFAULT = PROPERTY_USAGE_STORAGE | PROPERTY_USAGE_EDITOR,
};

enum MethodFlags {
	METHOD_FLAG_NORMAL = 1,
	METHOD_FLAG_EDITOR = 2,
	METHOD_FLAG_CONST = 4,
	METHOD_FLAG_VIRTUAL = 8,
	METHOD_FLAG_VARARG = 16,
	METHOD_FLAG_STATIC = 32,
	METHOD_FLAG_OBJECT_CORE = 64,
	METHOD_FLAG_VIRTUAL_REQUIRED = 128,
	METHOD_FLAGS_DEFAULT = METHOD_FLAG_NORMAL,
};

struct PropertyInfo {
	Variant::Type type = Variant::NIL;
	String name;
	StringName class_name;
	PropertyHint hint = PROPERTY_HINT_NONE;
	String hint_string;
	uint32_t usage = PROPERTY_USAGE_DEFAULT;

	PropertyInfo() {}
	// A resource-type hint names the class, so the hint string doubles as
	// the class name.
	PropertyInfo(Variant::Type p_type, const String &p_name, PropertyHint p_hint = PROPERTY_HINT_NONE, const String &p_hint_string = String(), uint32_t p_usage = PROPERTY_USAGE_DEFAULT, const StringName &p_class_name = StringName())
	    : type(p_type), name(p_name), class_name(p_hint == PROPERTY_HINT_RESOURCE_TYPE ? StringName(p_hint_string) : p_class_name), hint(p_hint), hint_string(p_hint_string), usage(p_usage) {}
	// An object of the class p_class_name.
	PropertyInfo(const StringName &p_class_name)
	    : type(Variant::OBJECT), class_name(p_class_name) {}

	// The form scripts and extensions exchange: name, class_name, type,
	// hint, hint_string, usage.
	operator Dictionary() const;
	// Missing keys keep the defaults; values of another type are converted.
	static PropertyInfo from_dict(const Dictionary &p_dict);
};

struct MethodInfo {
	String name;
	PropertyInfo return_val;
	uint32_t flags = METHOD_FLAGS_DEFAULT;
	int id = 0;
	Vector<PropertyInfo> arguments;
	Vector<Variant> default_arguments;
	int return_val_metadata = 0;
	Vector<int> arguments_metadata;

	MethodInfo() {}
	template <typename... Args>
	explicit MethodInfo(const String &p_name, const Args &...p_arguments)
	    : name(p_name) {
		(arguments.push_back(p_arguments), ...);
	}

	// Identifies the signature: result, argument types and classes, default
	// values and the const and vararg flags; names and hints do not count.
	uint32_t get_compatibility_hash() const;

	// name, args (typed to Dictionary), default_args, flags, id, return.
	operator Dictionary() const;
	// The id is local to whoever assigned it, so it is not read back.
	static MethodInfo from_dict(const Dictionary &p_dict);
};

// Arrays typed to Dictionary, one entry per element in list order.
Array convert_property_list(const List<PropertyInfo> &p_list);
Array convert_method_list(const List<MethodInfo> &p_list);
