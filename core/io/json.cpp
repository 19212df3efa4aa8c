#include "core/io/json.h"

#include "core/error/error_macros.h"
#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"
#include "core/variant/array.h"
#include "core/variant/dictionary.h"

#include <atomic>
#include <cmath>

namespace {

// Keys sort by value: String and StringName by code points, other types by
// type code, same-typed values by their less-than operator.
struct JSONKeyLess {
	_FORCE_INLINE_ bool operator()(const Variant &p_a, const Variant &p_b) const { return Variant::string_like_less(p_a, p_b); }
};

// Set once the first NaN was replaced; the warning is not repeated.
std::atomic<bool> nan_warned{false};

} // namespace

void JSON::_append_indent(String &r_output, const String &p_indent, int p_times) {
	for (int i = 0; i < p_times; i++) {
		r_output += p_indent;
	}
}

void JSON::_append_quoted(String &r_output, const String &p_text) {
	r_output += '"';
	const char32_t *chars = p_text.get_data();
	const int64_t length = p_text.length();
	for (int64_t i = 0; i < length; i++) {
		const char32_t c = chars[i];
		switch (c) {
		case '\\':
			r_output += "\\\\";
			break;
		case '\b':
			r_output += "\\b";
			break;
		case '\f':
			r_output += "\\f";
			break;
		case '\n':
			r_output += "\\n";
			break;
		case '\r':
			r_output += "\\r";
			break;
		case '\t':
			r_output += "\\t";
			break;
		case '\v':
			// JSON has no "\v": readers would reject it.
			r_output += "\\u000b";
			break;
		case '"':
			r_output += "\\\"";
			break;
		default:
			r_output += c;
			break;
		}
	}
	r_output += '"';
}

void JSON::_append_number(String &r_output, double p_num, bool p_full_precision) {
	if (std::isnan(p_num)) {
		if (!nan_warned.exchange(true)) {
			WARN_PRINT("`NaN` (\"Not a Number\") found in argument passed to JSON.stringify(). `NaN` cannot be represented in JSON, so the value has been replaced with `null`. This warning will not be printed for any later NaN occurrences.");
		}
		r_output += "null";
		return;
	}
	if (std::isinf(p_num)) {
		// Out of double range, so readers turn it back into an infinity.
		r_output += p_num < 0 ? "-1e99999" : "1e99999";
		return;
	}
	if (p_num == 0) {
		r_output += "0.0";
		return;
	}
	if (p_full_precision) {
		const String text = String::num_scientific(p_num);
		r_output += text;
		if (text.find_char('.') < 0 && text.find_char('e') < 0) {
			r_output += ".0";
		}
		return;
	}
	const int decimals = MAX(1, 14 - int(std::floor(std::log10(std::fabs(p_num)))));
	r_output += String::num(p_num, decimals);
}

void JSON::_stringify(String &r_output, const Variant &p_var, const String &p_indent, int p_cur_indent, bool p_sort_keys, MarkerSet &p_markers, bool p_full_precision) {
	if (p_cur_indent > MAX_DEPTH) {
		r_output += "...";
		ERR_FAIL_MSG("JSON structure is too deep. Bailing.");
	}

	const char *line_break = p_indent.is_empty() ? "" : "\n";
	const char *key_separator = p_indent.is_empty() ? ":" : ": ";

	switch (p_var.get_type()) {
	case Variant::NIL:
		r_output += "null";
		return;
	case Variant::BOOL:
		r_output += bool(p_var) ? "true" : "false";
		return;
	case Variant::INT:
		r_output += String::num_int64(int64_t(p_var));
		return;
	case Variant::FLOAT:
		_append_number(r_output, double(p_var), p_full_precision);
		return;
	case Variant::PACKED_INT32_ARRAY:
	case Variant::PACKED_INT64_ARRAY:
	case Variant::PACKED_FLOAT32_ARRAY:
	case Variant::PACKED_FLOAT64_ARRAY:
	case Variant::PACKED_STRING_ARRAY:
	case Variant::ARRAY: {
		// Packed arrays convert to a new Array, which can never be on the path.
		const Array array = p_var;
		const void *id = array.shared_id();
		if (p_markers.has(id)) {
			r_output += "\"[...]\"";
			ERR_FAIL_MSG("Converting circular structure to JSON.");
		}
		if (array.is_empty()) {
			r_output += "[]";
			return;
		}
		r_output += '[';
		r_output += line_break;
		p_markers.insert(id, true);
		for (int64_t i = 0; i < array.size(); i++) {
			if (i > 0) {
				r_output += ',';
				r_output += line_break;
			}
			_append_indent(r_output, p_indent, p_cur_indent + 1);
			_stringify(r_output, array[i], p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
		}
		r_output += line_break;
		_append_indent(r_output, p_indent, p_cur_indent);
		r_output += ']';
		p_markers.erase(id);
		return;
	}
	case Variant::DICTIONARY: {
		const Dictionary dictionary = p_var;
		const void *id = dictionary.id();
		if (p_markers.has(id)) {
			r_output += "\"{...}\"";
			ERR_FAIL_MSG("Converting circular structure to JSON.");
		}
		r_output += '{';
		r_output += line_break;
		p_markers.insert(id, true);
		LocalVector<Variant> keys = dictionary.get_key_list();
		if (p_sort_keys && keys.size() > 1) {
			SortArray<Variant, JSONKeyLess>().sort(keys.ptr(), keys.size());
		}
		for (uint32_t i = 0; i < keys.size(); i++) {
			if (i > 0) {
				r_output += ',';
				r_output += line_break;
			}
			_append_indent(r_output, p_indent, p_cur_indent + 1);
			_append_quoted(r_output, keys[i].operator String());
			r_output += key_separator;
			_stringify(r_output, dictionary[keys[i]], p_indent, p_cur_indent + 1, p_sort_keys, p_markers, p_full_precision);
		}
		r_output += line_break;
		_append_indent(r_output, p_indent, p_cur_indent);
		r_output += '}';
		p_markers.erase(id);
		return;
	}
	default:
		_append_quoted(r_output, p_var.operator String());
		return;
	}
}

String JSON::stringify(const Variant &p_var, const String &p_indent, bool p_sort_keys, bool p_full_precision) {
	String output;
	MarkerSet markers;
	_stringify(output, p_var, p_indent, 0, p_sort_keys, markers, p_full_precision);
	return output;
}
