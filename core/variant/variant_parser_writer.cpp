#include "core/variant/variant_parser.h"

#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>

#include <mbedtls/base64.h>

namespace variant_writer {

typedef VariantWriter::StoreFunc StoreFunc;

String int_text(int64_t p_value) {
	return String::num_int64(p_value);
}

// Room for the text of one real, 16 characters at most ("-1.17549435e-38",
// "-123456789000000").
constexpr int REAL_CHARS = 24;

int copy_chars(const char *p_text, char *r_out) {
	const int length = int(strlen(p_text));
	memcpy(r_out, p_text, size_t(length));
	return length;
}

// Whether p_value times 10^p_scale may be a whole number, judged by the
// powers of two alone. Only then can the value lie halfway between two
// candidates of the shortest length, or its shortest digits on the midpoint
// to a neighbour: there String::num_scientific's digits may differ from
// std::to_chars' and are the ones taken.
bool may_be_tie(float p_value, int p_scale) {
	const uint32_t bits = std::bit_cast<uint32_t>(p_value) & 0x7FFFFFFFu;
	const uint32_t biased = bits >> 23;
	const uint32_t mantissa = biased == 0 ? bits : (bits & 0x7FFFFFu) | 0x800000u;
	const int exponent = biased == 0 ? -149 : int(biased) - 150;
	return exponent + std::countr_zero(mantissa) + p_scale >= 0;
}

// The text of VariantWriter::real_text into r_out (REAL_CHARS at least);
// returns its length. The digits are std::to_chars' shortest ones, laid out
// as String::num_scientific lays out its own: fixed up to 15 places before
// the point or 4 after it, else one digit, the rest and a two-digit or
// longer exponent.
int real_chars(float p_value, bool p_compat_forms, char *r_out) {
	if (p_value == 0.0f) {
		r_out[0] = '0';
		return 1;
	}
	if (std::isnan(p_value)) {
		return copy_chars("nan", r_out);
	}
	if (std::isinf(p_value)) {
		return copy_chars(p_value > 0.0f ? "inf" : (p_compat_forms ? "inf_neg" : "-inf"), r_out);
	}
	// Where to_chars' shortest text is fixed notation it is already the
	// layout below: floats with 16 or more places before the point, or 5 or
	// more zeros after it, are shorter in scientific notation, so fixed
	// notation only ever comes out for the exponents laid out as fixed.
	{
		const char *end = std::to_chars(r_out, r_out + REAL_CHARS, p_value).ptr;
		const int length = int(end - r_out);
		const char *point = static_cast<const char *>(memchr(r_out, '.', size_t(length)));
		if (memchr(r_out, 'e', size_t(length)) == nullptr) {
			// The scale that makes the shortest digits a whole number.
			int scale = 1;
			if (point != nullptr) {
				scale += int(end - point) - 1;
			} else {
				for (const char *c = end - 1; c > r_out && *c == '0'; c--) {
					scale--;
				}
			}
			if (!may_be_tie(p_value, scale)) {
				return length;
			}
		}
	}
	// "-d.ddde-XX" from to_chars, split into sign, digits and exponent.
	char scientific[REAL_CHARS];
	const char *end = std::to_chars(scientific, scientific + sizeof(scientific), p_value, std::chars_format::scientific).ptr;
	const char *c = scientific;
	char *out = r_out;
	if (*c == '-') {
		*out++ = '-';
		c++;
	}
	char digits[12];
	int k = 0;
	for (; *c != 'e'; c++) {
		digits[k] = *c;
		k += *c != '.';
	}
	const bool negative_exponent = c[1] == '-';
	int e = 0;
	for (c += 2; c < end; c++) {
		e = e * 10 + (*c - '0');
	}
	e = negative_exponent ? -e : e;
	if (may_be_tie(p_value, k - e)) {
		const String text = String::num_scientific(p_value);
		for (int i = 0; i < text.length(); i++) {
			r_out[i] = char(text[i]);
		}
		return int(text.length());
	}
	const int n = e + 1; // digits before the decimal point
	constexpr int MAX_FIXED = 15;
	if (n > 0 && n <= MAX_FIXED) {
		// 123000 or 12.5
		for (int i = 0; i < n; i++) {
			*out++ = i < k ? digits[i] : '0';
		}
		if (n < k) {
			*out++ = '.';
			for (int i = n; i < k; i++) {
				*out++ = digits[i];
			}
		}
		return int(out - r_out);
	}
	if (n > -4 && n <= 0) {
		// 0.001
		*out++ = '0';
		*out++ = '.';
		for (int i = n; i < 0; i++) {
			*out++ = '0';
		}
		for (int i = 0; i < k; i++) {
			*out++ = digits[i];
		}
		return int(out - r_out);
	}
	// 1.5e-07, 1e+100
	*out++ = digits[0];
	if (k > 1) {
		*out++ = '.';
		for (int i = 1; i < k; i++) {
			*out++ = digits[i];
		}
	}
	*out++ = 'e';
	*out++ = e < 0 ? '-' : '+';
	const int magnitude = e < 0 ? -e : e;
	if (magnitude < 10) {
		*out++ = '0';
	}
	return int(std::to_chars(out, r_out + REAL_CHARS, magnitude).ptr - r_out);
}

String ascii_string(const char *p_chars, int p_length) {
	String text;
	text.append_latin1(p_chars, p_length);
	return text;
}

// Components joined by ", " into r_out, which has room for p_count reals
// and their separators; returns the length.
int join_real_chars(const float *p_values, int p_count, bool p_compat_forms, char *r_out) {
	int length = 0;
	for (int i = 0; i < p_count; i++) {
		if (i > 0) {
			r_out[length++] = ',';
			r_out[length++] = ' ';
		}
		length += real_chars(p_values[i], p_compat_forms, r_out + length);
	}
	return length;
}

String join_reals(const float *p_values, int p_count, bool p_compat_forms) {
	char chars[16 * (REAL_CHARS + 2)];
	return ascii_string(chars, join_real_chars(p_values, p_count, p_compat_forms, chars));
}

String join_ints(const int32_t *p_values, int p_count) {
	String text;
	for (int i = 0; i < p_count; i++) {
		if (i > 0) {
			text += ", ";
		}
		text += int_text(p_values[i]);
	}
	return text;
}

String real_form(const char *p_prefix, std::initializer_list<float> p_values, bool p_compat_forms) {
	return String(p_prefix) + join_reals(p_values.begin(), int(p_values.size()), p_compat_forms) + ")";
}

String int_form(const char *p_prefix, std::initializer_list<int32_t> p_values) {
	return String(p_prefix) + join_ints(p_values.begin(), int(p_values.size())) + ")";
}

// The whole text of a value written as one piece.
String single_piece_text(const Variant &p_value, bool p_compat_forms) {
	switch (p_value.get_type()) {
	case Variant::NIL:
		return "null";
	case Variant::BOOL:
		return bool(p_value) ? "true" : "false";
	case Variant::INT:
		return int_text(int64_t(p_value));
	case Variant::FLOAT:
		return VariantWriter::float_text(double(p_value), p_compat_forms);
	case Variant::STRING:
		return VariantWriter::quoted_text(p_value, true);
	case Variant::VECTOR2: {
		const Vector2 v = p_value;
		return real_form("Vector2(", {v.x, v.y}, p_compat_forms);
	}
	case Variant::VECTOR2I: {
		const Vector2i v = p_value;
		return int_form("Vector2i(", {v.x, v.y});
	}
	case Variant::RECT2: {
		const Rect2 r = p_value;
		return real_form("Rect2(", {r.position.x, r.position.y, r.size.x, r.size.y}, p_compat_forms);
	}
	case Variant::RECT2I: {
		const Rect2i r = p_value;
		return int_form("Rect2i(", {r.position.x, r.position.y, r.size.x, r.size.y});
	}
	case Variant::VECTOR3: {
		const Vector3 v = p_value;
		return real_form("Vector3(", {v.x, v.y, v.z}, p_compat_forms);
	}
	case Variant::VECTOR3I: {
		const Vector3i v = p_value;
		return int_form("Vector3i(", {v.x, v.y, v.z});
	}
	case Variant::TRANSFORM2D: {
		const Transform2D t = p_value;
		return real_form("Transform2D(", {t.x.x, t.x.y, t.y.x, t.y.y, t.origin.x, t.origin.y}, p_compat_forms);
	}
	case Variant::VECTOR4: {
		const Vector4 v = p_value;
		return real_form("Vector4(", {v.x, v.y, v.z, v.w}, p_compat_forms);
	}
	case Variant::VECTOR4I: {
		const Vector4i v = p_value;
		return int_form("Vector4i(", {v.x, v.y, v.z, v.w});
	}
	case Variant::PLANE: {
		const Plane p = p_value;
		return real_form("Plane(", {p.normal.x, p.normal.y, p.normal.z, p.d}, p_compat_forms);
	}
	case Variant::QUATERNION: {
		const Quaternion q = p_value;
		return real_form("Quaternion(", {q.x, q.y, q.z, q.w}, p_compat_forms);
	}
	case Variant::AABB: {
		const AABB b = p_value;
		return real_form("AABB(", {b.position.x, b.position.y, b.position.z, b.size.x, b.size.y, b.size.z}, p_compat_forms);
	}
	case Variant::BASIS: {
		const Basis b = p_value;
		const Vector3 *r = b.rows;
		return real_form("Basis(", {r[0].x, r[0].y, r[0].z, r[1].x, r[1].y, r[1].z, r[2].x, r[2].y, r[2].z}, p_compat_forms);
	}
	case Variant::TRANSFORM3D: {
		const Transform3D t = p_value;
		const Vector3 *r = t.basis.rows;
		return real_form("Transform3D(", {r[0].x, r[0].y, r[0].z, r[1].x, r[1].y, r[1].z, r[2].x, r[2].y, r[2].z, t.origin.x, t.origin.y, t.origin.z}, p_compat_forms);
	}
	case Variant::PROJECTION: {
		const Projection p = p_value;
		const Vector4 *c = p.columns;
		return real_form("Projection(", {c[0].x, c[0].y, c[0].z, c[0].w, c[1].x, c[1].y, c[1].z, c[1].w, c[2].x, c[2].y, c[2].z, c[2].w, c[3].x, c[3].y, c[3].z, c[3].w}, p_compat_forms);
	}
	case Variant::COLOR: {
		const Color c = p_value;
		return real_form("Color(", {c.r, c.g, c.b, c.a}, p_compat_forms);
	}
	case Variant::STRING_NAME:
		return "&" + VariantWriter::quoted_text(StringName(p_value), false);
	case Variant::NODE_PATH:
		return "NodePath(" + VariantWriter::quoted_text(NodePath(p_value), false) + ")";
	case Variant::RID: {
		const RID rid = p_value;
		return rid.get_id() == 0 ? String("RID()") : "RID(" + int_text(int64_t(rid.get_id())) + ")";
	}
	case Variant::CALLABLE:
		return "Callable()";
	case Variant::SIGNAL:
		return "Signal()";
	default:
		return String();
	}
}

// Prefix, the elements separated by ", " (each a piece of its own), ")".
template <typename T, typename F>
void write_elements(const char *p_prefix, const Vector<T> &p_elements, F p_element_text, StoreFunc p_store, void *p_store_user) {
	p_store(p_store_user, p_prefix);
	const String separator = ", "; // built once, not per element
	const int64_t count = p_elements.size();
	const T *elements = p_elements.ptr();
	for (int64_t i = 0; i < count; i++) {
		if (i > 0) {
			p_store(p_store_user, separator);
		}
		p_store(p_store_user, p_element_text(elements[i]));
	}
	p_store(p_store_user, ")");
}

// Room for the characters of one number element: four reals and their
// separators at most.
constexpr int ELEMENT_CHARS = 4 * (REAL_CHARS + 2);

// As write_elements, for elements written as ASCII characters by
// p_element_chars(element, out) (at most ELEMENT_CHARS, returning the
// count). Into a String the characters go in chunks straight from the
// stack, with no String and no store call per element.
template <typename T, typename F>
void write_number_elements(const char *p_prefix, const Vector<T> &p_elements, F p_element_chars, StoreFunc p_store, void *p_store_user) {
	if (p_store != VariantWriter::append_to_string) {
		write_elements(
		    p_prefix, p_elements, [&p_element_chars](const T &p_element) {
			    char chars[ELEMENT_CHARS];
			    return ascii_string(chars, p_element_chars(p_element, chars));
		    },
		    p_store, p_store_user);
		return;
	}
	String &target = *static_cast<String *>(p_store_user);
	target += p_prefix;
	char chunk[4096];
	int length = 0;
	const int64_t count = p_elements.size();
	const T *elements = p_elements.ptr();
	for (int64_t i = 0; i < count; i++) {
		if (length > int(sizeof(chunk)) - ELEMENT_CHARS - 2) {
			target.append_latin1(chunk, length);
			length = 0;
		}
		if (i > 0) {
			chunk[length++] = ',';
			chunk[length++] = ' ';
		}
		length += p_element_chars(elements[i], chunk + length);
	}
	chunk[length++] = ')';
	target.append_latin1(chunk, length);
}

template <typename T>
int int_chars(T p_value, char *r_out) {
	return int(std::to_chars(r_out, r_out + ELEMENT_CHARS, p_value).ptr - r_out);
}

String base64_text(const PackedByteArray &p_bytes) {
	const size_t length = size_t(p_bytes.size());
	if (length == 0) {
		return String();
	}
	CharString encoded;
	encoded.resize(int64_t(length / 3 * 4 + 5));
	size_t written = 0;
	if (mbedtls_base64_encode(reinterpret_cast<unsigned char *>(encoded.ptrw()), size_t(encoded.size()), &written, p_bytes.ptr(), length) != 0) {
		return String();
	}
	String text;
	text.append_latin1(encoded.get_data(), int64_t(written));
	return text;
}

void write_packed(const Variant &p_value, StoreFunc p_store, void *p_store_user, bool p_compat_forms) {
	switch (p_value.get_type()) {
	case Variant::PACKED_BYTE_ARRAY: {
		const PackedByteArray bytes = p_value;
		if (p_compat_forms) {
			write_number_elements("PackedByteArray(", bytes, int_chars<uint8_t>, p_store, p_store_user);
			return;
		}
		p_store(p_store_user, "PackedByteArray(");
		if (!bytes.is_empty()) {
			p_store(p_store_user, "\"");
			p_store(p_store_user, base64_text(bytes));
			p_store(p_store_user, "\"");
		}
		p_store(p_store_user, ")");
	} break;
	case Variant::PACKED_INT32_ARRAY:
		write_number_elements("PackedInt32Array(", PackedInt32Array(p_value), int_chars<int32_t>, p_store, p_store_user);
		break;
	case Variant::PACKED_INT64_ARRAY:
		write_number_elements("PackedInt64Array(", PackedInt64Array(p_value), int_chars<int64_t>, p_store, p_store_user);
		break;
	case Variant::PACKED_FLOAT32_ARRAY:
		write_number_elements(
		    "PackedFloat32Array(", PackedFloat32Array(p_value), [p_compat_forms](float p_real, char *r_out) { return real_chars(p_real, p_compat_forms, r_out); }, p_store, p_store_user);
		break;
	case Variant::PACKED_FLOAT64_ARRAY:
		write_elements(
		    "PackedFloat64Array(", PackedFloat64Array(p_value), [p_compat_forms](double p_real) { return VariantWriter::double_text(p_real, p_compat_forms); }, p_store, p_store_user);
		break;
	case Variant::PACKED_STRING_ARRAY:
		write_elements(
		    "PackedStringArray(", PackedStringArray(p_value), [](const String &p_string) { return VariantWriter::quoted_text(p_string, false); }, p_store, p_store_user);
		break;
	case Variant::PACKED_VECTOR2_ARRAY:
		write_number_elements(
		    "PackedVector2Array(", PackedVector2Array(p_value), [p_compat_forms](const Vector2 &p_v, char *r_out) {
			    const float c[2] = { p_v.x, p_v.y };
			    return join_real_chars(c, 2, p_compat_forms, r_out); }, p_store, p_store_user);
		break;
	case Variant::PACKED_VECTOR3_ARRAY:
		write_number_elements(
		    "PackedVector3Array(", PackedVector3Array(p_value), [p_compat_forms](const Vector3 &p_v, char *r_out) {
			    const float c[3] = { p_v.x, p_v.y, p_v.z };
			    return join_real_chars(c, 3, p_compat_forms, r_out); }, p_store, p_store_user);
		break;
	case Variant::PACKED_COLOR_ARRAY:
		write_number_elements(
		    "PackedColorArray(", PackedColorArray(p_value), [p_compat_forms](const Color &p_c, char *r_out) {
			    const float c[4] = { p_c.r, p_c.g, p_c.b, p_c.a };
			    return join_real_chars(c, 4, p_compat_forms, r_out); }, p_store, p_store_user);
		break;
	case Variant::PACKED_VECTOR4_ARRAY:
		write_number_elements(
		    "PackedVector4Array(", PackedVector4Array(p_value), [p_compat_forms](const Vector4 &p_v, char *r_out) {
			    const float c[4] = { p_v.x, p_v.y, p_v.z, p_v.w };
			    return join_real_chars(c, 4, p_compat_forms, r_out); }, p_store, p_store_user);
		break;
	default:
		break;
	}
}

} // namespace variant_writer

String VariantWriter::quoted_text(const String &p_text, bool p_multiline) {
	const String escaped = p_multiline ? p_text.c_escape_multiline() : p_text.c_escape();
	const char32_t *chars = escaped.get_data();
	const int64_t length = escaped.length();
	int64_t nuls = 0;
	for (int64_t i = 0; i < length; i++) {
		nuls += chars[i] == 0;
	}
	String text;
	text.resize_unfilled(length + nuls + 3);
	char32_t *dst = text.ptrw();
	*dst++ = '"';
	for (int64_t i = 0; i < length; i++) {
		if (chars[i] == 0) {
			*dst++ = '\\';
			*dst++ = '0';
		} else {
			*dst++ = chars[i];
		}
	}
	*dst++ = '"';
	*dst = 0;
	return text;
}

String VariantWriter::real_text(float p_value, bool p_compat_forms) {
	char chars[variant_writer::REAL_CHARS];
	return variant_writer::ascii_string(chars, variant_writer::real_chars(p_value, p_compat_forms, chars));
}

String VariantWriter::double_text(double p_value, bool p_compat_forms) {
	if (p_value == 0.0) {
		return "0";
	}
	if (p_compat_forms && p_value == -std::numeric_limits<double>::infinity()) {
		return "inf_neg";
	}
	// Values a float holds exactly get the short single-precision digits.
	// The range test keeps the narrowing defined.
	if (std::isinf(p_value) || (std::fabs(p_value) <= double(FLT_MAX) && double(float(p_value)) == p_value)) {
		return String::num_scientific(float(p_value));
	}
	return String::num_scientific(p_value);
}

String VariantWriter::float_text(double p_value, bool p_compat_forms) {
	const String text = double_text(p_value, p_compat_forms);
	if (text == "inf" || text == "-inf" || text == "nan") {
		return text;
	}
	for (const char32_t *c = text.get_data(); *c; c++) {
		if (*c == '.' || *c == 'e' || *c == 'E') {
			return text;
		}
	}
	return text + ".0";
}

Error VariantWriter::append_to_string(void *p_store_user, const String &p_piece) {
	*static_cast<String *>(p_store_user) += p_piece;
	return OK;
}

Error VariantWriter::write_into_string(const Variant &p_value, String &r_target, ResourceRefFunc p_resource_ref, void *p_resource_ref_user, bool p_compat_forms) {
	r_target = String();
	return write(p_value, append_to_string, &r_target, p_resource_ref, p_resource_ref_user, 0, p_compat_forms);
}

Error VariantWriter::write(const Variant &p_value, StoreFunc p_store, void *p_store_user, ResourceRefFunc p_resource_ref, void *p_resource_ref_user, int p_depth, bool p_compat_forms) {
	return _write(p_value, p_store, p_store_user, p_resource_ref, p_resource_ref_user, p_depth, p_compat_forms, nullptr);
}

Error VariantWriter::_write(const Variant &p_value, StoreFunc p_store, void *p_store_user, ResourceRefFunc p_resource_ref, void *p_resource_ref_user, int p_depth, bool p_compat_forms, const WritePath *p_path) {
	ERR_FAIL_NULL_V(p_store, ERR_INVALID_PARAMETER);
	const Variant::Type type = p_value.get_type();
	switch (type) {
	case Variant::OBJECT:
		_write_object(p_value, p_store, p_store_user, p_resource_ref, p_resource_ref_user, p_depth, p_compat_forms, p_path);
		return OK;
	case Variant::DICTIONARY:
		_write_dictionary(p_value, p_store, p_store_user, p_resource_ref, p_resource_ref_user, p_depth, p_compat_forms, p_path);
		return OK;
	case Variant::ARRAY:
		_write_array(p_value, p_store, p_store_user, p_resource_ref, p_resource_ref_user, p_depth, p_compat_forms, p_path);
		return OK;
	default:
		break;
	}
	if (type >= Variant::PACKED_BYTE_ARRAY && type < Variant::VARIANT_MAX) {
		variant_writer::write_packed(p_value, p_store, p_store_user, p_compat_forms);
		return OK;
	}
	if (type < Variant::NIL || type >= Variant::VARIANT_MAX) {
		ERR_PRINT("Unknown variant type");
		return ERR_BUG;
	}
	p_store(p_store_user, variant_writer::single_piece_text(p_value, p_compat_forms));
	return OK;
}
