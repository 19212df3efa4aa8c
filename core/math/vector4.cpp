#include "core/math/vector4.h"

#include "core/math/vector_curves.h"
#include "core/string/ustring.h"

Vector4::Axis Vector4::min_axis_index() const {
	int axis = AXIS_X;
	real_t least = x;
	for (int i = 1; i < 4; i++) {
		if ((*this)[i] <= least) {
			axis = i;
			least = (*this)[i];
		}
	}
	return Axis(axis);
}

Vector4::Axis Vector4::max_axis_index() const {
	int axis = AXIS_X;
	real_t most = x;
	for (int i = 1; i < 4; i++) {
		if ((*this)[i] > most) {
			axis = i;
			most = (*this)[i];
		}
	}
	return Axis(axis);
}

bool Vector4::is_equal_approx(const Vector4 &p_v) const {
	for (int i = 0; i < 4; i++) {
		if (!Math::is_equal_approx((*this)[i], p_v[i])) {
			return false;
		}
	}
	return true;
}

bool Vector4::is_zero_approx() const {
	return Math::is_zero_approx(x) && Math::is_zero_approx(y) && Math::is_zero_approx(z) && Math::is_zero_approx(w);
}

bool Vector4::is_identical(const Vector4 &p_v) const {
	for (int i = 0; i < 4; i++) {
		if (!Math::is_identical((*this)[i], p_v[i])) {
			return false;
		}
	}
	return true;
}

Vector4 Vector4::cubic_interpolate(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, real_t p_weight) const {
	Vector4 res;
	for (int i = 0; i < 4; i++) {
		res[i] = Math::cubic_interpolate((*this)[i], p_b[i], p_pre_a[i], p_post_b[i], p_weight);
	}
	return res;
}

Vector4 Vector4::cubic_interpolate_in_time(const Vector4 &p_b, const Vector4 &p_pre_a, const Vector4 &p_post_b, real_t p_weight, real_t p_b_t, real_t p_pre_a_t, real_t p_post_b_t) const {
	Vector4 res;
	for (int i = 0; i < 4; i++) {
		res[i] = VectorCurves::cubic_in_time((*this)[i], p_b[i], p_pre_a[i], p_post_b[i], p_weight, p_b_t, p_pre_a_t, p_post_b_t);
	}
	return res;
}

Vector4::operator String() const {
	return "(" + String::num_real(x) + ", " + String::num_real(y) + ", " + String::num_real(z) + ", " + String::num_real(w) + ")";
}
