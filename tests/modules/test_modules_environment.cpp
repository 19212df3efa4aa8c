#include "core/object/class_db.h"
#include "core/string/string_name.h"
#include "core/variant/variant.h"

#include <gtest/gtest.h>

namespace test_modules_environment {

// Modules run inside an engine: the name table and the Variant service
// tables are up before any test, and go down as the engine takes them down.
class ModulesEnvironment : public testing::Environment {
public:
	void SetUp() override {
		StringName::setup();
		Variant::register_services();
	}
	void TearDown() override {
		Variant::unregister_services();
		ClassDB::cleanup();
		StringName::cleanup();
	}
};

testing::Environment *const modules_environment = testing::AddGlobalTestEnvironment(new ModulesEnvironment);

} // namespace test_modules_environment
