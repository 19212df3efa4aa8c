#include "core/io/marshalls.h"

#include "core/object/class_db.h"
#include "core/object/property_info.h"
#include "core/object/script_language.h"
#include "core/string/vformat.h"
#include "core/templates/list.h"
#include "core/variant/container_type_validate.h"
#include "core/variant/variant_internal.h"

#include <bit>
#include <climits>
#include <cstring>

void EncodedObjectAsID::_bind_methods() {
	ClassDB::bind_method(D_METHOD("set_object_id", "id"), &EncodedObjectAsID::_set_object_id);
	ClassDB::bind_method(D_METHOD("get_object_id"), &EncodedObjectAsID::_get_object_id);
	ClassDB::add_property(get_class_static(), PropertyInfo(Variant::INT, "object_id"), "set_object_id", "get_object_id");
}

namespace {

constexpr uint32_t HEADER_TYPE_MASK = 0xFF;
constexpr uint32_t HEADER_FLAG_WIDE = 1 << 16;
constexpr uint32_t HEADER_FLAG_OBJECT_AS_ID = 1 << 16;
constexpr int HEADER_ELEMENT_KIND_SHIFT = 16;
constexpr int HEADER_VALUE_KIND_SHIFT = 18;
constexpr uint32_t HEADER_KIND_MASK = 3;

enum ContainerKind : uint32_t {
	CONTAINER_KIND_NONE,
	CONTAINER_KIND_BUILTIN,
	CONTAINER_KIND_CLASS_NAME,
	CONTAINER_KIND_SCRIPT,
};

constexpr bool LITTLE_ENDIAN_HOST = std::endian::native == std::endian::little;

// -- Writing -----------------------------------------------------------------

// Counts every byte and stores only what fits in the capacity, so one walk
// both sizes and writes, and a value that grows while it is walked cannot
// overrun the buffer.
struct Writer {
	uint8_t *buffer = nullptr;
	int64_t capacity = 0;
	int64_t length = 0;

	void put(const void *p_data, int64_t p_size) {
		if (buffer != nullptr && length + p_size <= capacity && p_size > 0) {
			memcpy(buffer + length, p_data, size_t(p_size));
		}
		length += p_size;
	}
	template <typename T>
	void put_le(T p_value) {
		static_assert(std::is_integral_v<T>);
		uint8_t bytes[sizeof(T)];
		for (size_t i = 0; i < sizeof(T); i++) {
			bytes[i] = uint8_t(uint64_t(p_value) >> (8 * i));
		}
		put(bytes, sizeof(T));
	}
	void put_u32(uint32_t p_value) { put_le(p_value); }
	void put_u64(uint64_t p_value) { put_le(p_value); }
	void put_float(float p_value) { put_u32(std::bit_cast<uint32_t>(p_value)); }
	void put_double(double p_value) { put_u64(std::bit_cast<uint64_t>(p_value)); }
	void put_reals(const real_t *p_values, int p_count) {
		for (int i = 0; i < p_count; i++) {
			put_float(p_values[i]);
		}
	}
	// A math value as its components in memory order (reals as binary32).
	template <typename T, typename E = real_t>
	void put_components(const T &p_value) {
		constexpr int count = int(sizeof(T) / sizeof(E));
		static_assert(sizeof(T) == count * sizeof(E));
		const E *components = reinterpret_cast<const E *>(&p_value);
		for (int i = 0; i < count; i++) {
			if constexpr (std::is_same_v<E, int32_t>) {
				put_u32(uint32_t(components[i]));
			} else {
				put_float(components[i]);
			}
		}
	}
	void pad() {
		static const uint8_t zeros[4] = {};
		put(zeros, (4 - (length & 3)) & 3);
	}
	// Bulk copy of an element array whose in-memory form is the encoded one.
	template <typename T>
	void put_array(const Vector<T> &p_array, int p_components) {
		const T *data = p_array.ptr();
		const int count = int(p_array.size());
		if constexpr (LITTLE_ENDIAN_HOST) {
			put(data, int64_t(count) * int64_t(sizeof(T)));
		} else {
			for (int i = 0; i < count; i++) {
				put_reals(reinterpret_cast<const float *>(&data[i]), p_components);
			}
		}
	}
	void put_string(const String &p_string) {
		// ASCII text is its own UTF-8: copied without a temporary.
		const char32_t *chars = p_string.ptr();
		const int64_t count = p_string.length();
		int64_t i = 0;
		while (i < count && chars[i] < 0x80) {
			i++;
		}
		if (i == count) {
			put_u32(uint32_t(count));
			if (buffer != nullptr && length + count <= capacity) {
				for (int64_t c = 0; c < count; c++) {
					buffer[length + c] = uint8_t(chars[c]);
				}
			}
			length += count;
			pad();
			return;
		}
		const CharString utf8 = p_string.utf8();
		put_u32(uint32_t(utf8.length()));
		put(utf8.get_data(), utf8.length());
		pad();
	}
};

uint32_t container_kind(Variant::Type p_type, const StringName &p_class_name, const Variant &p_script, bool p_full_objects) {
	if (p_type == Variant::NIL) {
		return CONTAINER_KIND_NONE;
	}
	if (p_script.get_validated_object() != nullptr) {
		return p_full_objects ? CONTAINER_KIND_SCRIPT : CONTAINER_KIND_CLASS_NAME;
	}
	return p_class_name != StringName() ? CONTAINER_KIND_CLASS_NAME : CONTAINER_KIND_BUILTIN;
}

Error encode_container_type(Variant::Type p_type, const StringName &p_class_name, const Variant &p_script, Writer &r_writer, bool p_full_objects) {
	if (p_type == Variant::NIL) {
		return OK;
	}
	if (p_script.get_validated_object() != nullptr) {
		// Scripts here are not resources and have no path to write.
		ERR_FAIL_COND_V_MSG(p_full_objects, ERR_UNAVAILABLE, "Failed to encode a path to a custom script for a container type.");
		r_writer.put_string("EncodedObjectAsID");
	} else if (p_class_name != StringName()) {
		r_writer.put_string(p_full_objects ? String(p_class_name) : String("EncodedObjectAsID"));
	} else {
		r_writer.put_u32(uint32_t(p_type));
	}
	return OK;
}

Error encode_value(const Variant &p_variant, Writer &r_writer, bool p_full_objects, int p_depth);

// Encodes a nested value, checking what it produced.
Error encode_nested(const Variant &p_variant, Writer &r_writer, bool p_full_objects, int p_depth) {
	const int64_t start = r_writer.length;
	const Error err = encode_value(p_variant, r_writer, p_full_objects, p_depth);
	ERR_FAIL_COND_V(err, err);
	ERR_FAIL_COND_V((r_writer.length - start) % 4, ERR_BUG);
	return OK;
}

Error encode_object(Object *obj, Writer &r_writer, int p_depth) {
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(obj->get_class()), ERR_INVALID_PARAMETER);
	r_writer.put_string(obj->get_class());

	List<PropertyInfo> properties;
	obj->get_property_list(&properties);
	uint32_t stored = 0;
	for (const PropertyInfo &property : properties) {
		stored += (property.usage & PROPERTY_USAGE_STORAGE) ? 1 : 0;
	}
	r_writer.put_u32(stored);

	for (const PropertyInfo &property : properties) {
		if (!(property.usage & PROPERTY_USAGE_STORAGE)) {
			continue;
		}
		r_writer.put_string(property.name);
		Variant value;
		if (property.name == "script") {
			// A script is written by path; scripts here have none.
			ERR_FAIL_COND_V_MSG(obj->get_script().get_validated_object() != nullptr, ERR_UNAVAILABLE, "Failed to encode a path to a custom script.");
		} else {
			value = obj->get(property.name);
		}
		const Error err = encode_nested(value, r_writer, true, p_depth + 1);
		if (err) {
			return err;
		}
	}
	return OK;
}

Error encode_value(const Variant &p_variant, Writer &r_writer, bool p_full_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Potential infinite recursion detected. Bailing.");

	const Variant::Type type = p_variant.get_type();
	uint32_t header = uint32_t(type);
	Object *object = nullptr;
	switch (type) {
	case Variant::INT: {
		const int64_t value = p_variant;
		header |= int64_t(int32_t(value)) != value ? HEADER_FLAG_WIDE : 0;
	} break;
	case Variant::FLOAT: {
		const double value = p_variant;
		header |= double(float(value)) != value ? HEADER_FLAG_WIDE : 0;
	} break;
	case Variant::OBJECT: {
		object = p_variant.get_validated_object();
		if (object == nullptr) {
			// A null or freed object reads back as Nil.
			r_writer.put_u32(0);
			return OK;
		}
		header |= p_full_objects ? 0 : HEADER_FLAG_OBJECT_AS_ID;
	} break;
	case Variant::ARRAY: {
		const Array array = p_variant;
		header |= container_kind(Variant::Type(array.get_typed_builtin()), array.get_typed_class_name(), array.get_typed_script(), p_full_objects) << HEADER_ELEMENT_KIND_SHIFT;
	} break;
	case Variant::DICTIONARY: {
		const Dictionary dict = p_variant;
		header |= container_kind(Variant::Type(dict.get_typed_key_builtin()), dict.get_typed_key_class_name(), dict.get_typed_key_script(), p_full_objects) << HEADER_ELEMENT_KIND_SHIFT;
		header |= container_kind(Variant::Type(dict.get_typed_value_builtin()), dict.get_typed_value_class_name(), dict.get_typed_value_script(), p_full_objects) << HEADER_VALUE_KIND_SHIFT;
	} break;
	default:
		break;
	}
	ERR_FAIL_COND_V(type < 0 || type >= Variant::VARIANT_MAX, ERR_BUG);
	r_writer.put_u32(header);

	switch (type) {
	case Variant::NIL:
	case Variant::CALLABLE:
		break;
	case Variant::BOOL:
		r_writer.put_u32(bool(p_variant) ? 1 : 0);
		break;
	case Variant::INT: {
		const int64_t value = p_variant;
		if (header & HEADER_FLAG_WIDE) {
			r_writer.put_u64(uint64_t(value));
		} else {
			r_writer.put_u32(uint32_t(int32_t(value)));
		}
	} break;
	case Variant::FLOAT: {
		const double value = p_variant;
		if (header & HEADER_FLAG_WIDE) {
			r_writer.put_double(value);
		} else {
			r_writer.put_float(float(value));
		}
	} break;
	case Variant::STRING:
		r_writer.put_string(VariantInternal::get<String>(p_variant));
		break;
	case Variant::STRING_NAME:
		r_writer.put_string(p_variant);
		break;
	case Variant::VECTOR2:
		r_writer.put_components<Vector2>(p_variant);
		break;
	case Variant::VECTOR2I:
		r_writer.put_components<Vector2i, int32_t>(p_variant);
		break;
	case Variant::RECT2:
		r_writer.put_components<Rect2>(p_variant);
		break;
	case Variant::RECT2I:
		r_writer.put_components<Rect2i, int32_t>(p_variant);
		break;
	case Variant::VECTOR3:
		r_writer.put_components<Vector3>(p_variant);
		break;
	case Variant::VECTOR3I:
		r_writer.put_components<Vector3i, int32_t>(p_variant);
		break;
	case Variant::TRANSFORM2D:
		r_writer.put_components<Transform2D>(p_variant);
		break;
	case Variant::VECTOR4:
		r_writer.put_components<Vector4>(p_variant);
		break;
	case Variant::VECTOR4I:
		r_writer.put_components<Vector4i, int32_t>(p_variant);
		break;
	case Variant::PLANE:
		r_writer.put_components<Plane>(p_variant);
		break;
	case Variant::QUATERNION:
		r_writer.put_components<Quaternion>(p_variant);
		break;
	case Variant::AABB:
		r_writer.put_components<::AABB>(p_variant);
		break;
	case Variant::BASIS:
		r_writer.put_components<Basis>(p_variant);
		break;
	case Variant::TRANSFORM3D:
		r_writer.put_components<Transform3D>(p_variant);
		break;
	case Variant::PROJECTION:
		r_writer.put_components<Projection>(p_variant);
		break;
	case Variant::COLOR:
		r_writer.put_components<Color, float>(p_variant);
		break;
	case Variant::NODE_PATH: {
		const NodePath path = p_variant;
		const Vector<StringName> names = path.get_names();
		const Vector<StringName> subnames = path.get_subnames();
		r_writer.put_u32(uint32_t(names.size()) | 0x80000000u);
		r_writer.put_u32(uint32_t(subnames.size()));
		r_writer.put_u32(path.is_absolute() ? 1 : 0);
		for (const StringName &name : names) {
			r_writer.put_string(name);
		}
		for (const StringName &name : subnames) {
			r_writer.put_string(name);
		}
	} break;
	case Variant::RID:
		r_writer.put_u64(::RID(p_variant).get_id());
		break;
	case Variant::OBJECT:
		if (p_full_objects) {
			const Error err = encode_object(object, r_writer, p_depth);
			if (err) {
				return err;
			}
		} else {
			r_writer.put_u64(uint64_t(object->get_instance_id()));
		}
		break;
	case Variant::SIGNAL: {
		const Signal signal = p_variant;
		r_writer.put_string(signal.get_name());
		r_writer.put_u64(uint64_t(signal.get_object_id()));
	} break;
	case Variant::DICTIONARY: {
		const Dictionary dict = p_variant;
		Error err = encode_container_type(Variant::Type(dict.get_typed_key_builtin()), dict.get_typed_key_class_name(), dict.get_typed_key_script(), r_writer, p_full_objects);
		ERR_FAIL_COND_V(err, err);
		err = encode_container_type(Variant::Type(dict.get_typed_value_builtin()), dict.get_typed_value_class_name(), dict.get_typed_value_script(), r_writer, p_full_objects);
		ERR_FAIL_COND_V(err, err);
		r_writer.put_u32(uint32_t(dict.size()) & 0x7FFFFFFFu);
		for (const KeyValue<Variant, Variant> &entry : dict) {
			err = encode_nested(entry.key, r_writer, p_full_objects, p_depth + 1);
			if (err) {
				return err;
			}
			err = encode_nested(entry.value, r_writer, p_full_objects, p_depth + 1);
			if (err) {
				return err;
			}
		}
	} break;
	case Variant::ARRAY: {
		const Array array = p_variant;
		Error err = encode_container_type(Variant::Type(array.get_typed_builtin()), array.get_typed_class_name(), array.get_typed_script(), r_writer, p_full_objects);
		ERR_FAIL_COND_V(err, err);
		const int count = int(array.size());
		r_writer.put_u32(uint32_t(count) & 0x7FFFFFFFu);
		for (int i = 0; i < count; i++) {
			err = encode_nested(array[i], r_writer, p_full_objects, p_depth + 1);
			if (err) {
				return err;
			}
		}
	} break;
	case Variant::PACKED_BYTE_ARRAY: {
		const PackedByteArray &bytes = VariantInternal::get<Vector<uint8_t>>(p_variant);
		r_writer.put_u32(uint32_t(bytes.size()));
		r_writer.put(bytes.ptr(), bytes.size());
		r_writer.pad();
	} break;
	case Variant::PACKED_INT32_ARRAY: {
		const PackedInt32Array &array = VariantInternal::get<Vector<int32_t>>(p_variant);
		r_writer.put_u32(uint32_t(array.size()));
		if constexpr (LITTLE_ENDIAN_HOST) {
			r_writer.put(array.ptr(), int64_t(array.size()) * 4);
		} else {
			for (int32_t value : array) {
				r_writer.put_u32(uint32_t(value));
			}
		}
	} break;
	case Variant::PACKED_INT64_ARRAY: {
		const PackedInt64Array &array = VariantInternal::get<Vector<int64_t>>(p_variant);
		r_writer.put_u32(uint32_t(array.size()));
		if constexpr (LITTLE_ENDIAN_HOST) {
			r_writer.put(array.ptr(), int64_t(array.size()) * 8);
		} else {
			for (int64_t value : array) {
				r_writer.put_u64(uint64_t(value));
			}
		}
	} break;
	case Variant::PACKED_FLOAT32_ARRAY: {
		const PackedFloat32Array &array = VariantInternal::get<Vector<float>>(p_variant);
		r_writer.put_u32(uint32_t(array.size()));
		r_writer.put_array(array, 1);
	} break;
	case Variant::PACKED_FLOAT64_ARRAY: {
		const PackedFloat64Array &array = VariantInternal::get<Vector<double>>(p_variant);
		r_writer.put_u32(uint32_t(array.size()));
		if constexpr (LITTLE_ENDIAN_HOST) {
			r_writer.put(array.ptr(), int64_t(array.size()) * 8);
		} else {
			for (double value : array) {
				r_writer.put_double(value);
			}
		}
	} break;
	case Variant::PACKED_STRING_ARRAY: {
		const PackedStringArray &array = VariantInternal::get<Vector<String>>(p_variant);
		r_writer.put_u32(uint32_t(array.size()));
		for (const String &text : array) {
			const CharString utf8 = text.utf8();
			r_writer.put_u32(uint32_t(utf8.length() + 1));
			r_writer.put(utf8.get_data(), utf8.length() + 1);
			r_writer.pad();
		}
	} break;
	case Variant::PACKED_VECTOR2_ARRAY: {
		const PackedVector2Array &array = VariantInternal::get<Vector<Vector2>>(p_variant);
		r_writer.put_u32(uint32_t(array.size()));
		r_writer.put_array(array, 2);
	} break;
	case Variant::PACKED_VECTOR3_ARRAY: {
		const PackedVector3Array &array = VariantInternal::get<Vector<Vector3>>(p_variant);
		r_writer.put_u32(uint32_t(array.size()));
		r_writer.put_array(array, 3);
	} break;
	case Variant::PACKED_COLOR_ARRAY: {
		const PackedColorArray &array = VariantInternal::get<Vector<Color>>(p_variant);
		r_writer.put_u32(uint32_t(array.size()));
		r_writer.put_array(array, 4);
	} break;
	case Variant::PACKED_VECTOR4_ARRAY: {
		const PackedVector4Array &array = VariantInternal::get<Vector<Vector4>>(p_variant);
		r_writer.put_u32(uint32_t(array.size()));
		r_writer.put_array(array, 4);
	} break;
	default:
		return ERR_BUG;
	}
	return OK;
}

// -- Reading -----------------------------------------------------------------

struct Reader {
	const uint8_t *buffer;
	int64_t length;
	int64_t position = 0;

	int64_t remaining() const { return length - position; }
	template <typename T>
	T get_le() {
		uint64_t value = 0;
		for (size_t i = 0; i < sizeof(T); i++) {
			value |= uint64_t(buffer[position + int64_t(i)]) << (8 * i);
		}
		position += int64_t(sizeof(T));
		return T(value);
	}
	uint32_t get_u32() { return get_le<uint32_t>(); }
	uint64_t get_u64() { return get_le<uint64_t>(); }
	float get_float() { return std::bit_cast<float>(get_u32()); }
	double get_double() { return std::bit_cast<double>(get_u64()); }
	real_t get_real(bool p_wide) { return p_wide ? real_t(get_double()) : get_float(); }
};

Error decode_string(Reader &r_reader, String &r_string) {
	ERR_FAIL_COND_V(r_reader.remaining() < 4, ERR_INVALID_DATA);
	const int64_t strlen = int32_t(r_reader.get_u32());
	const int64_t fill = (4 - (strlen & 3)) & 3;
	ERR_FAIL_COND_V(strlen < 0 || strlen + fill > INT32_MAX, ERR_FILE_EOF);
	ERR_FAIL_COND_V(strlen + fill > r_reader.remaining(), ERR_FILE_EOF);

	const char *text = reinterpret_cast<const char *>(r_reader.buffer + r_reader.position);
	// The text ends at its first zero byte.
	const void *nul = memchr(text, 0, size_t(strlen));
	const int64_t text_length = nul ? static_cast<const char *>(nul) - text : strlen;
	String result;
	const Error err = result.append_utf8(text, text_length);
	ERR_FAIL_COND_V(err != OK, ERR_INVALID_DATA);
	r_reader.position += strlen + fill;
	r_string = std::move(result);
	return OK;
}

Error decode_container_type(Reader &r_reader, uint32_t p_kind, bool p_allow_objects, ContainerElementType &r_type) {
	switch (p_kind) {
	case CONTAINER_KIND_NONE:
		return OK;
	case CONTAINER_KIND_BUILTIN: {
		ERR_FAIL_COND_V(r_reader.remaining() < 4, ERR_INVALID_DATA);
		const uint32_t bt = r_reader.get_u32();
		ERR_FAIL_INDEX_V(bt, uint32_t(Variant::VARIANT_MAX), ERR_INVALID_DATA);
		r_type.type = Variant::Type(bt);
		if (!p_allow_objects && r_type.type == Variant::OBJECT) {
			r_type.class_name = "EncodedObjectAsID";
		}
		return OK;
	}
	case CONTAINER_KIND_CLASS_NAME: {
		String name;
		const Error err = decode_string(r_reader, name);
		ERR_FAIL_COND_V(err, err);
		r_type.type = Variant::OBJECT;
		r_type.class_name = p_allow_objects ? name : String("EncodedObjectAsID");
		return OK;
	}
	case CONTAINER_KIND_SCRIPT: {
		String path;
		const Error err = decode_string(r_reader, path);
		ERR_FAIL_COND_V(err, err);
		r_type.type = Variant::OBJECT;
		if (!p_allow_objects) {
			r_type.class_name = "EncodedObjectAsID";
			return OK;
		}
		// Scripts here are not resources, so no path names one.
		ERR_PRINT(vformat("Invalid script path \"%s\".", path));
		return ERR_INVALID_DATA;
	}
	default:
		return ERR_INVALID_DATA;
	}
}

Error decode_value(Variant &r_variant, Reader &r_reader, bool p_allow_objects, int p_depth);

Error decode_into(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_objects, int p_depth);

// A nested value read in place from the same buffer, straight into its
// slot (the caller drops the slot on failure).
Error decode_nested(Variant &r_variant, Reader &r_reader, bool p_allow_objects, int p_depth) {
	int used = 0;
	const Error err = decode_into(r_variant, r_reader.buffer + r_reader.position, int(r_reader.remaining()), &used, p_allow_objects, p_depth);
	ERR_FAIL_COND_V_MSG(err != OK, err, "Error when trying to decode Variant.");
	r_reader.position += used;
	return OK;
}

// Checks that a packed array of p_count elements of p_size bytes fits.
Error check_packed_count(const Reader &p_reader, int64_t p_count, int64_t p_size) {
	ERR_FAIL_COND_V(p_count < 0 || p_count > INT32_MAX / p_size, ERR_INVALID_DATA);
	ERR_FAIL_COND_V(p_count * p_size > p_reader.remaining(), ERR_INVALID_DATA);
	return OK;
}

template <typename T>
Error decode_real_array(Reader &r_reader, bool p_wide, int p_components, Variant &r_variant) {
	ERR_FAIL_COND_V(r_reader.remaining() < 4, ERR_INVALID_DATA);
	const int64_t count = int32_t(r_reader.get_u32());
	const Error err = check_packed_count(r_reader, count, int64_t(p_components) * (p_wide ? 8 : 4));
	if (err) {
		return err;
	}
	Vector<T> array;
	array.resize(count);
	T *data = array.ptrw();
	if (!p_wide && LITTLE_ENDIAN_HOST) {
		if (count > 0) { // an empty array has no storage to copy into
			memcpy(static_cast<void *>(data), r_reader.buffer + r_reader.position, size_t(count) * sizeof(T));
		}
		r_reader.position += count * int64_t(sizeof(T));
	} else {
		for (int64_t i = 0; i < count; i++) {
			float *components = reinterpret_cast<float *>(&data[i]);
			for (int c = 0; c < p_components; c++) {
				components[c] = p_wide ? float(r_reader.get_double()) : r_reader.get_float();
			}
		}
	}
	r_variant = array;
	return OK;
}

template <typename T>
Error decode_int_array(Reader &r_reader, Variant &r_variant) {
	ERR_FAIL_COND_V(r_reader.remaining() < 4, ERR_INVALID_DATA);
	const int64_t count = int32_t(r_reader.get_u32());
	const Error err = check_packed_count(r_reader, count, sizeof(T));
	if (err) {
		return err;
	}
	Vector<T> array;
	array.resize(count);
	T *data = array.ptrw();
	if constexpr (LITTLE_ENDIAN_HOST) {
		if (count > 0) {
			memcpy(static_cast<void *>(data), r_reader.buffer + r_reader.position, size_t(count) * sizeof(T));
		}
		r_reader.position += count * int64_t(sizeof(T));
	} else {
		for (int64_t i = 0; i < count; i++) {
			data[i] = r_reader.get_le<T>();
		}
	}
	r_variant = array;
	return OK;
}

Error decode_object(Reader &r_reader, bool p_allow_objects, int p_depth, Variant &r_variant) {
	ERR_FAIL_COND_V(!p_allow_objects, ERR_UNAUTHORIZED);
	String class_name;
	Error err = decode_string(r_reader, class_name);
	ERR_FAIL_COND_V(err, err);
	if (class_name.is_empty()) {
		r_variant = static_cast<Object *>(nullptr);
		return OK;
	}
	ERR_FAIL_COND_V(!ClassDB::can_instantiate(class_name), ERR_INVALID_DATA);
	Object *obj = ClassDB::instantiate(class_name);
	ERR_FAIL_NULL_V(obj, ERR_UNAVAILABLE);
	// A counted object is owned by this Variant from here on; a plain one is
	// deleted by hand when its properties fail.
	Variant holder = obj;

	err = OK;
	if (r_reader.remaining() < 4) {
		err = ERR_INVALID_DATA;
	} else {
		const uint32_t count = r_reader.get_u32();
		for (uint32_t i = 0; i < count && err == OK; i++) {
			String name;
			err = decode_string(r_reader, name);
			if (err) {
				break;
			}
			Variant value;
			err = decode_nested(value, r_reader, true, p_depth + 1);
			if (err) {
				break;
			}
			if (name == "script" && value.get_type() != Variant::NIL) {
				if (value.get_type() != Variant::STRING) {
					ERR_PRINT("Invalid value for \"script\" property, expected script path as String.");
					err = ERR_INVALID_DATA;
					break;
				}
				// Scripts here are not resources, so no path names one.
				ERR_PRINT(vformat("Invalid script path \"%s\".", String(value)));
				err = ERR_INVALID_DATA;
				break;
			}
			obj->set(name, value);
		}
	}
	if (err != OK) {
		if (!obj->is_ref_counted()) {
			memdelete(obj);
		}
		return err;
	}
	r_variant = holder;
	return OK;
}

// Math values are stored as their components in memory order: reals
// (single or double precision by the wide flag) or int32.
template <typename T, typename E = real_t>
Error decode_components(Reader &r_reader, bool p_wide, Variant &r_variant) {
	constexpr int count = int(sizeof(T) / sizeof(E));
	static_assert(sizeof(T) == count * sizeof(E));
	ERR_FAIL_COND_V(r_reader.remaining() < count * (p_wide ? 8 : 4), ERR_INVALID_DATA);
	T value;
	E *components = reinterpret_cast<E *>(&value);
	for (int i = 0; i < count; i++) {
		if constexpr (std::is_same_v<E, int32_t>) {
			components[i] = int32_t(r_reader.get_u32());
		} else {
			components[i] = r_reader.get_real(p_wide);
		}
	}
	r_variant = value;
	return OK;
}

Error decode_value(Variant &r_variant, Reader &r_reader, bool p_allow_objects, int p_depth) {
	const uint32_t header = r_reader.get_u32();
	const Variant::Type type = Variant::Type(header & HEADER_TYPE_MASK);
	const bool wide = (header & HEADER_FLAG_WIDE) != 0;

	// Fixed-size payloads: check once before reading.
	auto need = [&](int64_t p_bytes) { return r_reader.remaining() >= p_bytes; };

	switch (type) {
	case Variant::NIL:
		r_variant = Variant();
		return OK;
	case Variant::BOOL:
		ERR_FAIL_COND_V(!need(4), ERR_INVALID_DATA);
		r_variant = r_reader.get_u32() != 0;
		return OK;
	case Variant::INT:
		ERR_FAIL_COND_V(!need(wide ? 8 : 4), ERR_INVALID_DATA);
		r_variant = wide ? int64_t(r_reader.get_u64()) : int64_t(int32_t(r_reader.get_u32()));
		return OK;
	case Variant::FLOAT:
		ERR_FAIL_COND_V(!need(wide ? 8 : 4), ERR_INVALID_DATA);
		r_variant = wide ? r_reader.get_double() : double(r_reader.get_float());
		return OK;
	case Variant::STRING: {
		String text;
		const Error err = decode_string(r_reader, text);
		ERR_FAIL_COND_V(err, err);
		r_variant = std::move(text);
		return OK;
	}
	case Variant::STRING_NAME: {
		String text;
		const Error err = decode_string(r_reader, text);
		ERR_FAIL_COND_V(err, err);
		r_variant = StringName(text);
		return OK;
	}
	case Variant::VECTOR2:
		return decode_components<Vector2>(r_reader, wide, r_variant);
	case Variant::VECTOR2I:
		return decode_components<Vector2i, int32_t>(r_reader, false, r_variant);
	case Variant::RECT2:
		return decode_components<Rect2>(r_reader, wide, r_variant);
	case Variant::RECT2I:
		return decode_components<Rect2i, int32_t>(r_reader, false, r_variant);
	case Variant::VECTOR3:
		return decode_components<Vector3>(r_reader, wide, r_variant);
	case Variant::VECTOR3I:
		return decode_components<Vector3i, int32_t>(r_reader, false, r_variant);
	case Variant::TRANSFORM2D:
		return decode_components<Transform2D>(r_reader, wide, r_variant);
	case Variant::VECTOR4:
		return decode_components<Vector4>(r_reader, wide, r_variant);
	case Variant::VECTOR4I:
		return decode_components<Vector4i, int32_t>(r_reader, false, r_variant);
	case Variant::PLANE:
		return decode_components<Plane>(r_reader, wide, r_variant);
	case Variant::QUATERNION:
		return decode_components<Quaternion>(r_reader, wide, r_variant);
	case Variant::AABB:
		return decode_components<::AABB>(r_reader, wide, r_variant);
	case Variant::BASIS:
		return decode_components<Basis>(r_reader, wide, r_variant);
	case Variant::TRANSFORM3D:
		return decode_components<Transform3D>(r_reader, wide, r_variant);
	case Variant::PROJECTION:
		return decode_components<Projection>(r_reader, wide, r_variant);
	case Variant::COLOR:
		// Colors are always single precision.
		return decode_components<Color, float>(r_reader, false, r_variant);
	case Variant::NODE_PATH: {
		ERR_FAIL_COND_V(!need(4), ERR_INVALID_DATA);
		const uint32_t name_word = r_reader.get_u32();
		ERR_FAIL_COND_V(!(name_word & 0x80000000u), ERR_INVALID_DATA);
		ERR_FAIL_COND_V(!need(8), ERR_INVALID_DATA);
		const uint32_t name_count = name_word & 0x7FFFFFFFu;
		uint32_t subname_count = r_reader.get_u32();
		const uint32_t flags = r_reader.get_u32() & 0xFF;
		if (flags & 2) {
			subname_count++;
		}
		// Every name takes at least its 4-byte length.
		ERR_FAIL_COND_V((int64_t(name_count) + subname_count) * 4 > r_reader.remaining(), ERR_INVALID_DATA);
		Vector<StringName> names;
		Vector<StringName> subnames;
		for (uint32_t i = 0; i < name_count + subname_count; i++) {
			String name;
			const Error err = decode_string(r_reader, name);
			ERR_FAIL_COND_V(err, err);
			(i < name_count ? names : subnames).push_back(StringName(name));
		}
		r_variant = NodePath(names, subnames, (flags & 1) != 0);
		return OK;
	}
	case Variant::RID:
		ERR_FAIL_COND_V(!need(8), ERR_INVALID_DATA);
		r_variant = ::RID::from_uint64(r_reader.get_u64());
		return OK;
	case Variant::OBJECT: {
		if (header & HEADER_FLAG_OBJECT_AS_ID) {
			ERR_FAIL_COND_V(!need(8), ERR_INVALID_DATA);
			const ObjectID id(r_reader.get_u64());
			if (id.is_null()) {
				r_variant = static_cast<Object *>(nullptr);
				return OK;
			}
			Ref<EncodedObjectAsID> encoded = Ref<EncodedObjectAsID>::instantiate();
			encoded->set_object_id(id);
			r_variant = encoded;
			return OK;
		}
		return decode_object(r_reader, p_allow_objects, p_depth, r_variant);
	}
	case Variant::CALLABLE:
		r_variant = Callable();
		return OK;
	case Variant::SIGNAL: {
		String name;
		const Error err = decode_string(r_reader, name);
		ERR_FAIL_COND_V(err, err);
		ERR_FAIL_COND_V(!need(8), ERR_INVALID_DATA);
		const ObjectID id(r_reader.get_u64());
		r_variant = Signal(id, StringName(name));
		return OK;
	}
	case Variant::DICTIONARY: {
		ContainerElementType key_type;
		ContainerElementType value_type;
		Error err = decode_container_type(r_reader, (header >> HEADER_ELEMENT_KIND_SHIFT) & HEADER_KIND_MASK, p_allow_objects, key_type);
		ERR_FAIL_COND_V(err, err);
		err = decode_container_type(r_reader, (header >> HEADER_VALUE_KIND_SHIFT) & HEADER_KIND_MASK, p_allow_objects, value_type);
		ERR_FAIL_COND_V(err, err);
		ERR_FAIL_COND_V(!need(4), ERR_INVALID_DATA);
		const uint32_t count = r_reader.get_u32() & 0x7FFFFFFFu;
		// Every key and value takes at least its 4-byte header.
		ERR_FAIL_COND_V(int64_t(count) * 8 > r_reader.remaining(), ERR_INVALID_DATA);
		Dictionary dict;
		if (key_type.type != Variant::NIL || value_type.type != Variant::NIL) {
			dict.set_typed(key_type, value_type);
		}
		for (uint32_t i = 0; i < count; i++) {
			Variant key;
			Variant value;
			err = decode_nested(key, r_reader, p_allow_objects, p_depth + 1);
			if (err) {
				return err;
			}
			err = decode_nested(value, r_reader, p_allow_objects, p_depth + 1);
			if (err) {
				return err;
			}
			dict[key] = value;
		}
		r_variant = dict;
		return OK;
	}
	case Variant::ARRAY: {
		ContainerElementType element_type;
		Error err = decode_container_type(r_reader, (header >> HEADER_ELEMENT_KIND_SHIFT) & HEADER_KIND_MASK, p_allow_objects, element_type);
		ERR_FAIL_COND_V(err, err);
		ERR_FAIL_COND_V(!need(4), ERR_INVALID_DATA);
		const uint32_t count = r_reader.get_u32() & 0x7FFFFFFFu;
		// Every element takes at least its 4-byte header.
		ERR_FAIL_COND_V(int64_t(count) * 4 > r_reader.remaining(), ERR_INVALID_DATA);
		Array array;
		if (element_type.type != Variant::NIL) {
			// A typed array checks each element as it is appended.
			array.set_typed(element_type);
			for (uint32_t i = 0; i < count; i++) {
				Variant element;
				err = decode_nested(element, r_reader, p_allow_objects, p_depth + 1);
				if (err) {
					return err;
				}
				array.push_back(element);
			}
		} else {
			array.resize(int(count));
			for (uint32_t i = 0; i < count; i++) {
				err = decode_nested(array[int(i)], r_reader, p_allow_objects, p_depth + 1);
				if (err) {
					return err;
				}
			}
		}
		r_variant = array;
		return OK;
	}
	case Variant::PACKED_BYTE_ARRAY: {
		ERR_FAIL_COND_V(!need(4), ERR_INVALID_DATA);
		const uint32_t count = r_reader.get_u32();
		ERR_FAIL_COND_V(count & 0x80000000u, ERR_INVALID_DATA);
		ERR_FAIL_COND_V(int64_t(count) > r_reader.remaining(), ERR_INVALID_DATA);
		PackedByteArray bytes;
		if (count > 0) {
			bytes.resize(count);
			memcpy(bytes.ptrw(), r_reader.buffer + r_reader.position, count);
		}
		// The fill is counted even where the buffer ends before it.
		r_reader.position += int64_t(count) + ((4 - (count & 3)) & 3);
		r_variant = bytes;
		return OK;
	}
	case Variant::PACKED_INT32_ARRAY:
		return decode_int_array<int32_t>(r_reader, r_variant);
	case Variant::PACKED_INT64_ARRAY:
		return decode_int_array<int64_t>(r_reader, r_variant);
	case Variant::PACKED_FLOAT32_ARRAY:
		return decode_real_array<float>(r_reader, false, 1, r_variant);
	case Variant::PACKED_FLOAT64_ARRAY: {
		ERR_FAIL_COND_V(!need(4), ERR_INVALID_DATA);
		const int64_t count = int32_t(r_reader.get_u32());
		const Error err = check_packed_count(r_reader, count, 8);
		if (err) {
			return err;
		}
		PackedFloat64Array array;
		array.resize(count);
		double *data = array.ptrw();
		for (int64_t i = 0; i < count; i++) {
			data[i] = r_reader.get_double();
		}
		r_variant = array;
		return OK;
	}
	case Variant::PACKED_STRING_ARRAY: {
		ERR_FAIL_COND_V(!need(4), ERR_INVALID_DATA);
		const int32_t count = int32_t(r_reader.get_u32());
		PackedStringArray strings;
		for (int32_t i = 0; i < count; i++) {
			String text;
			const Error err = decode_string(r_reader, text);
			ERR_FAIL_COND_V(err, err);
			strings.push_back(text);
		}
		r_variant = strings;
		return OK;
	}
	case Variant::PACKED_VECTOR2_ARRAY:
		return decode_real_array<Vector2>(r_reader, wide, 2, r_variant);
	case Variant::PACKED_VECTOR3_ARRAY:
		return decode_real_array<Vector3>(r_reader, wide, 3, r_variant);
	case Variant::PACKED_COLOR_ARRAY:
		return decode_real_array<Color>(r_reader, false, 4, r_variant);
	case Variant::PACKED_VECTOR4_ARRAY:
		return decode_real_array<Vector4>(r_reader, wide, 4, r_variant);
	default:
		return ERR_INVALID_DATA;
	}
}

} // namespace

Error encode_variant_bounded(const Variant &p_variant, uint8_t *r_buffer, int64_t p_capacity, int64_t &r_len, bool p_full_objects) {
	Writer writer;
	writer.buffer = r_buffer;
	writer.capacity = r_buffer ? p_capacity : 0;
	r_len = 0;
	const Error err = encode_value(p_variant, writer, p_full_objects, 0);
	r_len = writer.length;
	return err;
}

Error encode_variant(const Variant &p_variant, uint8_t *r_buffer, int &r_len, bool p_full_objects, int p_depth) {
	r_len = 0;
	Writer writer;
	writer.buffer = r_buffer;
	// The caller promises room for the whole value.
	writer.capacity = r_buffer ? INT64_MAX : 0;
	const Error err = encode_value(p_variant, writer, p_full_objects, p_depth);
	if (err) {
		return err;
	}
	ERR_FAIL_COND_V_MSG(writer.length > INT_MAX, ERR_OUT_OF_MEMORY, "Encoded value is larger than 2 GiB.");
	r_len = int(writer.length);
	return OK;
}

Error encode_variant_to_bytes(const Variant &p_variant, PackedByteArray &r_bytes, bool p_full_objects) {
	r_bytes.clear();
	int64_t size = 0;
	Error err = encode_variant_bounded(p_variant, nullptr, 0, size, p_full_objects);
	if (err != OK) {
		return err;
	}
	if (size > INT_MAX) {
		return ERR_PARAMETER_RANGE_ERROR;
	}
	PackedByteArray bytes;
	bytes.resize(size);
	int64_t written = 0;
	err = encode_variant_bounded(p_variant, bytes.ptrw(), size, written, p_full_objects);
	if (err != OK) {
		return err;
	}
	if (written != size) {
		return ERR_INVALID_DATA;
	}
	r_bytes = bytes;
	return OK;
}

namespace {

// decode_variant, leaving a partial value in r_variant on failure.
Error decode_into(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_objects, int p_depth) {
	ERR_FAIL_COND_V_MSG(p_depth > Variant::MAX_RECURSION_DEPTH, ERR_OUT_OF_MEMORY, "Variant is too deep. Bailing.");
	const int len = p_len;
	ERR_FAIL_COND_V(len < 4, ERR_INVALID_DATA);
	const uint32_t header = uint32_t(p_buffer[0]) | (uint32_t(p_buffer[1]) << 8) | (uint32_t(p_buffer[2]) << 16) | (uint32_t(p_buffer[3]) << 24);
	ERR_FAIL_COND_V((header & 0xFF) >= Variant::VARIANT_MAX, ERR_INVALID_DATA);

	Reader reader{p_buffer, len};
	const Error err = decode_value(r_variant, reader, p_allow_objects, p_depth);
	if (err != OK) {
		return err;
	}
	if (r_len) {
		*r_len = int(reader.position);
	}
	return OK;
}

} // namespace

Error decode_variant(Variant &r_variant, const uint8_t *p_buffer, int p_len, int *r_len, bool p_allow_objects, int p_depth) {
	Variant result;
	const Error err = decode_into(result, p_buffer, p_len, r_len, p_allow_objects, p_depth);
	if (err != OK) {
		return err;
	}
	r_variant = result;
	return OK;
}
