// Constructor rows of Nil, bool, int, float, String, the vectors, the
// rectangles, Transform2D, Plane and Quaternion, in table order.

#include "core/variant/variant_construct.h"

#include <cmath>

namespace {

// --- Nil -----------------------------------------------------------------------------

struct NilDefault {
	static void construct(Variant &r_ret, const Variant **, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		r_ret = Variant();
	}
	static void validated_construct(Variant *r_ret, const Variant **) { *r_ret = Variant(); }
	static void ptr_construct(void *, const void **) {
		ERR_FAIL_MSG("Cannot ptrcall nil constructor");
	}
	static constexpr int get_argument_count() { return 0; }
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static Variant::Type get_base_type() { return Variant::NIL; }
};

struct NilFromNil {
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			variant_invalid_argument(r_error, 0, Variant::NIL);
			return;
		}
		r_error.error = Callable::CallError::CALL_OK;
		r_ret = Variant();
	}
	static void validated_construct(Variant *r_ret, const Variant **) { *r_ret = Variant(); }
	static void ptr_construct(void *r_ret, const void **) { new (r_ret) Variant(); }
	static constexpr int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static Variant::Type get_base_type() { return Variant::NIL; }
};

// --- Numbers from text -------------------------------------------------------------

int64_t int_from_text(const String &p_text) {
	return p_text.to_int();
}
double float_from_text(const String &p_text) {
	return p_text.is_empty() ? 0.0 : p_text.to_float();
}

// The general form takes a String or a StringName and leaves the call error
// alone on success.
template <typename R, R (*F)(const String &)>
struct NumberFromString {
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		const Variant::Type type = p_args[0]->get_type();
		if (type != Variant::STRING && type != Variant::STRING_NAME) {
			variant_invalid_argument(r_error, 0, Variant::STRING);
			return;
		}
		VariantArg<R>::store(&r_ret, F(p_args[0]->stringify()));
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		VariantArg<R>::store(r_ret, F(VariantInternal::get<String>(*p_args[0])));
	}
	static void ptr_construct(void *r_ret, const void **p_args) {
		new (r_ret) R(F(*static_cast<const String *>(p_args[0])));
	}
	static constexpr int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int) { return Variant::STRING; }
	static Variant::Type get_base_type() { return VariantArg<R>::TYPE; }
};

// --- Builders --------------------------------------------------------------------------

bool bool_from_int(int64_t p_from) {
	return p_from != 0;
}
bool bool_from_float(double p_from) {
	return p_from != 0.0; // NaN is true, -0.0 false
}
int64_t int_from_float(double p_from) {
	return Math::real_to_int64(p_from);
}
int64_t int_from_bool(bool p_from) {
	return p_from ? 1 : 0;
}
double float_from_int(int64_t p_from) {
	return double(p_from);
}
double float_from_bool(bool p_from) {
	return p_from ? 1.0 : 0.0;
}
String string_from_name(const StringName &p_from) {
	return String(p_from);
}
String string_from_path(const NodePath &p_from) {
	return String(p_from);
}

Vector2 vector2_from_int(const Vector2i &p_from) {
	return Vector2(float(p_from.x), float(p_from.y));
}
Vector2 vector2(float p_x, float p_y) {
	return Vector2(p_x, p_y);
}
Vector2i vector2i_from_float(const Vector2 &p_from) {
	return Vector2i(p_from);
}
Vector2i vector2i(int32_t p_x, int32_t p_y) {
	return Vector2i(p_x, p_y);
}
Rect2 rect2_from_int(const Rect2i &p_from) {
	return Rect2(vector2_from_int(p_from.position), vector2_from_int(p_from.size));
}
Rect2 rect2_from_vectors(const Vector2 &p_position, const Vector2 &p_size) {
	return Rect2(p_position, p_size);
}
Rect2 rect2(float p_x, float p_y, float p_width, float p_height) {
	return Rect2(p_x, p_y, p_width, p_height);
}
Rect2i rect2i_from_float(const Rect2 &p_from) {
	return Rect2i(p_from);
}
Rect2i rect2i_from_vectors(const Vector2i &p_position, const Vector2i &p_size) {
	return Rect2i(p_position, p_size);
}
Rect2i rect2i(int32_t p_x, int32_t p_y, int32_t p_width, int32_t p_height) {
	return Rect2i(p_x, p_y, p_width, p_height);
}

Vector3 vector3_from_int(const Vector3i &p_from) {
	return Vector3(float(p_from.x), float(p_from.y), float(p_from.z));
}
Vector3 vector3(float p_x, float p_y, float p_z) {
	return Vector3(p_x, p_y, p_z);
}
Vector3i vector3i_from_float(const Vector3 &p_from) {
	return Vector3i(p_from);
}
Vector3i vector3i(int32_t p_x, int32_t p_y, int32_t p_z) {
	return Vector3i(p_x, p_y, p_z);
}
Vector4 vector4_from_int(const Vector4i &p_from) {
	return Vector4(float(p_from.x), float(p_from.y), float(p_from.z), float(p_from.w));
}
Vector4 vector4(float p_x, float p_y, float p_z, float p_w) {
	return Vector4(p_x, p_y, p_z, p_w);
}
Vector4i vector4i_from_float(const Vector4 &p_from) {
	return Vector4i(p_from);
}
Vector4i vector4i(int32_t p_x, int32_t p_y, int32_t p_z, int32_t p_w) {
	return Vector4i(p_x, p_y, p_z, p_w);
}

Transform2D transform2d_rotation(float p_rotation, const Vector2 &p_position) {
	return Transform2D(p_rotation, p_position);
}
Transform2D transform2d_rotation_scale_skew(float p_rotation, const Vector2 &p_scale, float p_skew, const Vector2 &p_position) {
	return Transform2D(p_rotation, p_scale, p_skew, p_position);
}
Transform2D transform2d_axes(const Vector2 &p_x_axis, const Vector2 &p_y_axis, const Vector2 &p_origin) {
	return Transform2D(p_x_axis, p_y_axis, p_origin);
}

Plane plane_normal(const Vector3 &p_normal) {
	return Plane(p_normal, 0.0f);
}
Plane plane_normal_d(const Vector3 &p_normal, float p_d) {
	return Plane(p_normal, p_d);
}
Plane plane_normal_point(const Vector3 &p_normal, const Vector3 &p_point) {
	return Plane(p_normal, p_point);
}
Plane plane_points(const Vector3 &p_point1, const Vector3 &p_point2, const Vector3 &p_point3) {
	return Plane(p_point1, p_point2, p_point3);
}
Plane plane(float p_a, float p_b, float p_c, float p_d) {
	return Plane(p_a, p_b, p_c, p_d);
}

Quaternion quaternion_from_basis(const Basis &p_from) {
	return p_from.get_quaternion();
}
Quaternion quaternion_axis_angle(const Vector3 &p_axis, float p_angle) {
	return Quaternion(p_axis, p_angle);
}
Quaternion quaternion_arc(const Vector3 &p_arc_from, const Vector3 &p_arc_to) {
	return Quaternion(p_arc_from, p_arc_to);
}
Quaternion quaternion(float p_x, float p_y, float p_z, float p_w) {
	return Quaternion(p_x, p_y, p_z, p_w);
}

template <auto F>
using Row = VariantConstructor<F>;

} // namespace

void register_scalar_and_vector_constructors() {
	variant_register<NilDefault>();
	variant_register<NilFromNil>({"from"});

	variant_register_default<bool>();
	variant_register_copy<bool>();
	variant_register<Row<&bool_from_int>>({"from"});
	variant_register<Row<&bool_from_float>>({"from"});

	variant_register_default<int64_t>();
	variant_register_copy<int64_t>();
	variant_register<Row<&int_from_float>>({"from"});
	variant_register<Row<&int_from_bool>>({"from"});
	variant_register<NumberFromString<int64_t, &int_from_text>>({"from"});

	variant_register_default<double>();
	variant_register_copy<double>();
	variant_register<Row<&float_from_int>>({"from"});
	variant_register<Row<&float_from_bool>>({"from"});
	variant_register<NumberFromString<double, &float_from_text>>({"from"});

	variant_register_default<String>();
	variant_register_copy<String>();
	variant_register<Row<&string_from_name>>({"from"});
	variant_register<Row<&string_from_path>>({"from"});

	variant_register_default<Vector2>();
	variant_register_copy<Vector2>();
	variant_register<Row<&vector2_from_int>>({"from"});
	variant_register<Row<&vector2>>({"x", "y"});

	variant_register_default<Vector2i>();
	variant_register_copy<Vector2i>();
	variant_register<Row<&vector2i_from_float>>({"from"});
	variant_register<Row<&vector2i>>({"x", "y"});

	variant_register_default<Rect2>();
	variant_register_copy<Rect2>();
	variant_register<Row<&rect2_from_int>>({"from"});
	variant_register<Row<&rect2_from_vectors>>({"position", "size"});
	variant_register<Row<&rect2>>({"x", "y", "width", "height"});

	variant_register_default<Rect2i>();
	variant_register_copy<Rect2i>();
	variant_register<Row<&rect2i_from_float>>({"from"});
	variant_register<Row<&rect2i_from_vectors>>({"position", "size"});
	variant_register<Row<&rect2i>>({"x", "y", "width", "height"});

	variant_register_default<Vector3>();
	variant_register_copy<Vector3>();
	variant_register<Row<&vector3_from_int>>({"from"});
	variant_register<Row<&vector3>>({"x", "y", "z"});

	variant_register_default<Vector3i>();
	variant_register_copy<Vector3i>();
	variant_register<Row<&vector3i_from_float>>({"from"});
	variant_register<Row<&vector3i>>({"x", "y", "z"});

	variant_register_default<Vector4>();
	variant_register_copy<Vector4>();
	variant_register<Row<&vector4_from_int>>({"from"});
	variant_register<Row<&vector4>>({"x", "y", "z", "w"});

	variant_register_default<Vector4i>();
	variant_register_copy<Vector4i>();
	variant_register<Row<&vector4i_from_float>>({"from"});
	variant_register<Row<&vector4i>>({"x", "y", "z", "w"});

	variant_register_default<Transform2D>();
	variant_register_copy<Transform2D>();
	variant_register<Row<&transform2d_rotation>>({"rotation", "position"});
	variant_register<Row<&transform2d_rotation_scale_skew>>({"rotation", "scale", "skew", "position"});
	variant_register<Row<&transform2d_axes>>({"x_axis", "y_axis", "origin"});

	variant_register_default<Plane>();
	variant_register_copy<Plane>();
	variant_register<Row<&plane_normal>>({"normal"});
	variant_register<Row<&plane_normal_d>>({"normal", "d"});
	variant_register<Row<&plane_normal_point>>({"normal", "point"});
	variant_register<Row<&plane_points>>({"point1", "point2", "point3"});
	variant_register<Row<&plane>>({"a", "b", "c", "d"});

	variant_register_default<Quaternion>();
	variant_register_copy<Quaternion>();
	variant_register<Row<&quaternion_from_basis>>({"from"});
	variant_register<Row<&quaternion_axis_angle>>({"axis", "angle"});
	variant_register<Row<&quaternion_arc>>({"arc_from", "arc_to"});
	variant_register<Row<&quaternion>>({"x", "y", "z", "w"});
}
