#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

namespace test_variant_environment {

// Values need the name table and the operator table of a running engine.
class VariantEnvironment : public testing::Environment {
public:
	void SetUp() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::register_operator_tables();
	}
	// The class registry's names go before the name table is checked at exit.
	void TearDown() override { ClassDB::cleanup(); }
};

testing::Environment *const variant_environment = testing::AddGlobalTestEnvironment(new VariantEnvironment);

} // namespace test_variant_environment
