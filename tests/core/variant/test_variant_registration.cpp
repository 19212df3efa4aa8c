#include "core/variant/variant.h"

#include "core/variant/variant_setget.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_variant_registration {

// The test environment registers the services as start-up does.
TEST(VariantRegistrationTest, ServicesAreInPlaceAfterStartUp) {
	Variant sum;
	bool valid = false;
	Variant::evaluate(Variant::OP_ADD, 2, 3, sum, valid);
	EXPECT_TRUE(valid);
	EXPECT_EQ(int(sum), 5);
	EXPECT_TRUE(Variant::has_member(Variant::VECTOR2, StringName("x")));
	EXPECT_GT(Variant::get_constructor_count(Variant::VECTOR2), 0);
	Variant built;
	Callable::CallError ce;
	const Variant x = 1.5;
	const Variant y = 2;
	const Variant *args[2] = { &x, &y };
	Variant::construct(Variant::VECTOR2, built, args, 2, ce);
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(Vector2(built), Vector2(1.5, 2));
	EXPECT_TRUE(Variant::has_builtin_method(Variant::STRING, StringName("length")));
	EXPECT_TRUE(Variant::has_utility_function(StringName("sin")));
}

TEST(VariantRegistrationTest, UnregistrationEmptiesTheTables) {
	Variant::unregister_services();
	EXPECT_FALSE(Variant::has_member(Variant::VECTOR2, StringName("x")));
	EXPECT_FALSE(Variant::has_utility_function(StringName("sin")));
	// Constructors stay for the whole run; the rest comes back.
	EXPECT_GT(Variant::get_constructor_count(Variant::VECTOR2), 0);
	Variant::register_operator_tables();
	Variant::_register_variant_methods();
	register_variant_accessors();
	Variant::register_utility_functions();
	EXPECT_TRUE(Variant::has_member(Variant::VECTOR2, StringName("x")));
	EXPECT_TRUE(Variant::has_builtin_method(Variant::STRING, StringName("length")));
	EXPECT_TRUE(Variant::has_utility_function(StringName("sin")));
}

} // namespace test_variant_registration
