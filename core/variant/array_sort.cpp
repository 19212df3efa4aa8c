// Array sorting and binary search, over the introsort of the element
// storage.

#include "core/variant/array.h"

#include "core/templates/sort_array.h"
#include "core/variant/array_private.h"

// The less-than operator of the operator table; two values without an
// evaluator for their types are never less than one another.
struct ArrayVariantLess {
	_FORCE_INLINE_ bool operator()(const Variant &p_l, const Variant &p_r) const {
		bool valid = false;
		Variant result;
		Variant::evaluate(Variant::OP_LESS, p_l, p_r, result, valid);
		return valid && result.booleanize();
	}
};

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
