#pragma once

// Regular expressions over PCRE2 in 32-bit code units, so a String's
// characters go to the library as they are. This holds the construction
// side: the pattern, its compiled code and the error report of a failed
// compile.

#include "core/object/ref_counted.h"

struct pcre2_real_general_context_32;
struct pcre2_real_code_32;

class RegEx : public RefCounted {
	VNCLASS(RegEx, RefCounted);

	pcre2_real_general_context_32 *general_ctx = nullptr;
	pcre2_real_code_32 *code = nullptr;
	String pattern;

	void _free_code();

	// The one-argument forms kept for older scripts; both always report.
	static Ref<RegEx> _create_from_string_bind_compat(const String &p_pattern);
	Error _compile_bind_compat(const String &p_pattern);

protected:
	static void _bind_methods();

public:
	// A new RegEx holding p_pattern; returned even when it did not compile
	// (then is_valid is false).
	static Ref<RegEx> create_from_string(const String &p_pattern, bool p_show_error = true);

	// Stores the pattern, drops the code compiled before and compiles it.
	Error compile(const String &p_pattern, bool p_show_error = true);
	bool is_valid() const { return code != nullptr; }
	String get_pattern() const { return pattern; }

	RegEx();
	~RegEx() override;
};
