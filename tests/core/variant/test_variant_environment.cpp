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
		// Another suite's environment may have filled some tables already;
		// starting from empty ones registers every service exactly once.
		Variant::unregister_services();
		Variant::register_services();
	}
	// Shuts down as the engine does: the tables and the class registry
	// release their names, then the name table goes. When the name table was
	// torn down first, setting it up again takes the surviving names back so
	// they can be released.
	void TearDown() override {
		if (!StringName::is_configured()) {
			StringName::setup();
		}
		Variant::unregister_services();
		ClassDB::cleanup();
		StringName::cleanup();
	}
};

testing::Environment *const variant_environment = testing::AddGlobalTestEnvironment(new VariantEnvironment);

} // namespace test_variant_environment
