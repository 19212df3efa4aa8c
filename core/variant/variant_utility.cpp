#include "core/variant/variant_utility.h"

#include "core/error/error_macros.h"
#include "core/string/vformat.h"
#include "core/templates/hash_map.h"

#include <cmath>

namespace {

struct UtilityFunctionEntry : UtilityFunctionBinding {
	Vector<String> argnames;
};

// Filled at start-up, only read afterwards: no lock.
HashMap<StringName, UtilityFunctionEntry> utility_function_table;

// -- Bodies ------------------------------------------------------------------

// The two's-complement negation: the most negative value stays itself.
template <typename T>
T wrapping_abs(T p_value) {
	typedef std::make_unsigned_t<T> U;
	return p_value < 0 ? T(U(0) - U(p_value)) : p_value;
}

template <typename V, int N>
V abs_float_vector(V p_vector) {
	for (int i = 0; i < N; i++) {
		p_vector[i] = std::fabs(p_vector[i]);
	}
	return p_vector;
}

template <typename V, int N>
V abs_int_vector(V p_vector) {
	for (int i = 0; i < N; i++) {
		p_vector[i] = wrapping_abs<int32_t>(p_vector[i]);
	}
	return p_vector;
}

void abs_body(const Variant &p_x, Variant &r_ret, Callable::CallError &r_error) {
	switch (p_x.get_type()) {
	case Variant::INT:
		r_ret = wrapping_abs<int64_t>(int64_t(p_x));
		return;
	case Variant::FLOAT:
		r_ret = std::fabs(double(p_x));
		return;
	case Variant::VECTOR2:
		r_ret = abs_float_vector<Vector2, 2>(p_x);
		return;
	case Variant::VECTOR3:
		r_ret = abs_float_vector<Vector3, 3>(p_x);
		return;
	case Variant::VECTOR4:
		r_ret = abs_float_vector<Vector4, 4>(p_x);
		return;
	case Variant::VECTOR2I:
		r_ret = abs_int_vector<Vector2i, 2>(p_x);
		return;
	case Variant::VECTOR3I:
		r_ret = abs_int_vector<Vector3i, 3>(p_x);
		return;
	case Variant::VECTOR4I:
		r_ret = abs_int_vector<Vector4i, 4>(p_x);
		return;
	default:
		r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
		r_error.argument = 0;
		r_error.expected = Variant::NIL;
		r_ret = String("Argument \"x\" must be \"int\", \"float\", \"Vector2\", \"Vector2i\", \"Vector3\", \"Vector3i\", \"Vector4\", or \"Vector4i\".");
		return;
	}
}

// max and min: the first of the best values wins; ints and floats keep
// their own type.
void extremum_body(Variant::Operator p_replace_when, const Variant **p_args, int p_argcount, Variant &r_ret, Callable::CallError &r_error) {
	if (p_argcount < 2) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 2;
		r_ret = Variant();
		return;
	}
	Variant best;
	for (int i = 0; i < p_argcount; i++) {
		const Variant::Type type = p_args[i]->get_type();
		if (type != Variant::INT && type != Variant::FLOAT) {
			r_error.error = Callable::CallError::CALL_ERROR_CANNOT_CONVERT_ARGUMENT;
			r_error.argument = i;
			r_error.expected = Variant::FLOAT;
			r_ret = Variant();
			return;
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
			r_ret = Variant();
			return;
		}
		if (!replace.is_zero()) {
			best = *p_args[i];
		}
	}
	r_ret = best;
}

// -- Binding forms ---------------------------------------------------------------

template <double (*F)(double)>
void call_float_1(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	*r_ret = F(double(*p_args[0]));
}

template <double (*F)(double, double)>
void call_float_2(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	*r_ret = F(double(*p_args[0]), double(*p_args[1]));
}

double lib_sin(double p_x) {
	return std::sin(p_x);
}
double lib_cos(double p_x) {
	return std::cos(p_x);
}
double lib_tan(double p_x) {
	return std::tan(p_x);
}
double lib_sqrt(double p_x) {
	return std::sqrt(p_x);
}
double lib_pow(double p_base, double p_exp) {
	return std::pow(p_base, p_exp);
}

void call_abs(Variant *r_ret, const Variant **p_args, int, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	Variant result;
	abs_body(*p_args[0], result, r_error);
	*r_ret = std::move(result);
}

void call_max(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	extremum_body(Variant::OP_LESS, p_args, p_argcount, *r_ret, r_error);
}

void call_min(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	extremum_body(Variant::OP_GREATER, p_args, p_argcount, *r_ret, r_error);
}

void call_str(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	r_error.error = Callable::CallError::CALL_OK;
	if (p_argcount < 1) {
		r_error.error = Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS;
		r_error.expected = 1;
		*r_ret = String();
		return;
	}
	String text;
	for (int i = 0; i < p_argcount; i++) {
		text += p_args[i]->stringify();
	}
	*r_ret = text;
}

UtilityFunctionBinding binding(UtilityFunctionCall p_call, int p_argcount, Variant::Type p_return_type, UtilityFunctionCategory p_category, bool p_vararg = false) {
	UtilityFunctionBinding b;
	b.call = p_call;
	b.argcount = p_argcount;
	b.return_type = p_return_type;
	b.returns_value = true;
	b.category = p_category;
	b.is_vararg = p_vararg;
	return b;
}

} // namespace

void register_utility_function(const char *p_name, const Vector<String> &p_argnames, const UtilityFunctionBinding &p_binding) {
	String name = p_name;
	if (name.begins_with("_")) {
		name = name.substr(1);
	}
	const StringName sname = name;
	ERR_FAIL_COND(utility_function_table.has(sname));

	UtilityFunctionEntry bfi;
	static_cast<UtilityFunctionBinding &>(bfi) = p_binding;
	bfi.argnames = p_argnames;
	if (!bfi.is_vararg) {
		const Vector<String> &argnames = bfi.argnames;
		ERR_FAIL_COND_MSG(argnames.size() != bfi.argcount, vformat("Wrong number of arguments binding utility function: '%s'.", name));
	}
	utility_function_table.insert(sname, bfi);
}

void Variant::register_utility_functions() {
	const Vector<String> no_names;
	const Vector<String> angle = {"angle_rad"};
	register_utility_function("sin", angle, binding(call_float_1<lib_sin>, 1, FLOAT, CATEGORY_MATH));
	register_utility_function("cos", angle, binding(call_float_1<lib_cos>, 1, FLOAT, CATEGORY_MATH));
	register_utility_function("tan", angle, binding(call_float_1<lib_tan>, 1, FLOAT, CATEGORY_MATH));
	register_utility_function("sqrt", {"x"}, binding(call_float_1<lib_sqrt>, 1, FLOAT, CATEGORY_MATH));
	register_utility_function("abs", {"x"}, binding(call_abs, 1, NIL, CATEGORY_MATH));
	register_utility_function("pow", {"base", "exp"}, binding(call_float_2<lib_pow>, 2, FLOAT, CATEGORY_MATH));
	register_utility_function("max", no_names, binding(call_max, 2, NIL, CATEGORY_MATH, true));
	register_utility_function("min", no_names, binding(call_min, 2, NIL, CATEGORY_MATH, true));
	register_utility_function("str", no_names, binding(call_str, 1, STRING, CATEGORY_GENERAL, true));
}

void Variant::unregister_utility_functions() {
	utility_function_table.clear();
}

void Variant::call_utility_function(const StringName &p_name, Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	if (!bfi) {
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		r_error.argument = 0;
		r_error.expected = 0;
		return;
	}
	if (!bfi->is_vararg && p_argcount != bfi->argcount) {
		r_error.error = p_argcount < bfi->argcount ? Callable::CallError::CALL_ERROR_TOO_FEW_ARGUMENTS : Callable::CallError::CALL_ERROR_TOO_MANY_ARGUMENTS;
		r_error.expected = bfi->argcount;
		return;
	}
	bfi->call(r_ret, p_args, p_argcount, r_error);
}

bool Variant::has_utility_function(const StringName &p_name) {
	return utility_function_table.has(p_name);
}

bool Variant::is_utility_function_vararg(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	return bfi && bfi->is_vararg;
}

int Variant::get_utility_function_argument_count(const StringName &p_name) {
	const UtilityFunctionEntry *bfi = utility_function_table.getptr(p_name);
	return bfi ? bfi->argcount : 0;
}
