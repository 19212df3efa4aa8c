#include "core/string/ustring.h"

// String's formatting over Variants: the printf-like formatter and
// placeholder substitution from an Array, a Dictionary or an Object. They
// live with the Variant layer so String's own units need none of it.

#include "core/error/error_macros.h"
#include "core/object/object.h"
#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/string/vformat.h"
#include "core/variant/variant.h"

#include <cmath>

namespace string_format {

// Shared by every call; built once, on first use.
struct FormatConstants {
	const String zero = "0";
	const String space = " ";
	const String minus = "-";
	const String plus = "+";
};

static const FormatConstants &format_constants() {
	static const FormatConstants constants;
	return constants;
}

// Reset at every '%' that opens a directive.
struct Directive {
	int32_t width = 0;
	int32_t precision = 6;
	bool in_precision = false;
	bool zero_fill = false;
	bool left_justify = false;
	bool plus_sign = false;
	bool as_unsigned = false;
};

// Widths and precisions past this many characters are refused: one from a
// script could otherwise ask for gigabytes of padding.
constexpr int32_t MAX_FIELD_SIZE = 4096;

// Why the directive's width, or its precision where the conversion uses one,
// cannot be met; null when they can.
static const char *field_error(const Directive &p_dir, bool p_uses_precision) {
	if (p_dir.width > MAX_FIELD_SIZE) {
		return "width too large in format";
	}
	if (p_uses_precision && p_dir.precision > MAX_FIELD_SIZE) {
		return "precision too large in format";
	}
	return nullptr;
}

// Width and precision saturate instead of overflowing on long digit runs,
// also after a negative size taken from a '*' argument.
static int32_t append_digit(int32_t p_value, int p_digit) {
	const int64_t value = int64_t(p_value) * 10 + p_digit;
	return int32_t(CLAMP(value, int64_t(INT32_MIN), int64_t(INT32_MAX)));
}

static bool is_vector(Variant::Type p_type) {
	switch (p_type) {
	case Variant::VECTOR2:
	case Variant::VECTOR2I:
	case Variant::VECTOR3:
	case Variant::VECTOR3I:
	case Variant::VECTOR4:
	case Variant::VECTOR4I:
		return true;
	default:
		return false;
	}
}

static bool is_number(Variant::Type p_type) {
	return p_type == Variant::INT || p_type == Variant::FLOAT;
}

// Fills p_text to the width, leaving room for the sign, and puts the sign
// in: first when left-justified or zero-filled, else just before the text
// (a space-filled "-inf" keeps its sign next to it).
static String justify(const String &p_text, const String *p_sign, const Directive &p_dir, bool p_zero_fill) {
	const FormatConstants &k = format_constants();
	const int fill_count = p_sign ? int(int64_t(p_dir.width) - 1) : int(p_dir.width);
	const String &fill = p_zero_fill ? k.zero : k.space;
	if (p_dir.left_justify) {
		const String filled = p_text.rpad(fill_count, fill);
		return p_sign ? *p_sign + filled : filled;
	}
	const String filled = p_text.lpad(fill_count, fill);
	if (!p_sign) {
		return filled;
	}
	return filled.insert(p_zero_fill ? 0 : filled.length() - p_text.length(), *p_sign);
}

// The magnitude with p_precision decimals; non-finite values keep the text
// of String::num.
static String real_digits(double p_value, int32_t p_precision) {
	String text = String::num(std::fabs(p_value), p_precision);
	if (std::isfinite(p_value)) {
		text = text.pad_decimals(p_precision);
	}
	return text;
}

static String format_real(double p_value, bool p_negative, const Directive &p_dir, bool p_allow_plus) {
	const FormatConstants &k = format_constants();
	const String *sign = p_negative ? &k.minus : ((p_allow_plus && p_dir.plus_sign) ? &k.plus : nullptr);
	// Zeros in front of "inf" or "nan" would not read as a number.
	const bool zero_fill = p_dir.zero_fill && std::isfinite(p_value);
	return justify(real_digits(p_value, p_dir.precision), sign, p_dir, zero_fill);
}

static String format_integer(int64_t p_value, char32_t p_conversion, const Directive &p_dir) {
	const FormatConstants &k = format_constants();
	const int base = p_conversion == 'd' ? 10 : (p_conversion == 'o' ? 8 : 16);
	const bool capitalize = p_conversion == 'X';
	String digits;
	bool negative = false;
	if (p_dir.as_unsigned) {
		uint64_t bits = uint64_t(p_value);
		if (base == 16 && p_value < 0 && p_value >= INT32_MIN) {
			bits &= 0xFFFFFFFFu; // a negative 32-bit value reads as its own pattern
		}
		digits = String::num_uint64(bits, base, capitalize);
	} else {
		negative = p_value < 0;
		// Unsigned negation also covers the most negative value.
		const uint64_t magnitude = negative ? 0 - uint64_t(p_value) : uint64_t(p_value);
		digits = String::num_uint64(magnitude, base, capitalize);
	}
	const String *sign = negative ? &k.minus : (p_dir.plus_sign ? &k.plus : nullptr);
	return justify(digits, sign, p_dir, p_dir.zero_fill);
}

// Components as 32-bit floats (integer components converted); the count.
template <typename V>
static int vector_components(const Variant &p_value, int p_count, float *r_components) {
	const V v = p_value;
	for (int i = 0; i < p_count; i++) {
		r_components[i] = float(v[i]);
	}
	return p_count;
}

static String format_vector(const Variant &p_value, const Directive &p_dir) {
	float components[4] = {};
	int count = 0;
	switch (p_value.get_type()) {
	case Variant::VECTOR2:
		count = vector_components<Vector2>(p_value, 2, components);
		break;
	case Variant::VECTOR2I:
		count = vector_components<Vector2i>(p_value, 2, components);
		break;
	case Variant::VECTOR3:
		count = vector_components<Vector3>(p_value, 3, components);
		break;
	case Variant::VECTOR3I:
		count = vector_components<Vector3i>(p_value, 3, components);
		break;
	case Variant::VECTOR4:
		count = vector_components<Vector4>(p_value, 4, components);
		break;
	case Variant::VECTOR4I:
		count = vector_components<Vector4i>(p_value, 4, components);
		break;
	default:
		break;
	}
	String text = "(";
	for (int i = 0; i < count; i++) {
		const double c = components[i];
		if (i > 0) {
			text += ", ";
		}
		// Only a value below zero is signed: not -0.0, not NaN.
		text += format_real(c, c < 0, p_dir, false);
	}
	return text + ")";
}

// Why a code cannot be the character of a 'c' directive; null when it can.
static const char *character_error(int32_t p_code) {
	if (p_code < 0) {
		return "unsigned integer is lower than minimum";
	}
	if (p_code >= 0xD800 && p_code <= 0xDFFF) {
		return "unsigned integer is invalid Unicode character";
	}
	if (p_code > 0x10FFFF) {
		return "unsigned integer is greater than maximum";
	}
	return nullptr;
}

} // namespace string_format

String String::sprintf(const Variant *p_values, int64_t p_count, bool *r_error) const {
	using namespace string_format;

	if (r_error) {
		*r_error = true;
	}
	const FormatConstants &k = format_constants();
	String formatted;
	const char32_t *self = get_data();
	const Size len = length();
	int64_t value_index = 0;
	bool in_format = false;
	Directive dir;

	for (Size i = 0; i < len; i++) {
		const char32_t c = self[i];
		if (!in_format) {
			if (c == '%') {
				in_format = true;
				dir = Directive();
			} else {
				formatted += c;
			}
			continue;
		}

		const bool needs_value = c == 'd' || c == 'o' || c == 'x' || c == 'X' || c == 'f' || c == 'v' || c == 's' || c == 'c' || c == '*';
		if (needs_value && value_index >= p_count) {
			return "not enough arguments for format string";
		}
		if (needs_value && c != '*') {
			const char *error = field_error(dir, c == 'f' || c == 'v');
			if (error) {
				return error;
			}
		}

		switch (c) {
		case '%': {
			formatted += c;
			in_format = false;
		} break;
		case 'd':
		case 'o':
		case 'x':
		case 'X': {
			const Variant &value = p_values[value_index];
			if (!is_number(value.get_type())) {
				return "a number is required";
			}
			// A float is truncated toward zero.
			formatted += format_integer(int64_t(value), c, dir);
			value_index++;
			in_format = false;
		} break;
		case 'f': {
			const Variant &value = p_values[value_index];
			if (!is_number(value.get_type())) {
				return "a number is required";
			}
			const double number = value;
			formatted += format_real(number, std::signbit(number), dir, true);
			value_index++;
			in_format = false;
		} break;
		case 'v': {
			const Variant &value = p_values[value_index];
			if (!is_vector(value.get_type())) {
				return "%v requires a vector type (Vector2/3/4/2i/3i/4i)";
			}
			formatted += format_vector(value, dir);
			value_index++;
			in_format = false;
		} break;
		case 's':
		case 'c': {
			const Variant &value = p_values[value_index];
			String text;
			if (c == 's') {
				text = value;
			} else if (is_number(value.get_type())) {
				// Low 32 bits of an int; a float truncated and clamped.
				const int32_t code = int32_t(value);
				const char *error = character_error(code);
				if (error) {
					return error;
				}
				text = String(char32_t(code));
			} else if (value.get_type() == Variant::STRING && value.operator String().length() == 1) {
				text = value;
			} else {
				return "%c requires number or single-character string";
			}
			formatted += dir.left_justify ? text.rpad(dir.width, k.space) : text.lpad(dir.width, k.space);
			value_index++;
			in_format = false;
		} break;
		case '-': {
			dir.left_justify = true;
			dir.zero_fill = false;
		} break;
		case '+': {
			dir.plus_sign = true;
		} break;
		case 'u': {
			dir.as_unsigned = true;
		} break;
		case '0':
		case '1':
		case '2':
		case '3':
		case '4':
		case '5':
		case '6':
		case '7':
		case '8':
		case '9': {
			const int digit = int(c - '0');
			if (c == '0' && dir.width == 0 && !dir.in_precision) {
				if (dir.left_justify) {
					WARN_PRINT("'0' flag ignored with '-' flag in string format");
				} else {
					dir.zero_fill = true;
				}
			} else if (dir.in_precision) {
				dir.precision = append_digit(dir.precision, digit);
			} else {
				dir.width = append_digit(dir.width, digit);
			}
		} break;
		case '.': {
			if (dir.in_precision) {
				return "too many decimal points in format";
			}
			dir.in_precision = true;
			dir.precision = 0;
		} break;
		case '*': {
			const Variant &value = p_values[value_index];
			int32_t size = 0;
			if (is_number(value.get_type())) {
				size = int32_t(value);
			} else if (!is_vector(value.get_type())) {
				return "* wants number or vector";
			}
			if (dir.in_precision) {
				dir.precision = size;
			} else {
				dir.width = size;
			}
			value_index++;
		} break;
		default:
			return "unsupported format character";
		}
	}

	if (in_format) {
		return "incomplete format";
	}
	if (value_index != p_count) {
		return "not all arguments converted during string formatting";
	}
	if (r_error) {
		*r_error = false;
	}
	return formatted;
}

String String::format(const Variant &p_values, const String &p_placeholder) const {
	String new_string = *this;
	const bool keyed = p_placeholder.find_char('_') >= 0;

	switch (p_values.get_type()) {
	case Variant::ARRAY: {
		const Array values = p_values;
		for (int i = 0; i < values.size(); i++) {
			const Variant &value = values[i];
			if (value.get_type() == Variant::ARRAY) {
				const Array pair = value;
				if (pair.size() != 2) {
					ERR_PRINT(vformat("Invalid format: the inner Array at index %d needs to contain only 2 elements, as a key-value pair.", i));
					continue;
				}
				const String key = pair[0];
				const String with = pair[1];
				new_string = new_string.replace(p_placeholder.replace("_", key), with);
			} else if (keyed) {
				const String with = value;
				new_string = new_string.replace(p_placeholder.replace("_", itos(i)), with);
			} else {
				// Successive elements fill successive placeholders.
				const String with = value;
				new_string = new_string.replace_first(p_placeholder, with);
			}
		}
	} break;
	case Variant::DICTIONARY: {
		const Dictionary values = p_values;
		for (const KeyValue<Variant, Variant> &kv : values) {
			const String key = kv.key;
			const String with = kv.value;
			new_string = new_string.replace(p_placeholder.replace("_", key), with);
		}
	} break;
	case Variant::OBJECT: {
		const Object *obj = p_values.get_validated_object();
		ERR_FAIL_NULL_V(obj, *this);
		List<PropertyInfo> properties;
		obj->get_property_list(&properties);
		for (const PropertyInfo &property : properties) {
			const String with = obj->get(property.name);
			new_string = new_string.replace(p_placeholder.replace("_", property.name), with);
		}
	} break;
	default: {
		ERR_PRINT("Invalid type: use Array, Dictionary or Object.");
	} break;
	}
	return new_string;
}
