// The math utility functions: scalar functions, rounding, interpolation,
// wrapping, extrema and clamping. Registered in catalogue order.

#include "core/math/math_funcs.h"
#include "core/variant/variant_utility_binder.h"

#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr double TAU_D = 6.283185307179586;
constexpr double PI_VALUE = 3.141592653589793;
constexpr double APPROX_TOLERANCE = 0.00001;

// -- Scalar functions ----------------------------------------------------------

double sin_f(double x) {
	return std::sin(x);
}
double cos_f(double x) {
	return std::cos(x);
}
double tan_f(double x) {
	return std::tan(x);
}
double sinh_f(double x) {
	return std::sinh(x);
}
double cosh_f(double x) {
	return std::cosh(x);
}
double tanh_f(double x) {
	return std::tanh(x);
}
double asin_f(double x) {
	return Math::safe_asin(x);
}
double acos_f(double x) {
	return Math::safe_acos(x);
}
double atan_f(double x) {
	return std::atan(x);
}
double atan2_f(double y, double x) {
	return std::atan2(y, x);
}
double asinh_f(double x) {
	return std::asinh(x);
}
double acosh_f(double x) {
	return x < 1.0 ? 0.0 : std::acosh(x);
}
double atanh_f(double x) {
	if (x <= -1.0) {
		return -std::numeric_limits<double>::infinity();
	}
	return x >= 1.0 ? std::numeric_limits<double>::infinity() : std::atanh(x);
}
double sqrt_f(double x) {
	return std::sqrt(x);
}
double fmod_f(double x, double y) {
	return std::fmod(x, y);
}
double fposmod_f(double x, double y) {
	return Math::posmod(x, y);
}

int64_t posmod(int64_t p_x, int64_t p_y) {
	ERR_FAIL_COND_V_MSG(p_y == 0, 0, "Division by zero in posmod is undefined. Returning 0 as fallback.");
	// The most negative value by -1 would trap in a plain remainder.
	int64_t value = p_y == -1 ? 0 : p_x % p_y;
	if ((p_y > 0 && value < 0) || (p_y < 0 && value > 0)) {
		value += p_y;
	}
	return value;
}

double pow_f(double base, double exp) {
	return std::pow(base, exp);
}
double log_f(double x) {
	return std::log(x);
}
double exp_f(double x) {
	return std::exp(x);
}
bool is_nan_f(double x) {
	return x != x;
}
bool is_inf_f(double x) {
	return (std::bit_cast<uint64_t>(x) & 0x7FFFFFFFFFFFFFFFull) == 0x7FF0000000000000ull;
}
bool is_finite_f(double x) {
	return (std::bit_cast<uint64_t>(x) & 0x7FFFFFFFFFFFFFFFull) < 0x7FF0000000000000ull;
}
bool is_equal_approx_f(double a, double b) {
	return Math::is_equal_approx(a, b);
}
bool is_zero_approx_f(double x) {
	return std::fabs(x) < APPROX_TOLERANCE;
}
double ease_f(float x, float curve) {
	return Math::ease(x, curve);
}
int64_t step_decimals_f(float x) {
	return Math::step_decimals(std::fabs(x));
}

// -- Rounding, absolute value and sign -------------------------------------------

const char *const X_TYPES_MESSAGE = "Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".";

Variant refuse_x(Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
	r_error.argument = 0;
	r_error.expected = Variant::NIL;
	return String(X_TYPES_MESSAGE);
}

// The two's-complement negation: the most negative value stays itself.
template <typename T>
T wrapping_abs(T p_value) {
	typedef std::make_unsigned_t<T> U;
	return p_value < 0 ? T(U(0) - U(p_value)) : p_value;
}
template <typename T>
T int_sign(T p_value) {
	return T((p_value > 0) - (p_value < 0));
}
template <typename T>
T keep(T p_value) {
	return p_value;
}

// One rounding family member over the accepted types, component by
// component on vectors.
struct ComponentOps {
	double (*on_double)(double);
	int64_t (*on_int)(int64_t);
	float (*on_float)(float);
	int32_t (*on_int32)(int32_t);
};

template <typename V, int N, typename C>
V map_components(V p_vector, C (*p_op)(C)) {
	for (int i = 0; i < N; i++) {
		p_vector[i] = p_op(p_vector[i]);
	}
	return p_vector;
}

Variant apply_components(Callable::CallError &r_error, const Variant &p_x, const ComponentOps &p_ops) {
	switch (p_x.get_type()) {
	case Variant::INT:
		return p_ops.on_int(VariantInternal::get<int64_t>(p_x));
	case Variant::FLOAT:
		return p_ops.on_double(VariantInternal::get<double>(p_x));
	case Variant::VECTOR2:
		return map_components<Vector2, 2>(VariantInternal::get<Vector2>(p_x), p_ops.on_float);
	case Variant::VECTOR3:
		return map_components<Vector3, 3>(VariantInternal::get<Vector3>(p_x), p_ops.on_float);
	case Variant::VECTOR4:
		return map_components<Vector4, 4>(VariantInternal::get<Vector4>(p_x), p_ops.on_float);
	case Variant::VECTOR2I:
		return map_components<Vector2i, 2>(VariantInternal::get<Vector2i>(p_x), p_ops.on_int32);
	case Variant::VECTOR3I:
		return map_components<Vector3i, 3>(VariantInternal::get<Vector3i>(p_x), p_ops.on_int32);
	case Variant::VECTOR4I:
		return map_components<Vector4i, 4>(VariantInternal::get<Vector4i>(p_x), p_ops.on_int32);
	default:
		return refuse_x(r_error);
	}
}

double floor_d(double x) {
	return std::floor(x);
}
float floor_s(float x) {
	return std::floor(x);
}
double ceil_d(double x) {
	return std::ceil(x);
}
float ceil_s(float x) {
	return std::ceil(x);
}
double round_d(double x) {
	return std::round(x);
}
float round_s(float x) {
	return std::round(x);
}
double abs_d(double x) {
	return std::fabs(x);
}
float abs_s(float x) {
	return std::fabs(x);
}
double sign_d(double x) {
	return Math::sign(x);
}
float sign_s(float x) {
	return Math::sign(x);
}

constexpr ComponentOps FLOOR_OPS = {floor_d, keep<int64_t>, floor_s, keep<int32_t>};
constexpr ComponentOps CEIL_OPS = {ceil_d, keep<int64_t>, ceil_s, keep<int32_t>};
constexpr ComponentOps ROUND_OPS = {round_d, keep<int64_t>, round_s, keep<int32_t>};
constexpr ComponentOps ABS_OPS = {abs_d, wrapping_abs<int64_t>, abs_s, wrapping_abs<int32_t>};
constexpr ComponentOps SIGN_OPS = {sign_d, int_sign<int64_t>, sign_s, int_sign<int32_t>};

Variant floor_v(Callable::CallError &r_error, const Variant &x) {
	return apply_components(r_error, x, FLOOR_OPS);
}
Variant ceil_v(Callable::CallError &r_error, const Variant &x) {
	return apply_components(r_error, x, CEIL_OPS);
}
Variant round_v(Callable::CallError &r_error, const Variant &x) {
	return apply_components(r_error, x, ROUND_OPS);
}
Variant abs_v(Callable::CallError &r_error, const Variant &x) {
	return apply_components(r_error, x, ABS_OPS);
}
Variant sign_v(Callable::CallError &r_error, const Variant &x) {
	return apply_components(r_error, x, SIGN_OPS);
}

double floorf_f(double x) {
	return std::floor(x);
}
int64_t floori_f(double x) {
	return Math::real_to_int64(std::floor(x));
}
double ceilf_f(double x) {
	return std::ceil(x);
}
int64_t ceili_f(double x) {
	return Math::real_to_int64(std::ceil(x));
}
double roundf_f(double x) {
	return std::round(x);
}
int64_t roundi_f(double x) {
	return Math::real_to_int64(std::round(x));
}
double absf_f(double x) {
	return std::fabs(x);
}
int64_t absi_f(int64_t x) {
	return wrapping_abs(x);
}
double signf_f(double x) {
	return Math::sign(x);
}
int64_t signi_f(int64_t x) {
	return int_sign(x);
}

// -- Snapping ------------------------------------------------------------------

double snap(double p_value, double p_step) {
	return Math::snapped(p_value, p_step);
}
double snappedf_f(double x, double step) {
	return snap(x, step);
}
int64_t snappedi_f(double x, int64_t step) {
	return Math::real_to_int64(snap(x, double(step)));
}

template <typename V, int N>
V snap_float_vector(V p_x, const V &p_step) {
	for (int i = 0; i < N; i++) {
		p_x[i] = float(snap(double(p_x[i]), double(p_step[i])));
	}
	return p_x;
}
template <typename V, int N>
V snap_int_vector(V p_x, const V &p_step) {
	for (int i = 0; i < N; i++) {
		p_x[i] = Math::real_to_int32(snap(double(p_x[i]), double(p_step[i])));
	}
	return p_x;
}

bool is_number(Variant::Type p_type) {
	return p_type == Variant::INT || p_type == Variant::FLOAT;
}

Variant snapped_v(Callable::CallError &r_error, const Variant &x, const Variant &step) {
	const Variant::Type type = x.get_type();
	switch (type) {
	case Variant::INT:
	case Variant::FLOAT:
	case Variant::VECTOR2:
	case Variant::VECTOR3:
	case Variant::VECTOR4:
	case Variant::VECTOR2I:
	case Variant::VECTOR3I:
	case Variant::VECTOR4I:
		break;
	default:
		return refuse_x(r_error);
	}
	if (step.get_type() != type && !(is_number(type) && is_number(step.get_type()))) {
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = 1;
		if (is_number(type)) {
			r_error.expected = Variant::NIL;
			return String("Argument \"step\" must be \"int\" or \"float\".");
		}
		r_error.expected = type;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	switch (step.get_type()) {
	case Variant::INT:
		return snappedi_f(double(x), VariantInternal::get<int64_t>(step));
	case Variant::FLOAT:
		return snap(double(x), VariantInternal::get<double>(step));
	case Variant::VECTOR2:
		return snap_float_vector<Vector2, 2>(x, step);
	case Variant::VECTOR3:
		return snap_float_vector<Vector3, 3>(x, step);
	case Variant::VECTOR4:
		return snap_float_vector<Vector4, 4>(x, step);
	case Variant::VECTOR2I:
		return snap_int_vector<Vector2i, 2>(x, step);
	case Variant::VECTOR3I:
		return snap_int_vector<Vector3i, 3>(x, step);
	default:
		return snap_int_vector<Vector4i, 4>(x, step);
	}
}

// -- Interpolation -------------------------------------------------------------

double lerp_d(double a, double b, double s) {
	return a + (b - a) * s;
}

template <typename V, int N>
V lerp_components(const V &p_from, const V &p_to, float p_weight) {
	V result;
	for (int i = 0; i < N; i++) {
		result[i] = p_from[i] + (p_to[i] - p_from[i]) * p_weight;
	}
	return result;
}

Quaternion slerp_quaternion(const Quaternion &p_from, const Quaternion &p_to, float p_weight) {
	float c = p_from.x * p_to.x + p_from.y * p_to.y + p_from.z * p_to.z + p_from.w * p_to.w;
	Quaternion q = p_to;
	if (c < 0.0f) {
		c = -c;
		q = Quaternion(-p_to.x, -p_to.y, -p_to.z, -p_to.w);
	}
	float k0;
	float k1;
	if (1.0f - c > 0.00001f) {
		const float omega = std::acos(c);
		const float s = std::sin(omega);
		k0 = float(std::sin(double(1.0f - p_weight) * double(omega)) / double(s));
		k1 = std::sin(omega * p_weight) / s;
	} else {
		k0 = 1.0f - p_weight;
		k1 = p_weight;
	}
	return Quaternion(p_from.x * k0 + q.x * k1, p_from.y * k0 + q.y * k1, p_from.z * k0 + q.z * k1, p_from.w * k0 + q.w * k1);
}

// weight is a Variant in every form (the pointer form passes Variants too).
Variant lerp_v(Callable::CallError &r_error, const Variant &from, const Variant &to, const Variant &p_weight) {
	const Variant::Type type = from.get_type();
	switch (type) {
	case Variant::INT:
	case Variant::FLOAT:
	case Variant::VECTOR2:
	case Variant::VECTOR3:
	case Variant::VECTOR4:
	case Variant::COLOR:
	case Variant::QUATERNION:
	case Variant::BASIS:
	case Variant::TRANSFORM2D:
	case Variant::TRANSFORM3D:
		break;
	default: {
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::NIL;
		static const char message[] = "Argument \"from\" must be \"int\", \"float\", \"Vector2\", \"Vector3\", \"Vector4\", \"Color\", \"Quaternion\", \"Basis\", \"Transform2D\", or \"Transform3D\".";
		String text;
		text.append_latin1(message, sizeof(message) - 1);
		return text;
	}
	}
	if (to.get_type() != type) {
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = 1;
		r_error.expected = type;
		return Variant();
	}
	r_error.error = Callable::CallError::CALL_OK;
	const double weight = double(p_weight);
	const float u = float(weight);
	switch (type) {
	case Variant::INT:
		return lerp_d(double(VariantInternal::get<int64_t>(from)), double(VariantInternal::get<int64_t>(to)), weight);
	case Variant::FLOAT:
		return lerp_d(VariantInternal::get<double>(from), VariantInternal::get<double>(to), weight);
	case Variant::VECTOR2:
		return lerp_components<Vector2, 2>(VariantInternal::get<Vector2>(from), VariantInternal::get<Vector2>(to), u);
	case Variant::VECTOR3:
		return lerp_components<Vector3, 3>(VariantInternal::get<Vector3>(from), VariantInternal::get<Vector3>(to), u);
	case Variant::VECTOR4:
		return lerp_components<Vector4, 4>(VariantInternal::get<Vector4>(from), VariantInternal::get<Vector4>(to), u);
	case Variant::COLOR:
		return lerp_components<Color, 4>(VariantInternal::get<Color>(from), VariantInternal::get<Color>(to), u);
	case Variant::QUATERNION:
		return slerp_quaternion(VariantInternal::get<Quaternion>(from), VariantInternal::get<Quaternion>(to), u);
	case Variant::BASIS:
		return VariantInternal::get<Basis>(from).slerp(VariantInternal::get<Basis>(to), u);
	case Variant::TRANSFORM2D:
		return VariantInternal::get<Transform2D>(from).interpolate_with(VariantInternal::get<Transform2D>(to), u);
	default:
		return VariantInternal::get<Transform3D>(from).interpolate_with(VariantInternal::get<Transform3D>(to), u);
	}
}

double lerpf_f(double from, double to, double weight) {
	return lerp_d(from, to, weight);
}

double cubic_interpolate_f(double from, double to, double pre, double post, double weight) {
	const double w2 = weight * weight;
	const double w3 = weight * w2;
	return 0.5 * ((post + ((3.0 * from - pre) - 3.0 * to)) * w3 + ((2.0 * from + (to - pre) * weight) + w2 * ((4.0 * to + (2.0 * pre - 5.0 * from)) - post)));
}

double cubic_interpolate_in_time_f(double from, double to, double pre, double post, double weight, double to_t, double pre_t, double post_t) {
	const double t = weight * to_t + 0.0;
	const double a1 = lerp_d(pre, from, pre_t == 0.0 ? 0.0 : (t - pre_t) / -pre_t);
	const double e = to_t == 0.0 ? 0.5 : t / to_t;
	const double a2 = lerp_d(from, to, e);
	const double a3 = lerp_d(to, post, post_t - to_t == 0.0 ? 1.0 : (t - to_t) / (post_t - to_t));
	const double b1 = lerp_d(a1, a2, to_t - pre_t == 0.0 ? 0.0 : (t - pre_t) / (to_t - pre_t));
	const double b2 = lerp_d(a2, a3, post_t == 0.0 ? 1.0 : t / post_t);
	return lerp_d(b1, b2, e);
}

// The angle b as seen from a, the shorter way round.
double unwrap_near(double p_a, double p_b) {
	const double d = std::fmod(p_b - p_a, TAU_D);
	return p_a + std::fmod(d + d, TAU_D) - d;
}

struct UnwrappedAngles {
	double from, to, pre, post;
};

UnwrappedAngles unwrap_angles(double p_from, double p_to, double p_pre, double p_post) {
	UnwrappedAngles a;
	a.from = std::fmod(p_from, TAU_D);
	a.pre = unwrap_near(a.from, p_pre);
	a.to = unwrap_near(a.from, p_to);
	a.post = unwrap_near(a.to, p_post);
	return a;
}

double cubic_interpolate_angle_f(double from, double to, double pre, double post, double weight) {
	const UnwrappedAngles a = unwrap_angles(from, to, pre, post);
	return cubic_interpolate_f(a.from, a.to, a.pre, a.post, weight);
}

double cubic_interpolate_angle_in_time_f(double from, double to, double pre, double post, double weight, double to_t, double pre_t, double post_t) {
	const UnwrappedAngles a = unwrap_angles(from, to, pre, post);
	return cubic_interpolate_in_time_f(a.from, a.to, a.pre, a.post, weight, to_t, pre_t, post_t);
}

double bezier_interpolate_f(double start, double control_1, double control_2, double end, double t) {
	const double m = 1.0 - t;
	return start * m * m * m + 3.0 * control_1 * m * m * t + 3.0 * control_2 * m * t * t + end * t * t * t;
}

double bezier_derivative_f(double start, double control_1, double control_2, double end, double t) {
	const double m = 1.0 - t;
	return 3.0 * (control_1 - start) * m * m + 6.0 * (control_2 - control_1) * m * t + 3.0 * (end - control_2) * t * t;
}

double angle_difference_f(double from, double to) {
	const double d = std::fmod(to - from, TAU_D);
	return std::fmod(d + d, TAU_D) - d;
}

double lerp_angle_f(double from, double to, double weight) {
	return from + weight * angle_difference_f(from, to);
}
double inverse_lerp_f(double from, double to, double weight) {
	return (weight - from) / (to - from);
}
double remap_f(double value, double istart, double istop, double ostart, double ostop) {
	return ostart + ((value - istart) / (istop - istart)) * (ostop - ostart);
}

double smoothstep_f(double from, double to, double x) {
	if (Math::is_equal_approx(from, to)) {
		if (from > to) {
			return x <= to ? 1.0 : 0.0;
		}
		return x <= from ? 0.0 : 1.0;
	}
	double s = (x - from) / (to - from);
	if (s > 1.0) {
		s = 1.0;
	}
	if (s < 0.0) {
		s = 0.0;
	}
	return s * s * (3.0 - 2.0 * s);
}

double move_toward_f(double from, double to, double delta) {
	const double d = to - from;
	if (std::fabs(d) <= delta) {
		return to;
	}
	return from + delta * (d > 0.0 ? 1.0 : (d < 0.0 ? -1.0 : 0.0));
}

double rotate_toward_f(double from, double to, double delta) {
	const double g = angle_difference_f(from, to);
	const double a = std::fabs(g);
	double v = delta;
	if (v > a) {
		v = a;
	}
	if (v < a - PI_VALUE) {
		v = a - PI_VALUE;
	}
	return g >= 0.0 ? from + v : from - v;
}

// -- Unit conversion, wrapping, extrema and clamping --------------------------

double deg_to_rad_f(double deg) {
	return deg * 0.017453292519943295;
}
double rad_to_deg_f(double rad) {
	return rad * 57.29577951308232;
}
double linear_to_db_f(double lin) {
	return std::log(lin) * 8.685889638065037;
}
double db_to_linear_f(double db) {
	return std::exp(db * 0.11512925464970228);
}

int64_t wrapi_f(int64_t value, int64_t min, int64_t max) {
	// Differences wrap in two's complement, as unsigned arithmetic does.
	const int64_t range = int64_t(uint64_t(max) - uint64_t(min));
	if (range == 0) {
		return min;
	}
	if (range == -1) {
		return min;
	}
	const int64_t offset = int64_t(uint64_t(value) - uint64_t(min)) % range;
	const int64_t wrapped = int64_t(uint64_t(offset) + uint64_t(range)) % range;
	return int64_t(uint64_t(min) + uint64_t(wrapped));
}

double wrapf_f(double value, double min, double max) {
	const double range = max - min;
	if (std::fabs(range) < APPROX_TOLERANCE) {
		return min;
	}
	const double r = value - range * std::floor((value - min) / range);
	if (r == max || Math::is_equal_approx(r, max)) {
		return min;
	}
	return r;
}

Variant wrap_v(Callable::CallError &r_error, const Variant &value, const Variant &min, const Variant &max) {
	const Variant *args[3] = {&value, &min, &max};
	for (int i = 0; i < 3; i++) {
		if (!is_number(args[i]->get_type())) {
			r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
			r_error.argument = i;
			r_error.expected = i == 0 ? Variant::FLOAT : value.get_type();
			return Variant();
		}
	}
	if (value.get_type() == Variant::INT && min.get_type() == Variant::INT && max.get_type() == Variant::INT) {
		// 32-bit operands; the 64-bit intermediates cannot overflow.
		const int64_t v = int32_t(VariantInternal::get<int64_t>(value));
		const int64_t lo = int32_t(VariantInternal::get<int64_t>(min));
		const int64_t hi = int32_t(VariantInternal::get<int64_t>(max));
		const int64_t range = hi - lo;
		if (range == 0) {
			return lo;
		}
		return lo + ((v - lo) % range + range) % range;
	}
	return wrapf_f(double(value), double(min), double(max));
}

int64_t maxi_f(int64_t a, int64_t b) {
	return a > b ? a : b;
}
double maxf_f(double a, double b) {
	return a > b ? a : b;
}
int64_t mini_f(int64_t a, int64_t b) {
	return a < b ? a : b;
}
double minf_f(double a, double b) {
	return a < b ? a : b;
}

// max and min: the earliest of the best values wins, in its own type.
Variant extremum(Variant::Operator p_replace_when, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (p_argcount < 2) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 2;
		return Variant();
	}
	Variant best;
	for (int i = 0; i < p_argcount; i++) {
		if (!is_number(p_args[i]->get_type())) {
			r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
			r_error.argument = i;
			r_error.expected = Variant::FLOAT;
			return Variant();
		}
		if (i == 0) {
			best.copy_from(*p_args[0]);
			continue;
		}
		bool valid = true;
		Variant replace;
		Variant::evaluate(p_replace_when, best, *p_args[i], replace, valid);
		if (!valid) {
			r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
			r_error.argument = i;
			r_error.expected = best.get_type();
			return Variant();
		}
		if (!replace.is_zero()) {
			best = *p_args[i];
		}
	}
	return best;
}

Variant max_v(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return extremum(Variant::OP_LESS, p_args, p_argcount, r_error);
}
Variant min_v(const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	return extremum(Variant::OP_GREATER, p_args, p_argcount, r_error);
}

Variant clamp_v(Callable::CallError &r_error, const Variant &value, const Variant &min, const Variant &max) {
	Variant v;
	v.copy_from(value);
	const Variant *bounds[2] = {&min, &max};
	const Variant::Operator ops[2] = {Variant::OP_LESS, Variant::OP_GREATER};
	for (int i = 0; i < 2; i++) {
		bool valid = true;
		Variant past;
		Variant::evaluate(ops[i], v, *bounds[i], past, valid);
		if (!valid) {
			r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
			r_error.argument = i + 1;
			r_error.expected = v.get_type();
			return Variant();
		}
		if (!past.is_zero()) {
			v = *bounds[i];
		}
	}
	return v;
}

int64_t clampi_f(int64_t value, int64_t min, int64_t max) {
	return value < min ? min : (value > max ? max : value);
}
double clampf_f(double value, double min, double max) {
	return value < min ? min : (value > max ? max : value);
}

int64_t nearest_po2_f(int64_t value) {
	uint64_t x = uint64_t(value) - 1;
	for (int shift = 1; shift <= 32; shift *= 2) {
		x |= x >> shift;
	}
	return int64_t(x + 1);
}

double pingpong_f(double value, double length) {
	if (length == 0.0) {
		return 0.0;
	}
	const double t = (value - length) / (length + length);
	const double f = t - std::floor(t);
	return std::fabs(length * f * 2.0 - length);
}

} // namespace

void register_utility_math_functions() {
	const UtilityFunctionCategory M = CATEGORY_MATH;
	const Vector<String> x = {"x"};
	const Vector<String> angle = {"angle_rad"};
	const Vector<String> x_y = {"x", "y"};
	const Vector<String> x_step = {"x", "step"};
	const Vector<String> from_to_weight = {"from", "to", "weight"};
	const Vector<String> cubic = {"from", "to", "pre", "post", "weight"};
	const Vector<String> cubic_in_time = {"from", "to", "pre", "post", "weight", "to_t", "pre_t", "post_t"};
	const Vector<String> bezier = {"start", "control_1", "control_2", "end", "t"};
	const Vector<String> from_to = {"from", "to"};
	const Vector<String> from_to_delta = {"from", "to", "delta"};
	const Vector<String> range = {"value", "min", "max"};
	const Vector<String> a_b = {"a", "b"};

	bind_utility<sin_f>("sin", angle, M);
	bind_utility<cos_f>("cos", angle, M);
	bind_utility<tan_f>("tan", angle, M);
	bind_utility<sinh_f>("sinh", x, M);
	bind_utility<cosh_f>("cosh", x, M);
	bind_utility<tanh_f>("tanh", x, M);
	bind_utility<asin_f>("asin", x, M);
	bind_utility<acos_f>("acos", x, M);
	bind_utility<atan_f>("atan", x, M);
	bind_utility<atan2_f>("atan2", {"y", "x"}, M);
	bind_utility<asinh_f>("asinh", x, M);
	bind_utility<acosh_f>("acosh", x, M);
	bind_utility<atanh_f>("atanh", x, M);
	bind_utility<sqrt_f>("sqrt", x, M);
	bind_utility<fmod_f>("fmod", x_y, M);
	bind_utility<fposmod_f>("fposmod", x_y, M);
	bind_utility<posmod>("posmod", x_y, M);

	bind_utility<floor_v>("floor", x, M);
	bind_utility<floorf_f>("floorf", x, M);
	bind_utility<floori_f>("floori", x, M);
	bind_utility<ceil_v>("ceil", x, M);
	bind_utility<ceilf_f>("ceilf", x, M);
	bind_utility<ceili_f>("ceili", x, M);
	bind_utility<round_v>("round", x, M);
	bind_utility<roundf_f>("roundf", x, M);
	bind_utility<roundi_f>("roundi", x, M);
	bind_utility<abs_v>("abs", x, M);
	bind_utility<absf_f>("absf", x, M);
	bind_utility<absi_f>("absi", x, M);
	bind_utility<sign_v>("sign", x, M);
	bind_utility<signf_f>("signf", x, M);
	bind_utility<signi_f>("signi", x, M);
	bind_utility<snapped_v>("snapped", x_step, M);
	bind_utility<snappedf_f>("snappedf", x_step, M);
	bind_utility<snappedi_f>("snappedi", x_step, M);

	bind_utility<pow_f>("pow", {"base", "exp"}, M);
	bind_utility<log_f>("log", x, M);
	bind_utility<exp_f>("exp", x, M);
	bind_utility<is_nan_f>("is_nan", x, M);
	bind_utility<is_inf_f>("is_inf", x, M);
	bind_utility<is_equal_approx_f>("is_equal_approx", a_b, M);
	bind_utility<is_zero_approx_f>("is_zero_approx", x, M);
	bind_utility<is_finite_f>("is_finite", x, M);
	bind_utility<ease_f>("ease", {"x", "curve"}, M);
	bind_utility<step_decimals_f>("step_decimals", x, M);

	bind_utility<lerp_v>("lerp", from_to_weight, M);
	bind_utility<lerpf_f>("lerpf", from_to_weight, M);
	bind_utility<cubic_interpolate_f>("cubic_interpolate", cubic, M);
	bind_utility<cubic_interpolate_angle_f>("cubic_interpolate_angle", cubic, M);
	bind_utility<cubic_interpolate_in_time_f>("cubic_interpolate_in_time", cubic_in_time, M);
	bind_utility<cubic_interpolate_angle_in_time_f>("cubic_interpolate_angle_in_time", cubic_in_time, M);
	bind_utility<bezier_interpolate_f>("bezier_interpolate", bezier, M);
	bind_utility<bezier_derivative_f>("bezier_derivative", bezier, M);
	bind_utility<angle_difference_f>("angle_difference", from_to, M);
	bind_utility<lerp_angle_f>("lerp_angle", from_to_weight, M);
	bind_utility<inverse_lerp_f>("inverse_lerp", from_to_weight, M);
	bind_utility<remap_f>("remap", {"value", "istart", "istop", "ostart", "ostop"}, M);
	bind_utility<smoothstep_f>("smoothstep", {"from", "to", "x"}, M);
	bind_utility<move_toward_f>("move_toward", from_to_delta, M);
	bind_utility<rotate_toward_f>("rotate_toward", from_to_delta, M);

	bind_utility<deg_to_rad_f>("deg_to_rad", {"deg"}, M);
	bind_utility<rad_to_deg_f>("rad_to_deg", {"rad"}, M);
	bind_utility<linear_to_db_f>("linear_to_db", {"lin"}, M);
	bind_utility<db_to_linear_f>("db_to_linear", {"db"}, M);
	bind_utility<wrap_v>("wrap", range, M);
	bind_utility<wrapi_f>("wrapi", range, M);
	bind_utility<wrapf_f>("wrapf", range, M);
	bind_utility_vararg<max_v>("max", 2, M);
	bind_utility<maxi_f>("maxi", a_b, M);
	bind_utility<maxf_f>("maxf", a_b, M);
	bind_utility_vararg<min_v>("min", 2, M);
	bind_utility<mini_f>("mini", a_b, M);
	bind_utility<minf_f>("minf", a_b, M);
	bind_utility<clamp_v>("clamp", range, M);
	bind_utility<clampi_f>("clampi", range, M);
	bind_utility<clampf_f>("clampf", range, M);
	bind_utility<nearest_po2_f>("nearest_po2", {"value"}, M);
	bind_utility<pingpong_f>("pingpong", {"value", "length"}, M);
}
