#include "core/register_core_types.h"

#include "core/config/engine.h"
#include "core/core_constants.h"
#include "core/io/resource_uid.h"
#include "core/object/class_db.h"
#include "core/os/time.h"
#include "core/string/translation_server.h"
#include "tests/test_utils.h"

#include <gtest/gtest.h>

namespace test_register_core_types {

const char *const foundation_classes[] = {
    "Time",
    "MainLoop",
    "Translation",
    "TranslationDomain",
    "OptimizedTranslation",
    "TranslationServer",
};

TEST(RegisterCoreTypesTest, FoundationClassesAreExposedAndMadeByName) {
	ASSERT_EQ(Time::get_singleton(), nullptr);
	Engine engine;
	register_core_types();

	for (const char *name : foundation_classes) {
		EXPECT_TRUE(ClassDB::class_exists(name)) << name;
		EXPECT_TRUE(ClassDB::can_instantiate(name)) << name;
	}
	EXPECT_TRUE(ClassDB::is_resource_extension("translation"));
	// A Time made by name is complete but leaves the registered one alone.
	{
		ErrorCapture capture;
		Object *time = ClassDB::instantiate("Time");
		ASSERT_NE(time, nullptr);
		EXPECT_EQ(time->get_class(), "Time");
		memdelete(time);
		EXPECT_EQ(capture.count(), 1u);
	}
	for (const char *name : {"MainLoop", "TranslationServer"}) {
		Object *object = ClassDB::instantiate(name);
		ASSERT_NE(object, nullptr) << name;
		EXPECT_EQ(object->get_class(), name);
		memdelete(object);
	}
	for (const char *name : {"Translation", "TranslationDomain", "OptimizedTranslation"}) {
		Object *object = ClassDB::instantiate(name);
		ASSERT_NE(object, nullptr) << name;
		Ref<RefCounted> holder(Object::cast_to<RefCounted>(object));
		EXPECT_EQ(holder->get_class(), name);
	}

	unregister_core_types();
}

TEST(RegisterCoreTypesTest, TimeIsPublishedAndEverythingMadeIsUndone) {
	ASSERT_EQ(Time::get_singleton(), nullptr);
	Engine engine;
	register_core_types();

	ASSERT_NE(Time::get_singleton(), nullptr);
	EXPECT_EQ(engine.get_singleton_object("Time"), Time::get_singleton());
	// No translation server exists yet, so none is published.
	EXPECT_FALSE(engine.has_singleton("TranslationServer"));
	EXPECT_TRUE(CoreConstants::has_global_constant("MIDI_MESSAGE_SYSTEM_RESET"));

	unregister_core_types();
	EXPECT_EQ(Time::get_singleton(), nullptr);
	EXPECT_FALSE(engine.has_singleton("Time"));
	EXPECT_EQ(CoreConstants::global_constant_count(), 0);
}

TEST(RegisterCoreTypesTest, ResourceClassesAndTheUidRegistryAreReady) {
	ASSERT_EQ(ResourceUID::get_singleton(), nullptr);
	Engine engine;
	register_core_types();

	ResourceUID *uid = ResourceUID::get_singleton();
	ASSERT_NE(uid, nullptr);
	EXPECT_EQ(engine.get_singleton_object("ResourceUID"), uid);
	for (const char *name : {"Resource", "ResourceFormatLoader"}) {
		Object *object = ClassDB::instantiate(name);
		ASSERT_NE(object, nullptr) << name;
		Ref<RefCounted> holder(Object::cast_to<RefCounted>(object));
		EXPECT_EQ(holder->get_class(), name);
	}
	// Scripts reach the registry by its methods; ids cross as integers.
	Callable::CallError ce;
	const Variant id = int64_t(42);
	const Variant path = "res://registered.tres";
	const Variant *add_args[] = {&id, &path};
	uid->callp("add_id", add_args, 2, ce);
	ASSERT_EQ(ce.error, Callable::CallError::CALL_OK);
	const Variant *id_args[] = {&id};
	EXPECT_EQ(uid->callp("get_id_path", id_args, 1, ce), path);
	EXPECT_EQ(uid->callp("id_to_text", id_args, 1, ce), Variant(ResourceUID::id_to_text(42)));
	EXPECT_EQ(ce.error, Callable::CallError::CALL_OK);
	EXPECT_EQ(ClassDB::get_integer_constant("ResourceUID", "INVALID_ID"), -1);
	// Script languages fill profiling records of this registered layout.
	EXPECT_EQ(ClassDB::get_native_struct_size("ScriptLanguageExtensionProfilingInfo"), 40u);
	EXPECT_EQ(ClassDB::get_native_struct_code("ScriptLanguageExtensionProfilingInfo"), "StringName signature;uint64_t call_count;uint64_t total_time;uint64_t self_time");

	unregister_core_types();
	EXPECT_EQ(ResourceUID::get_singleton(), nullptr);
	EXPECT_FALSE(engine.has_singleton("ResourceUID"));
}

TEST(RegisterCoreTypesTest, AnExistingServerIsPublishedAndLeftToItsOwner) {
	Engine engine;
	TranslationServer server;
	Object other;
	// A name taken before start-up stays with its owner.
	engine.add_singleton(Engine::Singleton("Time", &other));
	register_core_types();
	EXPECT_EQ(engine.get_singleton_object("TranslationServer"), &server);
	EXPECT_EQ(engine.get_singleton_object("Time"), &other);

	unregister_core_types();
	EXPECT_FALSE(engine.has_singleton("TranslationServer"));
	EXPECT_EQ(engine.get_singleton_object("Time"), &other);
	EXPECT_EQ(TranslationServer::get_singleton(), &server);
}

} // namespace test_register_core_types
