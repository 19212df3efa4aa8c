#pragma once

// The registry of built-in GLSL include files. The SPIR-V front end refuses
// "#include", so shader sources have their include lines replaced by the
// registered texts before they are compiled.

#include "core/object/object.h"
#include "core/variant/variant.h"

class ShaderIncludeDB : public Object {
	VNCLASS(ShaderIncludeDB, Object);

protected:
	static void _bind_methods();

public:
	static PackedStringArray list_built_in_include_files();
	static bool has_built_in_include_file(const String &p_filename);
	static String get_built_in_include_file(const String &p_filename);

	// Written while the renderer initialises, before any shader reads it.
	static void add_built_in_include_file(const String &p_filename, const String &p_shader_code);
	// Every line ends with "\n" afterwards, unless the source had no include
	// directive at all (then it is returned as it came).
	static String expand_built_in_includes(const String &p_source);
};
