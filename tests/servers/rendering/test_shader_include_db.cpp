#include "servers/rendering/shader_include_db.h"

#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace test_shader_include_db {

// The registry lives for the process: names here are the test's own.
TEST(ShaderIncludeDBTest, RegistryKeepsFirstOrderAndReplacesTexts) {
	ShaderIncludeDB::add_built_in_include_file("test/a_inc.glsl", "int a;");
	ShaderIncludeDB::add_built_in_include_file("test/b_inc.glsl", "int b;");
	ShaderIncludeDB::add_built_in_include_file("test/a_inc.glsl", "int a2;");
	const std::vector<String> names = to_std(ShaderIncludeDB::list_built_in_include_files());
	const auto a = std::find(names.begin(), names.end(), String("test/a_inc.glsl"));
	const auto b = std::find(names.begin(), names.end(), String("test/b_inc.glsl"));
	ASSERT_NE(a, names.end());
	ASSERT_NE(b, names.end());
	EXPECT_LT(a, b);
	EXPECT_EQ(u8(ShaderIncludeDB::get_built_in_include_file("test/a_inc.glsl")), "int a2;");
	EXPECT_TRUE(ShaderIncludeDB::has_built_in_include_file("test/b_inc.glsl"));
	EXPECT_FALSE(ShaderIncludeDB::has_built_in_include_file("TEST/b_inc.glsl"));
	EXPECT_TRUE(ShaderIncludeDB::get_built_in_include_file("test/never.glsl").is_empty());
}

TEST(ShaderIncludeDBTest, IncludeLinesAreExpandedOrLeftAsWritten) {
	ShaderIncludeDB::add_built_in_include_file("test/decal_inc.glsl", "struct D {\n\tint x;\n};");
	ShaderIncludeDB::add_built_in_include_file("test/outer_inc.glsl", "#include \"test/decal_inc.glsl\"\nint outer;");
	ShaderIncludeDB::add_built_in_include_file("test/empty_inc.glsl", "");
	struct Case {
		const char *name;
		const char *source;
		const char *expanded;
	};
	const Case cases[] = {
	    {"no directive: unchanged, no newline added", "void main() {}", "void main() {}"},
	    {"three lines", "first\n#include \"test/decal_inc.glsl\"\nlast", "first\nstruct D {\n\tint x;\n};\nlast\n"},
	    {"angle brackets", "#include <test/decal_inc.glsl>", "#include <test/decal_inc.glsl>\n"},
	    {"no closing quote", "#include \"test/decal_inc.glsl", "#include \"test/decal_inc.glsl\n"},
	    {"unregistered name", "#include \"test/none.glsl\"", "#include \"test/none.glsl\"\n"},
	    {"empty text", "#include \"test/empty_inc.glsl\"", "#include \"test/empty_inc.glsl\"\n"},
	    {"blanks before the directive", "  #include \"test/decal_inc.glsl\"", "  #include \"test/decal_inc.glsl\"\n"},
	    {"blanks and a comment", "#include    \"test/decal_inc.glsl\" // decals", "struct D {\n\tint x;\n};\n"},
	    {"directive mid-line", "a // #include x\nb", "a // #include x\nb\n"},
	    {"final newline", "#include \"test/decal_inc.glsl\"\n", "struct D {\n\tint x;\n};\n\n"},
	    {"nested includes", "#include \"test/outer_inc.glsl\"", "struct D {\n\tint x;\n};\nint outer;\n"},
	};
	ErrorCapture capture;
	for (const Case &c : cases) {
		EXPECT_EQ(u8(ShaderIncludeDB::expand_built_in_includes(String::utf8(c.source))), c.expanded) << c.name;
	}
	EXPECT_EQ(capture.count(), 0u);
}

TEST(ShaderIncludeDBTest, AnIncludeCycleStopsWithAReport) {
	ShaderIncludeDB::add_built_in_include_file("test/ping_inc.glsl", "ping\n#include \"test/pong_inc.glsl\"");
	ShaderIncludeDB::add_built_in_include_file("test/pong_inc.glsl", "pong\n#include \"test/ping_inc.glsl\"");
	ErrorCapture capture;
	EXPECT_EQ(u8(ShaderIncludeDB::expand_built_in_includes("#include \"test/ping_inc.glsl\"")), "ping\npong\n#include \"test/ping_inc.glsl\"\n");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Shader include \"test/ping_inc.glsl\" includes itself; the line is left as written.");
}

} // namespace test_shader_include_db
