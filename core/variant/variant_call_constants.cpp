// Named constants and enums of the built-in types (Vector3.ZERO, the named
// colours, Vector3.Axis, ...), their registration and their queries.

#include "core/math/color_names.h"
#include "core/templates/hash_map.h"
#include "core/templates/list.h"
#include "core/variant/variant_call.h"

#include <limits>

namespace {

struct BuiltinConstantData {
	// Consulted first by the queries; no type registers integer constants.
	HashMap<StringName, int64_t> integer_constants;
	HashMap<StringName, Variant> variant_constants;
};

struct BuiltinEnumData {
	HashMap<StringName, HashMap<StringName, int>> enums;
	HashMap<StringName, StringName> enum_of_value;
};

// One element per Variant type; null outside registration.
BuiltinConstantData *builtin_constants = nullptr;
BuiltinEnumData *builtin_enums = nullptr;

void add_variant_constant(Variant::Type p_type, const char *p_name, const Variant &p_value) {
	builtin_constants[p_type].variant_constants[StringName(p_name)] = p_value;
}

void add_enum_value(Variant::Type p_type, const char *p_enum_name, const char *p_value_name, int p_value) {
	const StringName enum_name(p_enum_name);
	const StringName value_name(p_value_name);
	builtin_enums[p_type].enums[enum_name][value_name] = p_value;
	builtin_enums[p_type].enum_of_value[value_name] = enum_name;
}

void add_axis_enum(Variant::Type p_type, int p_axes) {
	static const char *const names[] = {"AXIS_X", "AXIS_Y", "AXIS_Z", "AXIS_W"};
	for (int i = 0; i < p_axes; i++) {
		add_enum_value(p_type, "Axis", names[i], i);
	}
}

// Constant rows shared by the vector types, in registration order; a type
// gets the rows its dimension and kind have.
template <typename V>
void add_vector_constants(Variant::Type p_type) {
	constexpr bool is_int = std::is_same_v<V, Vector2i> || std::is_same_v<V, Vector3i> || std::is_same_v<V, Vector4i>;
	constexpr bool dim2 = std::is_same_v<V, Vector2> || std::is_same_v<V, Vector2i>;
	constexpr bool dim3 = std::is_same_v<V, Vector3> || std::is_same_v<V, Vector3i>;
	typedef std::remove_cvref_t<decltype(V().x)> C;
	auto filled = [](C p_value) {
		V v;
		for (int i = 0; i < int(sizeof(V) / sizeof(C)); i++) {
			v[i] = p_value;
		}
		return v;
	};
	auto make = [](C p_x, C p_y, C p_z) {
		V v;
		v[0] = p_x;
		v[1] = p_y;
		if constexpr (!dim2) {
			v[2] = p_z;
		}
		return v;
	};

	add_variant_constant(p_type, "ZERO", filled(0));
	add_variant_constant(p_type, "ONE", filled(1));
	if constexpr (is_int) {
		add_variant_constant(p_type, "MIN", filled(std::numeric_limits<int32_t>::min()));
		add_variant_constant(p_type, "MAX", filled(std::numeric_limits<int32_t>::max()));
	} else {
		add_variant_constant(p_type, "INF", filled(std::numeric_limits<C>::infinity()));
	}
	if constexpr (dim2) {
		// Screen space: y grows downwards.
		add_variant_constant(p_type, "LEFT", make(-1, 0, 0));
		add_variant_constant(p_type, "RIGHT", make(1, 0, 0));
		add_variant_constant(p_type, "UP", make(0, -1, 0));
		add_variant_constant(p_type, "DOWN", make(0, 1, 0));
	} else if constexpr (dim3) {
		add_variant_constant(p_type, "LEFT", make(-1, 0, 0));
		add_variant_constant(p_type, "RIGHT", make(1, 0, 0));
		add_variant_constant(p_type, "UP", make(0, 1, 0));
		add_variant_constant(p_type, "DOWN", make(0, -1, 0));
		add_variant_constant(p_type, "FORWARD", make(0, 0, -1));
		add_variant_constant(p_type, "BACK", make(0, 0, 1));
		if constexpr (!is_int) {
			// Model space faces +Z, the opposite of the camera's forward.
			add_variant_constant(p_type, "MODEL_LEFT", make(1, 0, 0));
			add_variant_constant(p_type, "MODEL_RIGHT", make(-1, 0, 0));
			add_variant_constant(p_type, "MODEL_TOP", make(0, 1, 0));
			add_variant_constant(p_type, "MODEL_BOTTOM", make(0, -1, 0));
			add_variant_constant(p_type, "MODEL_FRONT", make(0, 0, 1));
			add_variant_constant(p_type, "MODEL_REAR", make(0, 0, -1));
		}
	}
}

template <typename T>
const T *find_in(const HashMap<StringName, T> &p_map, const StringName &p_name) {
	return p_map.is_empty() ? nullptr : p_map.getptr(p_name);
}

} // namespace

void create_builtin_constant_tables() {
	builtin_constants = memnew_arr(BuiltinConstantData, Variant::VARIANT_MAX);
	builtin_enums = memnew_arr(BuiltinEnumData, Variant::VARIANT_MAX);
}

void destroy_builtin_constant_tables() {
	if (builtin_constants != nullptr) {
		memdelete_arr(builtin_constants);
		builtin_constants = nullptr;
	}
	if (builtin_enums != nullptr) {
		memdelete_arr(builtin_enums);
		builtin_enums = nullptr;
	}
}

void register_builtin_constants() {
	ERR_FAIL_NULL(builtin_constants);
	ERR_FAIL_NULL(builtin_enums);

	for (int i = 0; i < ColorNames::COUNT; i++) {
		add_variant_constant(Variant::COLOR, ColorNames::table[i].name, Color::get_named_color(i));
	}

	add_axis_enum(Variant::VECTOR3, 3);
	add_vector_constants<Vector3>(Variant::VECTOR3);
	add_axis_enum(Variant::VECTOR4, 4);
	add_vector_constants<Vector4>(Variant::VECTOR4);
	add_axis_enum(Variant::VECTOR3I, 3);
	add_axis_enum(Variant::VECTOR4I, 4);
	add_vector_constants<Vector4i>(Variant::VECTOR4I);
	add_vector_constants<Vector3i>(Variant::VECTOR3I);
	add_axis_enum(Variant::VECTOR2, 2);
	add_axis_enum(Variant::VECTOR2I, 2);
	add_vector_constants<Vector2>(Variant::VECTOR2);
	add_vector_constants<Vector2i>(Variant::VECTOR2I);

	add_variant_constant(Variant::TRANSFORM2D, "IDENTITY", Transform2D());
	add_variant_constant(Variant::TRANSFORM2D, "FLIP_X", Transform2D(-1, 0, 0, 1, 0, 0));
	add_variant_constant(Variant::TRANSFORM2D, "FLIP_Y", Transform2D(1, 0, 0, -1, 0, 0));

	add_variant_constant(Variant::TRANSFORM3D, "IDENTITY", Transform3D());
	add_variant_constant(Variant::TRANSFORM3D, "FLIP_X", Transform3D(-1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0));
	add_variant_constant(Variant::TRANSFORM3D, "FLIP_Y", Transform3D(1, 0, 0, 0, -1, 0, 0, 0, 1, 0, 0, 0));
	add_variant_constant(Variant::TRANSFORM3D, "FLIP_Z", Transform3D(1, 0, 0, 0, 1, 0, 0, 0, -1, 0, 0, 0));

	add_variant_constant(Variant::BASIS, "IDENTITY", Basis());
	add_variant_constant(Variant::BASIS, "FLIP_X", Basis(-1, 0, 0, 0, 1, 0, 0, 0, 1));
	add_variant_constant(Variant::BASIS, "FLIP_Y", Basis(1, 0, 0, 0, -1, 0, 0, 0, 1));
	add_variant_constant(Variant::BASIS, "FLIP_Z", Basis(1, 0, 0, 0, 1, 0, 0, 0, -1));

	add_variant_constant(Variant::PLANE, "PLANE_YZ", Plane(Vector3(1, 0, 0), 0));
	add_variant_constant(Variant::PLANE, "PLANE_XZ", Plane(Vector3(0, 1, 0), 0));
	add_variant_constant(Variant::PLANE, "PLANE_XY", Plane(Vector3(0, 0, 1), 0));

	add_variant_constant(Variant::QUATERNION, "IDENTITY", Quaternion());

	static const char *const planes[] = {"PLANE_NEAR", "PLANE_FAR", "PLANE_LEFT", "PLANE_TOP", "PLANE_RIGHT", "PLANE_BOTTOM"};
	for (int i = 0; i < 6; i++) {
		add_enum_value(Variant::PROJECTION, "Planes", planes[i], i);
	}
	add_variant_constant(Variant::PROJECTION, "IDENTITY", Projection());
	add_variant_constant(Variant::PROJECTION, "ZERO", Projection(Vector4(), Vector4(), Vector4(), Vector4()));
}

bool Variant::has_constant(Variant::Type p_type, const StringName &p_value) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	const BuiltinConstantData &data = builtin_constants[p_type];
	return find_in(data.integer_constants, p_value) != nullptr || find_in(data.variant_constants, p_value) != nullptr;
}

Variant Variant::get_constant_value(Variant::Type p_type, const StringName &p_value, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, 0);
	const BuiltinConstantData &data = builtin_constants[p_type];
	if (const int64_t *value = find_in(data.integer_constants, p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return *value;
	}
	if (const Variant *value = find_in(data.variant_constants, p_value)) {
		if (r_valid) {
			*r_valid = true;
		}
		return *value;
	}
	return -1;
}

bool Variant::has_enum(Variant::Type p_type, const StringName &p_enum_name) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, false);
	return find_in(builtin_enums[p_type].enums, p_enum_name) != nullptr;
}

void Variant::get_enumerations_for_enum(Variant::Type p_type, const StringName &p_enum_name, List<StringName> *p_enumerations) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	const HashMap<StringName, int> *values = find_in(builtin_enums[p_type].enums, p_enum_name);
	if (values == nullptr) {
		return;
	}
	for (const KeyValue<StringName, int> &E : *values) {
		p_enumerations->push_back(E.key);
	}
}

int Variant::get_enum_value(Variant::Type p_type, const StringName &p_enum_name, const StringName &p_enumeration, bool *r_valid) {
	if (r_valid) {
		*r_valid = false;
	}
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	const HashMap<StringName, int> *values = find_in(builtin_enums[p_type].enums, p_enum_name);
	if (values == nullptr) {
		return -1;
	}
	const int *value = find_in(*values, p_enumeration);
	if (value == nullptr) {
		return -1;
	}
	if (r_valid) {
		*r_valid = true;
	}
	return *value;
}

StringName Variant::get_enum_for_enumeration(Variant::Type p_type, const StringName &p_enumeration) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, StringName());
	const StringName *enum_name = find_in(builtin_enums[p_type].enum_of_value, p_enumeration);
	return enum_name ? *enum_name : StringName();
}
