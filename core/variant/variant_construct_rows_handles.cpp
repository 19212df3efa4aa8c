// Constructor rows of AABB, Basis, Transform3D, Projection, Color and the
// handle types StringName, NodePath, RID, Object, Callable and Signal.

#include "core/object/object.h"
#include "core/variant/variant_construct.h"

#include <cmath>

namespace {

// --- Value types -----------------------------------------------------------------

AABB aabb(const Vector3 &p_position, const Vector3 &p_size) {
	return AABB(p_position, p_size);
}

Basis basis_from_quaternion(const Quaternion &p_from) {
	return Basis(p_from);
}
// The axis is used as given: neither normalised nor tested.
Basis basis_axis_angle(const Vector3 &p_axis, float p_angle) {
	const float x = p_axis.x, y = p_axis.y, z = p_axis.z;
	const float c = cosf(p_angle), s = sinf(p_angle), t = 1.0f - c;
	return Basis(x * x + (1.0f - x * x) * c, (x * y) * t - z * s, (x * z) * t + y * s,
	             (x * y) * t + z * s, y * y + (1.0f - y * y) * c, (y * z) * t - x * s,
	             (x * z) * t - y * s, (y * z) * t + x * s, z * z + (1.0f - z * z) * c);
}
Basis basis_columns(const Vector3 &p_x_axis, const Vector3 &p_y_axis, const Vector3 &p_z_axis) {
	return Basis::from_columns(p_x_axis, p_y_axis, p_z_axis);
}

Transform3D transform3d(const Basis &p_basis, const Vector3 &p_origin) {
	return Transform3D(p_basis, p_origin);
}
Transform3D transform3d_axes(const Vector3 &p_x_axis, const Vector3 &p_y_axis, const Vector3 &p_z_axis, const Vector3 &p_origin) {
	return Transform3D(p_x_axis, p_y_axis, p_z_axis, p_origin);
}
Transform3D transform3d_from_projection(const Projection &p_from) {
	return Transform3D(p_from);
}

Projection projection_from_transform(const Transform3D &p_from) {
	return Projection(p_from);
}
Projection projection(const Vector4 &p_x_axis, const Vector4 &p_y_axis, const Vector4 &p_z_axis, const Vector4 &p_w_axis) {
	return Projection(p_x_axis, p_y_axis, p_z_axis, p_w_axis);
}

// An HTML code, else a colour name (an unknown name is reported there).
Color color_from_code(const String &p_code) {
	return Variant(p_code).operator Color();
}
Color color_alpha(const Color &p_from, float p_alpha) {
	return Color(p_from, p_alpha);
}
Color color_rgb(float p_r, float p_g, float p_b) {
	return Color(p_r, p_g, p_b);
}
Color color_rgba(float p_r, float p_g, float p_b, float p_a) {
	return Color(p_r, p_g, p_b, p_a);
}
Color color_code_alpha(const String &p_code, float p_alpha) {
	return Color(color_from_code(p_code), p_alpha);
}

StringName string_name_from_string(const String &p_from) {
	return StringName(p_from);
}
NodePath node_path_from_string(const String &p_from) {
	return NodePath(p_from);
}

Object *null_object() {
	return nullptr;
}

// --- Objects ------------------------------------------------------------------------

// The same object; a reference-counted one gains a reference before the one
// the result held is dropped.
struct ObjectFromObject {
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		const Variant::Type type = p_args[0]->get_type();
		if (type != Variant::OBJECT && type != Variant::NIL) {
			r_ret = Variant();
			variant_invalid_argument(r_error, 0, Variant::OBJECT);
			return;
		}
		r_error.error = Callable::CallError::CALL_OK;
		if (type == Variant::NIL) {
			VariantArg<Object *>::store(&r_ret, nullptr);
			return;
		}
		validated_construct(&r_ret, p_args);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		// A copy first: the result may be the argument.
		const Variant::ObjData from = VariantInternal::get_obj(*p_args[0]);
		VariantInternal::initialize(r_ret, Variant::OBJECT);
		VariantInternal::get_obj(*r_ret).copy_ref(from);
	}
	// Raw pointers take no reference.
	static void ptr_construct(void *r_ret, const void **p_args) {
		new (r_ret) Object *(VariantArg<Object *>::from_ptr(p_args[0]));
	}
	static constexpr int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int) { return Variant::OBJECT; }
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

struct ObjectFromNil {
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != Variant::NIL) {
			variant_invalid_argument(r_error, 0, Variant::NIL);
		}
		VariantArg<Object *>::store(&r_ret, nullptr);
	}
	static void validated_construct(Variant *r_ret, const Variant **) { VariantArg<Object *>::store(r_ret, nullptr); }
	static void ptr_construct(void *r_ret, const void **) { new (r_ret) Object *(nullptr); }
	static constexpr int get_argument_count() { return 1; }
	static Variant::Type get_argument_type(int) { return Variant::NIL; }
	static Variant::Type get_base_type() { return Variant::OBJECT; }
};

// Callable and Signal from an object and a name. The general form takes Nil
// or an Object and a String or a StringName; the object's id is taken as
// stored, without looking the object up.
template <typename T>
struct ObjectAndName {
	static ObjectID id_of(const Variant &p_object) {
		return p_object.get_type() == Variant::OBJECT ? VariantInternal::get_obj(p_object).id : ObjectID();
	}
	static T make(ObjectID p_id, const StringName &p_name) { return T(p_id, p_name); }

	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		const Variant::Type object_type = p_args[0]->get_type();
		if (object_type != Variant::OBJECT && object_type != Variant::NIL) {
			variant_invalid_argument(r_error, 0, Variant::OBJECT);
			return;
		}
		const Variant::Type name_type = p_args[1]->get_type();
		if (name_type != Variant::STRING && name_type != Variant::STRING_NAME) {
			variant_invalid_argument(r_error, 1, Variant::STRING_NAME);
			return;
		}
		const T value = make(id_of(*p_args[0]), p_args[1]->operator StringName());
		VariantArg<T>::store(&r_ret, value);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const T value = make(VariantInternal::get_obj(*p_args[0]).id, VariantInternal::get<StringName>(*p_args[1]));
		VariantArg<T>::store(r_ret, value);
	}
	// The object constructors report an empty method name, then a null object.
	static void ptr_construct(void *r_ret, const void **p_args) {
		new (r_ret) T(VariantArg<Object *>::from_ptr(p_args[0]), *static_cast<const StringName *>(p_args[1]));
	}
	static constexpr int get_argument_count() { return 2; }
	static Variant::Type get_argument_type(int p_argument) { return p_argument == 0 ? Variant::OBJECT : Variant::STRING_NAME; }
	static Variant::Type get_base_type() { return VariantArg<T>::TYPE; }
};

template <auto F>
using Row = VariantConstructor<F>;

} // namespace

void register_value_and_handle_constructors() {
	variant_register_default<AABB>();
	variant_register_copy<AABB>();
	variant_register<Row<&aabb>>({"position", "size"});

	variant_register_default<Basis>();
	variant_register_copy<Basis>();
	variant_register<Row<&basis_from_quaternion>>({"from"});
	variant_register<Row<&basis_axis_angle>>({"axis", "angle"});
	variant_register<Row<&basis_columns>>({"x_axis", "y_axis", "z_axis"});

	variant_register_default<Transform3D>();
	variant_register_copy<Transform3D>();
	variant_register<Row<&transform3d>>({"basis", "origin"});
	variant_register<Row<&transform3d_axes>>({"x_axis", "y_axis", "z_axis", "origin"});
	variant_register<Row<&transform3d_from_projection>>({"from"});

	variant_register_default<Projection>();
	variant_register_copy<Projection>();
	variant_register<Row<&projection_from_transform>>({"from"});
	variant_register<Row<&projection>>({"x_axis", "y_axis", "z_axis", "w_axis"});

	variant_register_default<Color>();
	variant_register_copy<Color>();
	variant_register<Row<&color_alpha>>({"from", "alpha"});
	variant_register<Row<&color_rgb>>({"r", "g", "b"});
	variant_register<Row<&color_rgba>>({"r", "g", "b", "a"});
	variant_register<Row<&color_from_code>>({"code"});
	variant_register<Row<&color_code_alpha>>({"code", "alpha"});

	variant_register_default<StringName>();
	variant_register_copy<StringName>();
	variant_register<Row<&string_name_from_string>>({"from"});

	variant_register_default<NodePath>();
	variant_register_copy<NodePath>();
	variant_register<Row<&node_path_from_string>>({"from"});

	variant_register_default<RID>();
	variant_register_copy<RID>();

	variant_register<Row<&null_object>>();
	variant_register<ObjectFromObject>({"from"});
	variant_register<ObjectFromNil>({"from"});

	variant_register_default<Callable>();
	variant_register_copy<Callable>();
	variant_register<ObjectAndName<Callable>>({"object", "method"});

	variant_register_default<Signal>();
	variant_register_copy<Signal>();
	variant_register<ObjectAndName<Signal>>({"object", "signal"});
}
