#include "core/variant/variant.h"

#include "core/io/json.h"
#include "core/io/resource.h"
#include "core/object/object.h"
#include "core/object/ref_counted.h"
#include "core/templates/hash_map.h"
#include "core/variant/array_private.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_parser.h"
#include "core/variant/variant_pools.h"

#include <mutex>

// Constant-initialised (the allocator's constructor is constexpr), so values
// can be pooled before any dynamic initialiser runs; 4096 slots per page.
PagedAllocator<Variant::Pools::BucketSmall, true> Variant::Pools::_bucket_small;
PagedAllocator<Variant::Pools::BucketMedium, true> Variant::Pools::_bucket_medium;
PagedAllocator<Variant::Pools::BucketLarge, true> Variant::Pools::_bucket_large;

// Everything but Nil and the inline values owns or shares something.
const uint8_t Variant::needs_deinit[Variant::VARIANT_MAX] = {
#define VARIANT_NEEDS_DEINIT(m_code, m_name, m_type, m_storage) \
	(VariantStorage::m_storage != VariantStorage::NONE && VariantStorage::m_storage != VariantStorage::INLINE),
    VARIANT_TYPE_LIST(VARIANT_NEEDS_DEINIT)
#undef VARIANT_NEEDS_DEINIT
};

// --- Type names ---------------------------------------------------------------

static const char *const variant_type_names[Variant::VARIANT_MAX] = {
#define VARIANT_TYPE_NAME(m_code, m_name, m_type, m_storage) m_name,
    VARIANT_TYPE_LIST(VARIANT_TYPE_NAME)
#undef VARIANT_TYPE_NAME
};

String Variant::get_type_name(Variant::Type p_type) {
	String name;
	if (p_type < 0 || p_type >= VARIANT_MAX) {
		return name;
	}
	const char *text = variant_type_names[p_type];
	name.append_latin1(text, String::Size(strlen(text)));
	return name;
}

String variant_type_name(Variant::Type p_type) {
	return Variant::get_type_name(p_type);
}

Variant::Type Variant::get_type_by_name(const String &p_type_name) {
	// Built once, on first use; destroyed at exit.
	static const HashMap<String, int32_t> type_names = [] {
		HashMap<String, int32_t> names;
		for (int i = 0; i < VARIANT_MAX; i++) {
			names[get_type_name(Type(i))] = i;
		}
		return names;
	}();
	const int32_t *type = type_names.getptr(p_type_name);
	return type ? Type(*type) : VARIANT_MAX;
}

// --- Object payload -------------------------------------------------------------

// Drops the reference a payload held on a RefCounted, deleting it when that
// was the last one.
static void _release_object_payload(const Variant::ObjData &p_data) {
	if (p_data.id.is_ref_counted()) {
		RefCounted *ref_counted = static_cast<RefCounted *>(p_data.obj);
		if (ref_counted->unreference()) {
			ref_counted_delete(ref_counted);
		}
	}
}

void Variant::ObjData::assign_object(Object *p_object) {
	// A new object may reuse a freed one's address: the id tells them apart.
	if (p_object == obj && (p_object == nullptr || p_object->get_instance_id() == id)) {
		return;
	}
	const ObjData old = *this;
	if (p_object == nullptr) {
		id = ObjectID();
		obj = nullptr;
	} else {
		id = p_object->get_instance_id();
		obj = p_object;
		if (p_object->is_ref_counted() && !static_cast<RefCounted *>(p_object)->init_ref()) {
			// The object is being destroyed.
			id = ObjectID();
			obj = nullptr;
		}
	}
	_release_object_payload(old);
}

void Variant::ObjData::copy_ref(const ObjData &p_from) {
	if (id == p_from.id) {
		return;
	}
	const ObjData old = *this;
	id = p_from.id;
	obj = p_from.obj;
	if (id.is_ref_counted() && !static_cast<RefCounted *>(obj)->reference()) {
		id = ObjectID();
		obj = nullptr;
	}
	_release_object_payload(old);
}

void Variant::ObjData::release() {
	const ObjData old = *this;
	id = ObjectID();
	obj = nullptr;
	_release_object_payload(old);
}

// --- Packed-array holders ---------------------------------------------------------

bool Variant::PackedArrayRefBase::reference() {
	return reference_unless_zero_or_full(refcount);
}

void Variant::PackedArrayRefBase::release() {
	if (refcount.fetch_sub(1, std::memory_order_acq_rel) == 1) {
		memdelete(this);
	}
}

Variant::PackedArrayRefBase *Variant::PackedArrayRefBase::reference_from(PackedArrayRefBase *p_from) {
	if (p_from == this) {
		return this;
	}
	if (p_from->reference()) {
		release();
		return p_from;
	}
	return this;
}

// A fresh empty holder of the element type of p_type.
static Variant::PackedArrayRefBase *_create_packed_holder(Variant::Type p_type) {
	Variant::PackedArrayRefBase *holder = nullptr;
	variant_visit_type(p_type, [&]<typename T>() {
		if constexpr (VariantPayloadStorage<T>::STORAGE == VariantStorage::PACKED) {
			holder = Variant::PackedArrayRef<typename VariantPackedElement<T>::Type>::create();
		}
	});
	return holder;
}

// --- Clearing -----------------------------------------------------------------------

// Returns a pooled value's block and empties the pointer.
template <typename T, typename Slot>
static _FORCE_INLINE_ void _pool_delete(PagedAllocator<Slot, true> &p_pool, T *&r_value) {
	if (r_value) {
		r_value->~T();
		p_pool.free(reinterpret_cast<Slot *>(r_value));
		r_value = nullptr;
	}
}

void Variant::_clear_internal() {
	switch (type) {
	case STRING: {
		_string()->~String();
		_data._ptr = nullptr;
	} break;
	case TRANSFORM2D: {
		_pool_delete(Pools::_bucket_small, _data._transform2d);
	} break;
	case AABB: {
		_pool_delete(Pools::_bucket_small, _data._aabb);
	} break;
	case BASIS: {
		_pool_delete(Pools::_bucket_medium, _data._basis);
	} break;
	case TRANSFORM3D: {
		_pool_delete(Pools::_bucket_medium, _data._transform3d);
	} break;
	case PROJECTION: {
		_pool_delete(Pools::_bucket_large, _data._projection);
	} break;
	case STRING_NAME: {
		_string_name()->~StringName();
		_data._ptr = nullptr;
	} break;
	case NODE_PATH: {
		_node_path()->~NodePath();
		_data._ptr = nullptr;
	} break;
	case OBJECT: {
		_get_obj().release();
	} break;
	case CALLABLE: {
		_callable()->~Callable();
		memset(_data._mem, 0, sizeof(_data._mem));
	} break;
	case SIGNAL: {
		// The object id stays; only the name is released.
		_signal()->~Signal();
		_data._ptr = nullptr;
	} break;
	case DICTIONARY: {
		_dictionary()->~Dictionary();
		_data._ptr = nullptr;
	} break;
	case ARRAY: {
		_array()->~Array();
		_data._ptr = nullptr;
	} break;
	case PACKED_BYTE_ARRAY:
	case PACKED_INT32_ARRAY:
	case PACKED_INT64_ARRAY:
	case PACKED_FLOAT32_ARRAY:
	case PACKED_FLOAT64_ARRAY:
	case PACKED_STRING_ARRAY:
	case PACKED_VECTOR2_ARRAY:
	case PACKED_VECTOR3_ARRAY:
	case PACKED_COLOR_ARRAY:
	case PACKED_VECTOR4_ARRAY: {
		_data.packed_array->release();
	} break;
	default: {
	}
	}
}

void variant_clear(Variant &p_variant) {
	p_variant._clear_internal();
}

void Variant::clear() {
	if (needs_deinit[type]) {
		_clear_internal();
	}
	type = NIL;
}

// --- Construction -------------------------------------------------------------------

template <typename T, typename Pool>
static _FORCE_INLINE_ T *_pool_new(Pool &p_pool, const T &p_value) {
	return new (p_pool.alloc()) T(p_value);
}

Variant::Variant(ObjectID p_id) {
	type = INT;
	_data._int = int64_t(uint64_t(p_id));
}

Variant::Variant(const char *p_cstring) {
	type = STRING;
	String *string = new (_data._mem) String;
	if (p_cstring) {
		string->append_latin1(p_cstring, String::Size(strlen(p_cstring)));
	}
}

Variant::Variant(const String &p_string) {
	type = STRING;
	new (_data._mem) String(p_string);
}

Variant::Variant(const StringName &p_string) {
	type = STRING_NAME;
	new (_data._mem) StringName(p_string);
}

Variant::Variant(const NodePath &p_node_path) {
	type = NODE_PATH;
	new (_data._mem) NodePath(p_node_path);
}

// Values that fit the payload are copied into it.
#define VARIANT_INLINE_CONSTRUCTOR(m_type, m_code) \
	Variant::Variant(const m_type &p_value) {      \
		type = m_code;                             \
		new (_data._mem) m_type(p_value);          \
	}

VARIANT_INLINE_CONSTRUCTOR(Vector2, VECTOR2)
VARIANT_INLINE_CONSTRUCTOR(Vector2i, VECTOR2I)
VARIANT_INLINE_CONSTRUCTOR(Rect2, RECT2)
VARIANT_INLINE_CONSTRUCTOR(Rect2i, RECT2I)
VARIANT_INLINE_CONSTRUCTOR(Vector3, VECTOR3)
VARIANT_INLINE_CONSTRUCTOR(Vector3i, VECTOR3I)
VARIANT_INLINE_CONSTRUCTOR(Vector4, VECTOR4)
VARIANT_INLINE_CONSTRUCTOR(Vector4i, VECTOR4I)
VARIANT_INLINE_CONSTRUCTOR(Plane, PLANE)
Variant::Variant(const ::AABB &p_aabb) {
	type = AABB;
	_data._aabb = _pool_new(Pools::_bucket_small, p_aabb);
}

VARIANT_INLINE_CONSTRUCTOR(Quaternion, QUATERNION)
Variant::Variant(const Basis &p_basis) {
	type = BASIS;
	_data._basis = _pool_new(Pools::_bucket_medium, p_basis);
}

Variant::Variant(const Transform2D &p_transform) {
	type = TRANSFORM2D;
	_data._transform2d = _pool_new(Pools::_bucket_small, p_transform);
}

Variant::Variant(const Transform3D &p_transform) {
	type = TRANSFORM3D;
	_data._transform3d = _pool_new(Pools::_bucket_medium, p_transform);
}

Variant::Variant(const Projection &p_projection) {
	type = PROJECTION;
	_data._projection = _pool_new(Pools::_bucket_large, p_projection);
}

VARIANT_INLINE_CONSTRUCTOR(Color, COLOR)
VARIANT_INLINE_CONSTRUCTOR(::RID, RID)

#undef VARIANT_INLINE_CONSTRUCTOR

Variant::Variant(const Object *p_object) {
	type = OBJECT;
	_get_obj().assign_object(const_cast<Object *>(p_object));
}

Variant::Variant(const Callable &p_callable) {
	type = CALLABLE;
	new (_data._mem) Callable(p_callable);
}

Variant::Variant(const Signal &p_signal) {
	type = SIGNAL;
	new (_data._mem) Signal(p_signal);
}

Variant::Variant(const Dictionary &p_dictionary) {
	type = DICTIONARY;
	new (_data._mem) Dictionary(p_dictionary);
}

Variant::Variant(const Array &p_array) {
	type = ARRAY;
	new (_data._mem) Array(p_array);
}

// A packed array gets a holder of its own sharing the buffer.
#define VARIANT_PACKED_CONSTRUCTOR(m_type, m_code, m_element)            \
	Variant::Variant(const m_type &p_array) {                            \
		type = m_code;                                                   \
		_data.packed_array = PackedArrayRef<m_element>::create(p_array); \
	}

VARIANT_PACKED_CONSTRUCTOR(PackedByteArray, PACKED_BYTE_ARRAY, uint8_t)
VARIANT_PACKED_CONSTRUCTOR(PackedInt32Array, PACKED_INT32_ARRAY, int32_t)
VARIANT_PACKED_CONSTRUCTOR(PackedInt64Array, PACKED_INT64_ARRAY, int64_t)
VARIANT_PACKED_CONSTRUCTOR(PackedFloat32Array, PACKED_FLOAT32_ARRAY, float)
VARIANT_PACKED_CONSTRUCTOR(PackedFloat64Array, PACKED_FLOAT64_ARRAY, double)
VARIANT_PACKED_CONSTRUCTOR(PackedStringArray, PACKED_STRING_ARRAY, String)
VARIANT_PACKED_CONSTRUCTOR(PackedVector2Array, PACKED_VECTOR2_ARRAY, Vector2)
VARIANT_PACKED_CONSTRUCTOR(PackedVector3Array, PACKED_VECTOR3_ARRAY, Vector3)
VARIANT_PACKED_CONSTRUCTOR(PackedColorArray, PACKED_COLOR_ARRAY, Color)
VARIANT_PACKED_CONSTRUCTOR(PackedVector4Array, PACKED_VECTOR4_ARRAY, Vector4)

#undef VARIANT_PACKED_CONSTRUCTOR
Variant::Variant(const Vector<Plane> &p_array) {
	type = ARRAY;
	Array *array = new (_data._mem) Array;
	array->resize(int(p_array.size()));
	for (int i = 0; i < p_array.size(); i++) {
		(*array)[i] = Variant(p_array[i]);
	}
}

Variant::Variant(const Vector<Variant> &p_array) {
	type = ARRAY;
	Array *array = new (_data._mem) Array;
	array->resize(int(p_array.size()));
	for (int i = 0; i < p_array.size(); i++) {
		(*array)[i] = p_array[i];
	}
}

Variant::Variant(const Vector<StringName> &p_array) {
	type = PACKED_STRING_ARRAY;
	PackedStringArray strings;
	strings.resize(p_array.size());
	String *w = strings.ptrw();
	for (int64_t i = 0; i < p_array.size(); i++) {
		w[i] = p_array[i];
	}
	_data.packed_array = PackedArrayRef<String>::create(strings);
}

Variant::Variant(const Vector<Face3> &p_faces) {
	type = PACKED_VECTOR3_ARRAY;
	PackedVector3Array points;
	points.resize(p_faces.size() * 3);
	Vector3 *w = points.ptrw();
	for (int64_t i = 0; i < p_faces.size(); i++) {
		for (int j = 0; j < 3; j++) {
			w[i * 3 + j] = p_faces[i].vertex[j];
		}
	}
	_data.packed_array = PackedArrayRef<Vector3>::create(points);
}

// --- Copy and assignment --------------------------------------------------------------

// A copy of a pooled value in the slot size Pools::create() gives its type.
template <typename T>
static _FORCE_INLINE_ T *_pool_new_of(const T &p_value) {
	if constexpr (sizeof(T) <= sizeof(Variant::Pools::BucketSmall)) {
		return _pool_new(Variant::Pools::_bucket_small, p_value);
	} else if constexpr (sizeof(T) <= sizeof(Variant::Pools::BucketMedium)) {
		return _pool_new(Variant::Pools::_bucket_medium, p_value);
	} else {
		return _pool_new(Variant::Pools::_bucket_large, p_value);
	}
}

// Copies the bytes a non-owning value uses; false for the other types.
static _FORCE_INLINE_ bool _copy_plain_payload(Variant::Type p_type, void *r_to, const void *p_from) {
	bool plain = false;
	variant_visit_type(p_type, [&]<typename T>() {
		constexpr VariantStorage storage = VariantPayloadStorage<T>::STORAGE;
		if constexpr (storage == VariantStorage::INLINE) {
			memcpy(r_to, p_from, sizeof(T));
		}
		plain = storage == VariantStorage::NONE || storage == VariantStorage::INLINE;
	});
	return plain;
}

void Variant::copy_from(const Variant &p_variant) {
	if (type == OBJECT && p_variant.type == OBJECT) {
		_get_obj().copy_ref(p_variant._get_obj());
		return;
	}
	if (needs_deinit[type]) {
		_clear_internal();
	}
	type = p_variant.type;
	if (_copy_plain_payload(type, _data._mem, p_variant._data._mem)) {
		return;
	}

	variant_visit_type(p_variant.type, [&]<typename T>() {
		constexpr VariantStorage storage = VariantPayloadStorage<T>::STORAGE;
		if constexpr (storage == VariantStorage::SHARED) {
			// Some handles read their own pointer while copying.
			_data._ptr = nullptr;
			new (_data._mem) T(VariantInternal::get<T>(p_variant));
		} else if constexpr (storage == VariantStorage::POOLED) {
			_data._ptr = _pool_new_of(VariantInternal::get<T>(p_variant));
		} else if constexpr (storage == VariantStorage::OBJECT) {
			_get_obj().id = ObjectID();
			_get_obj().obj = nullptr;
			_get_obj().copy_ref(p_variant._get_obj());
		} else if constexpr (storage == VariantStorage::PACKED) {
			// A holder being destroyed cannot be shared: take a fresh one.
			if (p_variant._data.packed_array->reference()) {
				_data.packed_array = p_variant._data.packed_array;
			} else {
				_data.packed_array = _create_packed_holder(p_variant.type);
			}
		}
	});
}

void Variant::_assign(const Variant &p_variant) {
	if (unlikely(this == &p_variant)) {
		return;
	}
	if (unlikely(type != p_variant.type)) {
		copy_from(p_variant);
		return;
	}
	if (_copy_plain_payload(type, _data._mem, p_variant._data._mem)) {
		return;
	}

	variant_visit_type(type, [&]<typename T>() {
		constexpr VariantStorage storage = VariantPayloadStorage<T>::STORAGE;
		if constexpr (storage == VariantStorage::SHARED || storage == VariantStorage::POOLED) {
			// Pooled values are overwritten in their own block.
			VariantInternal::get<T>(*this) = VariantInternal::get<T>(p_variant);
		} else if constexpr (storage == VariantStorage::OBJECT) {
			_get_obj().copy_ref(p_variant._get_obj());
		} else if constexpr (storage == VariantStorage::PACKED) {
			_data.packed_array = _data.packed_array->reference_from(p_variant._data.packed_array);
		}
	});
}

// --- Duplication ---------------------------------------------------------------------------

Variant Variant::duplicate(bool p_deep) const {
	return recursive_duplicate(p_deep, 0, 0);
}

// Resources duplicate themselves (nested ones only when the mode asks for
// it); other objects stay the same object. Packed arrays get a holder of
// their own over the shared buffer.
Variant Variant::recursive_duplicate(bool p_deep, int p_mode, int p_recursion_count) const {
	switch (type) {
	case OBJECT: {
		if (p_mode != Resource::DEEP_DUPLICATE_NONE || p_recursion_count < 1) {
			// Validated first: a freed object's class marks must not be read.
			const Resource *resource = Object::cast_to<Resource>(get_validated_object());
			if (resource) {
				return Variant(resource->duplicate_from_variant(p_deep, p_mode, p_recursion_count));
			}
		}
		return *this;
	}
	case DICTIONARY:
		return _dictionary()->recursive_duplicate(p_deep, p_mode, p_recursion_count);
	case ARRAY:
		return _array()->recursive_duplicate(p_deep, p_mode, p_recursion_count);
	case PACKED_BYTE_ARRAY:
		return Variant(_packed<uint8_t>());
	case PACKED_INT32_ARRAY:
		return Variant(_packed<int32_t>());
	case PACKED_INT64_ARRAY:
		return Variant(_packed<int64_t>());
	case PACKED_FLOAT32_ARRAY:
		return Variant(_packed<float>());
	case PACKED_FLOAT64_ARRAY:
		return Variant(_packed<double>());
	case PACKED_STRING_ARRAY:
		return Variant(_packed<String>());
	case PACKED_VECTOR2_ARRAY:
		return Variant(_packed<Vector2>());
	case PACKED_VECTOR3_ARRAY:
		return Variant(_packed<Vector3>());
	case PACKED_COLOR_ARRAY:
		return Variant(_packed<Color>());
	case PACKED_VECTOR4_ARRAY:
		return Variant(_packed<Vector4>());
	default:
		return *this;
	}
}

// --- Defaults ----------------------------------------------------------------------------

// Each type's own default value (an identity Quaternion, an opaque black
// Color), unlike initialize(), which zeroes inline values.
Variant Variant::default_of(Type p_type) {
	Variant value;
	variant_visit_type(p_type, [&]<typename T>() {
		if constexpr (VariantPayloadStorage<T>::STORAGE != VariantStorage::NONE) {
			value = Variant(T());
		}
	});
	return value;
}

void VariantInternal::reinitialize(Variant *r_variant, Variant::Type p_type) {
	r_variant->clear();
	memset(r_variant->_data._mem, 0, sizeof(r_variant->_data._mem));
	r_variant->type = p_type;
	// Nil, inline values and Object stay zeroed.
	variant_visit_type(p_type, [&]<typename T>() {
		constexpr VariantStorage storage = VariantPayloadStorage<T>::STORAGE;
		if constexpr (storage == VariantStorage::SHARED) {
			new (r_variant->_data._mem) T;
		} else if constexpr (storage == VariantStorage::POOLED) {
			r_variant->_data._ptr = Variant::Pools::create<T>();
		} else if constexpr (storage == VariantStorage::PACKED) {
			r_variant->_data.packed_array = Variant::PackedArrayRef<typename VariantPackedElement<T>::Type>::create();
		}
	});
}

void Variant::zero() {
	// Inline values become their type's default in place (all zero but the
	// identity Quaternion and opaque black Color); shared and pooled types
	// get a fresh default of their own.
	bool done = true;
	variant_visit_type(type, [&]<typename T>() {
		constexpr VariantStorage storage = VariantPayloadStorage<T>::STORAGE;
		if constexpr (storage == VariantStorage::INLINE) {
			VariantInternal::get<T>(*this) = T();
		} else if constexpr (storage != VariantStorage::NONE) {
			done = false;
		}
	});
	if (!done) {
		const Type old_type = type;
		clear();
		*this = default_of(old_type);
	}
}

// --- Text form ---------------------------------------------------------------------------

String stringify_element(const Variant &p_variant, int p_recursion_count) {
	const String text = p_variant.stringify(p_recursion_count);
	switch (p_variant.get_type()) {
	case Variant::STRING:
		return "\"" + text.c_escape() + "\"";
	case Variant::STRING_NAME:
		return "&\"" + text.c_escape() + "\"";
	case Variant::NODE_PATH:
		return "^\"" + text.c_escape() + "\"";
	default:
		return text;
	}
}

// Packed elements cannot nest, so they print at the same count.
template <typename T>
static String _stringify_packed(const Vector<T> &p_array, int p_recursion_count) {
	String text = "[";
	for (int64_t i = 0; i < p_array.size(); i++) {
		if (i > 0) {
			text += ", ";
		}
		text += stringify_element(Variant(p_array[i]), p_recursion_count);
	}
	text += "]";
	return text;
}

// A handle of our own keeps the data alive during each walk.
static String _stringify_dictionary(const Dictionary p_dictionary, int p_recursion_count) {
	String text = "{ ";
	bool first = true;
	for (const KeyValue<Variant, Variant> &entry : p_dictionary) {
		if (!first) {
			text += ", ";
		}
		first = false;
		text += stringify_element(entry.key, p_recursion_count + 1) + ": " + stringify_element(entry.value, p_recursion_count + 1);
	}
	text += " }";
	return text;
}

static String _stringify_array(const Array p_array, int p_recursion_count) {
	String text = "[";
	for (int i = 0; i < p_array.size(); i++) {
		if (i > 0) {
			text += ", ";
		}
		text += stringify_element(p_array[i], p_recursion_count + 1);
	}
	text += "]";
	return text;
}

// The parameter carries the name that the recursion reports quote. A
// container reached by several paths is printed once per depth; reached
// again at a depth where it was printed while it is still being printed (it
// holds itself more than once), it prints as the depth cut does, since the
// full text would double at every level.
String Variant::stringify(int recursion_count) const {
	switch (type) {
	case NIL:
		return "<null>";
	case BOOL:
		return _data._bool ? "true" : "false";
	case INT:
		return String::num_int64(_data._int);
	case FLOAT:
		return String::num_real(_data._float, true);
	case STRING:
		return *_string();
	case VECTOR2:
		return _inline<Vector2>()->operator String();
	case VECTOR2I:
		return _inline<Vector2i>()->operator String();
	case RECT2:
		return _inline<Rect2>()->operator String();
	case RECT2I:
		return _inline<Rect2i>()->operator String();
	case VECTOR3:
		return _inline<Vector3>()->operator String();
	case VECTOR3I:
		return _inline<Vector3i>()->operator String();
	case TRANSFORM2D:
		return _data._transform2d->operator String();
	case VECTOR4:
		return _inline<Vector4>()->operator String();
	case VECTOR4I:
		return _inline<Vector4i>()->operator String();
	case PLANE:
		return _inline<Plane>()->operator String();
	case QUATERNION:
		return _inline<Quaternion>()->operator String();
	case AABB:
		return _data._aabb->operator String();
	case BASIS:
		return _data._basis->operator String();
	case TRANSFORM3D:
		return _data._transform3d->operator String();
	case PROJECTION:
		return _data._projection->operator String();
	case COLOR:
		return _inline<Color>()->operator String();
	case STRING_NAME:
		return String(*_string_name());
	case NODE_PATH:
		return String(*_node_path());
	case RID:
		return "RID(" + String::num_uint64(_inline<::RID>()->get_id()) + ")";
	case OBJECT: {
		const ObjData &data = _get_obj();
		if (data.obj == nullptr) {
			return "<Object#null>";
		}
		// A reference-counted object is alive while this value holds it.
		if (data.id.is_ref_counted()) {
			return data.obj->to_string();
		}
		Object *object = ObjectDB::get_instance(data.id);
		if (object == nullptr) {
			return "<Freed Object>";
		}
		return object->to_string();
	}
	case CALLABLE:
		return String(*_callable());
	case SIGNAL:
		return String(*_signal());
	case DICTIONARY: {
		ERR_FAIL_COND_V_MSG(recursion_count > 100, "{ ... }", "Maximum dictionary recursion reached!");
		const ContainerMemoKey key{ _dictionary()->id(), nullptr, recursion_count };
		ERR_FAIL_COND_V_MSG(ContainerMemo<String>::repeats_in_cycle(key), "{ ... }", "Maximum dictionary recursion reached!");
		return ContainerMemo<String>::get(key, _dictionary()->is_held_elsewhere(), [&]() { return _stringify_dictionary(*_dictionary(), recursion_count); });
	}
	case ARRAY: {
		ERR_FAIL_COND_V_MSG(recursion_count > 100, "[...]", "Maximum array recursion reached!");
		const ContainerMemoKey key{ _array()->shared_id(), nullptr, recursion_count };
		ERR_FAIL_COND_V_MSG(ContainerMemo<String>::repeats_in_cycle(key), "[...]", "Maximum array recursion reached!");
		return ContainerMemo<String>::get(key, _array()->is_held_elsewhere(), [&]() { return _stringify_array(*_array(), recursion_count); });
	}
	case PACKED_BYTE_ARRAY:
		return _stringify_packed(_packed<uint8_t>(), recursion_count);
	case PACKED_INT32_ARRAY:
		return _stringify_packed(_packed<int32_t>(), recursion_count);
	case PACKED_INT64_ARRAY:
		return _stringify_packed(_packed<int64_t>(), recursion_count);
	case PACKED_FLOAT32_ARRAY:
		return _stringify_packed(_packed<float>(), recursion_count);
	case PACKED_FLOAT64_ARRAY:
		return _stringify_packed(_packed<double>(), recursion_count);
	case PACKED_STRING_ARRAY:
		return _stringify_packed(_packed<String>(), recursion_count);
	case PACKED_VECTOR2_ARRAY:
		return _stringify_packed(_packed<Vector2>(), recursion_count);
	case PACKED_VECTOR3_ARRAY:
		return _stringify_packed(_packed<Vector3>(), recursion_count);
	case PACKED_COLOR_ARRAY:
		return _stringify_packed(_packed<Color>(), recursion_count);
	case PACKED_VECTOR4_ARRAY:
		return _stringify_packed(_packed<Vector4>(), recursion_count);
	default:
		return "<" + get_type_name(type) + ">";
	}
}

String Variant::to_json_string() const {
	return JSON::stringify(*this, "", true, false);
}

String Variant::to_text_notation() const {
	String text;
	VariantWriter::write_into_string(*this, text);
	return text;
}
