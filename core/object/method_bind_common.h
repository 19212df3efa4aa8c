#pragma once

// The bind classes of the signatures most classes bind, compiled once in
// method_bind_common.cpp: a registration unit that binds one of them makes
// only the call to create(), never the bind's own code.

#define VN_METHOD_BIND_COMMON(m_prefix)                                     \
	m_prefix class MethodBindFixed<false, false, void>;                     \
	m_prefix class MethodBindFixed<false, false, void, bool>;               \
	m_prefix class MethodBindFixed<true, false, bool>;                      \
	m_prefix class MethodBindFixed<false, false, void, int>;                \
	m_prefix class MethodBindFixed<true, false, int>;                       \
	m_prefix class MethodBindFixed<false, false, void, int64_t>;            \
	m_prefix class MethodBindFixed<true, false, int64_t>;                   \
	m_prefix class MethodBindFixed<false, false, void, float>;              \
	m_prefix class MethodBindFixed<true, false, float>;                     \
	m_prefix class MethodBindFixed<false, false, void, double>;             \
	m_prefix class MethodBindFixed<true, false, double>;                    \
	m_prefix class MethodBindFixed<false, false, void, const String &>;     \
	m_prefix class MethodBindFixed<true, false, String>;                    \
	m_prefix class MethodBindFixed<false, false, void, const StringName &>; \
	m_prefix class MethodBindFixed<true, false, StringName>;                \
	m_prefix class MethodBindFixed<false, false, void, const Variant &>;    \
	m_prefix class MethodBindFixed<true, false, Variant>;

VN_METHOD_BIND_COMMON(extern template)
