// The core's shut-down releases the Variant service tables its start-up
// filled, and leaves alone tables a host filled before it.

#include "core/register_core_types.h"
#include "core/variant/variant.h"
#include "tests/core/os/test_os_fixture.h"

#include <gtest/gtest.h>

namespace test_core_shutdown {

TEST(CoreShutdownTest, ReleasesTheVariantTablesItFilled) {
	TestOS os;
	Variant::unregister_services(); // as a fresh process has them
	ASSERT_FALSE(Variant::has_utility_function("print"));
	register_core_types();
	EXPECT_TRUE(Variant::has_utility_function("print"));
	unregister_core_types();
	EXPECT_FALSE(Variant::has_utility_function("print"));

	// Filled by the host first: still there after the core has gone.
	Variant::register_services();
	register_core_types();
	unregister_core_types();
	EXPECT_TRUE(Variant::has_utility_function("print"));
}

} // namespace test_core_shutdown
