#include "core/variant/array.h"
#include "core/variant/dictionary.h"
#include "core/variant/variant.h"
#include "core/variant/variant_parser.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

TEST(VariantTextFormsTest, JSONStringIsCompactWithSortedKeysAndShortFloats) {
	Dictionary d;
	d["z"] = 0.1 + 0.2;
	d["a"] = Array({1, "x"});
	d["m"] = Variant();
	EXPECT_EQ(Variant(d).to_json_string(), "{\"a\":[1,\"x\"],\"m\":null,\"z\":0.3}");
	EXPECT_EQ(Variant("say \"hi\"").to_json_string(), "\"say \\\"hi\\\"\"");
	EXPECT_EQ(Variant(Vector2i(1, 2)).to_json_string(), "\"(1, 2)\"");
}

TEST(VariantTextFormsTest, TextNotationReadsBackToTheSameValue) {
	Dictionary d;
	d["key"] = Vector3(1, 2.5, -3);
	d[7] = PackedInt32Array({4, 5});
	const Variant values[] = {
	    Variant(),
	    true,
	    -12,
	    1.5,
	    "line\nbreak \"quoted\"",
	    StringName("name"),
	    Vector2(0.5, -1),
	    Color(0.25, 0.5, 1, 1),
	    Array({1, "two", 3.0}),
	    d,
	};
	for (const Variant &v : values) {
		const String text = v.to_text_notation();
		SCOPED_TRACE(text.utf8().get_data());
		VariantParser::StreamString stream;
		stream.text = text;
		Variant back;
		String error;
		int line = 0;
		ASSERT_EQ(VariantParser::read_stream_value(&stream, back, error, line), OK);
		EXPECT_EQ(back.get_type(), v.get_type());
		EXPECT_TRUE(back.hash_compare(v));
	}
	// The notation keeps what the display text loses: quotes and type names.
	EXPECT_EQ(Variant("a").to_text_notation(), "\"a\"");
	EXPECT_EQ(Variant(StringName("a")).to_text_notation(), "&\"a\"");
	EXPECT_EQ(Variant(Vector2(1, 2)).to_text_notation(), "Vector2(1, 2)");
}
