#include "core/variant/variant_callable.h"

#include "core/string/vformat.h"
#include "core/templates/hashfuncs.h"
#include "core/variant/variant_setget.h"

// Equal hashes do not make equal callables: two values may collide. The
// type, the method and the value decide.
bool VariantCallable::compare_equal(const CallableCustom *p_a, const CallableCustom *p_b) {
	const VariantCallable *a = static_cast<const VariantCallable *>(p_a);
	const VariantCallable *b = static_cast<const VariantCallable *>(p_b);
	return a->h == b->h && a->variant.get_type() == b->variant.get_type() && a->method == b->method && a->variant.hash_compare(b->variant);
}

// By hash first (cheap, fixed for each callable); colliding callables by
// type, method name and then value.
bool VariantCallable::compare_less(const CallableCustom *p_a, const CallableCustom *p_b) {
	const VariantCallable *a = static_cast<const VariantCallable *>(p_a);
	const VariantCallable *b = static_cast<const VariantCallable *>(p_b);
	if (a->h != b->h) {
		return a->h < b->h;
	}
	if (a->variant.get_type() != b->variant.get_type()) {
		return a->variant.get_type() < b->variant.get_type();
	}
	if (a->method != b->method) {
		return uintptr_t(a->method.data_unique_pointer()) < uintptr_t(b->method.data_unique_pointer());
	}
	return Variant::string_like_less(a->variant, b->variant);
}

uint32_t VariantCallable::hash() const {
	return h;
}

String VariantCallable::get_as_text() const {
	return vformat("%s::%s", Variant::get_type_name(variant.get_type()), method);
}

CallableCustom::CompareEqualFunc VariantCallable::get_compare_equal_func() const {
	return compare_equal;
}

CallableCustom::CompareLessFunc VariantCallable::get_compare_less_func() const {
	return compare_less;
}

bool VariantCallable::is_valid() const {
	return Variant::has_builtin_method(variant.get_type(), method);
}

StringName VariantCallable::get_method() const {
	return method;
}

ObjectID VariantCallable::get_object() const {
	return ObjectID();
}

void VariantCallable::call(const Variant **p_arguments, int p_argcount, Variant &r_return_value, Callable::CallError &r_call_error) const {
	// The receiver is a fresh copy: a method that changes its receiver
	// changes the stored value only through data the copy shares.
	Variant receiver = variant;
	receiver.callp(method, p_arguments, p_argcount, r_return_value, r_call_error);
}

int VariantCallable::get_argument_count(bool &r_is_valid) const {
	if (!Variant::has_builtin_method(variant.get_type(), method)) {
		r_is_valid = false;
		return 0;
	}
	r_is_valid = true;
	return Variant::get_builtin_method_argument_count(variant.get_type(), method);
}

VariantCallable::VariantCallable(const Variant &p_variant, const StringName &p_method) :
		variant(p_variant), method(p_method) {
	h = variant.recursive_hash(0);
	const uint32_t method_hash = Variant::get_builtin_method_hash(variant.get_type(), method);
	h = hash_murmur3_one_32(method_hash, h);
	h = hash_murmur3_one_32(0, h);
}

static Callable _builtin_method_callable(const Variant &p_base, const StringName &p_method) {
	return Callable(memnew(VariantCallable(p_base, p_method)));
}

void variant_enable_builtin_method_callables(bool p_enable) {
	if (p_enable) {
		variant_set_builtin_method_callables(Variant::has_builtin_method, _builtin_method_callable);
	} else {
		variant_set_builtin_method_callables(nullptr, nullptr);
	}
}
