#include "core/variant/variant_parser.h"

#include <cmath>
#include <limits>

#include <mbedtls/base64.h>

namespace variant_values {

typedef VariantParser::Token Token;

Error fail(String &r_err_str, const char *p_message) {
	r_err_str = p_message;
	return ERR_PARSE_ERROR;
}

// The words that stand for the non-finite floats.
bool non_finite_word(const String &p_word, double &r_value) {
	if (p_word == "inf") {
		r_value = std::numeric_limits<double>::infinity();
	} else if (p_word == "-inf" || p_word == "inf_neg") {
		r_value = -std::numeric_limits<double>::infinity();
	} else if (p_word == "nan") {
		r_value = std::numeric_limits<double>::quiet_NaN();
	} else {
		return false;
	}
	return true;
}

// A list element: a number token, or a non-finite word as a float.
bool element_value(const Token &p_token, Variant &r_value) {
	if (p_token.kind == VariantParser::TOKEN_NUMBER) {
		r_value = p_token.value;
		return true;
	}
	double value = 0.0;
	if (p_token.kind == VariantParser::TOKEN_IDENTIFIER && non_finite_word(p_token.value, value)) {
		r_value = value;
		return true;
	}
	return false;
}

template <typename T>
T number_to(const Variant &p_number);

template <>
float number_to<float>(const Variant &p_number) {
	return p_number.get_type() == Variant::INT ? float(int64_t(p_number)) : float(double(p_number));
}

template <>
double number_to<double>(const Variant &p_number) {
	return p_number.get_type() == Variant::INT ? double(int64_t(p_number)) : double(p_number);
}

template <>
int32_t number_to<int32_t>(const Variant &p_number) {
	// An int keeps its low 32 bits (two's complement wrap).
	return p_number.get_type() == Variant::INT ? int32_t(uint32_t(uint64_t(int64_t(p_number)))) : Math::real_to_int32(double(p_number));
}

template <>
int64_t number_to<int64_t>(const Variant &p_number) {
	return p_number.get_type() == Variant::INT ? int64_t(p_number) : Math::real_to_int64(double(p_number));
}

template <>
uint8_t number_to<uint8_t>(const Variant &p_number) {
	return p_number.get_type() == Variant::INT ? uint8_t(uint64_t(int64_t(p_number))) : uint8_t(uint32_t(Math::real_to_int32(double(p_number))));
}

// Numbers separated by ',' up to ')', the first in p_token; each is
// converted to T. p_not_a_number fails an element that is no number.
template <typename T>
Error read_elements(Token &p_token, Vector<T> &r_numbers, VariantParser::Stream *p_stream, int &r_line, String &r_err_str, const char *p_not_a_number) {
	Variant number;
	while (true) {
		if (!element_value(p_token, number)) {
			return fail(r_err_str, p_not_a_number);
		}
		r_numbers.push_back(number_to<T>(number));
		VariantParser::get_token(p_stream, p_token, r_line, r_err_str);
		if (p_token.kind == VariantParser::TOKEN_PAREN_CLOSE) {
			return OK;
		}
		if (p_token.kind != VariantParser::TOKEN_COMMA) {
			return fail(r_err_str, "Expected ',' or ')' in constructor");
		}
		VariantParser::get_token(p_stream, p_token, r_line, r_err_str);
	}
}

// The constructors of the math types and their older names.
struct MathForm {
	const char *name;
	Variant::Type type;
	int count;
};

const MathForm math_forms[] = {
    {"Vector2", Variant::VECTOR2, 2},
    {"Vector2i", Variant::VECTOR2I, 2},
    {"Rect2", Variant::RECT2, 4},
    {"Rect2i", Variant::RECT2I, 4},
    {"Vector3", Variant::VECTOR3, 3},
    {"Vector3i", Variant::VECTOR3I, 3},
    {"Vector4", Variant::VECTOR4, 4},
    {"Vector4i", Variant::VECTOR4I, 4},
    {"Transform2D", Variant::TRANSFORM2D, 6},
    {"Matrix32", Variant::TRANSFORM2D, 6},
    {"Plane", Variant::PLANE, 4},
    {"Quaternion", Variant::QUATERNION, 4},
    {"Quat", Variant::QUATERNION, 4},
    {"AABB", Variant::AABB, 6},
    {"Rect3", Variant::AABB, 6},
    {"Basis", Variant::BASIS, 9},
    {"Matrix3", Variant::BASIS, 9},
    {"Transform3D", Variant::TRANSFORM3D, 12},
    {"Transform", Variant::TRANSFORM3D, 12},
    {"Projection", Variant::PROJECTION, 16},
    {"Color", Variant::COLOR, 4},
};

Variant make_integer_math(Variant::Type p_type, const int32_t *n) {
	switch (p_type) {
	case Variant::VECTOR2I:
		return Vector2i(n[0], n[1]);
	case Variant::RECT2I:
		return Rect2i(Point2i(n[0], n[1]), Size2i(n[2], n[3]));
	case Variant::VECTOR3I:
		return Vector3i(n[0], n[1], n[2]);
	default:
		return Vector4i(n[0], n[1], n[2], n[3]);
	}
}

Variant make_real_math(Variant::Type p_type, const float *n) {
	switch (p_type) {
	case Variant::VECTOR2:
		return Vector2(n[0], n[1]);
	case Variant::RECT2:
		return Rect2(Point2(n[0], n[1]), Size2(n[2], n[3]));
	case Variant::VECTOR3:
		return Vector3(n[0], n[1], n[2]);
	case Variant::VECTOR4:
		return Vector4(n[0], n[1], n[2], n[3]);
	case Variant::TRANSFORM2D:
		return Transform2D(Vector2(n[0], n[1]), Vector2(n[2], n[3]), Vector2(n[4], n[5]));
	case Variant::PLANE:
		return Plane(Vector3(n[0], n[1], n[2]), n[3]);
	case Variant::QUATERNION:
		return Quaternion(n[0], n[1], n[2], n[3]);
	case Variant::AABB:
		return AABB(Vector3(n[0], n[1], n[2]), Vector3(n[3], n[4], n[5]));
	case Variant::BASIS:
		return Basis(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]);
	case Variant::TRANSFORM3D:
		return Transform3D(Basis(n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], n[8]), Vector3(n[9], n[10], n[11]));
	case Variant::PROJECTION:
		return Projection(Vector4(n[0], n[1], n[2], n[3]), Vector4(n[4], n[5], n[6], n[7]), Vector4(n[8], n[9], n[10], n[11]), Vector4(n[12], n[13], n[14], n[15]));
	default:
		return Color(n[0], n[1], n[2], n[3]);
	}
}

bool is_integer_math(Variant::Type p_type) {
	return p_type == Variant::VECTOR2I || p_type == Variant::RECT2I || p_type == Variant::VECTOR3I || p_type == Variant::VECTOR4I;
}

Error wrong_count(String &r_err_str, int p_count) {
	r_err_str = "Expected " + String::num_int64(p_count) + " arguments for constructor";
	return ERR_PARSE_ERROR;
}

template <typename T>
Error read_math(const MathForm &p_form, Variant &r_value, VariantParser::Stream *p_stream, int &r_line, String &r_err_str) {
	Vector<T> numbers;
	const Error err = VariantParser::read_number_list(numbers, p_stream, r_line, r_err_str);
	if (err != OK) {
		return err;
	}
	if (numbers.size() != p_form.count) {
		return wrong_count(r_err_str, p_form.count);
	}
	if constexpr (std::is_same_v<T, float>) {
		r_value = make_real_math(p_form.type, numbers.ptr());
	} else {
		r_value = make_integer_math(p_form.type, numbers.ptr());
	}
	return OK;
}

// The packed array names, current and older.
struct PackedForm {
	const char *name;
	Variant::Type type;
};

const PackedForm packed_forms[] = {
    {"PackedByteArray", Variant::PACKED_BYTE_ARRAY},
    {"PoolByteArray", Variant::PACKED_BYTE_ARRAY},
    {"ByteArray", Variant::PACKED_BYTE_ARRAY},
    {"PackedInt32Array", Variant::PACKED_INT32_ARRAY},
    {"PackedIntArray", Variant::PACKED_INT32_ARRAY},
    {"PoolIntArray", Variant::PACKED_INT32_ARRAY},
    {"IntArray", Variant::PACKED_INT32_ARRAY},
    {"PackedInt64Array", Variant::PACKED_INT64_ARRAY},
    {"PackedFloat32Array", Variant::PACKED_FLOAT32_ARRAY},
    {"PackedRealArray", Variant::PACKED_FLOAT32_ARRAY},
    {"PoolRealArray", Variant::PACKED_FLOAT32_ARRAY},
    {"FloatArray", Variant::PACKED_FLOAT32_ARRAY},
    {"PackedFloat64Array", Variant::PACKED_FLOAT64_ARRAY},
    {"PackedStringArray", Variant::PACKED_STRING_ARRAY},
    {"PoolStringArray", Variant::PACKED_STRING_ARRAY},
    {"StringArray", Variant::PACKED_STRING_ARRAY},
    {"PackedVector2Array", Variant::PACKED_VECTOR2_ARRAY},
    {"PoolVector2Array", Variant::PACKED_VECTOR2_ARRAY},
    {"Vector2Array", Variant::PACKED_VECTOR2_ARRAY},
    {"PackedVector3Array", Variant::PACKED_VECTOR3_ARRAY},
    {"PoolVector3Array", Variant::PACKED_VECTOR3_ARRAY},
    {"Vector3Array", Variant::PACKED_VECTOR3_ARRAY},
    {"PackedVector4Array", Variant::PACKED_VECTOR4_ARRAY},
    {"PoolVector4Array", Variant::PACKED_VECTOR4_ARRAY},
    {"Vector4Array", Variant::PACKED_VECTOR4_ARRAY},
    {"PackedColorArray", Variant::PACKED_COLOR_ARRAY},
    {"PoolColorArray", Variant::PACKED_COLOR_ARRAY},
    {"ColorArray", Variant::PACKED_COLOR_ARRAY},
};

template <typename T>
Error read_numbers_into(Variant &r_value, VariantParser::Stream *p_stream, int &r_line, String &r_err_str) {
	Vector<T> numbers;
	const Error err = VariantParser::read_number_list(numbers, p_stream, r_line, r_err_str);
	if (err == OK) {
		r_value = numbers;
	}
	return err;
}

// Vector and colour arrays: the numbers grouped by the element's component
// count; an incomplete group at the end is dropped.
template <typename E, int COMPONENTS>
Error read_grouped_into(Variant &r_value, VariantParser::Stream *p_stream, int &r_line, String &r_err_str) {
	Vector<float> numbers;
	const Error err = VariantParser::read_number_list(numbers, p_stream, r_line, r_err_str);
	if (err != OK) {
		return err;
	}
	Vector<E> elements;
	const int64_t count = numbers.size() / COMPONENTS;
	elements.resize(count);
	E *w = elements.ptrw();
	const float *n = numbers.ptr();
	for (int64_t i = 0; i < count; i++) {
		for (int c = 0; c < COMPONENTS; c++) {
			w[i][c] = n[i * COMPONENTS + c];
		}
	}
	r_value = elements;
	return OK;
}

Error read_string_list(Variant &r_value, VariantParser::Stream *p_stream, int &r_line, String &r_err_str) {
	Token token;
	if (VariantParser::_expect(p_stream, token, r_line, r_err_str, VariantParser::TOKEN_PAREN_OPEN, "Expected '('") != OK) {
		return ERR_PARSE_ERROR;
	}
	PackedStringArray strings;
	while (true) {
		VariantParser::get_token(p_stream, token, r_line, r_err_str);
		if (token.kind == VariantParser::TOKEN_PAREN_CLOSE) {
			break;
		}
		if (token.kind != VariantParser::TOKEN_STRING) {
			return fail(r_err_str, "Expected string");
		}
		strings.push_back(token.value);
		VariantParser::get_token(p_stream, token, r_line, r_err_str);
		if (token.kind == VariantParser::TOKEN_PAREN_CLOSE) {
			break;
		}
		if (token.kind != VariantParser::TOKEN_COMMA) {
			return fail(r_err_str, "Expected ',' or ')'");
		}
	}
	r_value = strings;
	return OK;
}

Error read_packed(Variant::Type p_type, Variant &r_value, VariantParser::Stream *p_stream, int &r_line, String &r_err_str) {
	switch (p_type) {
	case Variant::PACKED_BYTE_ARRAY: {
		PackedByteArray bytes;
		const Error err = VariantParser::read_byte_list(bytes, p_stream, r_line, r_err_str);
		if (err == OK) {
			r_value = bytes;
		}
		return err;
	}
	case Variant::PACKED_INT32_ARRAY:
		return read_numbers_into<int32_t>(r_value, p_stream, r_line, r_err_str);
	case Variant::PACKED_INT64_ARRAY:
		return read_numbers_into<int64_t>(r_value, p_stream, r_line, r_err_str);
	case Variant::PACKED_FLOAT32_ARRAY:
		return read_numbers_into<float>(r_value, p_stream, r_line, r_err_str);
	case Variant::PACKED_FLOAT64_ARRAY:
		return read_numbers_into<double>(r_value, p_stream, r_line, r_err_str);
	case Variant::PACKED_STRING_ARRAY:
		return read_string_list(r_value, p_stream, r_line, r_err_str);
	case Variant::PACKED_VECTOR2_ARRAY:
		return read_grouped_into<Vector2, 2>(r_value, p_stream, r_line, r_err_str);
	case Variant::PACKED_VECTOR3_ARRAY:
		return read_grouped_into<Vector3, 3>(r_value, p_stream, r_line, r_err_str);
	case Variant::PACKED_VECTOR4_ARRAY:
		return read_grouped_into<Vector4, 4>(r_value, p_stream, r_line, r_err_str);
	default:
		return read_grouped_into<Color, 4>(r_value, p_stream, r_line, r_err_str);
	}
}

} // namespace variant_values

template <typename T>
Error VariantParser::read_number_list(Vector<T> &r_numbers, Stream *p_stream, int &r_line, String &r_err_str) {
	Token token;
	if (_expect(p_stream, token, r_line, r_err_str, TOKEN_PAREN_OPEN, "Expected '(' in constructor") != OK) {
		return ERR_PARSE_ERROR;
	}
	get_token(p_stream, token, r_line, r_err_str);
	if (token.kind == TOKEN_PAREN_CLOSE) {
		return OK;
	}
	return variant_values::read_elements(token, r_numbers, p_stream, r_line, r_err_str, "Expected float in constructor");
}

template Error VariantParser::read_number_list<float>(Vector<float> &, Stream *, int &, String &);
template Error VariantParser::read_number_list<double>(Vector<double> &, Stream *, int &, String &);
template Error VariantParser::read_number_list<int32_t>(Vector<int32_t> &, Stream *, int &, String &);
template Error VariantParser::read_number_list<int64_t>(Vector<int64_t> &, Stream *, int &, String &);

Error VariantParser::read_byte_list(Vector<uint8_t> &r_bytes, Stream *p_stream, int &r_line, String &r_err_str) {
	Token token;
	if (_expect(p_stream, token, r_line, r_err_str, TOKEN_PAREN_OPEN, "Expected '(' in constructor") != OK) {
		return ERR_PARSE_ERROR;
	}
	get_token(p_stream, token, r_line, r_err_str);
	if (token.kind == TOKEN_PAREN_CLOSE) {
		return OK;
	}

	if (token.kind == TOKEN_STRING) {
		const CharString text = String(token.value).ascii();
		const size_t text_len = size_t(text.length());
		r_bytes.resize(int64_t(text_len / 4 * 3 + 1));
		size_t decoded = 0;
		const int ret = mbedtls_base64_decode(r_bytes.ptrw(), size_t(r_bytes.size()), &decoded, reinterpret_cast<const unsigned char *>(text.get_data()), text_len);
		if (ret != 0) {
			r_bytes.clear();
			return variant_values::fail(r_err_str, "Invalid base64-encoded string");
		}
		r_bytes.resize(int64_t(decoded));
		if (_expect(p_stream, token, r_line, r_err_str, TOKEN_PAREN_CLOSE, "Expected ')' in constructor") != OK) {
			return ERR_PARSE_ERROR;
		}
		return OK;
	}

	if (token.kind != TOKEN_NUMBER && token.kind != TOKEN_IDENTIFIER) {
		return variant_values::fail(r_err_str, "Expected base64 string, or list of numbers in constructor");
	}
	return variant_values::read_elements(token, r_bytes, p_stream, r_line, r_err_str, "Expected number in constructor");
}

Error VariantParser::read_value(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, const ResourceResolver *p_resolver, int p_depth) {
	switch (p_token.kind) {
	case TOKEN_BRACE_OPEN:
	case TOKEN_BRACKET_OPEN: {
		if (p_depth >= MAX_NESTING_DEPTH) {
			return variant_values::fail(r_err_str, "Maximum nesting depth exceeded");
		}
		if (p_token.kind == TOKEN_BRACE_OPEN) {
			Dictionary dictionary;
			const Error err = read_dictionary_body(dictionary, p_stream, r_line, r_err_str, p_resolver, p_depth + 1);
			if (err == OK) {
				r_value = dictionary;
			}
			return err;
		}
		Array array;
		const Error err = read_array_body(array, p_stream, r_line, r_err_str, p_resolver, p_depth + 1);
		if (err == OK) {
			r_value = array;
		}
		return err;
	}
	case TOKEN_IDENTIFIER:
		return _read_identifier_value(p_token, r_value, p_stream, r_line, r_err_str, p_resolver, p_depth);
	case TOKEN_STRING:
	case TOKEN_STRING_NAME:
	case TOKEN_NUMBER:
	case TOKEN_COLOR:
		// The token is spent: its value moves, no share is counted.
		r_value = std::move(p_token.value);
		return OK;
	default:
		break;
	}
	const int kind = int(p_token.kind);
	r_err_str = "Expected value, got '" + String(kind >= 0 && kind < TOKEN_MAX ? token_kind_names[kind] : "") + "'";
	return ERR_PARSE_ERROR;
}

Error VariantParser::_read_identifier_value(Token &p_token, Variant &r_value, Stream *p_stream, int &r_line, String &r_err_str, const ResourceResolver *p_resolver, int p_depth) {
	const String id = p_token.value;

	if (id == "true") {
		r_value = true;
		return OK;
	}
	if (id == "false") {
		r_value = false;
		return OK;
	}
	if (id == "null" || id == "nil") {
		r_value = Variant();
		return OK;
	}
	double non_finite = 0.0;
	if (variant_values::non_finite_word(id, non_finite)) {
		r_value = non_finite;
		return OK;
	}

	for (const variant_values::MathForm &form : variant_values::math_forms) {
		if (id == form.name) {
			if (variant_values::is_integer_math(form.type)) {
				return variant_values::read_math<int32_t>(form, r_value, p_stream, r_line, r_err_str);
			}
			return variant_values::read_math<float>(form, r_value, p_stream, r_line, r_err_str);
		}
	}

	if (id == "NodePath") {
		if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_OPEN, "Expected '('") != OK) {
			return ERR_PARSE_ERROR;
		}
		if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_STRING, "Expected string as argument for NodePath()") != OK) {
			return ERR_PARSE_ERROR;
		}
		r_value = NodePath(String(p_token.value));
		if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_CLOSE, "Expected ')'") != OK) {
			return ERR_PARSE_ERROR;
		}
		return OK;
	}
	if (id == "RID") {
		if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_OPEN, "Expected '('") != OK) {
			return ERR_PARSE_ERROR;
		}
		get_token(p_stream, p_token, r_line, r_err_str);
		if (p_token.kind == TOKEN_PAREN_CLOSE) {
			r_value = RID();
			return OK;
		}
		if (p_token.kind != TOKEN_NUMBER) {
			return variant_values::fail(r_err_str, "Expected number as argument or ')'");
		}
		r_value = RID::from_uint64(uint64_t(p_token.value));
		if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_CLOSE, "Expected ')'") != OK) {
			return ERR_PARSE_ERROR;
		}
		return OK;
	}
	if (id == "Signal" || id == "Callable") {
		if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_OPEN, "Expected '('") != OK) {
			return ERR_PARSE_ERROR;
		}
		if (id == "Signal") {
			r_value = Signal();
		} else {
			r_value = Callable();
		}
		if (_expect(p_stream, p_token, r_line, r_err_str, TOKEN_PAREN_CLOSE, "Expected ')'") != OK) {
			return ERR_PARSE_ERROR;
		}
		return OK;
	}

	if (id == "Object") {
		return _read_object(p_token, r_value, p_stream, r_line, r_err_str, p_resolver, p_depth);
	}
	if (id == "Resource" || id == "SubResource" || id == "ExtResource") {
		return _read_resource_reference(id, p_token, r_value, p_stream, r_line, r_err_str, p_resolver);
	}
	if (id == "Dictionary") {
		return _read_typed_dictionary(p_token, r_value, p_stream, r_line, r_err_str, p_resolver, p_depth);
	}
	if (id == "Array") {
		return _read_typed_array(p_token, r_value, p_stream, r_line, r_err_str, p_resolver, p_depth);
	}

	for (const variant_values::PackedForm &form : variant_values::packed_forms) {
		if (id == form.name) {
			return variant_values::read_packed(form.type, r_value, p_stream, r_line, r_err_str);
		}
	}

	r_err_str = "Unexpected identifier '" + id + "'";
	return ERR_PARSE_ERROR;
}
