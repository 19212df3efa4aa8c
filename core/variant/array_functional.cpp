// Array operations that call a Callable per element, the stepped slice, the
// random pick and the in-place reorderings.

#include "core/variant/array.h"

#include "core/math/math_funcs.h"
#include "core/string/vformat.h"
#include "core/variant/array_private.h"

// The callbacks below receive pointers into a second handle on the element
// storage taken before the loop: a callable that changes the array makes the
// array copy its storage first, so those pointers stay valid, and the loop
// visits the elements present when it started.

// Calls p_callable with one element; false when the call failed.
static _FORCE_INLINE_ bool _array_call_one(const Callable &p_callable, const Variant &p_element, Variant &r_result, Callable::CallError &r_error) {
	const Variant *args[1] = { &p_element };
	p_callable.callp(args, 1, r_result, r_error);
	return r_error.error == Callable::CallError::CALL_OK;
}

static String _array_call_error_text(const Callable &p_callable, const Variant &p_element, const Callable::CallError &p_error) {
	const Variant *args[1] = { &p_element };
	return Variant::get_callable_error_text(p_callable, args, 1, p_error);
}

// --- Searches ----------------------------------------------------------------------------

int Array::find_custom(const Callable &p_callable, int p_from) const {
	int ret = -1;
	if (p_from < 0 || size() == 0) {
		return ret;
	}
	const Vector<Variant> elements = _p->array;
	const Variant *element = elements.ptr();
	for (int i = p_from; i < int(elements.size()); i++) {
		Variant res;
		Callable::CallError ce;
		if (!_array_call_one(p_callable, element[i], res, ce)) {
			ERR_FAIL_V_MSG(ret, vformat("Error calling method from 'find_custom': %s.", _array_call_error_text(p_callable, element[i], ce)));
		}
		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, ret, "Error on method from 'find_custom': Return type of callable must be boolean.");
		if (res.operator bool()) {
			return i;
		}
	}
	return ret;
}

int Array::rfind_custom(const Callable &p_callable, int p_from) const {
	const Vector<Variant> elements = _p->array;
	const int count = int(elements.size());
	if (count == 0) {
		return -1;
	}
	if (p_from < 0) {
		p_from += count;
	}
	if (p_from < 0 || p_from >= count) {
		p_from = count - 1;
	}
	const Variant *element = elements.ptr();
	for (int i = p_from; i >= 0; i--) {
		Variant res;
		Callable::CallError ce;
		if (!_array_call_one(p_callable, element[i], res, ce)) {
			ERR_FAIL_V_MSG(-1, vformat("Error calling method from 'rfind_custom': %s.", _array_call_error_text(p_callable, element[i], ce)));
		}
		ERR_FAIL_COND_V_MSG(res.get_type() != Variant::Type::BOOL, -1, "Error on method from 'rfind_custom': Return type of callable must be boolean.");
		if (res.operator bool()) {
			return i;
		}
	}
	return -1;
}

Variant Array::pick_random() const {
	ERR_FAIL_COND_V_MSG(_p->array.is_empty(), Variant(), "Can't take value from empty array.");
	const uint32_t r = Math::rand();
	return _p->array[int64_t(uint64_t(r) % uint64_t(_p->array.size()))];
}

// --- Slicing ---------------------------------------------------------------------------------

Array Array::slice(int p_begin, int p_end, int p_step, bool p_deep) const {
	Array result;
	result._p->typed = _p->typed;

	ERR_FAIL_COND_V_MSG(p_step == 0, result, "Slice step cannot be zero.");

	const int s = size();
	if (s == 0 || (p_step < 0 && p_begin < -s) || (p_step > 0 && p_begin >= s)) {
		return result;
	}

	int begin = CLAMP(p_begin, -s, s - 1);
	if (begin < 0) {
		begin += s;
	}
	// -s - 1 and below become -1, the position before the first element,
	// which a negative step needs to reach index 0.
	int end = CLAMP(p_end, -s - 1, s);
	if (end < 0) {
		end += s;
	}

	ERR_FAIL_COND_V_MSG(p_step > 0 && begin > end, result, "Slice step is positive, but bounds are decreasing.");
	ERR_FAIL_COND_V_MSG(p_step < 0 && begin < end, result, "Slice step is negative, but bounds are increasing.");

	const int span = end - begin;
	const int count = span / p_step + (span % p_step != 0 ? 1 : 0);
	result._p->array.resize(count);
	Variant *write = result._p->array.ptrw();
	const Variant *read = _p->array.ptr();
	for (int k = 0; k < count; k++) {
		const Variant &element = read[begin + k * p_step];
		write[k] = p_deep ? element.recursive_duplicate(true, 0, 0) : element;
	}
	return result;
}

// --- Functional operations --------------------------------------------------------------------

Array Array::filter(const Callable &p_callable) const {
	const Vector<Variant> elements = _p->array;
	const int count = int(elements.size());

	Array new_arr;
	new_arr._p->array.resize(count);
	new_arr._p->typed = _p->typed;
	Variant *write = new_arr._p->array.ptrw();

	const Variant *element = elements.ptr();
	int kept = 0;
	for (int i = 0; i < count; i++) {
		Variant result;
		Callable::CallError ce;
		if (!_array_call_one(p_callable, element[i], result, ce)) {
			ERR_FAIL_V_MSG(Array(), vformat("Error calling method from 'filter': %s.", _array_call_error_text(p_callable, element[i], ce)));
		}
		if (result.booleanize()) {
			write[kept++] = element[i];
		}
	}
	new_arr._p->array.resize(kept);
	return new_arr;
}

Array Array::map(const Callable &p_callable) const {
	const Vector<Variant> elements = _p->array;
	const int count = int(elements.size());

	Array new_arr;
	new_arr._p->array.resize(count);
	Variant *write = new_arr._p->array.ptrw();

	const Variant *element = elements.ptr();
	for (int i = 0; i < count; i++) {
		Callable::CallError ce;
		if (!_array_call_one(p_callable, element[i], write[i], ce)) {
			ERR_FAIL_V_MSG(Array(), vformat("Error calling method from 'map': %s.", _array_call_error_text(p_callable, element[i], ce)));
		}
	}
	return new_arr;
}

Variant Array::reduce(const Callable &p_callable, const Variant &p_accum) const {
	const Vector<Variant> elements = _p->array;
	const int count = int(elements.size());
	const Variant *element = elements.ptr();

	int start = 0;
	Variant ret = p_accum;
	if (ret.hash_compare(Variant()) && count > 0) {
		ret = element[0];
		start = 1;
	}

	for (int i = start; i < count; i++) {
		const Variant *args[2] = { &ret, &element[i] };
		Variant result;
		Callable::CallError ce;
		p_callable.callp(args, 2, result, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			ERR_FAIL_V_MSG(Variant(), vformat("Error calling method from 'reduce': %s.", Variant::get_callable_error_text(p_callable, args, 2, ce)));
		}
		ret = std::move(result);
	}
	return ret;
}

bool Array::any(const Callable &p_callable) const {
	const Vector<Variant> elements = _p->array;
	const Variant *element = elements.ptr();
	for (int i = 0; i < int(elements.size()); i++) {
		Variant result;
		Callable::CallError ce;
		if (!_array_call_one(p_callable, element[i], result, ce)) {
			ERR_FAIL_V_MSG(false, vformat("Error calling method from 'any': %s.", _array_call_error_text(p_callable, element[i], ce)));
		}
		if (result.booleanize()) {
			return true;
		}
	}
	return false;
}

bool Array::all(const Callable &p_callable) const {
	const Vector<Variant> elements = _p->array;
	const Variant *element = elements.ptr();
	for (int i = 0; i < int(elements.size()); i++) {
		Variant result;
		Callable::CallError ce;
		if (!_array_call_one(p_callable, element[i], result, ce)) {
			ERR_FAIL_V_MSG(false, vformat("Error calling method from 'all': %s.", _array_call_error_text(p_callable, element[i], ce)));
		}
		if (!result.booleanize()) {
			return false;
		}
	}
	return true;
}

// --- Reordering in place -----------------------------------------------------------------------

void Array::reverse() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	if (_p->array.is_empty()) {
		return;
	}
	_p->array.reverse();
}

void Array::shuffle() {
	ERR_FAIL_COND_MSG(_p->read_only, "Array is in read-only state.");
	const int n = size();
	if (n < 2) {
		return;
	}
	Variant *data = _p->array.ptrw();
	// Fisher-Yates from the end: exactly n - 1 generator outputs.
	for (int i = n; i > 1; i--) {
		const uint32_t j = Math::rand() % uint32_t(i);
		if (j != uint32_t(i - 1)) {
			std::swap(data[i - 1], data[j]);
		}
	}
}
