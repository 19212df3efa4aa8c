#pragma once

// The bind classes of the signatures most classes bind (counted over the
// engine's registration units), compiled once in
// method_bind_common.cpp: a registration unit that binds one of them makes
// only the call to create(), never the bind's own code.

#define VN_METHOD_BIND_COMMON(m_prefix)                                   \
	m_prefix class MethodBindFixed<false, false, void>;                   \
	m_prefix class MethodBindFixed<false, false, void, bool>;             \
	m_prefix class MethodBindFixed<false, false, void, uint8_t>;          \
	m_prefix class MethodBindFixed<false, false, void, int64_t>;          \
	m_prefix class MethodBindFixed<false, false, void, uint64_t>;         \
	m_prefix class MethodBindFixed<false, false, void, int64_t, int64_t>; \
	m_prefix class MethodBindFixed<false, false, void, float>;            \
	m_prefix class MethodBindFixed<false, false, void, const String &>;   \
	m_prefix class MethodBindFixed<false, false, void, const Vector2 &>;  \
	m_prefix class MethodBindFixed<false, false, int>;                    \
	m_prefix class MethodBindFixed<false, false, uint64_t>;               \
	m_prefix class MethodBindFixed<false, false, String>;                 \
	m_prefix class MethodBindFixed<false, false, Error, int64_t>;         \
	m_prefix class MethodBindFixed<true, false, bool>;                    \
	m_prefix class MethodBindFixed<true, false, bool, int64_t>;           \
	m_prefix class MethodBindFixed<true, false, int>;                     \
	m_prefix class MethodBindFixed<true, false, int64_t>;                 \
	m_prefix class MethodBindFixed<true, false, int64_t, int64_t>;        \
	m_prefix class MethodBindFixed<true, false, uint64_t>;                \
	m_prefix class MethodBindFixed<true, false, float>;                   \
	m_prefix class MethodBindFixed<true, false, double>;                  \
	m_prefix class MethodBindFixed<true, false, String>;                  \
	m_prefix class MethodBindFixed<true, false, String, bool>;            \
	m_prefix class MethodBindFixed<true, false, String, int64_t>;         \
	m_prefix class MethodBindFixed<true, false, String, const String &>;  \
	m_prefix class MethodBindFixed<true, false, Dictionary>;              \
	m_prefix class MethodBindFixed<true, false, Vector<int64_t>>;         \
	m_prefix class MethodBindFixed<true, false, Vector<Vector2>>;         \
	m_prefix class MethodBindFixed<true, false, Vector<Vector3>>;         \
	m_prefix class MethodBindFixed<false, true, int64_t, int64_t>;        \
	m_prefix class MethodBindFixed<false, true, int64_t, const String &>; \
	m_prefix class MethodBindFixed<false, true, String, const String &>;

VN_METHOD_BIND_COMMON(extern template)
