#pragma once

// Overridable hooks. VNVIRTUAL(_name, R(P...)) gives a class the routine
// _vnvirtual__name_call(args..., R &r_ret) -> bool (no result reference
// for a void hook). It asks, in order: the object's script instance (a
// call without call error answers), then the object's native extension
// class, whose override is resolved once per object into a cache entry (0:
// not resolved, all bits set: none). False when neither answered; the
// caller then runs the class's default.

#include "core/object/method_bind.h"
#include "core/object/script_instance.h"

#include <tuple>

// The native slot a value travels in on the extension path: the pointer
// call encoding.
template <typename T, typename = void>
struct VirtualSlot {
	typedef std::remove_cvref_t<T> Type;
};
template <typename T>
struct VirtualSlot<T, std::enable_if_t<(std::is_integral_v<std::remove_cvref_t<T>> && !std::is_same_v<std::remove_cvref_t<T>, bool>) || std::is_enum_v<std::remove_cvref_t<T>>>> {
	typedef int64_t Type;
};
template <typename T>
struct VirtualSlot<T, std::enable_if_t<std::is_floating_point_v<std::remove_cvref_t<T>>>> {
	typedef double Type;
};
template <typename T>
struct VirtualSlot<T, std::enable_if_t<std::is_same_v<std::remove_cvref_t<T>, bool>>> {
	typedef uint8_t Type;
};

void report_missing_virtual(const Object *p_object, const StringName &p_name);

template <typename Signature>
struct VirtualHook;

template <typename R, typename... P>
struct VirtualHook<R(P...)> {
	static constexpr int ARG_COUNT = int(sizeof...(P));
	typedef std::conditional_t<std::is_void_v<R>, void *, R *> ResultPtr;

	// The description whose hash names this signature to an extension.
	static MethodInfo method_info(const StringName &p_name, bool p_const, bool p_required) {
		MethodInfo info;
		info.name = p_name;
		info.return_val = type_property_info<R>();
		info.flags = METHOD_FLAG_VIRTUAL | (p_const ? METHOD_FLAG_CONST : 0) | (p_required ? METHOD_FLAG_VIRTUAL_REQUIRED : 0);
		(info.arguments.push_back(type_property_info<P>()), ...);
		return info;
	}

	template <size_t... I>
	static bool _run(std::index_sequence<I...>, const Object *p_object, const StringName &p_name, uintptr_t &r_cache, bool p_const, bool p_required, bool &r_reported, ResultPtr r_ret, const std::remove_cvref_t<P> &...p_args) {
		ScriptInstance *script = p_object->get_script_instance();
		if (script) {
			const Variant args[ARG_COUNT + 1] = { MethodArgOf<P>::to_variant(p_args)..., Variant() };
			const Variant *argptrs[ARG_COUNT + 1] = { &args[I]..., nullptr };
			Callable::CallError ce;
			const Variant ret = script->callp(p_name, ARG_COUNT ? argptrs : nullptr, ARG_COUNT, ce);
			if (ce.error == Callable::CallError::CALL_OK) {
				if constexpr (!std::is_void_v<R>) {
					*r_ret = MethodArgOf<R>::from_variant(ret);
				}
				return true;
			}
		}

		const ObjectExtension *extension = p_object->get_extension();
		if (extension) {
			if (r_cache == 0) {
				p_object->lookup_extension_virtual(method_info(p_name, p_const, p_required).get_compatibility_hash(), r_cache, p_name, false);
			}
			if (r_cache != UINTPTR_MAX) {
				std::tuple<typename VirtualSlot<P>::Type...> slots;
				((MethodArgOf<P>::to_ptr(&std::get<I>(slots), p_args)), ...);
				const void *argptrs[ARG_COUNT + 1] = { &std::get<I>(slots)..., nullptr };
				typename VirtualSlot<std::conditional_t<std::is_void_v<R>, int, R>>::Type result{};
				void *result_ptr = std::is_void_v<R> ? nullptr : &result;
				if (extension->call_virtual_with_data) {
					extension->call_virtual_with_data(p_object->get_extension_instance(), &p_name, reinterpret_cast<void *>(r_cache), argptrs, result_ptr);
				} else {
					reinterpret_cast<ObjectExtension::VirtualCall>(r_cache)(p_object->get_extension_instance(), argptrs, result_ptr);
				}
				if constexpr (!std::is_void_v<R>) {
					*r_ret = MethodArgOf<R>::from_ptr(&result);
				}
				return true;
			}
		}

		if (p_required && !r_reported) {
			r_reported = true;
			report_missing_virtual(p_object, p_name);
		}
		return false;
	}

	template <size_t... I, typename Tuple>
	static bool _split(std::index_sequence<I...>, const Object *p_object, const StringName &p_name, uintptr_t &r_cache, bool p_const, bool p_required, bool &r_reported, Tuple &p_refs) {
		return _run(std::index_sequence_for<P...>{}, p_object, p_name, r_cache, p_const, p_required, r_reported, &std::get<ARG_COUNT>(p_refs), std::get<I>(p_refs)...);
	}

	// p_args: the hook's arguments, then the result reference (non-void).
	template <typename... A>
	static bool call(const Object *p_object, const StringName &p_name, uintptr_t &r_cache, bool p_const, bool p_required, bool &r_reported, A &&...p_args) {
		if constexpr (std::is_void_v<R>) {
			static_assert(sizeof...(A) == sizeof...(P), "a void hook takes its arguments only");
			return _run(std::index_sequence_for<P...>{}, p_object, p_name, r_cache, p_const, p_required, r_reported, nullptr, p_args...);
		} else {
			static_assert(sizeof...(A) == sizeof...(P) + 1, "the hook's arguments, then the result");
			auto refs = std::forward_as_tuple(p_args...);
			return _split(std::index_sequence_for<P...>{}, p_object, p_name, r_cache, p_const, p_required, r_reported, refs);
		}
	}
};

#define _VNVIRTUAL_DECLARE(m_name, m_is_const, m_required, ...)                                                              \
	mutable uintptr_t _vnvirtual_##m_name = 0;                                                                                 \
	template <typename... VNArgs>                                                                                              \
	bool _vnvirtual_##m_name##_call(VNArgs &&...p_args) const {                                                                \
		static const StringName hook_name(#m_name, true);                                                                      \
		static bool reported = false;                                                                                          \
		return VirtualHook<__VA_ARGS__>::call(this, hook_name, _vnvirtual_##m_name, m_is_const, m_required, reported, p_args...); \
	}

#define VNVIRTUAL(m_name, ...) _VNVIRTUAL_DECLARE(m_name, false, false, __VA_ARGS__)
#define VNVIRTUAL_CONST(m_name, ...) _VNVIRTUAL_DECLARE(m_name, true, false, __VA_ARGS__)
#define VNVIRTUAL_REQUIRED(m_name, ...) _VNVIRTUAL_DECLARE(m_name, false, true, __VA_ARGS__)
#define VNVIRTUAL_REQUIRED_CONST(m_name, ...) _VNVIRTUAL_DECLARE(m_name, true, true, __VA_ARGS__)
