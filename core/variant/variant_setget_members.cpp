// The named members of the value types: one accessor description per member,
// from which templates generate the six access functions.

#include "core/variant/variant_internal.h"
#include "core/variant/variant_setget.h"

namespace {

// A stored field, by pointer to member.
template <auto M>
struct Field;
template <typename B, typename V, V B::*M>
struct Field<M> {
	typedef B Base;
	typedef V Value;
	static _FORCE_INLINE_ V get(const B &p_base) { return p_base.*M; }
	static _FORCE_INLINE_ void set(B &p_base, const V &p_value) { p_base.*M = p_value; }
};

// A field of a field (the normal's components of a Plane).
template <auto M1, auto M2>
struct SubField;
template <typename B, typename S, typename V, S B::*M1, V S::*M2>
struct SubField<M1, M2> {
	typedef B Base;
	typedef V Value;
	static _FORCE_INLINE_ V get(const B &p_base) { return p_base.*M1.*M2; }
	static _FORCE_INLINE_ void set(B &p_base, const V &p_value) { p_base.*M1.*M2 = p_value; }
};

// One element of a stored array (the columns of a Projection).
template <auto M, int I>
struct ArrayField;
template <typename B, typename V, size_t N, V (B::*M)[N], int I>
struct ArrayField<M, I> {
	static_assert(I >= 0 && size_t(I) < N);
	typedef B Base;
	typedef V Value;
	static _FORCE_INLINE_ V get(const B &p_base) { return (p_base.*M)[I]; }
	static _FORCE_INLINE_ void set(B &p_base, const V &p_value) { (p_base.*M)[I] = p_value; }
};

// A derived member computed by a getter and a setter of the value.
template <typename B, typename V, auto G, auto S>
struct Derived {
	typedef B Base;
	typedef V Value;
	static _FORCE_INLINE_ V get(const B &p_base) { return (p_base.*G)(); }
	static _FORCE_INLINE_ void set(B &p_base, const V &p_value) { (p_base.*S)(p_value); }
};

// A Basis member is a column: element I of each row.
template <int I>
struct BasisColumn {
	typedef Basis Base;
	typedef Vector3 Value;
	static _FORCE_INLINE_ Vector3 get(const Basis &p_base) { return p_base.get_column(I); }
	static _FORCE_INLINE_ void set(Basis &p_base, const Vector3 &p_value) { p_base.set_column(I, p_value); }
};

template <typename A>
struct MemberAccess {
	typedef typename A::Base B;
	typedef typename A::Value V;
	typedef VariantArg<V> Arg;

	static void setter(Variant *p_base, const Variant *p_value, bool &r_valid) {
		V value;
		r_valid = variant_component_from<V>(*p_value, value);
		if (r_valid) {
			A::set(VariantInternal::get<B>(*p_base), value);
		}
	}
	static void getter(const Variant *p_base, Variant *r_ret) {
		Arg::store(r_ret, A::get(VariantInternal::get<B>(*p_base)));
	}
	static void validated_setter(Variant *p_base, const Variant *p_value) {
		A::set(VariantInternal::get<B>(*p_base), Arg::validated(*p_value));
	}
	static void validated_getter(const Variant *p_base, Variant *r_ret) {
		VariantInternal::get<typename Arg::Storage>(*r_ret) = A::get(VariantInternal::get<B>(*p_base));
	}
	static void ptr_setter(void *p_base, const void *p_value) {
		A::set(*static_cast<B *>(p_base), Arg::from_ptr(p_value));
	}
	static void ptr_getter(const void *p_base, void *r_value) {
		Arg::to_ptr(A::get(*static_cast<const B *>(p_base)), r_value);
	}
};

template <typename A>
void add_member(const char *p_name) {
	typedef MemberAccess<A> M;
	variant_add_member(VariantTypeCode<typename A::Base>::TYPE, StringName(p_name), VariantArg<typename A::Value>::TYPE, M::setter, M::getter, M::validated_setter, M::validated_getter, M::ptr_setter, M::ptr_getter);
}

} // namespace

// Registration order is table order, not type order; property lists show it.
void register_named_members() {
	add_member<Field<&Vector2::x>>("x");
	add_member<Field<&Vector2::y>>("y");

	add_member<Field<&Vector2i::x>>("x");
	add_member<Field<&Vector2i::y>>("y");

	add_member<Field<&Vector3::x>>("x");
	add_member<Field<&Vector3::y>>("y");
	add_member<Field<&Vector3::z>>("z");

	add_member<Field<&Vector3i::x>>("x");
	add_member<Field<&Vector3i::y>>("y");
	add_member<Field<&Vector3i::z>>("z");

	add_member<Field<&Vector4::x>>("x");
	add_member<Field<&Vector4::y>>("y");
	add_member<Field<&Vector4::z>>("z");
	add_member<Field<&Vector4::w>>("w");

	add_member<Field<&Vector4i::x>>("x");
	add_member<Field<&Vector4i::y>>("y");
	add_member<Field<&Vector4i::z>>("z");
	add_member<Field<&Vector4i::w>>("w");

	add_member<Field<&Rect2::position>>("position");
	add_member<Field<&Rect2::size>>("size");
	add_member<Derived<Rect2, Vector2, &Rect2::get_end, &Rect2::set_end>>("end");

	add_member<Field<&Rect2i::position>>("position");
	add_member<Field<&Rect2i::size>>("size");
	add_member<Derived<Rect2i, Vector2i, &Rect2i::get_end, &Rect2i::set_end>>("end");

	add_member<Field<&AABB::position>>("position");
	add_member<Field<&AABB::size>>("size");
	add_member<Derived<AABB, Vector3, &AABB::get_end, &AABB::set_end>>("end");

	add_member<Field<&Transform2D::x>>("x");
	add_member<Field<&Transform2D::y>>("y");
	add_member<Field<&Transform2D::origin>>("origin");

	add_member<SubField<&Plane::normal, &Vector3::x>>("x");
	add_member<SubField<&Plane::normal, &Vector3::y>>("y");
	add_member<SubField<&Plane::normal, &Vector3::z>>("z");
	add_member<Field<&Plane::d>>("d");
	add_member<Field<&Plane::normal>>("normal");

	add_member<Field<&Quaternion::x>>("x");
	add_member<Field<&Quaternion::y>>("y");
	add_member<Field<&Quaternion::z>>("z");
	add_member<Field<&Quaternion::w>>("w");

	add_member<BasisColumn<0>>("x");
	add_member<BasisColumn<1>>("y");
	add_member<BasisColumn<2>>("z");

	add_member<Field<&Transform3D::basis>>("basis");
	add_member<Field<&Transform3D::origin>>("origin");

	add_member<ArrayField<&Projection::columns, 0>>("x");
	add_member<ArrayField<&Projection::columns, 1>>("y");
	add_member<ArrayField<&Projection::columns, 2>>("z");
	add_member<ArrayField<&Projection::columns, 3>>("w");

	add_member<Field<&Color::r>>("r");
	add_member<Field<&Color::g>>("g");
	add_member<Field<&Color::b>>("b");
	add_member<Field<&Color::a>>("a");
	add_member<Derived<Color, int32_t, &Color::get_r8, &Color::set_r8>>("r8");
	add_member<Derived<Color, int32_t, &Color::get_g8, &Color::set_g8>>("g8");
	add_member<Derived<Color, int32_t, &Color::get_b8, &Color::set_b8>>("b8");
	add_member<Derived<Color, int32_t, &Color::get_a8, &Color::set_a8>>("a8");
	add_member<Derived<Color, float, &Color::get_h, &Color::set_h>>("h");
	add_member<Derived<Color, float, &Color::get_s, &Color::set_s>>("s");
	add_member<Derived<Color, float, &Color::get_v, &Color::set_v>>("v");
	add_member<Derived<Color, float, &Color::get_ok_hsl_h, &Color::set_ok_hsl_h>>("ok_hsl_h");
	add_member<Derived<Color, float, &Color::get_ok_hsl_s, &Color::set_ok_hsl_s>>("ok_hsl_s");
	add_member<Derived<Color, float, &Color::get_ok_hsl_l, &Color::set_ok_hsl_l>>("ok_hsl_l");
}
