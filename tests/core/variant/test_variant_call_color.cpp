// Color methods as scripts call them: the table, packed forms as ints,
// arguments converted from ints and texts, defaults and the reports of
// invalid colour codes.

#include "tests/core/variant/test_variant_call_table.h"

#include <gtest/gtest.h>

#include <cmath>

namespace test_variant_call {

TEST(ColorMethodTest, TableMatchesTheScriptInterface) {
	const Variant::Type C = Variant::COLOR;
	const Variant::Type F = Variant::FLOAT;
	const Variant::Type I = Variant::INT;
	const Variant::Type S = Variant::STRING;
	check_method_table(Color(1, 0.5f, 0, 1), {
	                                             {"to_argb32", {}, {}, I},
	                                             {"to_abgr32", {}, {}, I},
	                                             {"to_rgba32", {}, {}, I},
	                                             {"to_argb64", {}, {}, I},
	                                             {"to_abgr64", {}, {}, I},
	                                             {"to_rgba64", {}, {}, I},
	                                             {"to_html", {Variant::BOOL}, {true}, S},
	                                             {"clamp", {C, C}, {Color(0, 0, 0, 0), Color(1, 1, 1, 1)}, C},
	                                             {"inverted", {}, {}, C},
	                                             {"lerp", {C, F}, {}, C},
	                                             {"lightened", {F}, {}, C},
	                                             {"darkened", {F}, {}, C},
	                                             {"blend", {C}, {}, C},
	                                             {"get_luminance", {}, {}, F},
	                                             {"srgb_to_linear", {}, {}, C},
	                                             {"linear_to_srgb", {}, {}, C},
	                                             {"is_equal_approx", {C}, {}, Variant::BOOL},
	                                             {"hex", {I}, {}, C, true},
	                                             {"hex64", {I}, {}, C, true},
	                                             {"html", {S}, {}, C, true},
	                                             {"html_is_valid", {S}, {}, Variant::BOOL, true},
	                                             {"from_string", {S, C}, {}, C, true},
	                                             {"from_hsv", {F, F, F, F}, {1.0}, C, true},
	                                             {"from_ok_hsl", {F, F, F, F}, {1.0}, C, true},
	                                             {"from_rgbe9995", {I}, {}, C, true},
	                                             {"from_rgba8", {I, I, I, I}, {255}, C, true},
	                                         });
}

TEST(ColorMethodTest, PackedFormsAreIntsWithoutSignExtensionOfThe32BitOnes) {
	const Color orange(1, 0.5f, 0, 1);
	run_cases({
	    {orange, "to_argb32", {}, int64_t(0xFFFF8000)},
	    {orange, "to_rgba32", {}, int64_t(0xFF8000FF)},
	    {orange, "to_abgr32", {}, int64_t(0xFF0080FF)},
	    {orange, "to_rgba64", {}, int64_t(0xFFFF8000'0000FFFF)},
	    {Color(1, 1, 1, 1), "to_rgba64", {}, int64_t(-1)},
	    {Color(0, 0, 0, 1), "to_argb64", {}, int64_t(0xFFFF0000'00000000)},
	    {Color(0, 0, 0, 1), "to_abgr64", {}, int64_t(0xFFFF0000'00000000)},
	    // Out-of-range channels stay inside their own fields.
	    {Color(2, 0, 0, 1), "to_argb32", {}, int64_t(0xFFFF0000)},
	    {Color(-1, 0, 0, 1), "to_argb32", {}, int64_t(0xFF000000)},
	    {Color(0, 0, 0, -1), "to_rgba64", {}, int64_t(0)},
	});
}

TEST(ColorMethodTest, DefaultsAndBoolConversion) {
	const Color orange(1, 0.5f, 0, 1);
	run_cases({
	    {orange, "to_html", {}, "ff8000ff"},
	    {orange, "to_html", {false}, "ff8000"},
	    // A bool parameter is the truth of any value.
	    {orange, "to_html", {0}, "ff8000"},
	    {orange, "to_html", {""}, "ff8000"},
	    {orange, "to_html", {"no"}, "ff8000ff"},
	    {Color(2, -1, 0.5f, 1), "to_html", {false}, "ff0080"},
	    {Color(-1, 0.5f, 2, 3), "clamp", {}, Color(0, 0.5f, 1, 1)},
	    {Color(-1, 0.5f, 2, 3), "clamp", {Color(0.6f, 0.6f, 0.6f, 0.6f)}, Color(0.6f, 0.6f, 1, 1)},
	    // Reversed bounds: below the first gives the first, anything else the second.
	    {Color(0.5f, 0.7f, 0.1f, 0.5f), "clamp", {Color(0.6f, 0.6f, 0.6f, 0.6f), Color(0.4f, 0.4f, 0.4f, 0.4f)}, Color(0.6f, 0.4f, 0.6f, 0.6f)},
	});
}

TEST(ColorMethodTest, ColorArgumentsConvertFromIntsAndTexts) {
	const Color clear(0, 0, 0, 0);
	run_cases({
	    {clear, "lerp", {int64_t(0xFF0000FF), 1.0}, Color(1, 0, 0, 1)},
	    // Only the low 32 bits of an int count.
	    {clear, "lerp", {int64_t(0x7'00FF00FF), 1.0}, Color(0, 1, 0, 1)},
	    {clear, "lerp", {"#0000ff", 1.0}, Color(0, 0, 1, 1)},
	    {clear, "lerp", {"Dark Red", 1.0}, Color(float(0x8B) / 255.0f, 0, 0, 1)},
	    {clear, "lerp", {Vector3(1, 1, 1), 1.0}, Color(0, 0, 0, 1)},
	    {clear, "lerp", {"no such colour", 1.0}, Color(0, 0, 0, 1), 1},
	    {clear, "blend", {"red"}, Color(1, 0, 0, 1)},
	    {clear, "blend", {clear}, clear},
	    {Color(0.2f, 0.4f, 0.6f, 0.5f), "lightened", {1}, Color(1, 1, 1, 0.5f)},
	    {Color(0.2f, 0.4f, 0.6f, 0.5f), "darkened", {"1"}, Color(0, 0, 0, 0.5f)},
	    {Color(1, 1, 1, 1), "get_luminance", {}, double(0.2126f + 0.7152f + 0.0722f)},
	});

	ErrorCapture capture;
	call(Color(), "is_equal_approx", {"no such colour"});
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].message, "Invalid color name: no such colour.");
	EXPECT_EQ(capture.reports[0].error, "Method/function failed. Returning: Color()");
	EXPECT_EQ(capture.reports[0].function, "named");
}

TEST(ColorMethodTest, StaticConstructorsFromIntegers) {
	const Color any;
	run_cases({
	    {any, "hex", {int64_t(0xFF8000FF)}, Color(1, 128.0f / 255.0f, 0, 1)},
	    {any, "hex", {int64_t(0x5'FF8000FF)}, Color(1, 128.0f / 255.0f, 0, 1)},
	    {any, "hex", {-1}, Color(1, 1, 1, 1)},
	    {any, "hex64", {int64_t(0xFFFF0000'FFFFFFFF)}, Color(1, 0, 1, 1)},
	    {any, "hex64", {int64_t(0x8000'0000'0000'0000)}, Color(32768.0f / 65535.0f, 0, 0, 0)},
	    {any, "from_rgbe9995", {0}, Color(0, 0, 0, 1)},
	    {any, "from_rgbe9995", {(24 << 27) | 1}, Color(1, 0, 0, 1)},
	    {any, "from_rgbe9995", {(int64_t(1) << 40) | (24 << 27) | (2 << 18)}, Color(0, 0, 2, 1)},
	    {any, "from_rgba8", {255, 128, 0}, Color(1, 128.0f / 255.0f, 0, 1)},
	    {any, "from_rgba8", {300, 0, 0, 51}, Color(300.0f / 255.0f, 0, 0, 0.2f)},
	});
}

TEST(ColorMethodTest, StaticConstructorsFromColourSpaces) {
	const Color any;
	run_cases({
	    {any, "from_hsv", {0, 0, 0.5}, Color(0.5f, 0.5f, 0.5f, 1)},
	    {any, "from_hsv", {1.0 / 3, 1, 1, 0.5}, Color(0, 1, 0, 0.5f)},
	    {any, "from_hsv", {1, 1, 1}, Color(1, 0, 0, 1)},
	    // A hue below -1/6 lands in the last sector.
	    {any, "from_hsv", {-0.5, 1, 1}, Color(1, 0, 1, 1)},
	    {any, "from_ok_hsl", {0.3, 0.5, 1}, Color(1, 1, 1, 1)},
	    {any, "from_ok_hsl", {0.3, 0.5, 0, 2.0}, Color(0, 0, 0, 1)},
	    {any, "from_ok_hsl", {0.3, 0.5, 0, -1}, Color(0, 0, 0, 0)},
	});
}

TEST(ColorMethodTest, StaticConstructorsTakeAnyValueAsText) {
	const Color any;
	const Color clear(0, 0, 0, 0);
	run_cases({
	    {any, "html", {"#f80"}, Color(1, 8.0f / 15.0f, 0, 1)},
	    {any, "html", {123}, Color(1.0f / 15.0f, 2.0f / 15.0f, 3.0f / 15.0f, 1)},
	    {any, "html", {12345}, Color(0, 0, 0, 1), 1},
	    {any, "html_is_valid", {1234}, true},
	    {any, "html_is_valid", {12345}, false},
	    {any, "html_is_valid", {Vector2()}, false},
	    {any, "from_string", {"Alice Blue", clear}, Color(240.0f / 255.0f, 248.0f / 255.0f, 1, 1)},
	    {any, "from_string", {"beef", clear}, Color(11.0f / 15.0f, 14.0f / 15.0f, 14.0f / 15.0f, 1.0f)},
	    {any, "from_string", {"no such colour", clear}, clear},
	    // The fallback converts like any Color argument, without a report.
	    {any, "from_string", {"no such colour", int64_t(0x00FF00FF)}, Color(0, 1, 0, 1)},
	    {any, "from_string", {"no such colour", "blue"}, Color(0, 0, 1, 1)},
	});
}

// A code of the wrong length, or with a non-hex digit, reports once (naming
// the first failing channel) and gives Color() while the call succeeds.
TEST(ColorMethodTest, InvalidCodesReportWhileTheCallSucceeds) {
	const struct {
		const char *code;
		const char *error;
	} cases[] = {
	    {"#ff800", "Method/function failed. Returning: Color()"},
	    {"#12", "Method/function failed. Returning: Color()"},
	    {"#1g0000", "Condition \"r < 0.0f\" is true. Returning: Color()"},
	    {"#1g2", "Condition \"g < 0.0f\" is true. Returning: Color()"},
	    {"12z4", "Condition \"b < 0.0f\" is true. Returning: Color()"},
	    {"#11223x4z", "Condition \"b < 0.0f\" is true. Returning: Color()"},
	    {"#112233zz", "Condition \"a < 0.0f\" is true. Returning: Color()"},
	};
	for (const auto &c : cases) {
		ErrorCapture capture;
		Callable::CallError error;
		const Variant result = call_any(Color(), "html", {c.code}, error);
		EXPECT_EQ(error.error, Callable::CallError::CALL_OK) << c.code;
		EXPECT_TRUE(same_value(result, Color(0, 0, 0, 1))) << c.code;
		ASSERT_EQ(capture.count(), 1u) << c.code;
		EXPECT_EQ(capture.reports[0].error, c.error) << c.code;
		EXPECT_EQ(capture.reports[0].message, std::string("Invalid color code: ") + c.code + ".") << c.code;
		EXPECT_EQ(capture.reports[0].function, "html") << c.code;
	}
}

TEST(ColorMethodTest, DirectFormsAgreeWithTheGeneralCall) {
	const Color orange(1, 0.5f, 0, 1);
	check_direct_forms<Color, int64_t>(orange, "to_argb32", Variant(0));
	check_direct_forms<Color, int64_t>(Color(1, 1, 1, 1), "to_abgr64", Variant(0));
	check_direct_forms<Color, Color>(orange, "lerp", Variant(Color()), Color(0, 0, 1, 0), 0.25);
	check_direct_forms<Color, Color>(Color(), "hex", Variant(Color()), int64_t(0x1'12345678));
	check_direct_forms<Color, Color>(Color(), "from_hsv", Variant(Color()), 0.6, 0.5, 0.9, 0.3);
}

// The reference cases of the Color methods.
TEST(ColorMethodTest, ReferenceEdgeCases) {
	const Color orange(1, 0.5f, 0, 1);
	const Color any;
	const float edge_in = 0.04045f;
	const float edge_out = 0.0031308f;
	const float decoded = std::pow(float((double(edge_in) + 0.055) * 0.9478672985781991), 2.4f);
	const float encoded = float(1.055 * double(std::pow(edge_out, 0.41666666f)) - 0.055);
	run_cases({
	    {orange, "to_argb32", {}, int64_t(4294934528)},
	    {orange, "to_abgr32", {}, int64_t(0xFF0080FF)},
	    {orange, "to_rgba32", {}, int64_t(0xFF8000FF)},
	    {orange, "to_rgba64", {}, int64_t(-140737488289793)},
	    {Color(1, 1, 1, 1), "to_rgba32", {}, int64_t(4294967295)},
	    {Color(1, 1, 1, 1), "to_rgba64", {}, int64_t(-1)},
	    {orange, "to_html", {true}, "ff8000ff"},
	    {orange, "to_html", {false}, "ff8000"},
	    {Color(2, -1, 0, 1), "to_html", {}, "ff0000ff"},
	    {Color(0.25f, 0.5f, 0.75f, 0.5f), "lerp", {Color(0.5f, 0.25f, 1, 1), 2.0}, Color(0.75f, 0, 1.25f, 1.5f)},
	    {Color(0.25f, 0.5f, 0.75f, 0.5f), "lightened", {1.0}, Color(1, 1, 1, 0.5f)},
	    {Color(0.25f, 0.5f, 0.75f, 0.5f), "darkened", {1.0}, Color(0, 0, 0, 0.5f)},
	    {Color(0.5f, 0.5f, 0.5f, 0.5f), "lightened", {-1.0}, Color(0, 0, 0, 0.5f)},
	    {Color(0.5f, 0.5f, 0.5f, 0.5f), "darkened", {-1.0}, Color(1, 1, 1, 0.5f)},
	    {Color(0.3f, 0.6f, 0.9f, 0), "blend", {Color(0.1f, 0.2f, 0.4f, 0)}, Color(0, 0, 0, 0)},
	    {Color(0.3f, 0.6f, 0.9f, 0.5f), "blend", {Color(0.25f, 0.5f, 0.75f, 1)}, Color(0.25f, 0.5f, 0.75f, 1)},
	    {Color(edge_in, 0, 1, 0.5f), "srgb_to_linear", {}, Color(decoded, 0, std::pow(float((1.0 + 0.055) * 0.9478672985781991), 2.4f), 0.5f)},
	    {Color(edge_out, -1, 0, 0.5f), "linear_to_srgb", {}, Color(encoded, -12.92f, 0, 0.5f)},
	    {Color(0, 0, 0, 1), "is_equal_approx", {Color(0.000009f, 0, 0, 1)}, true},
	    {Color(1000, 0, 0, 1), "is_equal_approx", {Color(1000.009f, 0, 0, 1)}, true},
	    {Color(0, 0, 0, 1), "is_equal_approx", {Color(0.00002f, 0, 0, 1)}, false},
	    {Color(0, 0, Math::NaN, 1), "is_equal_approx", {Color(0, 0, Math::NaN, 1)}, false},
	    {any, "hex", {int64_t(0xFF8000FF)}, Color(1, 128.0f / 255.0f, 0, 1)},
	    {any, "html", {""}, Color(0, 0, 0, 1)},
	    {any, "html", {"#f80"}, Color(1, 8.0f / 15.0f, 0, 1)},
	    {any, "html_is_valid", {"#12345"}, false},
	    {any, "html_is_valid", {"#"}, false},
	    {any, "html_is_valid", {"#AbCdEf"}, true},
	    {any, "from_rgbe9995", {int64_t(0x78000100)}, Color(0.5f, 0, 0, 1)},
	    {any, "from_rgba8", {255, 0, 0}, Color(1, 0, 0, 1)},
	    {any, "from_rgba8", {510, 0, 0, 255}, Color(2, 0, 0, 1)},
	    {any, "from_hsv", {0.0, 0.0, 0.25, 0.5}, Color(0.25f, 0.25f, 0.25f, 0.5f)},
	});
}

} // namespace test_variant_call
