#pragma once

// The C function table that native extension libraries reach the engine
// through: the record layouts that cross it and the registration of its
// general entries. Libraries see only these layouts, so their sizes are part
// of the interface.

#include "core/typedefs.h"

#include <cstddef>
#include <cstdint>

typedef void (*VNExtensionInterfaceFunctionPtr)();
typedef VNExtensionInterfaceFunctionPtr (*VNExtensionInterfaceGetProcAddress)(const char *p_function_name);

// The engine version as the two version entries write it.
struct VNExtensionVersion {
	uint32_t major;
	uint32_t minor;
	uint32_t patch;
	const char *string;
};

struct VNExtensionVersion2 {
	uint32_t major;
	uint32_t minor;
	uint32_t patch;
	uint32_t hex;
	const char *status;
	const char *build;
	const char *hash;
	uint64_t timestamp;
	const char *string;
};

// The call result a library reads and writes; the same three 32-bit fields
// as Callable::CallError.
struct VNExtensionCallError {
	int32_t error;
	int32_t argument;
	int32_t expected;
};

typedef void (*VNExtensionVariantFromTypeConstructorFunc)(void *r_variant, void *p_value);
typedef void (*VNExtensionTypeFromVariantConstructorFunc)(void *r_value, void *p_variant);
class Variant;
typedef void *(*VNExtensionVariantInternalGetter)(Variant *p_variant);

// A library's custom callable: its callbacks and the data they receive.
// Version 1 is version 2 without the argument-count callback.
typedef void (*VNExtensionCallableCustomCall)(void *p_userdata, const Variant **p_args, int64_t p_argument_count, Variant *r_return, VNExtensionCallError *r_error);
typedef uint8_t (*VNExtensionCallableCustomIsValid)(void *p_userdata);
typedef void (*VNExtensionCallableCustomFree)(void *p_userdata);
typedef uint32_t (*VNExtensionCallableCustomHash)(void *p_userdata);
typedef uint8_t (*VNExtensionCallableCustomEqual)(void *p_userdata_a, void *p_userdata_b);
typedef uint8_t (*VNExtensionCallableCustomLessThan)(void *p_userdata_a, void *p_userdata_b);
class String;
typedef void (*VNExtensionCallableCustomToString)(void *p_userdata, uint8_t *r_is_valid, String *r_out);
typedef int64_t (*VNExtensionCallableCustomGetArgumentCount)(void *p_userdata, uint8_t *r_is_valid);

struct VNExtensionCallableCustomRecord {
	void *callable_userdata;
	void *token;
	uint64_t object_id;
	VNExtensionCallableCustomCall call_func;
	VNExtensionCallableCustomIsValid is_valid_func;
	VNExtensionCallableCustomFree free_func;
	VNExtensionCallableCustomHash hash_func;
	VNExtensionCallableCustomEqual equal_func;
	VNExtensionCallableCustomLessThan less_than_func;
	VNExtensionCallableCustomToString to_string_func;
};

struct VNExtensionCallableCustomRecord2 {
	void *callable_userdata;
	void *token;
	uint64_t object_id;
	VNExtensionCallableCustomCall call_func;
	VNExtensionCallableCustomIsValid is_valid_func;
	VNExtensionCallableCustomFree free_func;
	VNExtensionCallableCustomHash hash_func;
	VNExtensionCallableCustomEqual equal_func;
	VNExtensionCallableCustomLessThan less_than_func;
	VNExtensionCallableCustomToString to_string_func;
	VNExtensionCallableCustomGetArgumentCount get_argument_count_func;
};

static_assert(sizeof(VNExtensionCallError) == 12);
static_assert(sizeof(VNExtensionCallableCustomRecord) == 80);
static_assert(sizeof(VNExtensionCallableCustomRecord2) == 88);
static_assert(offsetof(VNExtensionCallableCustomRecord2, get_argument_count_func) == 80);

// Registers the general entries of the table, in their fixed order.
void vnextension_setup_interface();
// The names of every entry, general ones first, then the extension-specific
// ones; p_count receives how many there are.
const char *const *vnextension_interface_names(int &r_count);

// The engine version the table reports.
#define VNEXTENSION_VERSION_MAJOR 4
#define VNEXTENSION_VERSION_MINOR 6
#define VNEXTENSION_VERSION_PATCH 3
#define VNEXTENSION_VERSION_HEX ((VNEXTENSION_VERSION_MAJOR << 16) | (VNEXTENSION_VERSION_MINOR << 8) | VNEXTENSION_VERSION_PATCH)
#define VNEXTENSION_VERSION_STRING "Vantor Engine v4.6.3.stable.official"

// The names of the extension-specific entries, in registration order.
extern const char *const vnextension_specific_names[];
extern const int vnextension_specific_name_count;
