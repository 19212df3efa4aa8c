// The three call forms of every registered String and StringName method
// compute the same result from the same typed arguments.

#include "tests/core/variant/test_variant_call.h"

#include <gtest/gtest.h>

namespace test_variant_call {

// A value of each declared parameter type that every method accepts.
Variant sample_argument(Variant::Type p_type) {
	switch (p_type) {
	case Variant::BOOL:
		return true;
	case Variant::INT:
		return 2;
	case Variant::FLOAT:
		return 2.5;
	case Variant::STRING:
		return "b";
	case Variant::PACKED_STRING_ARRAY:
		return PackedStringArray({"x", "y"});
	case Variant::NIL:
		return Array({"q"});
	default:
		ADD_FAILURE() << "no sample for " << Variant::get_type_name(p_type).utf8().get_data();
		return Variant();
	}
}

void check_forms_agree(const Variant &p_receiver) {
	check_call_forms_agree(p_receiver, &sample_argument);
}

TEST(BuiltinMethodFormsTest, AllThreeFormsAgreeForEveryStringMethod) {
	check_forms_agree(Variant(String(U"Ab.c/b{0}b\u00e9")));
	check_forms_agree(Variant(StringName("Ab.c/b{0}b")));
	check_forms_agree(Variant(StringName()));
}

TEST(BuiltinMethodFormsTest, PointerResultsUseTheirWholeEncoding) {
	const String text = "abc";
	const String pattern = "z";
	const int64_t from = 0;
	const void *args[] = {&pattern, &from};

	// A 32-bit int result fills all 8 bytes, sign-extended.
	int64_t index = 0x5555555555555555;
	builtin_method_info[Variant::STRING].getptr("find")->ptrcall(const_cast<String *>(&text), args, &index, 2);
	EXPECT_EQ(index, -1);

	// A bool result writes exactly one byte.
	uint8_t flag[8];
	memset(flag, 0xAA, sizeof(flag));
	builtin_method_info[Variant::STRING].getptr("is_empty")->ptrcall(const_cast<String *>(&text), nullptr, flag, 0);
	EXPECT_EQ(flag[0], 0);
	for (int i = 1; i < 8; i++) {
		EXPECT_EQ(flag[i], 0xAA) << i;
	}

	// An unsigned 32-bit result is not sign-extended.
	const String high = "abcdef";
	int64_t hash = 0;
	builtin_method_info[Variant::STRING].getptr("hash")->ptrcall(const_cast<String *>(&high), nullptr, &hash, 0);
	EXPECT_EQ(hash, int64_t(4048079738u));

	// A narrow int parameter keeps the low 32 bits of its 64-bit encoding.
	const int64_t count = (int64_t(1) << 32) + 2;
	const void *repeat_args[] = {&count};
	String repeated;
	builtin_method_info[Variant::STRING].getptr("repeat")->ptrcall(const_cast<String *>(&text), repeat_args, &repeated, 1);
	EXPECT_EQ(repeated, "abcabc");
}

TEST(BuiltinMethodFormsTest, ValidatedCallsWriteIntoTheResultInPlace) {
	Variant::ValidatedBuiltInMethod split = Variant::get_validated_builtin_method(Variant::STRING, "split");
	ASSERT_NE(split, nullptr);
	Variant base = "a,b";
	const Variant delimiter = ",", allow_empty = true, maxsplit = 0;
	const Variant *args[] = {&delimiter, &allow_empty, &maxsplit};
	Variant result = PackedStringArray({"old"});
	Variant shared = result; // shares the holder
	split(&base, args, 3, &result);
	EXPECT_TRUE(same_value(result, PackedStringArray({"a", "b"})));
	EXPECT_TRUE(same_value(shared, PackedStringArray({"a", "b"})));
}

} // namespace test_variant_call
