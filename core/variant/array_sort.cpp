// Array sorting and binary search, over the introsort of the element
// storage.

#include "core/variant/array.h"

#include "core/templates/local_vector.h"
#include "core/templates/sort_array.h"
#include "core/variant/array_private.h"
#include "core/variant/variant_internal.h"

// The less-than operator of the operator table; two values without an
// evaluator for their types are never less than one another. Numbers and
// Strings, the common keys, are compared here directly, exactly as their
// evaluators do (an int meets a float as a double).
struct ArrayVariantLess {
	_FORCE_INLINE_ bool operator()(const Variant &p_l, const Variant &p_r) const {
		const Variant::Type l_type = p_l.get_type();
		const Variant::Type r_type = p_r.get_type();
		if (l_type == Variant::INT && r_type == Variant::INT) {
			return VariantInternal::get<int64_t>(p_l) < VariantInternal::get<int64_t>(p_r);
		}
		if (l_type == Variant::FLOAT && r_type == Variant::FLOAT) {
			return VariantInternal::get<double>(p_l) < VariantInternal::get<double>(p_r);
		}
		if (l_type == Variant::INT && r_type == Variant::FLOAT) {
			return double(VariantInternal::get<int64_t>(p_l)) < VariantInternal::get<double>(p_r);
		}
		if (l_type == Variant::FLOAT && r_type == Variant::INT) {
			return VariantInternal::get<double>(p_l) < double(VariantInternal::get<int64_t>(p_r));
		}
		if (l_type == Variant::STRING && r_type == Variant::STRING) {
			return VariantInternal::get<String>(p_l) < VariantInternal::get<String>(p_r);
		}
		return _evaluated(p_l, p_r);
	}

	static bool _evaluated(const Variant &p_l, const Variant &p_r) {
		bool valid = false;
		Variant result;
		Variant::evaluate(Variant::OP_LESS, p_l, p_r, result, valid);
		return valid && result.booleanize();
	}
};

// An array of ints only, or of floats only, is sorted as plain numbers by
// the same introsort with the same comparisons, so equal but distinct
// values (0.0 and -0.0, NaNs) end where the Variant sort puts them.
template <typename T>
static bool _array_sort_numbers(Variant *p_data, int64_t p_count, Variant::Type p_type) {
	for (int64_t i = 0; i < p_count; i++) {
		if (p_data[i].get_type() != p_type) {
			return false;
		}
	}
	LocalVector<T> numbers;
	numbers.reserve(uint32_t(p_count));
	for (int64_t i = 0; i < p_count; i++) {
		numbers.push_back(VariantInternal::get<T>(p_data[i]));
	}
	T *sorted = numbers.ptr();
	SortArray<T> sorter;
	sorter.sort(sorted, p_count);
	for (int64_t i = 0; i < p_count; i++) {
		VariantInternal::get<T>(p_data[i]) = sorted[i];
	}
	return true;
}

// Sorts in place after making the storage private. A second handle on the
// storage is held during the sort: a compare callable that changes the array
// makes the array copy its storage first, so the sort never touches released
// memory; the array then keeps its new, unsorted contents.
template <typename Less>
static void _array_sort_storage(Vector<Variant> &r_storage, const Less &p_less) {
	const int64_t count = r_storage.size();
	if (count == 0) {
		return;
	}
	Variant *data = r_storage.ptrw();
	const Vector<Variant> keep = r_storage;
	SortArray<Variant, Less> sorter{ p_less };
	sorter.sort(data, count);
}

// The first position whose element is not less than p_value (before equal
// elements), or with p_before false the first one greater (after them).
template <typename Less>
static int _array_bisect(const Vector<Variant> &p_storage, const Variant &p_value, bool p_before, const Less &p_less) {
	const Vector<Variant> keep = p_storage;
	const Variant *element = keep.ptr();
	uint64_t lo = 0;
	uint64_t hi = uint64_t(keep.size());
	while (lo < hi) {
		const uint64_t mid = (lo + hi) / 2;
		if (p_before ? p_less(element[mid], p_value) : !p_less(p_value, element[mid])) {
			lo = mid + 1;
		} else {
			hi = mid;
		}
	}
	return int(lo);
}

void Array::sort() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int64_t count = _p->array.size();
	if (count > 1 && count <= int64_t(UINT32_MAX)) {
		const Variant::Type first_type = _p->array[0].get_type();
		if (first_type == Variant::INT && _array_sort_numbers<int64_t>(_p->array.ptrw(), count, Variant::INT)) {
			return;
		}
		if (first_type == Variant::FLOAT && _array_sort_numbers<double>(_p->array.ptrw(), count, Variant::FLOAT)) {
			return;
		}
	}
	_array_sort_storage(_p->array, ArrayVariantLess());
}

void Array::sort_custom(const Callable &p_callable) {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	_array_sort_storage(_p->array, CallableComparator{ p_callable });
}

int Array::bsearch(const Variant &p_value, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "binary search"), -1);
	return _array_bisect(_p->array, value, p_before, ArrayVariantLess());
}

int Array::bsearch_custom(const Variant &p_value, const Callable &p_callable, bool p_before) const {
	Variant value = p_value;
	ERR_FAIL_COND_V(!_p->typed.validate(value, "custom binary search"), -1);
	return _array_bisect(_p->array, value, p_before, CallableComparator{ p_callable });
}
