#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

namespace test_variant_environment {

// Values need the name table and the service tables of a running engine.
class VariantEnvironment : public testing::Environment {
public:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_services();
	}
	// Names held by the tables and the class registry go before the name
	// table is checked at exit.
	void TearDown() override {
		Variant::unregister_services();
		ClassDB::cleanup();
	}
};

testing::Environment *const variant_environment = testing::AddGlobalTestEnvironment(new VariantEnvironment);

} // namespace test_variant_environment
