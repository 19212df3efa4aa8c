#include "core/string/translation.h"
#include "core/string/translation_server.h"
#include "core/string/ustring.h"
#include "core/string/vformat.h"
#include "core/variant/variant.h"

#include "core/object/property_info.h"
#include "core/templates/list.h"
#include "tests/core/object/test_objects.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

namespace test_string_format {

String run_sprintf(const char *p_format, const std::vector<Variant> &p_args, bool *r_error) {
	return String::utf8(p_format).sprintf(p_args.data(), int64_t(p_args.size()), r_error);
}

struct SprintfCase {
	const char *format;
	std::vector<Variant> args;
	const char *expected;
};

const double INF = std::numeric_limits<double>::infinity();

TEST(StringSprintfTest, FormatsEachDirective) {
	const SprintfCase cases[] = {
	    // integers
	    {"%d", {42}, "42"},
	    {"%5d", {-42}, "  -42"},
	    {"%05d", {-42}, "-0042"},
	    {"%-5d|", {-42}, "-42  |"},
	    {"%+d", {5}, "+5"},
	    {"%+05d", {7}, "+0007"},
	    {"%+5d", {7}, "   +7"},
	    {"%+-4d|", {7}, "+7  |"},
	    {"%x", {-255}, "-ff"},
	    {"%X", {255}, "FF"},
	    {"%o", {8}, "10"},
	    {"%ux", {-1}, "ffffffff"},
	    {"%uX", {int64_t(-2147483648LL)}, "80000000"},
	    {"%ux", {INT64_MIN}, "8000000000000000"},
	    {"%uo", {-1}, "1777777777777777777777"},
	    {"%ud", {-1}, "18446744073709551615"},
	    {"%d", {INT64_MIN}, "-9223372036854775808"},
	    {"%d", {3.9}, "3"},
	    {"%d", {-3.9}, "-3"},
	    {"%ud %d", {-1, -1}, "18446744073709551615 -1"},
	    // reals
	    {"%f", {1}, "1.000000"},
	    {"%.2f", {3.14159}, "3.14"},
	    {"%.0f", {3.0}, "3"},
	    {"%08.3f", {-1.5}, "-001.500"},
	    {"%f", {-0.0}, "-0.000000"},
	    {"%+.1f", {2.5}, "+2.5"},
	    {"%-8.2f|", {1.5}, "1.50    |"},
	    {"%05f", {INF}, "  inf"},
	    {"%6f", {-INF}, "  -inf"},
	    // zero fill does not apply to "inf", so the sign stays beside it
	    {"%06f", {-INF}, "  -inf"},
	    {"%+06.1f", {2.5}, "+002.5"},
	    {"%.40f", {0.5}, "0.5000000000000000000000000000000000000000"},
	    // vectors
	    {"%v", {Vector2(1, -2)}, "(1.000000, -2.000000)"},
	    {"%.1v", {Vector3i(1, 2, 3)}, "(1.0, 2.0, 3.0)"},
	    {"%6.1v", {Vector2(-0.0, 1.5)}, "(   0.0,    1.5)"},
	    {"%+.1v", {Vector2(1, -1)}, "(1.0, -1.0)"},
	    {"%05.1v", {Vector4i(1, -2, 3, 4)}, "(001.0, -02.0, 003.0, 004.0)"},
	    {"%.2v", {Vector4(0.5, 0.25, 0, 1)}, "(0.50, 0.25, 0.00, 1.00)"},
	    {"%.0v", {Vector2i(7, -8)}, "(7, -8)"},
	    {"%.1v", {Vector3(1.25, 0, 0)}, "(1.2, 0.0, 0.0)"},
	    // text and characters
	    {"%s", {"abc"}, "abc"},
	    {"%5s|", {"ab"}, "   ab|"},
	    {"%-5s|", {"ab"}, "ab   |"},
	    {"%05s", {"ab"}, "   ab"},
	    {"%+.1s", {"ab"}, "ab"},
	    {"%s %s", {true, Variant()}, "true <null>"},
	    {"%s", {12}, "12"},
	    {"%c", {65}, "A"},
	    {"%c", {65.9}, "A"},
	    {"%c", {String::utf8("\xc3\xa9")}, "\xc3\xa9"},
	    {"%c", {0x1F600}, "\xf0\x9f\x98\x80"},
	    {"%3c|%-3c|", {"x", "y"}, "  x|y  |"},
	    // widths and precisions from arguments
	    {"%*d", {4, 7}, "   7"},
	    {"%.*f", {2, 3.14159}, "3.14"},
	    {"%-*d|", {3, 7}, "7  |"},
	    {"%*d", {3.9, 7}, "  7"},
	    {"%*d", {Vector2(5, 5), 7}, "7"},
	    {"%0-5d", {7}, "7    "},
	    // a precision past 32 bits saturates instead of overflowing
	    {"%.99999999999s", {"ab"}, "ab"},
	    // literal text
	    {"%%", {}, "%"},
	    {"100%% %s", {"x"}, "100% x"},
	    {"", {}, ""},
	    {"plain", {}, "plain"},
	};
	for (const SprintfCase &c : cases) {
		bool error = true;
		const String result = run_sprintf(c.format, c.args, &error);
		EXPECT_FALSE(error) << c.format;
		EXPECT_EQ(u8(result), c.expected) << c.format;
	}
}

TEST(StringSprintfTest, FailuresGiveTheMessageAloneAndKeepTheFlagSet) {
	const SprintfCase cases[] = {
	    {"%", {}, "incomplete format"},
	    {"%*", {3}, "incomplete format"},
	    {"%5", {}, "incomplete format"},
	    {"%d", {}, "not enough arguments for format string"},
	    {"%*d", {3}, "not enough arguments for format string"},
	    {"abc", {1}, "not all arguments converted during string formatting"},
	    {"%d", {1, 2}, "not all arguments converted during string formatting"},
	    {"%1.2.3f", {1.0}, "too many decimal points in format"},
	    {"%*d", {"x", 1}, "* wants number or vector"},
	    {"ab%dcd", {"x"}, "a number is required"},
	    {"%f", {Vector2()}, "a number is required"},
	    {"%v", {1}, "%v requires a vector type (Vector2/3/4/2i/3i/4i)"},
	    {"%v", {Rect2()}, "%v requires a vector type (Vector2/3/4/2i/3i/4i)"},
	    {"%c", {"AB"}, "%c requires number or single-character string"},
	    {"%c", {""}, "%c requires number or single-character string"},
	    {"%c", {true}, "%c requires number or single-character string"},
	    {"%c", {-1}, "unsigned integer is lower than minimum"},
	    {"%c", {0xD800}, "unsigned integer is invalid Unicode character"},
	    {"%c", {0xDFFF}, "unsigned integer is invalid Unicode character"},
	    {"%c", {0x110000}, "unsigned integer is greater than maximum"},
	    // the low 32 bits of 2^32 + 65 would be 'A'; of 2^32 - 1, -1
	    {"%c", {int64_t(0xFFFFFFFFLL)}, "unsigned integer is lower than minimum"},
	    {"%q", {1}, "unsupported format character"},
	    {"%ld", {1}, "unsupported format character"},
	    // widths and precisions that would ask for gigabytes are refused
	    {"%*d", {268435456, 1}, "width too large in format"},
	    {"%.*f", {2147483647, 1.5}, "precision too large in format"},
	    {"%2147483647d", {1}, "width too large in format"},
	    {"%99999999999s", {"ab"}, "width too large in format"},
	    {"%-4097c", {"x"}, "width too large in format"},
	    {"%4097.1f", {1.5}, "width too large in format"},
	    {"%.4097v", {Vector2()}, "precision too large in format"},
	};
	for (const SprintfCase &c : cases) {
		bool error = false;
		const String result = run_sprintf(c.format, c.args, &error);
		EXPECT_TRUE(error) << c.format;
		EXPECT_EQ(u8(result), c.expected) << c.format;
	}
}

TEST(StringSprintfTest, WidthAndPrecisionAtTheBoundStillFormat) {
	struct BoundCase {
		const char *format;
		std::vector<Variant> args;
		std::string head; // the text before the fill
		size_t fill_count;
		char fill;
		std::string tail; // the text after the fill
	};
	const BoundCase cases[] = {
	    {"%4096d", {7}, "", 4095, ' ', "7"},
	    {"%*x", {4096, 255}, "", 4094, ' ', "ff"},
	    {"%-4096s", {"ab"}, "ab", 4094, ' ', ""},
	    {"%.4096f", {1.5}, "1.5", 4095, '0', ""},
	    {"%.*f", {4096, -2.0}, "-2.", 4096, '0', ""},
	};
	for (const BoundCase &c : cases) {
		bool error = true;
		const std::string result = u8(run_sprintf(c.format, c.args, &error));
		EXPECT_FALSE(error) << c.format;
		EXPECT_EQ(result, c.head + std::string(c.fill_count, c.fill) + c.tail) << c.format;
	}
}

// Digits after a negative '*' width keep going down without overflowing;
// a negative width pads nothing.
TEST(StringSprintfTest, DigitsAfterANegativeStarWidthSaturate) {
	bool error = true;
	EXPECT_EQ(u8(run_sprintf("%*111111111111d", {-3, 5}, &error)), "5");
	EXPECT_FALSE(error);
}

TEST(StringSprintfTest, ScriptFormatOperatorRefusesOversizedFields) {
	struct OperatorCase {
		const char *format;
		Variant values;
		const char *error;
	};
	const OperatorCase cases[] = {
	    {"%*d", Array{268435456, 1}, "width too large in format"},
	    {"%.*f", Array{2147483647, 1.5}, "precision too large in format"},
	    {"%2147483647d", 1, "width too large in format"},
	};
	for (const OperatorCase &c : cases) {
		Variant result;
		bool valid = true;
		Variant::evaluate(Variant::OP_MODULE, String(c.format), c.values, result, valid);
		EXPECT_FALSE(valid) << c.format;
		EXPECT_EQ(u8(result.operator String()), c.error) << c.format;
	}
}

TEST(StringSprintfTest, CharacterTakesTheLowBitsOfAnInteger) {
	bool error = true;
	EXPECT_EQ(u8(run_sprintf("%c", {int64_t(0x100000041LL)}, &error)), "A");
	EXPECT_FALSE(error);
}

TEST(StringSprintfTest, ZeroAfterMinusWarnsAndFillsWithSpaces) {
	ErrorCapture capture;
	bool error = true;
	EXPECT_EQ(u8(run_sprintf("%-05d|", {7}, &error)), "7    |");
	EXPECT_FALSE(error);
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "'0' flag ignored with '-' flag in string format");
	EXPECT_EQ(capture.reports[0].function, "sprintf");
	EXPECT_EQ(capture.reports[0].type, int(ERR_HANDLER_WARNING));
}

TEST(StringSprintfTest, ReportsNothingOnFailureAndWorksWithoutAFlag) {
	ErrorCapture capture;
	const Variant one = 1;
	EXPECT_EQ(u8(String("%d %d").sprintf(&one, 1)), "not enough arguments for format string");
	EXPECT_EQ(u8(String("<%d>").sprintf(&one, 1)), "<1>");
	EXPECT_EQ(capture.count(), 0u);
}

TEST(VformatTest, ConvertsEachArgumentKind) {
	const uint32_t u32_max = 4294967295u;
	const int32_t minus_one = -1;
	const int64_t big = INT64_MAX;
	const char *null_text = nullptr;
	EXPECT_EQ(u8(vformat("%d %s", 5, "x")), "5 x");
	EXPECT_EQ(u8(vformat("%d", u32_max)), "4294967295");
	EXPECT_EQ(u8(vformat("%d", minus_one)), "-1");
	EXPECT_EQ(u8(vformat("%d", big)), "9223372036854775807");
	EXPECT_EQ(u8(vformat("[%s]", null_text)), "[]");
	EXPECT_EQ(u8(vformat("%s", "\xe9")), "\xc3\xa9"); // C text is Latin-1
	EXPECT_EQ(u8(vformat("%s/%s", StringName("a"), NodePath("b/c"))), "a/b/c");
	EXPECT_EQ(u8(vformat("%s-%s", String("s"), Variant(2.5))), "s-2.5");
	EXPECT_EQ(u8(vformat("no directives")), "no directives");
	EXPECT_EQ(u8(vformat("%.2f", 0.5f)), "0.50");
}

TEST(VformatTest, FloatArgumentIsWidenedNotReparsed) {
	const float tenth = 0.1f;
	const String text = vformat("%s", tenth);
	EXPECT_EQ(text, Variant(double(tenth)).stringify());
	EXPECT_NE(text, Variant(0.1).stringify());
}

TEST(VformatTest, FailureIsReportedOnceAndGivesEmptyText) {
	struct FailCase {
		String result;
		const char *message;
	};
	ErrorCapture capture;
	const FailCase cases[] = {
	    {vformat("%d"), "Formatting error in string \"%d\": not enough arguments for format string."},
	    {vformat("abc", 1), "Formatting error in string \"abc\": not all arguments converted during string formatting."},
	    {vformat("%d%%", "x"), "Formatting error in string \"%d%%\": a number is required."},
	};
	ASSERT_EQ(capture.count(), std::size(cases));
	for (size_t i = 0; i < std::size(cases); i++) {
		EXPECT_TRUE(cases[i].result.is_empty());
		const ErrorReport &r = capture.reports[i];
		EXPECT_EQ(r.function, "vformat");
		EXPECT_EQ(r.error, "Condition \"error\" is true. Returning: String()");
		EXPECT_EQ(r.message, cases[i].message);
		EXPECT_EQ(r.type, int(ERR_HANDLER_ERROR));
	}
}

struct FormatCase {
	const char *text;
	Variant values;
	const char *placeholder;
	const char *expected;
};

Dictionary make_dictionary(std::initializer_list<std::pair<Variant, Variant>> p_entries) {
	Dictionary d;
	for (const std::pair<Variant, Variant> &e : p_entries) {
		d[e.first] = e.second;
	}
	return d;
}

TEST(StringFormatTest, SubstitutesPlaceholders) {
	const FormatCase cases[] = {
	    {"{0} {1}", Array{"a", "b"}, "{_}", "a b"},
	    {"{1}{0}{1}", Array{1, 2.5}, "{_}", "2.512.5"},
	    {"{} {}", Array{"a", "b"}, "{}", "a b"},
	    {"{} {} {}", Array{"a", "b"}, "{}", "a b {}"},
	    {"{0} {1}", Array{"{1}", "b"}, "{_}", "b b"},
	    {"{x} {y}", Array{Array{"x", 1}, Array{"y", true}}, "{_}", "1 true"},
	    {"$x$ $0$", Array{Array{"x", "X"}, "zero"}, "$_$", "X $0$"},
	    {"{x}", make_dictionary({{"x", 1}}), "{_}", "1"},
	    {"<a><b><a>", make_dictionary({{"a", "A"}, {"b", "<a>"}}), "<_>", "A<a>A"},
	    {"{1}", make_dictionary({{1, "one"}}), "{_}", "one"},
	    {"nothing", Array(), "{_}", "nothing"},
	};
	for (const FormatCase &c : cases) {
		EXPECT_EQ(u8(String(c.text).format(c.values, c.placeholder)), c.expected) << c.text;
	}
	EXPECT_EQ(u8(String("{0}").format(Array{3})), "3"); // default placeholder
}

TEST(StringFormatTest, DictionaryEntriesApplyInInsertionOrder) {
	// "b" is replaced first, inserting "{a}", which the later entry matches.
	const Dictionary d = make_dictionary({{"b", "{a}"}, {"a", "A"}});
	EXPECT_EQ(u8(String("{b}").format(d)), "A");
	const Dictionary reversed = make_dictionary({{"a", "A"}, {"b", "{a}"}});
	EXPECT_EQ(u8(String("{b}").format(reversed)), "{a}");
}

TEST(StringFormatTest, BadValuesAreReportedAndSkipped) {
	ErrorCapture capture;
	EXPECT_EQ(u8(String("{0} {1} {x}").format(Array{Array{1, 2, 3}, "b", Array{"x", "X"}})), "{0} b X");
	EXPECT_EQ(u8(String("{0}").format(5)), "{0}");
	EXPECT_EQ(u8(String("{0}").format(Variant())), "{0}");
	ASSERT_EQ(capture.count(), 3u);
	EXPECT_EQ(capture.reports[0].error, "Invalid format: the inner Array at index 0 needs to contain only 2 elements, as a key-value pair.");
	EXPECT_EQ(capture.reports[1].error, "Invalid type: use Array, Dictionary or Object.");
	EXPECT_EQ(capture.reports[2].error, "Invalid type: use Array, Dictionary or Object.");
	for (const ErrorReport &r : capture.reports) {
		EXPECT_EQ(r.function, "format");
	}
}

TEST(StringFormatTest, FreedObjectIsReported) {
	TestNode *node = memnew(TestNode);
	const Variant held = node;
	memdelete(node);
	ErrorCapture capture;
	EXPECT_EQ(u8(String("{a}").format(held)), "{a}");
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Parameter \"obj\" is null.");
	EXPECT_EQ(capture.reports[0].function, "format");
}

// Lists its properties in a fixed order and answers them through the
// object's own property hooks.
class FormatSource : public Object {
	VNCLASS(FormatSource, Object);

protected:
	bool _get(const StringName &p_name, Variant &r_ret) const override {
		for (const auto &entry : values) {
			if (p_name == StringName(entry.first)) {
				r_ret = entry.second;
				return true;
			}
		}
		return false;
	}
	void _get_property_list(List<PropertyInfo> *p_list) const override {
		for (const auto &entry : values) {
			p_list->push_back(PropertyInfo(entry.second.get_type(), entry.first));
		}
	}

public:
	std::vector<std::pair<String, Variant>> values;
};

TEST(StringFormatTest, ObjectPropertiesFillPlaceholdersInListOrder) {
	FormatSource *source = memnew(FormatSource);
	source->values = {{"name", "Ada"}, {"level", 3}, {"pos", Vector2i(1, 2)}, {"early", "{late}"}, {"late", "L"}};
	const Variant held = source;
	ErrorCapture capture;
	const struct {
		const char *text;
		const char *placeholder;
		const char *expected;
	} cases[] = {
	    {"{name} is {level} at {pos}", "{_}", "Ada is 3 at (1, 2)"},
	    {"$name/$name", "$_", "Ada/Ada"},
	    // A value inserted early is matched by a later property's placeholder.
	    {"{early}", "{_}", "L"},
	    {"{unknown} {level}", "{_}", "{unknown} 3"},
	    // The built-in script property is listed too; it holds nothing.
	    {"{script}", "{_}", "<null>"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.text);
		EXPECT_EQ(u8(String(c.text).format(held, c.placeholder)), c.expected);
	}
	EXPECT_EQ(capture.count(), 0u);
	memdelete(source);
}

struct PadCase {
	const char *text;
	int count;
	const char *fill;
	const char *expected;
};

TEST(StringPadTest, LpadAndRpadRepeatTheWholeFill) {
	const PadCase cases[] = {
	    {"x", 5, "ab", "ababababx"},
	    {"x", 3, " ", "  x"},
	    {"abc", 2, "-", "abc"},
	    {"abc", 3, "-", "abc"},
	    {"x", 4, "", "x"},
	    {"", 2, "0", "00"},
	    {"x", -5, "0", "x"},
	};
	for (const PadCase &c : cases) {
		EXPECT_EQ(u8(String(c.text).lpad(c.count, c.fill)), c.expected) << c.text << " " << c.count;
		const std::string right = u8(String(c.text).rpad(c.count, c.fill));
		std::string expected_right = c.expected;
		// The same fill, after instead of before.
		const std::string text = c.text;
		expected_right = text + expected_right.substr(0, expected_right.size() - text.size());
		EXPECT_EQ(right, expected_right) << c.text << " " << c.count;
	}
	EXPECT_EQ(u8(String("x").rpad(3)), "x  ");
}

TEST(StringPadTest, UnchangedResultSharesTheBuffer) {
	const String s = "abc";
	EXPECT_EQ(s.lpad(2).ptr(), s.ptr());
	EXPECT_EQ(s.rpad(9, "").ptr(), s.ptr());
	EXPECT_EQ(s.pad_decimals(0).ptr(), s.ptr());
	EXPECT_EQ(s.pad_zeros(0).ptr(), s.ptr());
}

TEST(StringPadTest, PadDecimalsAndPadZerosFixTheDigitCounts) {
	typedef String (String::*Pad)(int) const;
	const Pad decimals = &String::pad_decimals;
	const Pad zeros = &String::pad_zeros;
	const struct {
		Pad pad;
		const char *text;
		int count;
		const char *expected;
	} cases[] = {
	    // pad_decimals truncates, never rounds
	    {decimals, "1", 2, "1.00"},
	    {decimals, "1.005", 2, "1.00"},
	    {decimals, "1.5", 0, "1"},
	    {decimals, "1.5", -3, "1"},
	    {decimals, "1", 0, "1"},
	    {decimals, "1.", 1, "1.0"},
	    {decimals, "1.25", 2, "1.25"},
	    {decimals, "-3.999", 1, "-3.9"},
	    {decimals, ".5", 3, ".500"},
	    {decimals, "1.2.3", 3, "1.2.3"},
	    // pad_zeros inserts before the first digit of the integer part
	    {zeros, "-5.5", 3, "-005.5"},
	    {zeros, "x", 2, "x00"},
	    {zeros, "7", 3, "007"},
	    {zeros, "123", 2, "123"},
	    {zeros, ".5", 3, ".5"},
	    {zeros, "", 3, ""},
	    {zeros, "+1.0", 2, "+01.0"},
	    {zeros, "ab12", 4, "ab0012"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u8((String(c.text).*c.pad)(c.count)), c.expected) << c.text << " " << c.count;
	}
}

TEST(StringHumanizeSizeTest, PicksTheUnitAndDecimals) {
	const struct {
		uint64_t size;
		const char *expected;
	} cases[] = {
	    {0, "0 B"},
	    {1024, "1024 B"},
	    {1025, "1.00 KiB"},
	    {1048576, "1024 KiB"},
	    {1048577, "1.00 MiB"},
	    {123456789, "117.7 MiB"},
	    {5ull << 30, "5.00 GiB"},
	    {200ull << 40, "200.0 TiB"},
	    {3ull << 50, "3.00 PiB"},
	    {UINT64_MAX, "16.00 EiB"},
	};
	for (const auto &c : cases) {
		EXPECT_EQ(u8(String::humanize_size(c.size)), c.expected) << c.size;
	}
}

TEST(RuntimeTranslateTest, UsesTheServersMainDomainWhileOneExists) {
	EXPECT_EQ(u8(runtime_translate("KiB")), "KiB");
	TranslationServer *server = memnew(TranslationServer);
	Ref<Translation> t = Ref<Translation>::instantiate();
	t->set_locale("en");
	t->add_message("KiB", "Kio");
	t->add_message("B", "o");
	t->add_message("a", "in context", "ctx");
	server->add_translation(t);
	// Units are looked up without a context.
	EXPECT_EQ(u8(String::humanize_size(2048)), "2.00 Kio");
	EXPECT_EQ(u8(String::humanize_size(5)), "5 o");
	EXPECT_EQ(u8(runtime_translate("a", "ctx")), "in context");
	EXPECT_EQ(u8(runtime_translate("a")), "a");
	memdelete(server);
	EXPECT_EQ(u8(runtime_translate("KiB")), "KiB");
}

TEST(RtosTest, UsesAutomaticDecimals) {
	EXPECT_EQ(u8(rtos(0.5)), "0.5");
	EXPECT_EQ(u8(rtos(2.0)), "2.0");
	EXPECT_EQ(u8(rtos(-INF)), "-inf");
}

} // namespace test_string_format
