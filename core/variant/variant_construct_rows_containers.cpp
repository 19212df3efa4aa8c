// Constructor rows of Dictionary, Array and the ten packed arrays.

#include "core/variant/packed_array_convert.h"
#include "core/variant/variant_construct.h"

namespace {

// The low 32 bits of an element type code; codes that name no Variant type
// are refused, since typed containers index their checks by them.
bool element_type_code(int64_t p_code, uint32_t &r_type) {
	r_type = uint32_t(uint64_t(p_code));
	return r_type < uint32_t(Variant::VARIANT_MAX);
}

Array typed_array(const Array &p_base, int64_t p_type, const StringName &p_class_name, const Variant &p_script) {
	uint32_t type;
	if (!element_type_code(p_type, type)) {
		ERR_PRINT(vformat("Invalid element type %d for a typed Array; the Array is left untyped.", p_type));
		Array untyped;
		untyped.assign(p_base);
		return untyped;
	}
	return Array(p_base, type, p_class_name, p_script);
}

Dictionary typed_dictionary(const Dictionary &p_base, int64_t p_key_type, const StringName &p_key_class_name, const Variant &p_key_script, int64_t p_value_type, const StringName &p_value_class_name, const Variant &p_value_script) {
	uint32_t key_type, value_type;
	if (!element_type_code(p_key_type, key_type) || !element_type_code(p_value_type, value_type)) {
		ERR_PRINT(vformat("Invalid key or value type %d, %d for a typed Dictionary; the Dictionary is left untyped.", p_key_type, p_value_type));
		Dictionary untyped;
		untyped.assign(p_base);
		return untyped;
	}
	return Dictionary(p_base, key_type, p_key_class_name, p_key_script, value_type, p_value_class_name, p_value_script);
}

// General-form checks of the typed rows, in argument order: the first
// mismatch is the call error and the result is left alone.
struct ArgCheck {
	int argument;
	Variant::Type expected;
	Variant::Type also = Variant::VARIANT_MAX;
	bool type_code = false;
};

template <size_t N>
bool check_arguments(const Variant **p_args, const ArgCheck (&p_checks)[N], Callable::CallError &r_error) {
	for (const ArgCheck &check : p_checks) {
		const Variant &arg = *p_args[check.argument];
		uint32_t code;
		const bool type_ok = arg.get_type() == check.expected || arg.get_type() == check.also;
		if (!type_ok || (check.type_code && !element_type_code(VariantInternal::get<int64_t>(arg), code))) {
			variant_invalid_argument(r_error, check.argument, check.expected);
			return false;
		}
	}
	return true;
}

struct TypedArrayRow : VariantConstructor<&typed_array> {
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		static const ArgCheck checks[] = {{0, Variant::ARRAY}, {1, Variant::INT, Variant::VARIANT_MAX, true}, {2, Variant::STRING_NAME, Variant::STRING}};
		if (!check_arguments(p_args, checks, r_error)) {
			return;
		}
		const Array value = typed_array(VariantInternal::get<Array>(*p_args[0]), VariantInternal::get<int64_t>(*p_args[1]), p_args[2]->operator StringName(), *p_args[3]);
		VariantArg<Array>::store(&r_ret, value);
	}
};

struct TypedDictionaryRow : VariantConstructor<&typed_dictionary> {
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		static const ArgCheck checks[] = {{0, Variant::DICTIONARY}, {1, Variant::INT, Variant::VARIANT_MAX, true}, {2, Variant::STRING_NAME}, {4, Variant::INT, Variant::VARIANT_MAX, true}, {5, Variant::STRING_NAME}};
		if (!check_arguments(p_args, checks, r_error)) {
			return;
		}
		const Dictionary value = typed_dictionary(VariantInternal::get<Dictionary>(*p_args[0]), VariantInternal::get<int64_t>(*p_args[1]), VariantInternal::get<StringName>(*p_args[2]), *p_args[3], VariantInternal::get<int64_t>(*p_args[4]), VariantInternal::get<StringName>(*p_args[5]), *p_args[6]);
		VariantArg<Dictionary>::store(&r_ret, value);
	}
};

// Array <-> packed array, element by element. The general forms take exactly
// the declared container and leave the call error alone on success; every
// form builds the new container before writing the result.
template <typename To, typename From>
To convert_container(const From &p_from) {
	return convert_array_from_variant<To>(Variant(p_from));
}

template <typename To, typename From>
struct ContainerConversion : VariantConstructor<&convert_container<To, From>> {
	static void construct(Variant &r_ret, const Variant **p_args, Callable::CallError &r_error) {
		if (p_args[0]->get_type() != VariantTypeCode<From>::TYPE) {
			variant_invalid_argument(r_error, 0, VariantTypeCode<From>::TYPE);
			return;
		}
		const To value = convert_array_from_variant<To>(*p_args[0]);
		VariantArg<To>::store(&r_ret, value);
	}
	static void validated_construct(Variant *r_ret, const Variant **p_args) {
		const To value = convert_array_from_variant<To>(*p_args[0]);
		VariantArg<To>::store(r_ret, value);
	}
	// The declared type answers for every index.
	static Variant::Type get_argument_type(int) { return VariantTypeCode<From>::TYPE; }
};

template <typename P>
void register_packed() {
	variant_register_default<P>();
	variant_register_copy<P>();
	variant_register<ContainerConversion<P, Array>>({"from"});
}

} // namespace

void register_container_constructors() {
	variant_register_default<Dictionary>();
	variant_register_copy<Dictionary>();
	variant_register<TypedDictionaryRow>({"base", "key_type", "key_class_name", "key_script", "value_type", "value_class_name", "value_script"});

	variant_register_default<Array>();
	variant_register_copy<Array>();
	variant_register<TypedArrayRow>({"base", "type", "class_name", "script"});
	variant_register<ContainerConversion<Array, PackedByteArray>>({"from"});
	variant_register<ContainerConversion<Array, PackedInt32Array>>({"from"});
	variant_register<ContainerConversion<Array, PackedInt64Array>>({"from"});
	variant_register<ContainerConversion<Array, PackedFloat32Array>>({"from"});
	variant_register<ContainerConversion<Array, PackedFloat64Array>>({"from"});
	variant_register<ContainerConversion<Array, PackedStringArray>>({"from"});
	variant_register<ContainerConversion<Array, PackedVector2Array>>({"from"});
	variant_register<ContainerConversion<Array, PackedVector3Array>>({"from"});
	variant_register<ContainerConversion<Array, PackedColorArray>>({"from"});
	variant_register<ContainerConversion<Array, PackedVector4Array>>({"from"});

	register_packed<PackedByteArray>();
	register_packed<PackedInt32Array>();
	register_packed<PackedInt64Array>();
	register_packed<PackedFloat32Array>();
	register_packed<PackedFloat64Array>();
	register_packed<PackedStringArray>();
	register_packed<PackedVector2Array>();
	register_packed<PackedVector3Array>();
	register_packed<PackedColorArray>();
	register_packed<PackedVector4Array>();
}
