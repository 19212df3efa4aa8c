#pragma once

// Reports shared by the scene's node code, in the engine's report format.

#include "core/error/error_macros.h"

// A required object argument that is null; m_text is its script name.
#define ERR_FAIL_NULL_REQUIRED(m_param, m_text)                                                          \
	if (unlikely((m_param) == nullptr)) {                                                                \
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Required object \"" m_text "\" is null."); \
		return;                                                                                          \
	} else                                                                                               \
		((void)0)

#define ERR_FAIL_NULL_REQUIRED_V(m_param, m_text, m_retval)                                              \
	if (unlikely((m_param) == nullptr)) {                                                                \
		report_error_brief(FUNCTION_STR, __FILE__, __LINE__, "Required object \"" m_text "\" is null."); \
		return m_retval;                                                                                 \
	} else                                                                                               \
		((void)0)

#define ERR_FAIL_NULL_REQUIRED_V_MSG(m_param, m_text, m_retval, m_msg)                                   \
	if (unlikely((m_param) == nullptr)) {                                                                \
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Required object \"" m_text "\" is null.", m_msg); \
		return m_retval;                                                                                 \
	} else                                                                                               \
		((void)0)
