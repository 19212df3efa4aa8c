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
};

testing::Environment *const variant_environment = testing::AddGlobalTestEnvironment(new VariantEnvironment);

} // namespace test_variant_environment
