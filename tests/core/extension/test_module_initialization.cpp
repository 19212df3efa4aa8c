#include "core/extension/module_initialization.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_module_initialization {

// Every call of every module, as "name+level" or "name-level".
std::vector<std::string> calls;

template <char NAME>
void initialize_module(ModuleInitializationLevel p_level) {
	calls.push_back(std::string(1, NAME) + "+" + std::to_string(int(p_level)));
}

template <char NAME>
void uninitialize_module(ModuleInitializationLevel p_level) {
	calls.push_back(std::string(1, NAME) + "-" + std::to_string(int(p_level)));
}

// 'b' acts at the scene level only, yet is called at every level.
void initialize_b(ModuleInitializationLevel p_level) {
	if (p_level != MODULE_INITIALIZATION_LEVEL_SCENE) {
		return;
	}
	initialize_module<'b'>(p_level);
}

const ModuleEntry modules[] = {
    {"a", &initialize_module<'a'>, &uninitialize_module<'a'>},
    {"b", &initialize_b, &uninitialize_module<'b'>},
    {"c", &initialize_module<'c'>, &uninitialize_module<'c'>},
};

TEST(ModuleInitializationTest, LevelsGoUpAndDownWithModulesInListOrder) {
	calls.clear();
	set_module_list(modules, 3);
	const ModuleInitializationLevel levels[] = {MODULE_INITIALIZATION_LEVEL_CORE, MODULE_INITIALIZATION_LEVEL_SERVERS, MODULE_INITIALIZATION_LEVEL_SCENE};
	for (ModuleInitializationLevel level : levels) {
		initialize_modules(level);
	}
	for (int i = 2; i >= 0; i--) {
		uninitialize_modules(levels[i]);
	}
	set_module_list(nullptr, 0);
	initialize_modules(MODULE_INITIALIZATION_LEVEL_CORE);

	const std::vector<std::string> expected = {
	    "a+0", "c+0", "a+1", "c+1", "a+2", "b+2", "c+2",
	    "a-2", "b-2", "c-2", "a-1", "b-1", "c-1", "a-0", "b-0", "c-0"};
	EXPECT_EQ(calls, expected);
}

} // namespace test_module_initialization
