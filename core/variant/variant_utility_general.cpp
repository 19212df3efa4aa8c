// The random, type, printing, serialization and instance utility functions.
// Registered in catalogue order, after the math ones.

#include "core/io/marshalls.h"
#include "core/math/math_funcs.h"
#include "core/object/ref_counted.h"
#include "core/string/print_string.h"
#include "core/variant/variant_parser.h"
#include "core/variant/variant_utility_binder.h"

#include <climits>

namespace {

// -- Random numbers --------------------------------------------------------------

void randomize_f() {
	Math::randomize();
}
int64_t randi_f() {
	return int64_t(Math::rand());
}
// v / 2^32 is exact in double; one rounding to single precision follows.
double randf_f() {
	return double(float(double(Math::rand()) / 4294967296.0));
}
int64_t randi_range_f(int64_t from, int64_t to) {
	return Math::random(int32_t(from), int32_t(to));
}
double randf_range_f(double from, double to) {
	return Math::random(from, to);
}
double randfn_f(double mean, double deviation) {
	return Math::randfn(mean, deviation);
}
void seed_f(int64_t base) {
	Math::seed(uint64_t(base));
}
PackedInt64Array rand_from_seed_f(int64_t seed) {
	PackedInt64Array result;
	result.push_back(int64_t(Math::rand_from_seed(uint64_t(seed))));
	result.push_back(seed);
	return result;
}

// -- Types ---------------------------------------------------------------------

Variant weakref_f(Callable::CallError &r_error, const Variant &obj) {
	if (obj.get_type() == Variant::NIL) {
		return Ref<WeakRef>::instantiate();
	}
	if (obj.get_type() != Variant::OBJECT) {
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::OBJECT;
		return Variant();
	}
	Ref<WeakRef> weak = Ref<WeakRef>::instantiate();
	Object *object = ObjectDB::get_instance_referenced(VariantInternal::get_obj(obj).id);
	if (object != nullptr) {
		weak->set_obj(object);
		if (object->is_ref_counted()) {
			static_cast<RefCounted *>(object)->unreference();
		}
	}
	return weak;
}

int64_t typeof_f(const Variant &variable) {
	return int64_t(variable.get_type());
}

// The components of a vector of either kind, integer ones kept exact.
struct VectorComponents {
	bool is_int = false;
	double reals[4] = {};
	int32_t ints[4] = {};
};

bool vector_components(const Variant &p_variant, VectorComponents &r_components) {
	int count = 0;
	const real_t *reals = nullptr;
	const int32_t *ints = nullptr;
	switch (p_variant.get_type()) {
	case Variant::VECTOR2:
		count = 2;
		reals = &VariantInternal::get<Vector2>(p_variant).x;
		break;
	case Variant::VECTOR3:
		count = 3;
		reals = &VariantInternal::get<Vector3>(p_variant).x;
		break;
	case Variant::VECTOR4:
		count = 4;
		reals = &VariantInternal::get<Vector4>(p_variant).x;
		break;
	case Variant::VECTOR2I:
		count = 2;
		ints = &VariantInternal::get<Vector2i>(p_variant).x;
		break;
	case Variant::VECTOR3I:
		count = 3;
		ints = &VariantInternal::get<Vector3i>(p_variant).x;
		break;
	case Variant::VECTOR4I:
		count = 4;
		ints = &VariantInternal::get<Vector4i>(p_variant).x;
		break;
	default:
		return false;
	}
	r_components.is_int = ints != nullptr;
	for (int i = 0; i < count; i++) {
		r_components.reals[i] = ints ? double(ints[i]) : double(reals[i]);
		r_components.ints[i] = ints ? ints[i] : Math::real_to_int32(reals[i]);
	}
	return true;
}

// Vector to vector: float targets take integer components by value, integer
// targets truncate float ones; anything else gives zero.
template <typename V, int N, bool INTEGER>
Variant convert_vector(const Variant &p_variant) {
	VectorComponents components;
	V result;
	if (vector_components(p_variant, components)) {
		for (int i = 0; i < N; i++) {
			if constexpr (INTEGER) {
				result[i] = components.ints[i];
			} else {
				result[i] = real_t(components.reals[i]);
			}
		}
	}
	return result;
}

Variant convert_to(const Variant &p_variant, Variant::Type p_type) {
	switch (p_type) {
	case Variant::VECTOR2:
		return convert_vector<Vector2, 2, false>(p_variant);
	case Variant::VECTOR2I:
		return convert_vector<Vector2i, 2, true>(p_variant);
	case Variant::VECTOR3:
		return convert_vector<Vector3, 3, false>(p_variant);
	case Variant::VECTOR3I:
		return convert_vector<Vector3i, 3, true>(p_variant);
	case Variant::VECTOR4:
		return convert_vector<Vector4, 4, false>(p_variant);
	case Variant::VECTOR4I:
		return convert_vector<Vector4i, 4, true>(p_variant);
	case Variant::NIL:
		return Variant();
	case Variant::BOOL:
		return !p_variant.is_zero();
	case Variant::STRING:
		return p_variant.stringify();
	case Variant::OBJECT: {
		// Only a live object carries over; anything else is no object.
		Object *object = p_variant.get_type() == Variant::OBJECT ? p_variant.get_validated_object() : nullptr;
		return object;
	}
#define CONVERT_TO(m_code, m_name, m_type, m_storage) \
	case Variant::m_code:                             \
		return Variant(m_type(p_variant));
		CONVERT_TO(INT, "", int64_t, )
		CONVERT_TO(FLOAT, "", double, )
		CONVERT_TO(RECT2, "", Rect2, )
		CONVERT_TO(RECT2I, "", Rect2i, )
		CONVERT_TO(TRANSFORM2D, "", Transform2D, )
		CONVERT_TO(PLANE, "", Plane, )
		CONVERT_TO(QUATERNION, "", Quaternion, )
		CONVERT_TO(AABB, "", ::AABB, )
		CONVERT_TO(BASIS, "", Basis, )
		CONVERT_TO(TRANSFORM3D, "", Transform3D, )
		CONVERT_TO(PROJECTION, "", Projection, )
		CONVERT_TO(COLOR, "", Color, )
		CONVERT_TO(STRING_NAME, "", StringName, )
		CONVERT_TO(NODE_PATH, "", NodePath, )
		CONVERT_TO(RID, "", ::RID, )
		CONVERT_TO(CALLABLE, "", Callable, )
		CONVERT_TO(SIGNAL, "", Signal, )
		CONVERT_TO(DICTIONARY, "", Dictionary, )
		CONVERT_TO(ARRAY, "", Array, )
		CONVERT_TO(PACKED_BYTE_ARRAY, "", PackedByteArray, )
		CONVERT_TO(PACKED_INT32_ARRAY, "", PackedInt32Array, )
		CONVERT_TO(PACKED_INT64_ARRAY, "", PackedInt64Array, )
		CONVERT_TO(PACKED_FLOAT32_ARRAY, "", PackedFloat32Array, )
		CONVERT_TO(PACKED_FLOAT64_ARRAY, "", PackedFloat64Array, )
		CONVERT_TO(PACKED_STRING_ARRAY, "", PackedStringArray, )
		CONVERT_TO(PACKED_VECTOR2_ARRAY, "", PackedVector2Array, )
		CONVERT_TO(PACKED_VECTOR3_ARRAY, "", PackedVector3Array, )
		CONVERT_TO(PACKED_COLOR_ARRAY, "", PackedColorArray, )
		CONVERT_TO(PACKED_VECTOR4_ARRAY, "", PackedVector4Array, )
#undef CONVERT_TO
	default:
		return p_variant;
	}
}

Variant type_convert(const Variant &variant, int64_t type) {
	const uint32_t p_type = uint32_t(type);
	if (p_type >= uint32_t(Variant::VARIANT_MAX)) {
		ERR_PRINT("Invalid type argument to type_convert(), use the TYPE_* constants. Returning the unconverted Variant.");
		return variant;
	}
	return convert_to(variant, Variant::Type(p_type));
}

// Joins the text forms of the arguments with p_separator between them.
String join_arguments(const Variant **p_args, int p_argcount, const String &p_separator = String()) {
	String text;
	for (int i = 0; i < p_argcount; i++) {
		if (i > 0) {
			text += p_separator;
		}
		text += p_args[i]->stringify();
	}
	return text;
}

String str_f(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return String();
	}
	return join_arguments(p_args, p_argcount);
}

String error_string_f(int64_t error) {
	const uint32_t code = uint32_t(error);
	return code <= uint32_t(ERR_PRINTER_ON_FIRE) ? String(error_names[code]) : String("(invalid error code)");
}

String type_string(int64_t type) {
	const int32_t p_type = int32_t(uint32_t(type));
	ERR_FAIL_INDEX_V_MSG((int)p_type, (int)Variant::VARIANT_MAX, "<invalid type>", "Invalid type argument to type_string(), use the TYPE_* constants.");
	return Variant::get_type_name(Variant::Type(p_type));
}

// -- Printing and reports ----------------------------------------------------------
// The joined text is always passed as an argument, never as a format.

void print_f(const Variant **p_args, int p_argcount, Callable::CallError &) {
	print_text_line(join_arguments(p_args, p_argcount));
}
void print_rich_f(const Variant **p_args, int p_argcount, Callable::CallError &) {
	print_rich_text_line(join_arguments(p_args, p_argcount));
}
void printerr_f(const Variant **p_args, int p_argcount, Callable::CallError &) {
	print_error_text(join_arguments(p_args, p_argcount));
}
void printt_f(const Variant **p_args, int p_argcount, Callable::CallError &) {
	print_text_line(join_arguments(p_args, p_argcount, "\t"));
}
void prints_f(const Variant **p_args, int p_argcount, Callable::CallError &) {
	print_text_line(join_arguments(p_args, p_argcount, " "));
}
void printraw_f(const Variant **p_args, int p_argcount, Callable::CallError &) {
	print_raw_text(join_arguments(p_args, p_argcount));
}

void print_verbose_f(const Variant **p_args, int p_argcount, Callable::CallError &) {
	// The text is built only when it will be written.
	if (is_print_verbose_enabled()) {
		print_text_line(join_arguments(p_args, p_argcount));
	}
}

void push_report(const char *p_function, int p_type, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		return;
	}
	report_error_brief_string(p_function, __FILE__, __LINE__, join_arguments(p_args, p_argcount), false, p_type);
}

void push_error_f(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	push_report("push_error", ERR_HANDLER_ERROR, p_args, p_argcount, r_error);
}
void push_warning_f(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	push_report("push_warning", ERR_HANDLER_WARNING, p_args, p_argcount, r_error);
}

// -- Serialization, hashing and instances ----------------------------------------

String var_to_str_f(const Variant &variable) {
	String text;
	VariantWriter::write_into_string(variable, text, nullptr, nullptr, true);
	return text;
}

Variant str_to_var_f(const String &string) {
	VariantParser::StreamString stream;
	stream.text = string;
	VariantParser::Token token;
	String error_text;
	int line = 0;
	Variant result;
	if (VariantParser::get_token(&stream, token, line, error_text) != OK || token.kind == VariantParser::TOKEN_EOF) {
		return result;
	}
	// The parser caps nesting, so a deep text fails instead of recursing on.
	Variant value;
	if (VariantParser::read_value(token, value, &stream, line, error_text, nullptr, 0) == OK) {
		result = value;
	}
	return result;
}

// One size pass, then one write bounded by that size: a value that grows in
// between cannot overrun the array, and any mismatch gives an empty array.
PackedByteArray encode_to_bytes(const Variant &p_variable, bool p_full_objects) {
	PackedByteArray bytes;
	const Error err = encode_variant_to_bytes(p_variable, bytes, p_full_objects);
	ERR_FAIL_COND_V_MSG(err == ERR_PARAMETER_RANGE_ERROR, PackedByteArray(), "Encoded value is larger than 2 GiB.");
	ERR_FAIL_COND_V_MSG(err == ERR_INVALID_DATA, PackedByteArray(), "The value changed while it was encoded.");
	return bytes;
}

Variant decode_from_bytes(const PackedByteArray &p_bytes, bool p_allow_objects) {
	Variant result;
	if (decode_variant(result, p_bytes.ptr(), int(p_bytes.size()), nullptr, p_allow_objects) != OK) {
		return Variant();
	}
	return result;
}

PackedByteArray var_to_bytes_f(const Variant &variable) {
	return encode_to_bytes(variable, false);
}
Variant bytes_to_var_f(const PackedByteArray &bytes) {
	return decode_from_bytes(bytes, false);
}
PackedByteArray var_to_bytes_with_objects_f(const Variant &variable) {
	return encode_to_bytes(variable, true);
}
Variant bytes_to_var_with_objects_f(const PackedByteArray &bytes) {
	return decode_from_bytes(bytes, true);
}

int64_t hash_f(const Variant &variable) {
	return int64_t(variable.recursive_hash(0));
}

UtilityObjectResult instance_from_id_f(int64_t instance_id) {
	UtilityObjectResult result;
	result.value = static_cast<Object *>(nullptr);
	Object *object = ObjectDB::get_instance_referenced(ObjectID(instance_id));
	if (object != nullptr) {
		result.value = object;
		result.object = object;
		if (object->is_ref_counted()) {
			// The Variant holds its own reference now.
			static_cast<RefCounted *>(object)->unreference();
		}
	}
	return result;
}

bool is_instance_id_valid_f(int64_t id) {
	return ObjectDB::get_instance(ObjectID(id)) != nullptr;
}

bool is_instance_valid_f(const Variant &instance) {
	return instance.get_type() == Variant::OBJECT && ObjectDB::get_instance(VariantInternal::get_obj(instance).id) != nullptr;
}

int64_t rid_allocate_id_f() {
	return int64_t(RID_AllocBase::_gen_id());
}
::RID rid_from_int64_f(int64_t base) {
	return ::RID::from_uint64(uint64_t(base));
}
bool is_same_f(const Variant &a, const Variant &b) {
	return a.same_reference(b);
}

} // namespace

void register_utility_general_functions() {
	const UtilityFunctionCategory R = CATEGORY_RANDOM;
	const UtilityFunctionCategory G = CATEGORY_GENERAL;
	const Vector<String> none;
	const Vector<String> from_to = {"from", "to"};
	const Vector<String> variable = {"variable"};
	const Vector<String> bytes = {"bytes"};

	bind_utility<randomize_f>("randomize", none, R);
	bind_utility<randi_f>("randi", none, R);
	bind_utility<randf_f>("randf", none, R);
	bind_utility<randi_range_f>("randi_range", from_to, R);
	bind_utility<randf_range_f>("randf_range", from_to, R);
	bind_utility<randfn_f>("randfn", {"mean", "deviation"}, R);
	bind_utility<seed_f>("seed", {"base"}, R);
	bind_utility<rand_from_seed_f>("rand_from_seed", {"seed"}, R);

	bind_utility<weakref_f>("weakref", {"obj"}, G);
	bind_utility<typeof_f>("_typeof", variable, G);
	bind_utility<type_convert>("type_convert", {"variant", "type"}, G);
	bind_utility_vararg<str_f>("str", 1, G);
	bind_utility<error_string_f>("error_string", {"error"}, G);
	bind_utility<type_string>("type_string", {"type"}, G);

	bind_utility_vararg<print_f>("print", 1, G);
	bind_utility_vararg<print_rich_f>("print_rich", 1, G);
	bind_utility_vararg<printerr_f>("printerr", 1, G);
	bind_utility_vararg<printt_f>("printt", 1, G);
	bind_utility_vararg<prints_f>("prints", 1, G);
	bind_utility_vararg<printraw_f>("printraw", 1, G);
	bind_utility_vararg<print_verbose_f>("print_verbose", 1, G);
	bind_utility_vararg<push_error_f>("push_error", 1, G);
	bind_utility_vararg<push_warning_f>("push_warning", 1, G);

	bind_utility<var_to_str_f>("var_to_str", variable, G);
	bind_utility<str_to_var_f>("str_to_var", {"string"}, G);
	bind_utility<var_to_bytes_f>("var_to_bytes", variable, G);
	bind_utility<bytes_to_var_f>("bytes_to_var", bytes, G);
	bind_utility<var_to_bytes_with_objects_f>("var_to_bytes_with_objects", variable, G);
	bind_utility<bytes_to_var_with_objects_f>("bytes_to_var_with_objects", bytes, G);
	bind_utility<hash_f>("hash", variable, G);
	bind_utility<instance_from_id_f>("instance_from_id", {"instance_id"}, G);
	bind_utility<is_instance_id_valid_f>("is_instance_id_valid", {"id"}, G);
	bind_utility<is_instance_valid_f>("is_instance_valid", {"instance"}, G);
	bind_utility<rid_allocate_id_f>("rid_allocate_id", none, G);
	bind_utility<rid_from_int64_f>("rid_from_int64", {"base"}, G);
	bind_utility<is_same_f>("is_same", {"a", "b"}, G);
}
