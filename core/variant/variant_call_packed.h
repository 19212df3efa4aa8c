#pragma once

// The methods every packed array type shares, as templates over the element
// type E. A type's table is registered in three steps that callers may
// interleave with other types: bind_packed_get<E>(), bind_packed_set<E>(),
// then bind_packed_common_methods<E>() (size ... erase, with the older
// signatures of duplicate and bsearch right after duplicate). The bodies are
// plain functions of the Vector; the call forms come from the generic
// binder, so each (type, method) costs three small trampolines.

#include "core/string/ustring.h"
#include "core/templates/sort_array.h"
#include "core/variant/variant_call.h"

#include <algorithm>
#include <iterator>

// Report names of the index checks of get and set.
template <typename E>
struct PackedArrayNames;

#define PACKED_ARRAY_NAMES(m_element, m_name)                     \
	template <>                                                   \
	struct PackedArrayNames<m_element> {                          \
		static constexpr const char *GET = "func_" m_name "_get"; \
		static constexpr const char *SET = "func_" m_name "_set"; \
	};
PACKED_ARRAY_NAMES(uint8_t, "PackedByteArray")
PACKED_ARRAY_NAMES(int32_t, "PackedInt32Array")
PACKED_ARRAY_NAMES(int64_t, "PackedInt64Array")
PACKED_ARRAY_NAMES(float, "PackedFloat32Array")
PACKED_ARRAY_NAMES(double, "PackedFloat64Array")
PACKED_ARRAY_NAMES(String, "PackedStringArray")
PACKED_ARRAY_NAMES(Vector2, "PackedVector2Array")
PACKED_ARRAY_NAMES(Vector3, "PackedVector3Array")
PACKED_ARRAY_NAMES(Color, "PackedColorArray")
PACKED_ARRAY_NAMES(Vector4, "PackedVector4Array")
#undef PACKED_ARRAY_NAMES

// The order of sort and bsearch: E's own less-than; colours component by
// component (r, g, b, a), the first unequal one deciding.
template <typename E>
struct PackedLess {
	_FORCE_INLINE_ bool operator()(const E &p_a, const E &p_b) const { return p_a < p_b; }
};

template <>
struct PackedLess<Color> {
	_FORCE_INLINE_ bool operator()(const Color &p_a, const Color &p_b) const {
		if (p_a.r != p_b.r) {
			return p_a.r < p_b.r;
		}
		if (p_a.g != p_b.g) {
			return p_a.g < p_b.g;
		}
		if (p_a.b != p_b.b) {
			return p_a.b < p_b.b;
		}
		return p_a.a < p_b.a;
	}
};

// Brings a start index into [0, n): a negative one counts from the end;
// anything still outside gives -1. Never clamped.
_FORCE_INLINE_ int64_t packed_search_start(int64_t p_from, int64_t p_size) {
	if (p_from < 0) {
		p_from += p_size; // p_size >= 0, so this cannot overflow
	}
	return (p_from < 0 || p_from >= p_size) ? -1 : p_from;
}

// The method bodies. The receiver comes first; const receivers make const
// methods.
template <typename E>
struct PackedMethods {
	typedef Vector<E> Array;

	static E get(const Array &p_self, int64_t p_index) {
		if (unlikely(p_index < 0 || p_index >= p_self.size())) {
			report_index_error(PackedArrayNames<E>::GET, __FILE__, __LINE__, p_index, p_self.size(), "p_index", "p_instance->size()");
			return E();
		}
		return p_self.ptr()[p_index];
	}
	// Out of range: reported, nothing changed (a shared block stays shared).
	static void set(Array &p_self, int64_t p_index, const E &p_value) {
		if (unlikely(p_index < 0 || p_index >= p_self.size())) {
			report_index_error(PackedArrayNames<E>::SET, __FILE__, __LINE__, p_index, p_self.size(), "p_index", "p_instance->size()");
			return;
		}
		p_self.ptrw()[p_index] = p_value;
	}
	static int64_t size(const Array &p_self) { return p_self.size(); }
	static bool is_empty(const Array &p_self) { return p_self.is_empty(); }
	// True when the array could not grow.
	static bool push_back(Array &p_self, const E &p_value) { return p_self.push_back(p_value); }
	static void append_array(Array &p_self, const Array &p_other) { p_self.append_array(p_other); }
	static void remove_at(Array &p_self, int64_t p_index) { p_self.remove_at(p_index); }
	static int64_t insert(Array &p_self, int64_t p_pos, const E &p_value) { return p_self.insert(p_pos, p_value); }
	static void fill(Array &p_self, const E &p_value) { p_self.fill(p_value); }
	// A size that cannot be allocated gives ERR_OUT_OF_MEMORY, not a crash.
	static int64_t resize(Array &p_self, int64_t p_size) { return p_self.try_resize(p_size); }
	static void clear(Array &p_self) { p_self.clear(); }
	static bool has(const Array &p_self, const E &p_value) { return _find_from(p_self, p_value, 0) >= 0; }
	static void reverse(Array &p_self) { p_self.reverse(); }
	static Array slice(const Array &p_self, int64_t p_begin, int64_t p_end) { return p_self.slice(p_begin, p_end); }
	static PackedByteArray to_byte_array(const Array &p_self);
	static void sort(Array &p_self) {
		const int64_t n = p_self.size();
		if (n > 0) {
			SortArray<E, PackedLess<E>> sorter;
			sorter.sort(p_self.ptrw(), n);
		}
	}
	// Insertion index of p_value in an ascending array: before equal
	// elements when p_before, after them otherwise.
	// lower_bound and upper_bound halve [lo, hi) at lo + (hi - lo) / 2 and
	// step as the method does, so even an unsorted array gives the same
	// index as the plain loop would.
	static int64_t bsearch(const Array &p_self, const E &p_value, bool p_before) {
		const E *begin = p_self.ptr();
		const E *end = begin + p_self.size();
		return (p_before ? std::lower_bound(begin, end, p_value, PackedLess<E>()) : std::upper_bound(begin, end, p_value, PackedLess<E>())) - begin;
	}
	static Array duplicate(const Array &p_self) { return p_self; } // shared until a write
	// The std algorithms unroll the scans, which the plain loops do not get.
	static int64_t _find_from(const Array &p_self, const E &p_value, int64_t p_from) {
		const E *begin = p_self.ptr();
		const E *end = begin + p_self.size();
		const E *found = std::find(begin + p_from, end, p_value);
		return found == end ? -1 : found - begin;
	}
	static int64_t find(const Array &p_self, const E &p_value, int64_t p_from) {
		const int64_t from = packed_search_start(p_from, p_self.size());
		return from < 0 ? -1 : _find_from(p_self, p_value, from);
	}
	static int64_t rfind(const Array &p_self, const E &p_value, int64_t p_from) {
		const int64_t from = packed_search_start(p_from, p_self.size());
		if (from < 0) {
			return -1;
		}
		const std::reverse_iterator<const E *> rbegin(p_self.ptr() + from + 1);
		const std::reverse_iterator<const E *> rend(p_self.ptr());
		const auto found = std::find(rbegin, rend, p_value);
		return found == rend ? -1 : (rend - found) - 1;
	}
	static int64_t count(const Array &p_self, const E &p_value) { return std::count(p_self.ptr(), p_self.ptr() + p_self.size(), p_value); }
	static bool erase(Array &p_self, const E &p_value) {
		const int64_t index = _find_from(p_self, p_value, 0);
		if (index < 0) {
			return false;
		}
		p_self.remove_at(index);
		return true;
	}

	// The older signature of a const method: the same entry points, is_const
	// clear.
	template <auto M>
	static void bind_compat(const char *p_name, const Vector<Variant> &p_defaults = Vector<Variant>()) {
		BuiltinMethodInfo info = make_builtin_method_info<M, Array>(p_defaults);
		info.is_const = false;
		register_builtin_compat_method<BuiltinType<MethodArg<Array>::VARIANT_TYPE>>(StringName(p_name), info);
	}
};

// The elements' memory image, little-endian on the platforms the engine runs
// on; strings as UTF-8, each followed by one zero byte.
template <typename E>
PackedByteArray PackedMethods<E>::to_byte_array(const Array &p_self) {
	PackedByteArray bytes;
	const int64_t n = p_self.size();
	if constexpr (std::is_same_v<E, String>) {
		for (int64_t i = 0; i < n; i++) {
			bytes.append_array(p_self.ptr()[i].to_utf8_buffer());
			bytes.push_back(0);
		}
	} else if (n > 0 && bytes.try_resize_unfilled(n * int64_t(sizeof(E))) == OK) {
		memcpy(bytes.ptrw(), p_self.ptr(), size_t(n) * sizeof(E));
	}
	return bytes;
}

// set leaves the general call's result untouched, unlike other methods
// without a result.
template <typename E>
struct PackedSetForms {
	typedef PackedMethods<E> M;
	static void call(Variant *p_base, const Variant **p_args, int p_argcount, Variant &r_ret, const Vector<Variant> &p_defvals, Callable::CallError &r_error) {
		VN_UNUSED(p_argcount);
		VN_UNUSED(r_ret);
		VN_UNUSED(p_defvals);
		const int64_t index = MethodArgOf<int64_t>::from_variant(*p_args[0]);
		const E value = MethodArgOf<E>::from_variant(*p_args[1]);
		r_error.error = Callable::CallError::CALL_OK;
		M::set(VariantInternal::get<Vector<E>>(*p_base), index, value);
	}
	static void validated_call(Variant *p_base, const Variant **p_args, int p_argcount, Variant *r_ret) {
		VN_UNUSED(p_argcount);
		VN_UNUSED(r_ret);
		M::set(VariantInternal::get<Vector<E>>(*p_base), MethodArgOf<int64_t>::from_validated(p_args[0]), MethodArgOf<E>::from_validated(p_args[1]));
	}
	static void ptrcall(void *p_base, const void **p_args, void *r_ret, int p_argcount) {
		VN_UNUSED(p_argcount);
		VN_UNUSED(r_ret);
		M::set(*static_cast<Vector<E> *>(p_base), MethodArgOf<int64_t>::from_ptr(p_args[0]), MethodArgOf<E>::from_ptr(p_args[1]));
	}
};

template <typename E>
void bind_packed_get() {
	bind_builtin_method<&PackedMethods<E>::get, Vector<E>>("get");
}

template <typename E>
void bind_packed_set() {
	BuiltinMethodInfo info = make_builtin_method_info<&PackedMethods<E>::set, Vector<E>>();
	info.call = &PackedSetForms<E>::call;
	info.validated_call = &PackedSetForms<E>::validated_call;
	info.ptrcall = &PackedSetForms<E>::ptrcall;
	register_builtin_method<BuiltinType<MethodArg<Vector<E>>::VARIANT_TYPE>>(StringName("set"), info);
}

// Methods 3 to 23 of every packed type; PackedByteArray has no
// to_byte_array (its own methods convert bytes).
template <typename E>
void bind_packed_common_methods() {
	typedef PackedMethods<E> M;
	typedef Vector<E> A;
	bind_builtin_method<&M::size, A>("size");
	bind_builtin_method<&M::is_empty, A>("is_empty");
	bind_builtin_method<&M::push_back, A>("push_back");
	bind_builtin_method<&M::push_back, A>("append");
	bind_builtin_method<&M::append_array, A>("append_array");
	bind_builtin_method<&M::remove_at, A>("remove_at");
	bind_builtin_method<&M::insert, A>("insert");
	bind_builtin_method<&M::fill, A>("fill");
	bind_builtin_method<&M::resize, A>("resize");
	bind_builtin_method<&M::clear, A>("clear");
	bind_builtin_method<&M::has, A>("has");
	bind_builtin_method<&M::reverse, A>("reverse");
	bind_builtin_method<&M::slice, A>("slice", {Variant(int64_t(INT32_MAX))});
	if constexpr (!std::is_same_v<E, uint8_t>) {
		bind_builtin_method<&M::to_byte_array, A>("to_byte_array");
	}
	bind_builtin_method<&M::sort, A>("sort");
	bind_builtin_method<&M::bsearch, A>("bsearch", {Variant(true)});
	bind_builtin_method<&M::duplicate, A>("duplicate");
	M::template bind_compat<&M::duplicate>("duplicate");
	M::template bind_compat<&M::bsearch>("bsearch", {Variant(true)});
	bind_builtin_method<&M::find, A>("find", {Variant(int64_t(0))});
	bind_builtin_method<&M::rfind, A>("rfind", {Variant(int64_t(-1))});
	bind_builtin_method<&M::count, A>("count");
	bind_builtin_method<&M::erase, A>("erase");
}

// The registration runs get, set and then the other methods of each type;
// each unit of the packed tables binds its types for one step at a time.
enum class PackedBindStep {
	GET,
	SET,
	COMMON,
};

template <typename... E>
void bind_packed_arrays(PackedBindStep p_step) {
	switch (p_step) {
	case PackedBindStep::GET:
		(bind_packed_get<E>(), ...);
		break;
	case PackedBindStep::SET:
		(bind_packed_set<E>(), ...);
		break;
	case PackedBindStep::COMMON:
		(bind_packed_common_methods<E>(), ...);
		break;
	}
}

void bind_packed_integer_arrays(PackedBindStep p_step);
void bind_packed_float_arrays(PackedBindStep p_step);
void bind_packed_string_arrays(PackedBindStep p_step);
void bind_packed_vector_arrays(PackedBindStep p_step);
