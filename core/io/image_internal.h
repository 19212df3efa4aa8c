#pragma once

// Helpers shared by the Image units only.

#include "core/error/error_macros.h"

// A refusal whose condition is evaluated in a wider type than the report
// quotes: the report names the plain expression the caller reads.
#define IMAGE_FAIL_COND_QUOTED_MSG(m_cond, m_text, m_msg) \
	if (unlikely(m_cond)) { \
		_report_msg(FUNCTION_STR, __FILE__, __LINE__, "Condition \"" m_text "\" is true.", m_msg); \
		return; \
	} else ((void)0)
