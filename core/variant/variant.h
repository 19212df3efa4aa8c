#pragma once

// The engine's universal value: a type code and a 16-byte payload. Small
// values live inline; the five math types larger than the payload live in
// paged pools; text, names, paths, containers and packed arrays are shared
// by reference.

#include "core/math/aabb.h"
#include "core/math/basis.h"
#include "core/math/color.h"
#include "core/math/face3.h"
#include "core/math/plane.h"
#include "core/math/projection.h"
#include "core/math/quaternion.h"
#include "core/math/rect2.h"
#include "core/math/rect2i.h"
#include "core/math/transform_2d.h"
#include "core/math/transform_3d.h"
#include "core/math/vector2.h"
#include "core/math/vector2i.h"
#include "core/math/vector3.h"
#include "core/math/vector3i.h"
#include "core/math/vector4.h"
#include "core/math/vector4i.h"
#include "core/object/object_id.h"
#include "core/string/node_path.h"
#include "core/string/string_name.h"
#include "core/string/ustring.h"
#include "core/templates/paged_allocator.h"
#include "core/templates/rid.h"
#include "core/templates/vector.h"
#include "core/variant/array.h"
#include "core/variant/callable.h"
#include "core/variant/dictionary.h"

#include <atomic>

class IPAddress;
class Object;
class RefCounted;
template <typename T>
class List;
struct PropertyInfo;
struct MethodInfo;

typedef Vector<uint8_t> PackedByteArray;
typedef Vector<int32_t> PackedInt32Array;
typedef Vector<int64_t> PackedInt64Array;
typedef Vector<float> PackedFloat32Array;
typedef Vector<double> PackedFloat64Array;
typedef Vector<String> PackedStringArray;
typedef Vector<Vector2> PackedVector2Array;
typedef Vector<Vector3> PackedVector3Array;
typedef Vector<Color> PackedColorArray;
typedef Vector<Vector4> PackedVector4Array;

// How a Variant keeps the payload of a type.
enum class VariantStorage : uint8_t {
	NONE,   // Nil: no payload
	INLINE, // the value's bytes in the payload; nothing owned
	POOLED, // a pointer to a block from one of the paged pools
	SHARED, // a handle object (counted or by id) constructed in the payload
	OBJECT, // the object payload (id and pointer)
	PACKED, // a pointer to a packed-array holder shared by copies
};

// The one list of Variant types, in type-code order: code, type name,
// payload type, storage. The enum, the payload traits, the type visit and
// the per-type tables are all expanded from it.
// clang-format off
#define VARIANT_TYPE_LIST(m_item)                                                  \
	m_item(NIL, "Nil", VariantNil, NONE)                                           \
	/* atomic types */                                                             \
	m_item(BOOL, "bool", bool, INLINE)                                             \
	m_item(INT, "int", int64_t, INLINE)                                            \
	m_item(FLOAT, "float", double, INLINE)                                         \
	m_item(STRING, "String", String, SHARED)                                       \
	/* math types */                                                               \
	m_item(VECTOR2, "Vector2", Vector2, INLINE)                                    \
	m_item(VECTOR2I, "Vector2i", Vector2i, INLINE)                                 \
	m_item(RECT2, "Rect2", Rect2, INLINE)                                          \
	m_item(RECT2I, "Rect2i", Rect2i, INLINE)                                       \
	m_item(VECTOR3, "Vector3", Vector3, INLINE)                                    \
	m_item(VECTOR3I, "Vector3i", Vector3i, INLINE)                                 \
	m_item(TRANSFORM2D, "Transform2D", Transform2D, POOLED)                        \
	m_item(VECTOR4, "Vector4", Vector4, INLINE)                                    \
	m_item(VECTOR4I, "Vector4i", Vector4i, INLINE)                                 \
	m_item(PLANE, "Plane", Plane, INLINE)                                          \
	m_item(QUATERNION, "Quaternion", Quaternion, INLINE)                           \
	m_item(AABB, "AABB", ::AABB, POOLED)                                           \
	m_item(BASIS, "Basis", Basis, POOLED)                                          \
	m_item(TRANSFORM3D, "Transform3D", Transform3D, POOLED)                        \
	m_item(PROJECTION, "Projection", Projection, POOLED)                           \
	/* misc types */                                                               \
	m_item(COLOR, "Color", Color, INLINE)                                          \
	m_item(STRING_NAME, "StringName", StringName, SHARED)                          \
	m_item(NODE_PATH, "NodePath", NodePath, SHARED)                                \
	m_item(RID, "RID", ::RID, INLINE)                                              \
	m_item(OBJECT, "Object", Object *, OBJECT)                                     \
	m_item(CALLABLE, "Callable", Callable, SHARED)                                 \
	m_item(SIGNAL, "Signal", Signal, SHARED)                                       \
	m_item(DICTIONARY, "Dictionary", Dictionary, SHARED)                           \
	m_item(ARRAY, "Array", Array, SHARED)                                          \
	/* typed arrays */                                                             \
	m_item(PACKED_BYTE_ARRAY, "PackedByteArray", PackedByteArray, PACKED)          \
	m_item(PACKED_INT32_ARRAY, "PackedInt32Array", PackedInt32Array, PACKED)       \
	m_item(PACKED_INT64_ARRAY, "PackedInt64Array", PackedInt64Array, PACKED)       \
	m_item(PACKED_FLOAT32_ARRAY, "PackedFloat32Array", PackedFloat32Array, PACKED) \
	m_item(PACKED_FLOAT64_ARRAY, "PackedFloat64Array", PackedFloat64Array, PACKED) \
	m_item(PACKED_STRING_ARRAY, "PackedStringArray", PackedStringArray, PACKED)    \
	m_item(PACKED_VECTOR2_ARRAY, "PackedVector2Array", PackedVector2Array, PACKED) \
	m_item(PACKED_VECTOR3_ARRAY, "PackedVector3Array", PackedVector3Array, PACKED) \
	m_item(PACKED_COLOR_ARRAY, "PackedColorArray", PackedColorArray, PACKED)       \
	m_item(PACKED_VECTOR4_ARRAY, "PackedVector4Array", PackedVector4Array, PACKED)
// clang-format on

class Variant {
public:
	// The order is part of the engine's data: serialized values, script
	// constants (TYPE_NIL ... TYPE_PACKED_VECTOR4_ARRAY) and every per-type
	// table are indexed by it.
	// clang-format off
	enum Type : int32_t {
#define VARIANT_TYPE_ENUM(m_code, m_name, m_type, m_storage) m_code,
		VARIANT_TYPE_LIST(VARIANT_TYPE_ENUM)
#undef VARIANT_TYPE_ENUM
		VARIANT_MAX
	};
	// clang-format on

	// Codes of the operator table; the comparison codes are used here.
	enum Operator {
		OP_EQUAL,
		OP_NOT_EQUAL,
		OP_LESS,
		OP_LESS_EQUAL,
		OP_GREATER,
		OP_GREATER_EQUAL,
		OP_ADD,
		OP_SUBTRACT,
		OP_MULTIPLY,
		OP_DIVIDE,
		OP_NEGATE,
		OP_POSITIVE,
		OP_MODULE,
		OP_POWER,
		OP_SHIFT_LEFT,
		OP_SHIFT_RIGHT,
		OP_BIT_AND,
		OP_BIT_OR,
		OP_BIT_XOR,
		OP_BIT_NEGATE,
		OP_AND,
		OP_OR,
		OP_XOR,
		OP_NOT,
		OP_IN,
		OP_MAX
	};

	enum {
		// Nesting limit of encoders and other deep walks.
		MAX_RECURSION_DEPTH = 1024,
	};

	// One flag per type: 1 when dropping the payload releases something.
	static const uint8_t needs_deinit[VARIANT_MAX];

	// The Object payload. A set bit 63 in id means the object is
	// RefCounted and this payload holds one reference on it.
	struct ObjData {
		ObjectID id;
		Object *obj = nullptr;

		void assign_object(Object *p_object);
		void copy_ref(const ObjData &p_from);
		void release();
	};

	// Holder shared by Variant copies of one packed array.
	struct PackedArrayRefBase {
		std::atomic<uint32_t> refcount{1};

		// Conditional increment: fails on a holder being destroyed (count 0)
		// and when the count would wrap.
		bool reference();
		// Atomic decrement; the thread reaching 0 destroys and frees.
		void release();
		// Shares p_from in place of this holder; on failure keeps this one.
		PackedArrayRefBase *reference_from(PackedArrayRefBase *p_from);

		virtual ~PackedArrayRefBase() {}
	};

	template <typename T>
	struct PackedArrayRef : public PackedArrayRefBase {
		Vector<T> array;

		static PackedArrayRef<T> *create() {
			return memnew(PackedArrayRef<T>);
		}
		static PackedArrayRef<T> *create(const Vector<T> &p_from) {
			PackedArrayRef<T> *holder = memnew(PackedArrayRef<T>);
			holder->array = p_from;
			return holder;
		}
		static _FORCE_INLINE_ Vector<T> &get_array(PackedArrayRefBase *p_base) {
			return static_cast<PackedArrayRef<T> *>(p_base)->array;
		}
		static _FORCE_INLINE_ const Vector<T> &get_array(const PackedArrayRefBase *p_base) {
			return static_cast<const PackedArrayRef<T> *>(p_base)->array;
		}
	};

	// The paged pools of the math types larger than the payload; defined in
	// variant_pools.h.
	struct Pools;

private:
	friend class VariantInternal;

	Type type = NIL;

	// Payload, 16 bytes aligned to 8. Inline values start at byte 0; the
	// pooled math types keep a pointer to their own block in the first 8
	// bytes; shared types keep their handle object here.
	union {
		bool _bool;
		int64_t _int;
		double _float;
		Transform2D *_transform2d;
		::AABB *_aabb;
		Basis *_basis;
		Transform3D *_transform3d;
		Projection *_projection;
		PackedArrayRefBase *packed_array;
		void *_ptr;
		uint8_t _mem[16]{0};
	} _data alignas(8);

	void _clear_internal();
	void _assign(const Variant &p_variant);
	_FORCE_INLINE_ void _set_int(int64_t p_int) {
		type = INT;
		_data._int = p_int;
	}
	friend void variant_clear(Variant &p_variant);

	_FORCE_INLINE_ String *_string() { return reinterpret_cast<String *>(_data._mem); }
	_FORCE_INLINE_ const String *_string() const { return reinterpret_cast<const String *>(_data._mem); }
	_FORCE_INLINE_ StringName *_string_name() { return reinterpret_cast<StringName *>(_data._mem); }
	_FORCE_INLINE_ const StringName *_string_name() const { return reinterpret_cast<const StringName *>(_data._mem); }
	_FORCE_INLINE_ NodePath *_node_path() { return reinterpret_cast<NodePath *>(_data._mem); }
	_FORCE_INLINE_ const NodePath *_node_path() const { return reinterpret_cast<const NodePath *>(_data._mem); }
	_FORCE_INLINE_ ObjData &_get_obj() { return *reinterpret_cast<ObjData *>(_data._mem); }
	_FORCE_INLINE_ const ObjData &_get_obj() const { return *reinterpret_cast<const ObjData *>(_data._mem); }
	_FORCE_INLINE_ Callable *_callable() { return reinterpret_cast<Callable *>(_data._mem); }
	_FORCE_INLINE_ const Callable *_callable() const { return reinterpret_cast<const Callable *>(_data._mem); }
	_FORCE_INLINE_ Signal *_signal() { return reinterpret_cast<Signal *>(_data._mem); }
	_FORCE_INLINE_ const Signal *_signal() const { return reinterpret_cast<const Signal *>(_data._mem); }
	_FORCE_INLINE_ Dictionary *_dictionary() { return reinterpret_cast<Dictionary *>(_data._mem); }
	_FORCE_INLINE_ const Dictionary *_dictionary() const { return reinterpret_cast<const Dictionary *>(_data._mem); }
	_FORCE_INLINE_ Array *_array() { return reinterpret_cast<Array *>(_data._mem); }
	_FORCE_INLINE_ const Array *_array() const { return reinterpret_cast<const Array *>(_data._mem); }
	template <typename T>
	_FORCE_INLINE_ T *_inline() { return reinterpret_cast<T *>(_data._mem); }
	template <typename T>
	_FORCE_INLINE_ const T *_inline() const { return reinterpret_cast<const T *>(_data._mem); }

	template <typename T>
	_FORCE_INLINE_ const Vector<T> &_packed() const { return PackedArrayRef<T>::get_array(_data.packed_array); }

public:
	// The default value of a type, as its no-argument constructor gives it:
	// zero, empty, identity, opaque black, or a new empty container.
	static Variant default_of(Type p_type);

	_FORCE_INLINE_ Type get_type() const { return type; }

	static String get_type_name(Variant::Type p_type);
	static Variant::Type get_type_by_name(const String &p_type_name);

	static bool can_convert(Type p_type_from, Type p_type_to);
	static bool can_convert_strict(Type p_type_from, Type p_type_to);

	// Object, Dictionary and Array are held by reference.
	static bool is_shared_type(Type p_type);
	bool holds_shared_type() const { return is_shared_type(type); }
	bool holds_ref_counted() const;
	bool same_reference(const Variant &p_variant) const;

	bool is_zero() const;
	_FORCE_INLINE_ bool booleanize() const { return !is_zero(); }

	// Lifecycle.
	void copy_from(const Variant &p_variant);
	void clear();
	void zero();

	// Conversions out of a Variant.
	operator bool() const;
	operator signed char() const;
	operator unsigned char() const;
	operator short() const;
	operator unsigned short() const;
	operator int() const;
	operator unsigned int() const;
	operator long() const;
	operator unsigned long() const;
	operator long long() const;
	operator unsigned long long() const;
	operator char32_t() const;
	operator ObjectID() const;
	operator float() const;
	operator double() const;
	operator String() const;
	operator StringName() const;
	operator NodePath() const;
	operator Vector2() const;
	operator Vector2i() const;
	operator Rect2() const;
	operator Rect2i() const;
	operator Vector3() const;
	operator Vector3i() const;
	operator Vector4() const;
	operator Vector4i() const;
	operator Plane() const;
	operator ::AABB() const;
	operator Quaternion() const;
	operator Basis() const;
	operator Transform2D() const;
	operator Transform3D() const;
	operator Projection() const;
	operator Color() const;
	operator ::RID() const;
	operator Object *() const;
	operator Callable() const;
	operator Signal() const;
	operator Dictionary() const;
	operator Array() const;
	operator PackedByteArray() const;
	operator PackedInt32Array() const;
	operator PackedInt64Array() const;
	operator PackedFloat32Array() const;
	operator PackedFloat64Array() const;
	operator PackedStringArray() const;
	operator PackedVector2Array() const;
	operator PackedVector3Array() const;
	operator PackedColorArray() const;
	operator PackedVector4Array() const;
	// Read through the value's Array (packed elements arrive wrapped).
	operator Vector<::RID>() const;
	operator Vector<Plane>() const;
	operator Vector<Variant>() const;
	// Four numbers of a numeric packed array, else the value's text parsed.
	operator IPAddress() const;

	Object *get_validated_object() const;
	Object *get_validated_object_with_check(bool &r_previously_freed) const;
	// False only for an Object value with a stored pointer.
	bool is_null() const;

	// --- Members, elements and keys (variant_setget*) -----------------------
	// Each access comes in a general form on Variants, a validated form for
	// callers that know the exact types, and a pointer form on bare values.
	typedef void (*ValidatedSetter)(Variant *p_base, const Variant *p_value);
	typedef void (*ValidatedGetter)(const Variant *p_base, Variant *r_ret);
	typedef void (*PTRSetter)(void *p_base, const void *p_value);
	typedef void (*PTRGetter)(const void *p_base, void *r_value);

	static bool has_member(Type p_type, const StringName &p_member);
	static Type get_member_type(Type p_type, const StringName &p_member);
	static ValidatedSetter get_member_validated_setter(Type p_type, const StringName &p_member);
	static ValidatedGetter get_member_validated_getter(Type p_type, const StringName &p_member);
	static PTRSetter get_member_ptr_setter(Type p_type, const StringName &p_member);
	static PTRGetter get_member_ptr_getter(Type p_type, const StringName &p_member);
	void set_named(const StringName &p_member, const Variant &p_value, bool &r_valid);
	Variant get_named(const StringName &p_member, bool &r_valid) const;

	typedef void (*ValidatedIndexedSetter)(Variant *p_base, int64_t p_index, const Variant *p_value, bool *r_oob);
	typedef void (*ValidatedIndexedGetter)(const Variant *p_base, int64_t p_index, Variant *r_ret, bool *r_oob);
	typedef void (*PTRIndexedSetter)(void *p_base, int64_t p_index, const void *p_value);
	typedef void (*PTRIndexedGetter)(const void *p_base, int64_t p_index, void *r_value);

	static Type get_indexed_element_type(Type p_type);
	static uint32_t get_indexed_element_usage(Type p_type);
	static ValidatedIndexedSetter get_member_validated_indexed_setter(Type p_type);
	static ValidatedIndexedGetter get_member_validated_indexed_getter(Type p_type);
	static PTRIndexedSetter get_member_ptr_indexed_setter(Type p_type);
	static PTRIndexedGetter get_member_ptr_indexed_getter(Type p_type);
	void set_indexed(int64_t p_index, const Variant &p_value, bool &r_valid, bool &r_oob);
	Variant get_indexed(int64_t p_index, bool &r_valid, bool &r_oob) const;
	uint64_t get_indexed_size() const;

	typedef void (*ValidatedKeyedSetter)(Variant *p_base, const Variant *p_key, const Variant *p_value, bool *r_valid);
	typedef void (*ValidatedKeyedGetter)(const Variant *p_base, const Variant *p_key, Variant *r_ret, bool *r_valid);
	typedef bool (*ValidatedKeyedChecker)(const Variant *p_base, const Variant *p_key, bool *r_valid);
	typedef void (*PTRKeyedSetter)(void *p_base, const void *p_key, const void *p_value);
	typedef void (*PTRKeyedGetter)(const void *p_base, const void *p_key, void *r_value);
	typedef bool (*PTRKeyedChecker)(const void *p_base, const void *p_key);

	static ValidatedKeyedSetter get_member_validated_keyed_setter(Type p_type);
	static ValidatedKeyedGetter get_member_validated_keyed_getter(Type p_type);
	static PTRKeyedSetter get_member_ptr_keyed_setter(Type p_type);
	static PTRKeyedGetter get_member_ptr_keyed_getter(Type p_type);
	static PTRKeyedChecker get_member_ptr_keyed_checker(Type p_type);
	void set_keyed(const Variant &p_key, const Variant &p_value, bool &r_valid);
	Variant get_keyed(const Variant &p_key, bool &r_valid) const;
	bool has_key(const Variant &p_key, bool &r_valid) const;

	// By any key: a container key or property, a member name, or a position.
	void set(const Variant &p_key, const Variant &p_value, bool *r_valid = nullptr);
	Variant get(const Variant &p_key, bool *r_valid = nullptr) const;
	void get_property_list(List<PropertyInfo> *p_list) const;

	// Loops over counts, ranges, text, containers and iterable objects.
	bool iter_init(Variant &r_iter, bool &r_valid) const;
	bool iter_next(Variant &r_iter, bool &r_valid) const;
	Variant iter_get(const Variant &r_iter, bool &r_valid) const;

	// --- Constructors (variant_construct*) ------------------------------------
	typedef void (*ValidatedConstructor)(Variant *r_base, const Variant **p_args);
	typedef void (*PTRConstructor)(void *r_base, const void **p_args);

	static int get_constructor_count(Type p_type);
	static ValidatedConstructor get_validated_constructor(Type p_type, int p_constructor);
	static PTRConstructor get_ptr_constructor(Type p_type, int p_constructor);
	static int get_constructor_argument_count(Type p_type, int p_constructor);
	static Type get_constructor_argument_type(Type p_type, int p_constructor, int p_argument);
	static String get_constructor_argument_name(Type p_type, int p_constructor, int p_argument);
	static void construct(Type p_type, Variant &r_base, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static void get_constructor_list(Type p_type, List<MethodInfo> *r_list);

	// --- Destructors of native values (variant_destruct.cpp) -----------------
	// Releases what a bare value of one type holds; null for plain types.
	typedef void (*PTRDestructor)(void *p_base);
	static PTRDestructor get_ptr_destructor(Type p_type);

	// Construction.
	// Scalars are built inline: they are the most common temporaries.
	_FORCE_INLINE_ Variant(bool p_bool) {
		type = BOOL;
		_data._bool = p_bool;
	}
	_FORCE_INLINE_ Variant(signed char p_int) { _set_int(p_int); }
	_FORCE_INLINE_ Variant(unsigned char p_int) { _set_int(p_int); }
	_FORCE_INLINE_ Variant(short p_int) { _set_int(p_int); }
	_FORCE_INLINE_ Variant(unsigned short p_int) { _set_int(p_int); }
	_FORCE_INLINE_ Variant(int p_int) { _set_int(p_int); }
	_FORCE_INLINE_ Variant(unsigned int p_int) { _set_int(p_int); }
	_FORCE_INLINE_ Variant(long p_int) { _set_int(int64_t(p_int)); }
	_FORCE_INLINE_ Variant(unsigned long p_int) { _set_int(int64_t(p_int)); }
	_FORCE_INLINE_ Variant(long long p_int) { _set_int(int64_t(p_int)); }
	_FORCE_INLINE_ Variant(unsigned long long p_int) { _set_int(int64_t(p_int)); }
	Variant(ObjectID p_id);
	_FORCE_INLINE_ Variant(float p_float) {
		type = FLOAT;
		_data._float = p_float;
	}
	_FORCE_INLINE_ Variant(double p_double) {
		type = FLOAT;
		_data._float = p_double;
	}
	Variant(const char *p_cstring);
	Variant(const String &p_string);
	Variant(const StringName &p_string);
	Variant(const NodePath &p_node_path);
	Variant(const Vector2 &p_vector2);
	Variant(const Vector2i &p_vector2i);
	Variant(const Rect2 &p_rect2);
	Variant(const Rect2i &p_rect2i);
	Variant(const Vector3 &p_vector3);
	Variant(const Vector3i &p_vector3i);
	Variant(const Vector4 &p_vector4);
	Variant(const Vector4i &p_vector4i);
	Variant(const Plane &p_plane);
	Variant(const ::AABB &p_aabb);
	Variant(const Quaternion &p_quaternion);
	Variant(const Basis &p_basis);
	Variant(const Transform2D &p_transform);
	Variant(const Transform3D &p_transform);
	Variant(const Projection &p_projection);
	Variant(const Color &p_color);
	Variant(const ::RID &p_rid);
	Variant(const Object *p_object);
	Variant(const Callable &p_callable);
	Variant(const Signal &p_signal);
	Variant(const Dictionary &p_dictionary);
	Variant(const Array &p_array);
	Variant(const PackedByteArray &p_byte_array);
	Variant(const PackedInt32Array &p_int32_array);
	Variant(const PackedInt64Array &p_int64_array);
	Variant(const PackedFloat32Array &p_float32_array);
	Variant(const PackedFloat64Array &p_float64_array);
	Variant(const PackedStringArray &p_string_array);
	Variant(const PackedVector2Array &p_vector2_array);
	Variant(const PackedVector3Array &p_vector3_array);
	Variant(const PackedColorArray &p_color_array);
	Variant(const PackedVector4Array &p_vector4_array);
	Variant(const Vector<Plane> &p_array);
	Variant(const Vector<Variant> &p_array);
	Variant(const Vector<StringName> &p_array);
	// Three points per face, in face order.
	Variant(const Vector<Face3> &p_faces);
	// The address's text.
	Variant(const IPAddress &p_address);

	// Values that own nothing are copied as bytes; the rest by type.
	_FORCE_INLINE_ Variant(const Variant &p_variant) {
		if (!needs_deinit[p_variant.type]) {
			type = p_variant.type;
			memcpy(&_data, &p_variant._data, sizeof(_data));
		} else {
			copy_from(p_variant);
		}
	}
	_FORCE_INLINE_ Variant(Variant &&p_variant) {
		type = p_variant.type;
		memcpy(&_data, &p_variant._data, sizeof(_data));
		p_variant.type = NIL;
	}
	_FORCE_INLINE_ Variant() {}

	_FORCE_INLINE_ void operator=(const Variant &p_variant) {
		if (!needs_deinit[type] && !needs_deinit[p_variant.type]) {
			type = p_variant.type;
			memcpy(&_data, &p_variant._data, sizeof(_data));
		} else {
			_assign(p_variant);
		}
	}
	_FORCE_INLINE_ void operator=(Variant &&p_variant) {
		if (unlikely(this == &p_variant)) {
			return;
		}
		clear();
		type = p_variant.type;
		memcpy(&_data, &p_variant._data, sizeof(_data));
		p_variant.type = NIL;
	}

	_FORCE_INLINE_ ~Variant() {
		if (needs_deinit[type]) {
			_clear_internal();
		}
	}

	// Comparison: equality is the deep, NaN-tolerant one; inequality and
	// ordering go through the operator table.
	bool operator==(const Variant &p_variant) const;
	bool operator!=(const Variant &p_variant) const;
	bool operator<(const Variant &p_variant) const;

	// The operator table: general, validated and raw-pointer evaluators.
	typedef void (*OperatorFunc)(const Variant &p_left, const Variant &p_right, Variant &r_ret, bool &r_valid);
	typedef void (*ValidatedOperatorFunc)(const Variant *p_left, const Variant *p_right, Variant *r_ret);
	typedef void (*PtrOperatorFunc)(const void *p_left, const void *p_right, void *r_ret);

	// Fill the service tables (operators, methods, member access,
	// constructors, ...) once at start-up, and empty them at shutdown.
	static void register_services();
	static void unregister_services();
	static void register_operator_tables();
	static void evaluate(const Operator &p_op, const Variant &p_a, const Variant &p_b, Variant &r_ret, bool &r_valid);
	static Type get_operator_return_type(Operator p_operator, Type p_type_a, Type p_type_b);
	static ValidatedOperatorFunc get_validated_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b);
	static PtrOperatorFunc get_ptr_operator_evaluator(Operator p_operator, Type p_type_a, Type p_type_b);
	static String get_operator_name(Operator p_op);

	// Hashing and deep equality.
	uint32_t hash() const;
	uint32_t recursive_hash(int p_recursion_count) const;
	bool hash_compare(const Variant &p_variant, int p_recursion_count = 0, bool p_semantic_comparison = true) const;
	static bool string_like_equal(const Variant &p_a, const Variant &p_b);
	static bool string_like_less(const Variant &p_a, const Variant &p_b);

	// Copies: containers are duplicated recursively when deep; p_mode (the
	// resource deep-duplication mode) decides for Resource objects.
	Variant duplicate(bool p_deep = false) const;
	Variant recursive_duplicate(bool p_deep, int p_mode, int p_recursion_count) const;

	// Human-readable text.
	String stringify(int p_recursion_count = 0) const;
	// Compact JSON text with sorted keys.
	String to_json_string() const;
	// The parseable text notation (what the text resource formats store).
	String to_text_notation() const;

	// Built-in methods by name (variant_call.cpp). Calls on an Object go to
	// the object; every other type is served from its method table.
	typedef void (*ValidatedBuiltInMethod)(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret);
	typedef void (*PTRBuiltInMethod)(void *p_base, const void **p_args, void *r_ret, int p_argcount);

	void callp(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	void call_const(const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) const;
	static void call_static(Variant::Type p_type, const StringName &p_method, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error);
	bool has_method(const StringName &p_method) const;
	// Appends in registration order.
	void get_method_list(List<MethodInfo> *p_list) const;

	static bool has_builtin_method(Variant::Type p_type, const StringName &p_method);
	static ValidatedBuiltInMethod get_validated_builtin_method(Variant::Type p_type, const StringName &p_method);
	static PTRBuiltInMethod get_ptr_builtin_method_with_compatibility(Variant::Type p_type, const StringName &p_method, uint32_t p_hash);
	static MethodInfo get_builtin_method_info(Variant::Type p_type, const StringName &p_method);
	static int get_builtin_method_argument_count(Variant::Type p_type, const StringName &p_method);
	static Variant::Type get_builtin_method_argument_type(Variant::Type p_type, const StringName &p_method, int p_argument);
	static Variant::Type get_builtin_method_return_type(Variant::Type p_type, const StringName &p_method);
	static bool is_builtin_method_vararg(Variant::Type p_type, const StringName &p_method);
	static uint32_t get_builtin_method_hash(Variant::Type p_type, const StringName &p_method);

	// Named constants and enums of the built-in types (variant_call_constants.cpp).
	static bool has_constant(Variant::Type p_type, const StringName &p_value);
	static Variant get_constant_value(Variant::Type p_type, const StringName &p_value, bool *r_valid = nullptr);
	static bool has_enum(Variant::Type p_type, const StringName &p_enum_name);
	// Appends the value names in registration order.
	static void get_enumerations_for_enum(Variant::Type p_type, const StringName &p_enum_name, List<StringName> *p_enumerations);
	static int get_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration, bool *r_valid = nullptr);
	static StringName get_enum_for_enumeration(Variant::Type p_type, const StringName &p_enumeration);

	// Start-up and shut-down of the method, constant and enum tables.
	static void _register_variant_methods();
	static void _unregister_variant_methods();

	// One line saying why a call failed (variant_call_error.cpp).
	static String get_call_error_text(Object *p_base, const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error);
	static String get_call_error_text(const StringName &p_method, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error);
	static String get_callable_error_text(const Callable &p_callable, const Variant **p_argptrs, int p_argcount, const Callable::CallError &p_error);

	// Global utility functions by name (variant_utility.cpp). Unknown names
	// get neutral answers; callers that care ask has_utility_function first.
	static void call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error);
	static bool has_utility_function(const StringName &p_name);
	static bool is_utility_function_vararg(const StringName &p_name);
	static int get_utility_function_argument_count(const StringName &p_name);
	typedef void (*ValidatedUtilityFunction)(Variant *r_ret, const Variant **p_args, int p_argcount);
	typedef void (*PTRUtilityFunction)(void *r_ret, const void **p_args, int p_argcount);
	static ValidatedUtilityFunction get_validated_utility_function(const StringName &p_name);
	static PTRUtilityFunction get_ptr_utility_function(const StringName &p_name);
	static int get_utility_function_type(const StringName &p_name);
	static MethodInfo get_utility_function_info(const StringName &p_name);
	static Variant::Type get_utility_function_argument_type(const StringName &p_name, int p_arg);
	static bool has_utility_function_return_value(const StringName &p_name);
	static Variant::Type get_utility_function_return_type(const StringName &p_name);
	static uint32_t get_utility_function_hash(const StringName &p_name);
	static void register_utility_functions();
	static void unregister_utility_functions();
};

static_assert(sizeof(Variant) == 24, "type code (4) + padding (4) + payload (16)");
static_assert(alignof(Variant) == 8);

String variant_type_name(Variant::Type p_type);

// Text of a value inside a container: string-like values are quoted.
String stringify_element(const Variant &p_variant, int p_recursion_count);

// Payload release out of line; leaves the type code unchanged.
void variant_clear(Variant &p_variant);

// Hasher and key comparison of hash containers keyed by Variant.
struct VariantHasher {
	static _FORCE_INLINE_ uint32_t hash(const Variant &p_variant) { return p_variant.hash(); }
};

struct StringLikeVariantComparator {
	static bool compare(const Variant &p_lhs, const Variant &p_rhs) { return Variant::string_like_equal(p_lhs, p_rhs); }
};

struct VariantComparator {
	static _FORCE_INLINE_ bool compare(const Variant &p_lhs, const Variant &p_rhs) { return p_lhs.hash_compare(p_rhs); }
};
