// String formatting with "%": a String or StringName on the left is the
// format, the right operand supplies the values: an Array its elements, any
// other type one value. The result is always a String. Each form signals a
// formatting error its own way: the general form clears the flag and leaves
// the error text; the validated and raw forms, which have no flag, keep the
// format and report, so the error text is never taken for a result.

#include "core/variant/variant_op.h"

#include "core/object/object.h"
#include "core/string/vformat.h"

#include <utility>

// The values handed to sprintf, read in place during the call.
class FormatValues {
	Variant single;
	// Keeps an Array operand's data alive while it is read.
	Array array;
	// Formatting an object runs its own code, which may change the array
	// being read; such arrays are read from a copy of their elements.
	Vector<Variant> elements;

public:
	const Variant *ptr = nullptr;
	int64_t count = 0;

	void set_single(Variant &&p_value) {
		single = std::move(p_value);
		ptr = &single;
		count = 1;
	}

	void set_array(const Array &p_array) {
		array = p_array;
		ptr = array.ptr();
		count = array.size();
		for (int64_t i = 0; i < count; i++) {
			const Variant::Type type = ptr[i].get_type();
			if (type == Variant::OBJECT || type == Variant::ARRAY || type == Variant::DICTIONARY) {
				elements.resize(count);
				Variant *copy = elements.ptrw();
				for (int64_t j = 0; j < count; j++) {
					copy[j] = ptr[j];
				}
				ptr = elements.ptr();
				break;
			}
		}
	}

	FormatValues() {}
	FormatValues(const FormatValues &) = delete;
	FormatValues &operator=(const FormatValues &) = delete;
};

// L is String or StringName, R the right operand's payload type. An Object
// on the right is the live object its id finds (a freed one gives the null
// Object); the raw form wraps the pointer it is given.
template <typename L, typename R>
struct FormatEvaluator {
	static constexpr Variant::Type return_type = Variant::STRING;

	static void _values(FormatValues &r_values, const Variant &p_right) {
		if constexpr (std::is_same_v<R, Array>) {
			r_values.set_array(VariantInternal::get<Array>(p_right));
		} else if constexpr (std::is_same_v<R, ObjectOperand>) {
			r_values.set_single(Variant(p_right.get_validated_object()));
		} else {
			r_values.set_single(Variant(p_right));
		}
	}

	static void _ptr_values(FormatValues &r_values, const void *p_right) {
		if constexpr (std::is_same_v<R, Array>) {
			r_values.set_array(op_ptr_arg<Array>(p_right));
		} else if constexpr (std::is_same_v<R, ObjectOperand>) {
			r_values.set_single(Variant(op_ptr_object(p_right)));
		} else {
			r_values.set_single(op_variant_from_ptr<R>(p_right));
		}
	}

	// The format is the evaluation's own reference (a name's text is shared,
	// not copied), so the result may be either operand.
	static String _format(const Variant &p_left, const Variant &p_right, bool *r_error) {
		const String format = op_as_text(VariantInternal::get<L>(p_left));
		FormatValues values;
		_values(values, p_right);
		return format.sprintf(values.ptr, values.count, r_error);
	}

	static void evaluate(const Variant &p_left, const Variant &p_right, Variant &r_ret, bool &r_valid) {
		bool error = true;
		String text = _format(p_left, p_right, &error);
		r_valid = !error;
		r_ret = Variant(std::move(text));
	}

	static void validated_evaluate(const Variant *p_left, const Variant *p_right, Variant *r_ret) {
		bool error = true;
		const String text = _format(*p_left, *p_right, &error);
		if (likely(!error)) {
			VariantInternal::get<String>(*r_ret) = text;
			return;
		}
		VariantInternal::get<String>(*r_ret) = op_as_text(VariantInternal::get<L>(*p_left));
		ERR_FAIL_MSG(vformat("String formatting error: %s.", text));
	}

	static void ptr_evaluate(const void *p_left, const void *p_right, void *r_ret) {
		const String format = op_as_text(op_ptr_arg<L>(p_left));
		bool error = true;
		String text;
		{
			FormatValues values;
			_ptr_values(values, p_right);
			text = format.sprintf(values.ptr, values.count, &error);
		}
		if (likely(!error)) {
			*static_cast<String *>(r_ret) = text;
			return;
		}
		*static_cast<String *>(r_ret) = format;
		ERR_FAIL_MSG(vformat("String formatting error: %s.", text));
	}
};

// Every one of the 39 types may supply the values.
template <typename L, typename... R>
static void _register_format(OperandTypes<R...>) {
	(register_op<FormatEvaluator<L, R>>(Variant::OP_MODULE, VariantTypeCode<L>::TYPE, VariantTypeCode<R>::TYPE), ...);
}

void register_variant_op_format() {
	_register_format<String>(AnyOperandType());
	_register_format<StringName>(AnyOperandType());
}
