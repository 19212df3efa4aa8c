#pragma once

// vformat: the engine's message builder. Each argument becomes a Variant
// (integers of any width int, float and double float, C text Latin-1) and
// String::sprintf does the formatting.

#include "core/error/error_macros.h"
#include "core/string/ustring.h"
#include "core/variant/variant.h"

// A malformed format, or directives that do not match the arguments, is
// reported once and gives an empty String.
template <typename... VarArgs>
String vformat(const String &p_text, const VarArgs &...p_args) {
	// One Nil past the arguments, so a call without any still has an array.
	const Variant args[sizeof...(p_args) + 1] = {Variant(p_args)..., Variant()};
	bool error = false;
	const String fmt = p_text.sprintf(args, int64_t(sizeof...(p_args)), &error);
	ERR_FAIL_COND_V_MSG(error, String(), String("Formatting error in string \"") + p_text + "\": " + fmt + ".");
	return fmt;
}
