#include "core/variant/variant_construct.h"

#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "core/templates/local_vector.h"

struct ConstructorEntry {
	VariantConstructFunc construct = nullptr;
	Variant::ValidatedConstructor validated_construct = nullptr;
	Variant::PTRConstructor ptr_construct = nullptr;
	VariantArgumentTypeFunc get_argument_type = nullptr;
	int argument_count = 0;
	Vector<String> arg_names;
};

// One list per type in registration order; an entry's position is its index.
// Never changed after start-up, so handed-out function pointers stay valid.
static LocalVector<ConstructorEntry> construct_data[Variant::VARIANT_MAX];

void variant_add_constructor_record(Variant::Type p_type, VariantConstructFunc p_construct, Variant::ValidatedConstructor p_validated, Variant::PTRConstructor p_ptr, VariantArgumentTypeFunc p_argument_type, int p_argument_count, const Vector<String> &p_arg_names) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	ConstructorEntry entry;
	entry.construct = p_construct;
	entry.validated_construct = p_validated;
	entry.ptr_construct = p_ptr;
	entry.get_argument_type = p_argument_type;
	entry.argument_count = p_argument_count;
	entry.arg_names = p_arg_names;
	construct_data[p_type].push_back(entry);
}

void register_constructors() {
	register_scalar_and_vector_constructors();
	register_value_and_handle_constructors();
	register_container_constructors();
}

// The first row whose count matches and whose declared types strictly accept
// every argument is called; the call error is the caller's to initialise.
void Variant::construct(Variant::Type p_type, Variant &r_base, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
	if (unlikely(p_type < 0 || p_type >= Variant::VARIANT_MAX)) {
		// Not left as the caller set it: that would read as success.
		r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
		ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);
	}
	for (const ConstructorEntry &entry : construct_data[p_type]) {
		if (entry.argument_count != p_argcount) {
			continue;
		}
		bool match = true;
		for (int j = 0; j < p_argcount; j++) {
			if (!Variant::can_convert_strict(p_args[j]->get_type(), entry.get_argument_type(j))) {
				match = false;
				break;
			}
		}
		if (match) {
			entry.construct(r_base, p_args, r_error);
			return;
		}
	}
	r_error.error = Callable::CallError::CALL_ERROR_METHOD_NOT_FOUND;
}

int Variant::get_constructor_count(Variant::Type p_type) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	return int(construct_data[p_type].size());
}

Variant::ValidatedConstructor Variant::get_validated_constructor(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
	return construct_data[p_type][p_constructor].validated_construct;
}

Variant::PTRConstructor Variant::get_ptr_constructor(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, nullptr);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), nullptr);
	return construct_data[p_type][p_constructor].ptr_construct;
}

int Variant::get_constructor_argument_count(Variant::Type p_type, int p_constructor) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, -1);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), -1);
	return construct_data[p_type][p_constructor].argument_count;
}

Variant::Type Variant::get_constructor_argument_type(Variant::Type p_type, int p_constructor, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, Variant::VARIANT_MAX);
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), Variant::VARIANT_MAX);
	return construct_data[p_type][p_constructor].get_argument_type(p_argument);
}

String Variant::get_constructor_argument_name(Variant::Type p_type, int p_constructor, int p_argument) {
	ERR_FAIL_INDEX_V(p_type, Variant::VARIANT_MAX, String());
	ERR_FAIL_INDEX_V(p_constructor, (int)construct_data[p_type].size(), String());
	const Vector<String> &names = construct_data[p_type][p_constructor].arg_names;
	ERR_FAIL_INDEX_V(p_argument, names.size(), String());
	return names[p_argument];
}

void Variant::get_constructor_list(Variant::Type p_type, List<MethodInfo> *r_list) {
	ERR_FAIL_INDEX(p_type, Variant::VARIANT_MAX);

	MethodInfo method;
	method.name = Variant::get_type_name(p_type);
	method.return_val = PropertyInfo(p_type, String());
	method.flags = METHOD_FLAGS_DEFAULT;

	for (int i = 0; i < get_constructor_count(p_type); i++) {
		method.arguments.clear();
		for (int j = 0; j < get_constructor_argument_count(p_type, i); j++) {
			method.arguments.push_back(PropertyInfo(get_constructor_argument_type(p_type, i, j), get_constructor_argument_name(p_type, i, j)));
		}
		r_list->push_back(method);
	}
}
