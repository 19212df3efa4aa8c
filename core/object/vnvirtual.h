#pragma once

// Overridable hooks. VNVIRTUAL(_name, R(P...)) gives a class the routine
// _vnvirtual__name_call(args..., R &r_ret) -> bool (no result reference
// for a void hook). It asks, in order: the object's script instance (a
// call without call error answers), then the object's native extension
// class, whose override is resolved once per object into a cache entry (0:
// not resolved, all bits set: none). False when neither answered; the
// caller then runs the class's default.
//
// The routine itself is a small template in the class; the work is done by
// VirtualHook<Signature>, shared by every hook of the same signature, so a
// class with many hooks instantiates one body per distinct signature.

#include "core/error/error_list.h"
#include "core/object/method_bind.h"
#include "core/object/script_instance.h"

#include <atomic>
#include <tuple>

// Per object and hook. Threads that first reach an unresolved entry at once
// may both resolve it; they store the same outcome, and relaxed atomics
// make the racing stores and loads well defined without a fence on the call
// path.
class VirtualCacheEntry {
	std::atomic<uintptr_t> value{0};

public:
	static constexpr uintptr_t UNRESOLVED = 0;
	static constexpr uintptr_t NONE = UINTPTR_MAX;

	_FORCE_INLINE_ uintptr_t get() const { return value.load(std::memory_order_relaxed); }
	_FORCE_INLINE_ void set(uintptr_t p_value) { value.store(p_value, std::memory_order_relaxed); }
	_FORCE_INLINE_ operator uintptr_t() const { return get(); }
};

// The class name under which an enum travels in hook descriptions (empty for
// plain integers); specialised per enum that a hook uses.
template <typename T>
inline const char *virtual_enum_class_name() {
	return nullptr;
}
template <>
inline const char *virtual_enum_class_name<Error>() {
	return "Error";
}

// Native pointers that are not objects (script instances, record arrays,
// opaque addresses).
template <typename T>
inline constexpr bool is_native_pointer_v = std::is_pointer_v<T> && !std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>;

// Refuses an address that a script handed back as an integer.
void report_script_native_pointer(const StringName &p_name);
void report_missing_virtual(const Object *p_object, const StringName &p_name, const char *p_file, int p_line);

// How one hook parameter or result travels: wrapped in a Variant for a
// script, or in a native slot for an extension (ArgSlot for an argument,
// RetSlot for the result, which starts empty).
template <typename T, typename = void>
struct VirtualArg {
	typedef std::remove_cvref_t<T> Bare;
	typedef Bare ArgSlot;
	typedef Bare RetSlot;
	static Variant to_variant(const Bare &p_value) { return MethodArgOf<T>::to_variant(p_value); }
	static Bare from_variant(const Variant &p_value) { return MethodArgOf<T>::from_variant(p_value); }
	static void to_slot(ArgSlot *r_slot, const Bare &p_value) { *r_slot = p_value; }
	static Bare from_slot(RetSlot *p_slot) { return *p_slot; }
	static PropertyInfo info() { return type_property_info<T>(); }
};

template <>
struct VirtualArg<bool> {
	typedef uint8_t ArgSlot;
	typedef uint8_t RetSlot;
	static Variant to_variant(bool p_value) { return Variant(p_value); }
	static bool from_variant(const Variant &p_value) { return MethodArgOf<bool>::from_variant(p_value); }
	static void to_slot(ArgSlot *r_slot, bool p_value) { *r_slot = p_value ? 1 : 0; }
	static bool from_slot(RetSlot *p_slot) { return *p_slot != 0; }
	static PropertyInfo info() { return type_property_info<bool>(); }
};

// Integers and enums: 64-bit slots, narrowed to the declared width.
template <typename T>
struct VirtualArg<T, std::enable_if_t<(std::is_integral_v<std::remove_cvref_t<T>> && !std::is_same_v<std::remove_cvref_t<T>, bool>) || std::is_enum_v<std::remove_cvref_t<T>>>> {
	typedef std::remove_cvref_t<T> Bare;
	typedef int64_t ArgSlot;
	typedef int64_t RetSlot;
	static Variant to_variant(Bare p_value) { return Variant(int64_t(p_value)); }
	static Bare from_variant(const Variant &p_value) { return MethodArgOf<T>::from_variant(p_value); }
	static void to_slot(ArgSlot *r_slot, Bare p_value) { *r_slot = int64_t(p_value); }
	static Bare from_slot(RetSlot *p_slot) { return Bare(*p_slot); }
	static PropertyInfo info() {
		PropertyInfo result = type_property_info<T>();
		if (const char *enum_name = virtual_enum_class_name<Bare>()) {
			result.class_name = StringName(enum_name);
			result.usage |= PROPERTY_USAGE_CLASS_IS_ENUM;
		}
		return result;
	}
};

template <typename T>
struct VirtualArg<T, std::enable_if_t<std::is_floating_point_v<std::remove_cvref_t<T>>>> {
	typedef std::remove_cvref_t<T> Bare;
	typedef double ArgSlot;
	typedef double RetSlot;
	static Variant to_variant(Bare p_value) { return Variant(double(p_value)); }
	static Bare from_variant(const Variant &p_value) { return MethodArgOf<T>::from_variant(p_value); }
	static void to_slot(ArgSlot *r_slot, Bare p_value) { *r_slot = double(p_value); }
	static Bare from_slot(RetSlot *p_slot) { return Bare(*p_slot); }
	static PropertyInfo info() { return type_property_info<T>(); }
};

// A native pointer reaches a script as its address. A script cannot make a
// valid engine pointer, so an address coming back from one is refused.
template <typename T>
struct VirtualArg<T, std::enable_if_t<is_native_pointer_v<std::remove_cvref_t<T>>>> {
	typedef std::remove_cvref_t<T> Bare;
	typedef Bare ArgSlot;
	typedef Bare RetSlot;
	static Variant to_variant(Bare p_value) { return Variant(int64_t(reinterpret_cast<uintptr_t>(p_value))); }
	static Bare from_variant(const Variant &p_value) {
		VN_UNUSED(p_value);
		return nullptr;
	}
	static void to_slot(ArgSlot *r_slot, Bare p_value) { *r_slot = p_value; }
	static Bare from_slot(RetSlot *p_slot) { return *p_slot; }
	static PropertyInfo info() { return PropertyInfo(Variant::INT, String(), PROPERTY_HINT_INT_IS_POINTER, "void"); }
};

// A reference argument holds one extra reference for the call; a reference
// result arrives as a plain pointer that carries one reference for the
// caller, which the returned Ref takes over.
template <typename T>
struct VirtualArg<Ref<T>> {
	typedef Ref<T> ArgSlot;
	typedef T *RetSlot;
	static Variant to_variant(const Ref<T> &p_value) { return Variant(p_value); }
	static Ref<T> from_variant(const Variant &p_value) { return Ref<T>(p_value); }
	static void to_slot(ArgSlot *r_slot, const Ref<T> &p_value) { *r_slot = p_value; }
	static Ref<T> from_slot(RetSlot *p_slot) {
		Ref<T> result(*p_slot);
		// A fresh object's born reference is the carried one, and init_ref
		// already took it over.
		if (result.is_valid() && result->get_reference_count() > 1) {
			result->unreference();
		}
		return result;
	}
	static PropertyInfo info() { return PropertyInfo(Variant::OBJECT, String(), PROPERTY_HINT_RESOURCE_TYPE, T::get_class_static()); }
};

template <typename T>
using VirtualArgOf = VirtualArg<std::remove_cvref_t<T>>;

template <typename Signature>
struct VirtualHook;

template <typename R, typename... P>
struct VirtualHook<R(P...)> {
	static constexpr int ARG_COUNT = int(sizeof...(P));
	typedef std::conditional_t<std::is_void_v<R>, void *, R *> ResultPtr;
	typedef std::conditional_t<std::is_void_v<R>, bool, R> ResultType;

	// The description whose hash names this signature to an extension.
	static MethodInfo method_info(const StringName &p_name, bool p_const, bool p_required) {
		MethodInfo info;
		info.name = p_name;
		if constexpr (!std::is_void_v<R>) {
			info.return_val = VirtualArgOf<R>::info();
		}
		info.flags = METHOD_FLAG_VIRTUAL | (p_const ? METHOD_FLAG_CONST : 0) | (p_required ? METHOD_FLAG_VIRTUAL_REQUIRED : 0);
		(info.arguments.push_back(VirtualArgOf<P>::info()), ...);
		return info;
	}

	// Out of line, with the once-per-object resolution: Variant wrapping is
	// paid only by objects that have a script.
	template <size_t... I>
	__attribute__((noinline)) static bool _run_script(std::index_sequence<I...>, ScriptInstance *p_script, const StringName &p_name, ResultPtr r_ret, const std::remove_cvref_t<P> &...p_args) {
		const Variant args[ARG_COUNT + 1] = {VirtualArgOf<P>::to_variant(p_args)..., Variant()};
		const Variant *argptrs[ARG_COUNT + 1] = {&args[I]..., nullptr};
		Callable::CallError ce;
		const Variant ret = p_script->callp(p_name, ARG_COUNT ? argptrs : nullptr, ARG_COUNT, ce);
		if (ce.error != Callable::CallError::CALL_OK) {
			return false;
		}
		if constexpr (!std::is_void_v<R>) {
			if constexpr (is_native_pointer_v<std::remove_cvref_t<R>>) {
				if (ret.get_type() != Variant::NIL) {
					report_script_native_pointer(p_name);
				}
			}
			*r_ret = VirtualArgOf<R>::from_variant(ret);
		}
		return true;
	}

	__attribute__((noinline)) static uintptr_t _resolve(const Object *p_object, const StringName &p_name, VirtualCacheEntry &r_cache, bool p_const, bool p_required) {
		uintptr_t cached = VirtualCacheEntry::UNRESOLVED;
		p_object->lookup_extension_virtual(method_info(p_name, p_const, p_required).get_compatibility_hash(), cached, p_name, false);
		r_cache.set(cached);
		return cached;
	}

	template <size_t... I>
	_FORCE_INLINE_ static bool _run(std::index_sequence<I...> p_seq, const Object *p_object, const StringName &p_name, VirtualCacheEntry &r_cache, bool p_const, bool p_required, ResultPtr r_ret, const std::remove_cvref_t<P> &...p_args) {
		ScriptInstance *script = p_object->get_script_instance();
		if (script && _run_script(p_seq, script, p_name, r_ret, p_args...)) {
			return true;
		}

		const ObjectExtension *extension = p_object->get_extension();
		if (extension) {
			uintptr_t cached = r_cache.get();
			if (cached == VirtualCacheEntry::UNRESOLVED) {
				cached = _resolve(p_object, p_name, r_cache, p_const, p_required);
			}
			if (cached != VirtualCacheEntry::NONE) {
				std::tuple<typename VirtualArgOf<P>::ArgSlot...> slots;
				(VirtualArgOf<P>::to_slot(&std::get<I>(slots), p_args), ...);
				const void *argptrs[ARG_COUNT + 1] = {&std::get<I>(slots)..., nullptr};
				typename VirtualArgOf<ResultType>::RetSlot result{};
				void *result_ptr = std::is_void_v<R> ? nullptr : &result;
				if (extension->call_virtual_with_data) {
					extension->call_virtual_with_data(p_object->get_extension_instance(), &p_name, reinterpret_cast<void *>(cached), argptrs, result_ptr);
				} else {
					reinterpret_cast<ObjectExtension::VirtualCall>(cached)(p_object->get_extension_instance(), argptrs, result_ptr);
				}
				if constexpr (!std::is_void_v<R>) {
					*r_ret = VirtualArgOf<R>::from_slot(&result);
				}
				return true;
			}
		}
		return false;
	}

	template <size_t... I, typename Tuple>
	_FORCE_INLINE_ static bool _split(std::index_sequence<I...>, const Object *p_object, const StringName &p_name, VirtualCacheEntry &r_cache, bool p_const, bool p_required, Tuple &p_refs) {
		return _run(std::index_sequence_for<P...>{}, p_object, p_name, r_cache, p_const, p_required, &std::get<ARG_COUNT>(p_refs), std::get<I>(p_refs)...);
	}

	// p_args: the hook's arguments, then the result reference (non-void).
	template <typename... A>
	_FORCE_INLINE_ static bool call(const Object *p_object, const StringName &p_name, VirtualCacheEntry &r_cache, bool p_const, bool p_required, A &&...p_args) {
		if constexpr (std::is_void_v<R>) {
			static_assert(sizeof...(A) == sizeof...(P), "a void hook takes its arguments only");
			return _run(std::index_sequence_for<P...>{}, p_object, p_name, r_cache, p_const, p_required, nullptr, p_args...);
		} else {
			static_assert(sizeof...(A) == sizeof...(P) + 1, "the hook's arguments, then the result");
			auto refs = std::forward_as_tuple(p_args...);
			return _split(std::index_sequence_for<P...>{}, p_object, p_name, r_cache, p_const, p_required, refs);
		}
	}
};

// The once-per-process report of a required hook nobody provides; racing
// threads agree on one reporter.
_FORCE_INLINE_ void virtual_missing(std::atomic<bool> &r_reported, const Object *p_object, const StringName &p_name, const char *p_file, int p_line) {
	if (!r_reported.load(std::memory_order_relaxed) && !r_reported.exchange(true, std::memory_order_relaxed)) {
		report_missing_virtual(p_object, p_name, p_file, p_line);
	}
}

#define _VNVIRTUAL_DECLARE(m_name, m_is_const, m_required, ...)                                                        \
	mutable VirtualCacheEntry _vnvirtual_##m_name;                                                                     \
	template <typename... VNArgs>                                                                                      \
	bool _vnvirtual_##m_name##_call(VNArgs &&...p_args) const {                                                        \
		static const StringName hook_name(#m_name, true);                                                              \
		if (VirtualHook<__VA_ARGS__>::call(this, hook_name, _vnvirtual_##m_name, m_is_const, m_required, p_args...)) { \
			return true;                                                                                               \
		}                                                                                                              \
		if constexpr (m_required) {                                                                                    \
			static std::atomic<bool> reported{false};                                                                  \
			virtual_missing(reported, this, hook_name, __FILE__, __LINE__);                                            \
		}                                                                                                              \
		return false;                                                                                                  \
	}

#define VNVIRTUAL(m_name, ...) _VNVIRTUAL_DECLARE(m_name, false, false, __VA_ARGS__)
#define VNVIRTUAL_CONST(m_name, ...) _VNVIRTUAL_DECLARE(m_name, true, false, __VA_ARGS__)
#define VNVIRTUAL_REQUIRED(m_name, ...) _VNVIRTUAL_DECLARE(m_name, false, true, __VA_ARGS__)
#define VNVIRTUAL_REQUIRED_CONST(m_name, ...) _VNVIRTUAL_DECLARE(m_name, true, true, __VA_ARGS__)
