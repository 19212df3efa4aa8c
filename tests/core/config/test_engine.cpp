#include "core/config/engine.h"

#include "core/object/object.h"
#include "core/os/memory.h"
#include "core/version.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace test_engine {

std::vector<std::string> listed_names(const Engine &p_engine) {
	List<Engine::Singleton> singletons;
	p_engine.get_singletons(&singletons);
	std::vector<std::string> names;
	for (const Engine::Singleton &singleton : singletons) {
		names.push_back(String(singleton.name).utf8().get_data());
	}
	return names;
}

// Two plain objects to register, freed with the fixture.
class EngineSingletonsTest : public ::testing::Test {
protected:
	Engine engine;
	Object *first = memnew(Object);
	Object *second = memnew(Object);

	void TearDown() override {
		memdelete(first);
		memdelete(second);
	}
};

TEST_F(EngineSingletonsTest, RegisteredObjectsAreFoundByNameAndListedInOrder) {
	EXPECT_EQ(Engine::get_singleton(), &engine);
	engine.add_singleton(Engine::Singleton("Alpha", first, "AlphaClass"));
	engine.add_singleton(Engine::Singleton("Beta", second));
	EXPECT_TRUE(engine.has_singleton("Alpha"));
	EXPECT_EQ(engine.get_singleton_object("Alpha"), first);
	EXPECT_EQ(engine.get_singleton_object("Beta"), second);
	EXPECT_EQ(listed_names(engine), (std::vector<std::string>{"Alpha", "Beta"}));

	List<Engine::Singleton> records;
	engine.get_singletons(&records);
	EXPECT_EQ(records.front()->get().class_name, StringName("AlphaClass"));
	EXPECT_FALSE(records.front()->get().user_created);
	EXPECT_FALSE(records.front()->get().editor_only);
}

TEST_F(EngineSingletonsTest, ASecondRegistrationOfANameIsRefusedAndTheFirstStays) {
	engine.add_singleton(Engine::Singleton("Alpha", first));
	ErrorCapture capture;
	engine.add_singleton(Engine::Singleton("Alpha", second));
	ASSERT_EQ(capture.count(), 1u);
	EXPECT_EQ(capture.reports[0].error, "Condition \"singleton_ptrs.has(p_singleton.name)\" is true.");
	EXPECT_EQ(capture.reports[0].message, "Can't register singleton 'Alpha' because it already exists.");
	EXPECT_EQ(engine.get_singleton_object("Alpha"), first);
	EXPECT_EQ(listed_names(engine), std::vector<std::string>{"Alpha"});
}

TEST_F(EngineSingletonsTest, RemovedNamesAreGoneAndMayReturnLast) {
	engine.add_singleton(Engine::Singleton("Alpha", first));
	engine.add_singleton(Engine::Singleton("Beta", second));
	engine.remove_singleton("Alpha");
	EXPECT_FALSE(engine.has_singleton("Alpha"));
	EXPECT_EQ(listed_names(engine), std::vector<std::string>{"Beta"});

	ErrorCapture capture;
	EXPECT_EQ(engine.get_singleton_object("Alpha"), nullptr);
	engine.remove_singleton("Alpha");
	EXPECT_EQ(capture.errors(), (std::vector<std::string>{
	                                "Condition \"!E\" is true. Returning: nullptr",
	                                "Condition \"!singleton_ptrs.has(p_name)\" is true.",
	                            }));
	EXPECT_EQ(capture.reports[0].message, "Failed to retrieve non-existent singleton 'Alpha'.");

	engine.add_singleton(Engine::Singleton("Alpha", first));
	EXPECT_EQ(listed_names(engine), (std::vector<std::string>{"Beta", "Alpha"}));
}

TEST(EngineVersionTest, VersionInfoListsItsEntriesInOrder) {
	Engine engine;
	Dictionary info = engine.get_version_info();
	const Array keys = info.keys();
	const Array expected = { "major", "minor", "patch", "hex", "status", "build", "hash", "timestamp", "string" };
	EXPECT_EQ(keys, expected);
	EXPECT_EQ(int64_t(info["hex"]), int64_t(info["major"]) * 65536 + int64_t(info["minor"]) * 256 + int64_t(info["patch"]));
	EXPECT_EQ(info["string"], Variant("4.6.3-stable (official)"));
	EXPECT_EQ(info["hash"], Variant("unknown")); // no revision in this build
	EXPECT_EQ(String(VANTOR_VERSION_FULL_NAME), "Vantor Engine v4.6.3.stable.official");

	info["major"] = 99; // each call builds a new dictionary
	EXPECT_EQ(engine.get_version_info()["major"], Variant(4));
	EXPECT_FALSE(engine.get_architecture_name().is_empty());
}

} // namespace test_engine
