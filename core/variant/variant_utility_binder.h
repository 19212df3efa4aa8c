#pragma once

// Makes the four binding forms of a utility function from its C++ body, for
// the family files only. A body takes its parameters as double, float,
// int64_t, String, PackedByteArray or Variant; one that checks the types of
// its Variant arguments itself takes a Callable::CallError & first. Vararg
// bodies take (p_args, p_argcount, r_error).

#include "core/templates/local_vector.h"
#include "core/variant/variant_internal.h"
#include "core/variant/variant_utility.h"

#include <type_traits>
#include <utility>

// How a parameter travels: lenient conversion in the Variant forms, the
// native value in the pointer form.
template <typename T>
struct UtilityArg;

template <>
struct UtilityArg<double> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	static _FORCE_INLINE_ double from_variant(const Variant &p_v) { return p_v.get_type() == Variant::FLOAT ? VariantInternal::get<double>(p_v) : double(p_v); }
	static _FORCE_INLINE_ double from_ptr(const void *p_ptr) { return *static_cast<const double *>(p_ptr); }
};

// A float parameter rounded to single precision; an int goes there directly.
template <>
struct UtilityArg<float> {
	static constexpr Variant::Type TYPE = Variant::FLOAT;
	static _FORCE_INLINE_ float from_variant(const Variant &p_v) { return p_v.get_type() == Variant::INT ? float(VariantInternal::get<int64_t>(p_v)) : float(double(p_v)); }
	static _FORCE_INLINE_ float from_ptr(const void *p_ptr) { return float(*static_cast<const double *>(p_ptr)); }
};

template <>
struct UtilityArg<int64_t> {
	static constexpr Variant::Type TYPE = Variant::INT;
	static _FORCE_INLINE_ int64_t from_variant(const Variant &p_v) { return p_v.get_type() == Variant::INT ? VariantInternal::get<int64_t>(p_v) : int64_t(p_v); }
	static _FORCE_INLINE_ int64_t from_ptr(const void *p_ptr) { return *static_cast<const int64_t *>(p_ptr); }
};

template <>
struct UtilityArg<String> {
	static constexpr Variant::Type TYPE = Variant::STRING;
	static _FORCE_INLINE_ String from_variant(const Variant &p_v) { return p_v.stringify(); }
	static _FORCE_INLINE_ const String &from_ptr(const void *p_ptr) { return *static_cast<const String *>(p_ptr); }
};

template <>
struct UtilityArg<PackedByteArray> {
	static constexpr Variant::Type TYPE = Variant::PACKED_BYTE_ARRAY;
	static _FORCE_INLINE_ PackedByteArray from_variant(const Variant &p_v) { return p_v.get_type() == Variant::PACKED_BYTE_ARRAY ? VariantInternal::get<PackedByteArray>(p_v) : PackedByteArray(p_v); }
	static _FORCE_INLINE_ const PackedByteArray &from_ptr(const void *p_ptr) { return *static_cast<const PackedByteArray *>(p_ptr); }
};

template <>
struct UtilityArg<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static _FORCE_INLINE_ const Variant &from_variant(const Variant &p_v) { return p_v; }
	static _FORCE_INLINE_ const Variant &from_ptr(const void *p_ptr) { return *static_cast<const Variant *>(p_ptr); }
};

// An object result with the reference its Variant holds, taken while the
// object was known alive.
struct UtilityObjectResult {
	Variant value;
	Object *object = nullptr;
};

// How a result travels. Writing into the result Variant releases what it
// held; the pointer form writes the native value.
template <typename R>
struct UtilityRet {
	static constexpr Variant::Type TYPE = VariantTypeCode<R>::TYPE;
	static _FORCE_INLINE_ void to_variant(Variant *r_ret, const R &p_value) { *r_ret = p_value; }
	static _FORCE_INLINE_ void to_ptr(void *r_ret, const R &p_value) { *static_cast<R *>(r_ret) = p_value; }
};

template <>
struct UtilityRet<Variant> {
	static constexpr Variant::Type TYPE = Variant::NIL;
	static _FORCE_INLINE_ void to_variant(Variant *r_ret, Variant &&p_value) { *r_ret = std::move(p_value); }
	static _FORCE_INLINE_ void to_ptr(void *r_ret, Variant &&p_value) { *static_cast<Variant *>(r_ret) = std::move(p_value); }
};

template <>
struct UtilityRet<bool> {
	static constexpr Variant::Type TYPE = Variant::BOOL;
	static _FORCE_INLINE_ void to_variant(Variant *r_ret, bool p_value) { *r_ret = p_value; }
	static _FORCE_INLINE_ void to_ptr(void *r_ret, bool p_value) { *static_cast<uint8_t *>(r_ret) = p_value ? 1 : 0; }
};

template <>
struct UtilityRet<::RID> {
	static constexpr Variant::Type TYPE = Variant::RID;
	static _FORCE_INLINE_ void to_variant(Variant *r_ret, const ::RID &p_value) { *r_ret = p_value; }
	static _FORCE_INLINE_ void to_ptr(void *r_ret, const ::RID &p_value) { *static_cast<uint64_t *>(r_ret) = p_value.get_id(); }
};

template <>
struct UtilityRet<UtilityObjectResult> {
	static constexpr Variant::Type TYPE = Variant::OBJECT;
	static _FORCE_INLINE_ void to_variant(Variant *r_ret, UtilityObjectResult &&p_value) { *r_ret = std::move(p_value.value); }
	// The raw pointer; the pointer form holds no reference.
	static _FORCE_INLINE_ void to_ptr(void *r_ret, UtilityObjectResult &&p_value) { *static_cast<Object **>(r_ret) = p_value.object; }
};

template <typename... A>
struct UtilityArgumentTypes {
	static Variant::Type get(int p_arg) {
		if constexpr (sizeof...(A) == 0) {
			VN_UNUSED(p_arg);
			return Variant::NIL;
		} else {
			static constexpr Variant::Type types[] = {UtilityArg<std::remove_cvref_t<A>>::TYPE...};
			return uint32_t(p_arg) < sizeof...(A) ? types[p_arg] : Variant::NIL;
		}
	}
};

template <auto F, bool CHECKS, typename R, typename... A>
struct UtilityForms {
	template <typename... P>
	static _FORCE_INLINE_ R _invoke(Callable::CallError &r_error, P &&...p_params) {
		if constexpr (CHECKS) {
			return F(r_error, std::forward<P>(p_params)...);
		} else {
			VN_UNUSED(r_error);
			return F(std::forward<P>(p_params)...);
		}
	}

	template <size_t... I>
	static _FORCE_INLINE_ void _variant(std::index_sequence<I...>, Variant *r_ret, const Variant **p_args, Callable::CallError &r_error) {
		VN_UNUSED(p_args);
		if constexpr (std::is_void_v<R>) {
			VN_UNUSED(r_ret);
			_invoke(r_error, UtilityArg<std::remove_cvref_t<A>>::from_variant(*p_args[I])...);
		} else {
			UtilityRet<R>::to_variant(r_ret, _invoke(r_error, UtilityArg<std::remove_cvref_t<A>>::from_variant(*p_args[I])...));
		}
	}

	static void call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		VN_UNUSED(p_argcount);
		r_error.error = Callable::CallError::CALL_OK;
		_variant(std::index_sequence_for<A...>{}, r_ret, p_args, r_error);
	}

	static void validated_call(Variant *r_ret, const Variant **p_args, int p_argcount) {
		VN_UNUSED(p_argcount);
		Callable::CallError scratch;
		_variant(std::index_sequence_for<A...>{}, r_ret, p_args, scratch);
	}

	template <size_t... I>
	static _FORCE_INLINE_ void _ptr(std::index_sequence<I...>, void *r_ret, const void **p_args) {
		VN_UNUSED(p_args);
		Callable::CallError scratch;
		if constexpr (std::is_void_v<R>) {
			VN_UNUSED(r_ret);
			_invoke(scratch, UtilityArg<std::remove_cvref_t<A>>::from_ptr(p_args[I])...);
		} else {
			UtilityRet<R>::to_ptr(r_ret, _invoke(scratch, UtilityArg<std::remove_cvref_t<A>>::from_ptr(p_args[I])...));
		}
	}

	static void ptrcall(void *r_ret, const void **p_args, int p_argcount) {
		VN_UNUSED(p_argcount);
		_ptr(std::index_sequence_for<A...>{}, r_ret, p_args);
	}

	static UtilityFunctionBinding binding(UtilityFunctionCategory p_category) {
		UtilityFunctionBinding b;
		b.call = &call;
		b.validated_call = &validated_call;
		b.ptrcall = &ptrcall;
		b.get_argument_type = &UtilityArgumentTypes<A...>::get;
		b.argcount = int(sizeof...(A));
		b.returns_value = !std::is_void_v<R>;
		if constexpr (!std::is_void_v<R>) {
			b.return_type = UtilityRet<R>::TYPE;
		}
		b.category = p_category;
		return b;
	}
};

template <auto F, typename Signature = decltype(F)>
struct UtilityBinder;

template <auto F, typename R, typename... A>
struct UtilityBinder<F, R (*)(A...)> {
	typedef UtilityForms<F, false, R, A...> Forms;
};

template <auto F, typename R, typename... A>
struct UtilityBinder<F, R (*)(Callable::CallError &, A...)> {
	typedef UtilityForms<F, true, R, A...> Forms;
};

template <auto F>
void bind_utility(const char *p_name, const Vector<String> &p_argnames, UtilityFunctionCategory p_category) {
	register_utility_function(p_name, p_argnames, UtilityBinder<F>::Forms::binding(p_category));
}

// Vararg bodies: R F(const Variant **p_args, int p_argcount, Callable::CallError &r_error),
// R being Variant, String or void.
template <auto F, typename R>
struct UtilityVarargForms {
	static void call(Variant *r_ret, const Variant **p_args, int p_argcount, Callable::CallError &r_error) {
		r_error.error = Callable::CallError::CALL_OK;
		if constexpr (std::is_void_v<R>) {
			VN_UNUSED(r_ret);
			F(p_args, p_argcount, r_error);
		} else {
			UtilityRet<R>::to_variant(r_ret, F(p_args, p_argcount, r_error));
		}
	}
	static void validated_call(Variant *r_ret, const Variant **p_args, int p_argcount) {
		Callable::CallError scratch;
		call(r_ret, p_args, p_argcount, scratch);
	}
	static void ptrcall(void *r_ret, const void **p_args, int p_argcount) {
		// Copies, so the body sees ordinary Variant arguments; a few fit on
		// the stack, more go to the heap.
		constexpr int INLINE_COUNT = 8;
		const int count = p_argcount > 0 ? p_argcount : 0;
		Variant inline_copies[INLINE_COUNT];
		const Variant *inline_pointers[INLINE_COUNT];
		LocalVector<Variant> heap_copies;
		LocalVector<const Variant *> heap_pointers;
		Variant *copies = inline_copies;
		const Variant **pointers = inline_pointers;
		if (count > INLINE_COUNT) {
			heap_copies.reserve(count);
			heap_pointers.reserve(count);
			for (int i = 0; i < count; i++) {
				heap_copies.push_back(Variant());
				heap_pointers.push_back(nullptr);
			}
			copies = heap_copies.ptr();
			pointers = heap_pointers.ptr();
		}
		for (int i = 0; i < count; i++) {
			copies[i] = *static_cast<const Variant *>(p_args[i]);
			pointers[i] = &copies[i];
		}
		Callable::CallError scratch;
		if constexpr (std::is_void_v<R>) {
			VN_UNUSED(r_ret);
			F(pointers, count, scratch);
		} else {
			UtilityRet<R>::to_ptr(r_ret, F(pointers, count, scratch));
		}
	}
};

template <auto F, typename R = decltype(F(nullptr, 0, std::declval<Callable::CallError &>()))>
void bind_utility_vararg(const char *p_name, int p_nominal_argcount, UtilityFunctionCategory p_category) {
	UtilityFunctionBinding b;
	b.call = &UtilityVarargForms<F, R>::call;
	b.validated_call = &UtilityVarargForms<F, R>::validated_call;
	b.ptrcall = &UtilityVarargForms<F, R>::ptrcall;
	b.is_vararg = true;
	b.argcount = p_nominal_argcount;
	b.returns_value = !std::is_void_v<R>;
	if constexpr (!std::is_void_v<R>) {
		b.return_type = UtilityRet<R>::TYPE;
	}
	b.category = p_category;
	register_utility_function(p_name, Vector<String>(), b);
}
