#pragma once

// Value tags and reference kinds of the binary resource format, shared by
// its reader and writer. The numbers are the file's; never renumber.

#include <cstddef>
#include <cstdint>

class FileAccess;

namespace ResourceBinary {

enum : uint32_t {
	VARIANT_NIL = 1,
	VARIANT_BOOL = 2,
	VARIANT_INT = 3,
	VARIANT_FLOAT = 4,
	VARIANT_STRING = 5,
	VARIANT_VECTOR2 = 10,
	VARIANT_RECT2 = 11,
	VARIANT_VECTOR3 = 12,
	VARIANT_PLANE = 13,
	VARIANT_QUATERNION = 14,
	VARIANT_AABB = 15,
	VARIANT_BASIS = 16,
	VARIANT_TRANSFORM3D = 17,
	VARIANT_TRANSFORM2D = 18,
	VARIANT_COLOR = 20,
	VARIANT_NODE_PATH = 22,
	VARIANT_RID = 23,
	VARIANT_OBJECT = 24,
	VARIANT_DICTIONARY = 26,
	VARIANT_ARRAY = 30,
	VARIANT_PACKED_BYTE_ARRAY = 31,
	VARIANT_PACKED_INT32_ARRAY = 32,
	VARIANT_PACKED_FLOAT32_ARRAY = 33,
	VARIANT_PACKED_STRING_ARRAY = 34,
	VARIANT_PACKED_VECTOR3_ARRAY = 35,
	VARIANT_PACKED_COLOR_ARRAY = 36,
	VARIANT_PACKED_VECTOR2_ARRAY = 37,
	VARIANT_INT64 = 40,
	VARIANT_DOUBLE = 41,
	VARIANT_CALLABLE = 42,
	VARIANT_SIGNAL = 43,
	VARIANT_STRING_NAME = 44,
	VARIANT_VECTOR2I = 45,
	VARIANT_RECT2I = 46,
	VARIANT_VECTOR3I = 47,
	VARIANT_PACKED_INT64_ARRAY = 48,
	VARIANT_PACKED_FLOAT64_ARRAY = 49,
	VARIANT_VECTOR4 = 50,
	VARIANT_VECTOR4I = 51,
	VARIANT_PROJECTION = 52,
	VARIANT_PACKED_VECTOR4_ARRAY = 53,
};

enum : uint32_t {
	OBJECT_EMPTY = 0,
	OBJECT_EXTERNAL_RESOURCE = 1,
	OBJECT_INTERNAL_RESOURCE = 2,
	OBJECT_EXTERNAL_RESOURCE_INDEX = 3,
};

enum : uint32_t {
	FORMAT_FLAG_NAMED_SCENE_IDS = 1,
	FORMAT_FLAG_UIDS = 2,
	FORMAT_FLAG_REAL_T_IS_DOUBLE = 4,
	FORMAT_FLAG_HAS_SCRIPT_CLASS = 8,
};

// The element kinds that math values and packed arrays are made of. Each
// is stored in the file's byte order; REAL in the file's real width.
enum class Component : uint8_t {
	INT32,
	INT64,
	FLOAT,
	DOUBLE,
	REAL,
};

// Bytes of one component in memory (reals are single precision).
constexpr size_t component_size(Component p_kind) {
	return p_kind == Component::INT64 || p_kind == Component::DOUBLE ? 8 : 4;
}

// Runs of components, one sized transfer when the file's layout is the
// machine's, else one value at a time. A short read zero-fills the rest;
// the caller sees the end of the file.
void read_components(FileAccess *p_f, void *r_dst, uint64_t p_count, Component p_kind);
void store_components(FileAccess *p_f, const void *p_src, uint64_t p_count, Component p_kind);

constexpr uint32_t FORMAT_VERSION = 6;
constexpr uint32_t ENGINE_MAJOR = 4;
constexpr uint32_t ENGINE_MINOR = 6;
constexpr const char *ENGINE_BRANCH = "4.6";
constexpr int RESERVED_FIELDS = 11;

} // namespace ResourceBinary
